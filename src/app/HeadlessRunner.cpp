#include "app/HeadlessRunner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/AppStartup.h"
#include "app/HeadlessFeatures.h"
#include "app/StateDump.h"
#include "keyboard/AppData.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"

namespace app {
namespace {
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerTick = engine::Mixer::kSampleRate / 60;  // 800

std::map<std::string, HeadlessCommandHandler>& Handlers() {
  static std::map<std::string, HeadlessCommandHandler> handlers;
  return handlers;
}
std::vector<ScenarioCommand>& SetupList() {
  static std::vector<ScenarioCommand> list;
  return list;
}
std::string& ScenarioDir() {
  static std::string dir;
  return dir;
}
std::vector<AudioTap>& Taps() {
  static std::vector<AudioTap> taps;
  return taps;
}

// A scenario step that cannot be carried out (the `press` of a button that is not
// there): reported like a parse error, with the line.
struct ScenarioError {
  std::string message;
};

class Runner {
 public:
  explicit Runner(const HeadlessOptions& o) : options_(o) {}

  int Run(const Scenario& scenario) {
    engine::Device& device = engine::Device::current();
    device.headless = true;
    ApplySetup(scenario.setup);
    InstallHeadlessFeatures();

    if (!options_.audioOut.empty()) {
      if (!audioOut_.Open(options_.audioOut, 2, engine::Mixer::kSampleRate)) {
        std::fprintf(stderr, "sonaris: cannot write %s: %s\n", options_.audioOut.c_str(), audioOut_.error().c_str());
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
      for (const auto& cmd : scenario.run) Execute(cmd);
    } catch (const ScenarioError& e) {
      std::fprintf(stderr, "%s\n", e.message.c_str());
      StopApp();
      audioOut_.Close();
      return 2;
    }
    StopApp();
    return FinishAudio();
  }

  int FinishAudio() {
    if (audioOpen_ && !audioOut_.Close()) {
      std::fprintf(stderr, "sonaris: cannot finish %s: %s\n", options_.audioOut.c_str(), audioOut_.error().c_str());
      return 1;
    }
    return 0;
  }

 private:
  void ApplySetup(const std::vector<ScenarioCommand>& setup) {
    engine::Device& device = engine::Device::current();
    engine::Microphone& mic = engine::Microphone::current();
    SetupList() = setup;
    for (const auto& cmd : setup) {
      const auto& a = cmd.args;
      if (cmd.name == "platform") {
        device.platform = a[0] == "android" ? engine::Platform::Android
                          : a[0] == "ios"   ? engine::Platform::IOS
                                            : engine::Platform::Desktop;
      } else if (cmd.name == "build") {
        device.buildRelease = a[0] == "release";
        device.developmentBuild = !device.buildRelease;
      } else if (cmd.name == "version") {
        device.version = a[0];
      } else if (cmd.name == "package") {
        device.packageId = a[0];
      } else if (cmd.name == "installed") {
        device.installedPackages.insert(device.installedPackages.end(), a.begin(), a.end());
      } else if (cmd.name == "clock") {
        device.SetClock(std::stoll(a[0]));
      } else if (cmd.name == "mic-devices") {
        mic.devices = a;
      } else if (cmd.name == "mic-caps") {
        mic.minFrequency = std::stoi(a[0]);
        mic.maxFrequency = std::stoi(a[1]);
      } else if (cmd.name == "mic-permission") {
        mic.permission = a[0] == "granted"        ? engine::MicPermission::Granted
                         : a[0] == "denied"       ? engine::MicPermission::Denied
                         : a[0] == "grant-on-ask" ? engine::MicPermission::GrantOnAsk
                                                  : engine::MicPermission::DenyOnAsk;
      } else if (cmd.name == "window") {
        engine::Input::current().screenSize = {std::stof(a[0]), std::stof(a[1])};
      }
      // Everything else is read by the feature it belongs to (HeadlessSetupCommands).
    }
    // Headless the wall clock is always simulated: it moves with the frames.
    if (!device.clockSimulated()) device.SetClock(device.NowUnixMs());
  }

  void Frame() {
    engine::Engine& eng = engine::Engine::Get();
    eng.RunFrame(kFrame);
    clockRemainder_ += kFrame * 1000.0;
    auto whole = static_cast<int64_t>(clockRemainder_);
    clockRemainder_ -= static_cast<double>(whole);
    engine::Device::current().AdvanceClock(whole);
    eng.mixer().Render(block_, kFramesPerTick);
    for (auto& tap : Taps()) tap(block_, kFramesPerTick);
    if (audioOpen_) audioOut_.Write(block_, kFramesPerTick);
  }

  [[noreturn]] void Fail(const ScenarioCommand& cmd, const std::string& what) { FailScenario(cmd, what); }

  engine::Vec2 KeyPoint(const ScenarioCommand& cmd, const std::string& keyName) {
    std::optional<engine::Vec2> point = scenes::KeyTouchPoint(keyName);
    if (!point) Fail(cmd, "key '" + keyName + "' is not in the scene or has no point that no other key covers");
    return *point;
  }

  engine::Vec2 TouchPoint(const ScenarioCommand& cmd) {
    if (cmd.args.size() >= 4) return {std::stof(cmd.args[2]), std::stof(cmd.args[3])};
    return KeyPoint(cmd, cmd.args[2]);
  }

  engine::GameObject* FindSingleButton(const ScenarioCommand& cmd, const std::string& name) {
    engine::Scene* scene = engine::Engine::Get().activeScene();
    std::vector<engine::GameObject*> found;
    if (scene)
      scene->ForEach([&](engine::GameObject& o) {
        if (o.name == name && o.activeInHierarchy() && o.GetComponent<engine::Button>()) found.push_back(&o);
      });
    if (found.empty()) Fail(cmd, "no active button '" + name + "'");
    if (found.size() > 1) Fail(cmd, "more than one active button '" + name + "'");
    return found.front();
  }

  void Execute(const ScenarioCommand& cmd) {
    engine::Engine& eng = engine::Engine::Get();
    const auto& a = cmd.args;
    if (cmd.name == "frames") {
      long long n = std::stoll(a[0]);
      for (long long i = 0; i < n; ++i) Frame();
    } else if (cmd.name == "seconds") {
      double s = std::stod(a[0]);
      auto n = static_cast<long long>(std::ceil(s * 60.0 - 1e-9));
      for (long long i = 0; i < n; ++i) Frame();
    } else if (cmd.name == "touch") {
      int id = std::stoi(a[0]);
      if (a[1] == "down") {
        engine::Input::current().FingerDown(id, TouchPoint(cmd));
      } else if (a[1] == "move") {
        engine::Input::current().FingerMove(id, TouchPoint(cmd));
      } else {
        engine::Input::current().FingerUp(id);
      }
    } else if (cmd.name == "press") {
      FindSingleButton(cmd, a[0]);
      // Found again when the press happens: an earlier action of that frame may have
      // removed the button.
      eng.Post([name = a[0]] {
        engine::Scene* scene = engine::Engine::Get().activeScene();
        engine::Button* button = nullptr;
        if (scene)
          scene->ForEach([&](engine::GameObject& o) {
            if (!button && o.name == name && o.activeInHierarchy()) button = o.GetComponent<engine::Button>();
          });
        if (!button) {
          engine::EngineError("press", "no active button '" + name + "' any more");
          return;
        }
        button->Press();
      });
    } else if (cmd.name == "scroll") {
      float v = std::stof(a[0]);
      engine::Scene* scene = eng.activeScene();
      engine::GameObject* bar = scene ? scene->Find("KeyboardScrollbar") : nullptr;
      auto* scrollbar = bar ? bar->GetComponent<engine::Scrollbar>() : nullptr;
      if (!scrollbar) Fail(cmd, "no scroll bar 'KeyboardScrollbar'");
      eng.Post([scrollbar, v] { scrollbar->SetValue(v); });
    } else if (cmd.name == "drag") {
      engine::Scene* scene = eng.activeScene();
      engine::GameObject* obj = scene ? scene->Find(a[0]) : nullptr;
      if (!obj) Fail(cmd, "no active object '" + a[0] + "'");
      eng.Post([name = a[0]] {
        engine::Scene* scene = engine::Engine::Get().activeScene();
        engine::GameObject* obj = scene ? scene->Find(name) : nullptr;
        if (!obj) return;
        for (auto& c : obj->components())
          if (auto* handler = dynamic_cast<engine::BeginDragHandler*>(c.get())) handler->OnBeginDrag();
      });
    } else if (cmd.name == "background") {
      engine::Device::current().SetBackground(true);
    } else if (cmd.name == "foreground") {
      engine::Device::current().SetBackground(false);
    } else if (cmd.name == "clock-advance") {
      engine::Device::current().AdvanceClock(std::stoll(a[0]));
    } else if (cmd.name == "dump") {
      engine::AppLog::Info(StateLine());
    } else if (auto it = Handlers().find(cmd.name); it != Handlers().end()) {
      it->second(cmd);
    }
    // Commands whose feature is not built yet are accepted and do nothing.
  }

  HeadlessOptions options_;
  engine::WavWriter audioOut_;
  bool audioOpen_ = false;
  float block_[kFramesPerTick * 2] = {};
  double clockRemainder_ = 0;
};
}  // namespace

void RegisterHeadlessCommand(const std::string& name, HeadlessCommandHandler handler) {
  Handlers()[name] = std::move(handler);
}

const std::vector<ScenarioCommand>& HeadlessSetupCommands() { return SetupList(); }

std::string ResolveScenarioPath(const std::string& name) {
  std::filesystem::path p(name);
  if (p.is_absolute() || ScenarioDir().empty()) return name;
  return (std::filesystem::path(ScenarioDir()) / p).string();
}

void FailScenario(const ScenarioCommand& cmd, const std::string& what) {
  throw ScenarioError{"scenario line " + std::to_string(cmd.line) + ": " + what};
}

void AddHeadlessAudioTap(AudioTap tap) { Taps().push_back(std::move(tap)); }

int RunHeadless(const HeadlessOptions& options) {
  ScenarioParseResult parsed = ParseScenarioFile(options.scenarioPath, OV::AppData::ALL_KEY_NAMES);
  if (!parsed.scenario) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  ScenarioDir() = std::filesystem::path(options.scenarioPath).parent_path().string();
  Runner runner(options);
  return runner.Run(*parsed.scenario);
}

}  // namespace app
