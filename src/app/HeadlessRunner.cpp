#include "app/HeadlessRunner.h"

#include <cstdio>
#include <filesystem>

#include "app/AppStartup.h"
#include "app/HeadlessFeatures.h"
#include "app/QuitSignals.h"
#include "base/AppData.h"
#include "platform/core/AppLog.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/net/Web.h"

namespace app {
namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerTick = engine::Mixer::kSampleRate / 60;  // 800

// What the headless features hooked into this run; with the engine, so a second run
// in one process starts without the first one's.
struct HeadlessHooks {
  std::string scenarioDir;
  std::vector<AudioTap> taps;
  std::vector<std::function<void()>> frameStarts;
};
HeadlessHooks& Hooks() { return engine::Engine::Get().Service<HeadlessHooks>(); }
std::string& ScenarioDir() { return Hooks().scenarioDir; }
std::vector<AudioTap>& Taps() { return Hooks().taps; }
std::vector<std::function<void()>>& FrameStarts() { return Hooks().frameStarts; }

// A scenario step that cannot be carried out (the `press` of a button that is not
// there): reported like a parse error, with the line.
struct ScenarioFailure {
  std::string message;
};
// A quit signal came: the run ends as at the scenario's end, a take in progress saved.
struct QuitBySignal {
  int signal;
};

class Runner;
Runner*& CurrentRunner() {
  static Runner* runner = nullptr;
  return runner;
}

class Runner {
 public:
  Runner(const HeadlessOptions& o, const ScenarioCommandTable& commands) : options_(o), commands_(commands) {}

  int Run(const Scenario& scenario) {
    engine::Device& device = engine::Device::current();
    device.headless = true;
    // A run never depends on how fast the machine or the server is, nor on a host
    // outside it.
    engine::Web::current().lockstep = true;
    engine::Web::current().onlyOverride = true;
    try {
      ApplySetup(scenario.setup);
    } catch (const ScenarioFailure& e) {  // before the app exists: nothing to stop
      std::fprintf(stderr, "%s\n", e.message.c_str());
      return 2;
    }
    InstallHeadlessFeatures();

    if (!options_.audioOut.empty()) {
      if (!audioOut_.Open(options_.audioOut, 2, engine::Mixer::kSampleRate)) {
        engine::AppLog::Say("cannot write " + options_.audioOut + ": " + audioOut_.error());
        return 1;
      }
      audioOpen_ = true;
    }
    if (!PrepareApp(options_.dataDir)) return 1;
    if (!scenario.hasStart) {
      StopApp();
      return FinishAudio();
    }
    LaunchApp();

    try {
      for (const auto& cmd : scenario.run) commands_.Find(cmd.name)->action(cmd);
    } catch (const ScenarioFailure& e) {
      std::fprintf(stderr, "%s\n", e.message.c_str());
      StopApp();
      audioOut_.Close();
      return 2;
    } catch (const QuitBySignal& q) {
      engine::AppLog::Say(std::string("quitting on ") + QuitSignalName(q.signal));
      StopApp();
      FinishAudio();
      return 128 + q.signal;
    }
    StopApp();
    return FinishAudio();
  }

  int FinishAudio() {
    if (audioOpen_ && !audioOut_.Close()) {
      engine::AppLog::Say("cannot finish " + options_.audioOut + ": " + audioOut_.error());
      return 1;
    }
    return 0;
  }

  // One frame of the run: engine frame, simulated clock, mixer block, audio taps.
  void Frame() {
    if (const int signal = QuitSignal()) throw QuitBySignal{signal};
    engine::Engine& eng = engine::Engine::Get();
    for (auto& step : FrameStarts()) step();
    eng.RunFrame(kFrame);
    clockRemainder_ += kFrame * 1000.0;
    auto whole = static_cast<int64_t>(clockRemainder_);
    clockRemainder_ -= static_cast<double>(whole);
    engine::Device::current().AdvanceClock(whole);
    eng.mixer().Render(block_, kFramesPerTick);
    for (auto& tap : Taps()) tap(block_, kFramesPerTick);
    if (audioOpen_) audioOut_.Write(block_, kFramesPerTick);
  }

 private:
  // In file order, before the features install and the app starts: a setup action
  // only records what the simulated device is to be.
  void ApplySetup(const std::vector<ScenarioCommand>& setup) {
    for (const auto& cmd : setup) commands_.Find(cmd.name)->action(cmd);
    // Headless the wall clock is always simulated: it moves with the frames.
    engine::Device& device = engine::Device::current();
    if (!device.clockSimulated()) device.SetClock(device.NowUnixMs());
  }

 private:
  HeadlessOptions options_;
  const ScenarioCommandTable& commands_;
  engine::WavWriter audioOut_;
  bool audioOpen_ = false;
  float block_[kFramesPerTick * 2] = {};
  double clockRemainder_ = 0;
};
}  // namespace

void RunHeadlessFrames(int64_t n) {
  for (int64_t i = 0; i < n; ++i) CurrentRunner()->Frame();
}

std::string ResolveScenarioPath(const std::string& name) {
  std::filesystem::path p(name);
  if (p.is_absolute() || ScenarioDir().empty()) return name;
  return (std::filesystem::path(ScenarioDir()) / p).string();
}

void FailScenario(const ScenarioCommand& cmd, const std::string& what) {
  throw ScenarioFailure{"scenario line " + std::to_string(cmd.line) + ": " + what};
}

void AddHeadlessAudioTap(AudioTap tap) { Taps().push_back(std::move(tap)); }

void AddHeadlessFrameStart(std::function<void()> step) { FrameStarts().push_back(std::move(step)); }

int RunHeadless(const HeadlessOptions& options) {
  const ScenarioCommandTable commands = HeadlessCommandTable();
  ScenarioParseResult parsed = ParseScenarioFile(options.scenarioPath, OV::AppData::ALL_KEY_NAMES, commands);
  if (!parsed.scenario) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  ScenarioDir() = std::filesystem::path(options.scenarioPath).parent_path().string();
  Runner runner(options, commands);
  CurrentRunner() = &runner;
  int status = runner.Run(*parsed.scenario);
  CurrentRunner() = nullptr;
  return status;
}

}  // namespace app
