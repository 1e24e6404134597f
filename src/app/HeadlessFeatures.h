// Scenario commands and dump fields that belong to a feature, installed by the
// headless runner before the scenario runs. Each feature keeps its own in its own file.
#pragma once

namespace app {

void InstallHeadlessFeatures();

void InstallScreenshotCommand();   // HeadlessScreenshot.cpp
void InstallRecordingHeadless();   // HeadlessRecording.cpp
void InstallShellHeadless();       // HeadlessShell.cpp

}  // namespace app
