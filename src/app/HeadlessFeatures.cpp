#include "app/HeadlessFeatures.h"

namespace app {

ScenarioCommandTable HeadlessCommandTable() {
  ScenarioCommandTable commands;
  AddRunnerCommands(commands);
  AddScreenshotCommand(commands);
  AddRecordingCommands(commands);
  AddShellCommands(commands);
  AddUnbuiltCommands(commands);
  return commands;
}

void InstallHeadlessFeatures() {
  InstallRecordingHeadless();
  InstallShellHeadless();
}

}  // namespace app
