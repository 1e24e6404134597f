// The headless driver: plays a scenario file through the real app with fixed 1/60 s
// frames, offline mixing into --audio-out and a simulated device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Scenario.h"

namespace engine {
class Button;
}

namespace app {

struct HeadlessOptions {
  std::string scenarioPath;
  std::string dataDir;    // empty: the per-user data directory
  std::string audioOut;   // empty: no file
};

// Exit status: 0 ran to the end, 2 invalid scenario, 1 the app could not start.
int RunHeadless(const HeadlessOptions& options);

// Runs n frames of the running scenario: engine frame, clock, mixer block, audio taps.
// For the actions of `frames` and `seconds`.
void RunHeadlessFrames(int64_t n);

// Runs at the start of every frame, before the engine's frame (MIDI's queue is drained
// there, ahead of the key pass).
void AddHeadlessFrameStart(std::function<void()> step);

// A file named in the scenario: relative names are taken from the scenario's folder.
std::string ResolveScenarioPath(const std::string& name);

// Stops the run with exit status 2: "scenario line N: what" on stderr (a command that
// cannot be carried out, such as a press of a button that is not there).
[[noreturn]] void FailScenario(const ScenarioCommand& cmd, const std::string& what);

// The user presses the button `find` returns: a finger down and up at once at its
// visible point, through the pointer router like every touch, once the scene is shown
// (`find` is asked then). Stops the run like FailScenario with "WHAT is not on screen",
// "WHAT is covered by 'OTHER'" or "WHAT is not in the scene" when no finger can reach it.
// `press` and `row` both press this way.
void PressReachable(const ScenarioCommand& cmd, const std::string& what, std::function<engine::Button*()> find);

// Every block the mixer renders, as it goes to --audio-out (the loopback microphone
// listens here).
using AudioTap = std::function<void(const float* interleavedStereo, int frames)>;
void AddHeadlessAudioTap(AudioTap tap);

}  // namespace app
