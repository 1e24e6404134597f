/*
 * Gathers the runner's and each feature's commands into the one table that scenarios are parsed
 * and run with, and installs the features' simulated parts before the app starts.
 */
#include "app/HeadlessFeatures.h"

namespace app {

ScenarioCommandTable HeadlessCommandTable() {
  ScenarioCommandTable commands;
  AddRunnerCommands(commands);
  AddScreenshotCommand(commands);
  AddRecordingCommands(commands);
  AddShellCommands(commands);
  AddAdsCommands(commands);
  AddMidiCommands(commands);
  AddSoundCommands(commands);
  AddUnbuiltCommands(commands);
  return commands;
}

void InstallHeadlessFeatures() {
  InstallRecordingHeadless();
  InstallShellHeadless();
  InstallAdsHeadless();
  InstallMidiHeadless();
  InstallSoundHeadless();
}

}  // namespace app
