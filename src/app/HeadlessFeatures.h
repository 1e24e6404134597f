// The headless run's scenario commands and simulated parts, feature by feature. Each
// feature keeps its commands (ScenarioCommands.h) and its stand-ins in its own file; the
// list of them is in HeadlessFeatures.cpp.
#pragma once

#include <cstddef>
#include <string>

#include "app/ScenarioCommands.h"

namespace engine {
class Button;
}

namespace app {

// Every command a headless run knows: the runner's own, each feature's, and the named
// commands whose feature is not in this build.
ScenarioCommandTable HeadlessCommandTable();

// The features' stand-ins (microphone backend, audio taps), after the setup actions
// and before the app starts.
void InstallHeadlessFeatures();

void AddRunnerCommands(ScenarioCommandTable& commands);     // HeadlessCommands.cpp
void AddScreenshotCommand(ScenarioCommandTable& commands);  // HeadlessScreenshot.cpp
void AddRecordingCommands(ScenarioCommandTable& commands);  // HeadlessRecording.cpp
void InstallRecordingHeadless();                            // HeadlessRecording.cpp
// The button of the active recordings-list row showing `file`: 1 play, 2 share,
// 3 delete; null when there is none (HeadlessRecording.cpp; the page's hooks use it too).
engine::Button* RowButton(const std::string& file, size_t index);
void AddShellCommands(ScenarioCommandTable& commands);      // HeadlessShell.cpp
void InstallShellHeadless();                                // HeadlessShell.cpp
void AddAdsCommands(ScenarioCommandTable& commands);        // HeadlessAds.cpp
void InstallAdsHeadless();                                  // HeadlessAds.cpp
void AddMidiCommands(ScenarioCommandTable& commands);       // HeadlessMidi.cpp
void InstallMidiHeadless();                                 // HeadlessMidi.cpp
void AddSoundCommands(ScenarioCommandTable& commands);       // HeadlessSound.cpp
void InstallSoundHeadless();                                // HeadlessSound.cpp
void AddUnbuiltCommands(ScenarioCommandTable& commands);    // HeadlessUnbuiltCommands.cpp

}  // namespace app
