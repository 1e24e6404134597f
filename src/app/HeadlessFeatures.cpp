#include "app/HeadlessFeatures.h"

namespace app {

ScenarioCommandTable HeadlessCommandTable() {
  ScenarioCommandTable commands;
  AddRunnerCommands(commands);
  AddScreenshotCommand(commands);
  AddRecordingCommands(commands);
  AddMidiCommands(commands);
  AddUnbuiltCommands(commands);
  return commands;
}

void InstallHeadlessFeatures() {
  InstallRecordingHeadless();
  InstallMidiHeadless();
}

}  // namespace app
