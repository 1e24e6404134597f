// The headless driver: plays a scenario file through the real app with fixed 1/60 s
// frames, offline mixing into --audio-out and a simulated device.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/Scenario.h"

namespace app {

struct HeadlessOptions {
  std::string scenarioPath;
  std::string dataDir;    // empty: the per-user data directory
  std::string audioOut;   // empty: no file
};

// Exit status: 0 ran to the end, 2 invalid scenario, 1 the app could not start.
int RunHeadless(const HeadlessOptions& options);

// Features that come with their own scenario commands handle them here (the runner
// handles the core ones). A handler runs between frames, in file order.
using HeadlessCommandHandler = std::function<void(const ScenarioCommand&)>;
void RegisterHeadlessCommand(const std::string& name, HeadlessCommandHandler handler);

// The setup commands of the running scenario, for features that read their own.
const std::vector<ScenarioCommand>& HeadlessSetupCommands();

// Every block the mixer renders, as it goes to --audio-out (the loopback microphone
// listens here).
using AudioTap = std::function<void(const float* interleavedStereo, int frames)>;
void AddHeadlessAudioTap(AudioTap tap);

}  // namespace app
