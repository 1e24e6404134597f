// The headless run's scenario commands and simulated parts, feature by feature. Each
// feature keeps its commands (ScenarioCommands.h) and its stand-ins in its own file; the
// list of them is in HeadlessFeatures.cpp.
#pragma once

#include "app/ScenarioCommands.h"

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
