// The runner's own scenario commands: the simulated device's setup (platform, build,
// clock, microphone hardware, screen) and the user's part in a run (frames, touches,
// presses, the scroll bar, drags, background, the wall clock, dump).
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "app/StateDump.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/input/Input.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"

namespace app {
namespace {

// Registers the scenario commands that set up the simulated device and play its user, each as a
// name, a stage, a check and an action. A check sees only the arguments and returns an error text
// or nothing. The action later converts the same text with stoi, stof or stoll and does not test
// it again, so a check must refuse whatever its action cannot convert. Setup actions record
// device, microphone and screen values before the app exists. Running actions work on the live app
// by running frames, going through the pointer router or posting to the engine, and those that
// need a scene object fail the scenario when it is absent.
constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// The simulated clock runs from 1970 to the end of the year 9999; a larger start or jump
// is refused here rather than cut short later.
const std::string kClockRange = "(an integer from 0 to " + std::to_string(engine::Device::kLatestUnixMs) + ")";

// Shared by the commands without arguments, so a stray word after `back` or `dump` is an error
// rather than ignored.
ScenarioError Nothing(const ScenarioArgs& c) { return c.Count(0, 0, "no arguments"); }

// The check keeps views, not copies, of the options and the usage text, so callers must pass
// strings that outlive the command table, such as literals. The views go into a vector because an
// initializer_list's own array does not outlive the call.
ScenarioCheck OneOf(std::initializer_list<std::string_view> options, std::string_view usage) {
  std::vector<std::string_view> list(options);
  return [list, usage](const ScenarioArgs& c) -> ScenarioError {
    // The count comes first: a[0] exists only once it has passed.
    if (auto e = c.Count(1, 1, usage)) return e;
    for (std::string_view o : list)
      if (c.a[0] == o) return std::nullopt;
    return c.Cmd() + " expects " + std::string(usage) + ", got " + QuoteScenarioToken(c.a[0]);
  };
}

// Tests the count alone; whether a button or object of that name exists can only be told when the
// action runs. The usage view must outlive the table here too.
ScenarioCheck OneText(std::string_view usage) {
  return [usage](const ScenarioArgs& c) { return c.Count(1, 1, usage); };
}

// Tells the forms apart by phase and argument count: `1 up` has two arguments, a key touch three,
// `1 down 200 300` four. TouchPoint relies on the same counts.
ScenarioError CheckTouch(const ScenarioArgs& c) {
  constexpr std::string_view usage = "ID down|move KEY, ID down|move X Y or ID up";
  if (auto e = c.Count(2, 4, usage)) return e;
  if (auto e = c.Int(0, kIntMin, kIntMax, "an integer finger ID")) return e;
  const std::string& phase = c.a[1];
  // `1 up 200 300` passes the general count of 2 to 4 and is refused here.
  if (phase == "up") return c.Count(2, 2, "ID up");
  if (phase != "down" && phase != "move")
    return c.Cmd() + " expects down, move or up after the finger ID, got " + QuoteScenarioToken(phase);
  // Two arguments can never satisfy 3 to 4, so this always returns the usage error for a down or
  // move without a target.
  if (c.a.size() == 2) return c.Count(3, 4, usage);
  if (c.a.size() == 3) {
    const std::string& key = c.a[2];
    // Accepts any name the app knows; whether that key is in the current scene is left to the
    // action.
    if (std::find(c.keyNames.begin(), c.keyNames.end(), key) != c.keyNames.end()) return std::nullopt;
    double ignored = 0;
    // `1 down 200` lands here with 200 taken as a key name. Since it reads as a number, the error
    // adds that a point needs both X and Y.
    if (ParseScenarioDecimal(key, ignored))
      return "unknown key " + QuoteScenarioToken(key) + " (a screen point needs X and Y)";
    return "unknown key " + QuoteScenarioToken(key);
  }
  if (auto e = c.Number(2, false, true, "a number X")) return e;
  return c.Number(3, false, true, "a number Y");
}

// The point of `touch ID down|move KEY|X Y`; a key's is asked of the key as it stands.
engine::Vec2 TouchPoint(const ScenarioCommand& cmd) {
  if (cmd.args.size() >= 4) return {std::stof(cmd.args[2]), std::stof(cmd.args[3])};
  std::optional<engine::Vec2> point = scenes::KeyTouchPoint(cmd.args[2]);
  // Reached from the deferred part of Touch, when the scene may no longer be the one in which the
  // key was first found.
  if (!point) FailScenario(cmd, "key " + QuoteScenarioToken(cmd.args[2]) + " is not in the scene");
  return *point;
}

// A touch is a finger on the screen like any other: it goes through the pointer router,
// so it operates a control it lands on and plays a key only where nothing covers it.
void Touch(const ScenarioCommand& cmd) {
  engine::PointerRouter& router = engine::PointerRouter::current();
  const int id = std::stoi(cmd.args[0]);
  // A release carries no position, so it goes straight to the router without waiting for the scene
  // to be shown.
  if (cmd.args[1] == "up") {
    router.Up(id);
    return;
  }
  // Three arguments mean a key. Looking for it before deferring makes a missing key fail at this
  // command's own turn.
  if (cmd.args.size() == 3 && !scenes::FindKey(cmd.args[2]))
    FailScenario(cmd, "key " + QuoteScenarioToken(cmd.args[2]) + " is not in the scene");
  // A scene not yet shown is touched once it is, where its keys then lie.
  router.WhenShown([cmd, id] {
    // This may run after Touch has returned, so the command is captured by value and the router
    // fetched again.
    engine::PointerRouter& r = engine::PointerRouter::current();
    if (cmd.args[1] == "down") {
      r.Down(id, TouchPoint(cmd));
    } else {
      // Only move is left: CheckTouch admits no fourth phase, and up has already returned.
      r.Move(id, TouchPoint(cmd));
    }
  });
}

// `press` is the user's finger going down and up at once at the button's visible point,
// through the same router as every touch; it has a pointer of its own.
constexpr int kPressPointer = std::numeric_limits<int>::min();

}  // namespace

// Takes a lookup instead of a button pointer because the press may be deferred: the button is
// found at the moment of pressing, so a rebuilt row or page yields its current one. `what` opens
// the error message and `reach.why` ends it.
void PressReachable(const ScenarioCommand& cmd, const std::string& what, std::function<engine::Button*()> find) {
  engine::PointerRouter::current().WhenShown([cmd, what, find] {
    engine::PointerRouter& router = engine::PointerRouter::current();
    engine::Button* button = find();
    engine::PointerRouter::Reach reach = router.ReachOf(button ? button->gameObject() : nullptr);
    if (!reach.point) FailScenario(cmd, what + " " + reach.why);
    // Down and up use the same point with no frame between them, so nothing can move under the
    // finger.
    router.Down(kPressPointer, *reach.point);
    router.Up(kPressPointer);
  });
}

namespace {

// Returns the first match and sets `count` to the number of all matches, which lets the caller
// tell a missing name from an ambiguous one. Objects of that name without a Button are not
// counted.
engine::Button* FindButton(const std::string& name, size_t& count) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::Button* first = nullptr;
  count = 0;
  if (scene)
    scene->ForEach([&](engine::GameObject& o) {
      // An object switched off by an inactive parent is passed over as well.
      if (o.name != name || !o.activeInHierarchy()) return;
      if (auto* button = o.GetComponent<engine::Button>()) {
        if (!first) first = button;
        ++count;
      }
    });
  return first;
}

void Press(const ScenarioCommand& cmd) {
  const std::string& name = cmd.args[0];
  size_t count = 0;
  FindButton(name, count);
  if (count == 0) FailScenario(cmd, "no active button " + QuoteScenarioToken(name));
  // Two buttons of one name fail the command, since picking the first would make the run depend on
  // scene order.
  if (count > 1) FailScenario(cmd, "more than one active button " + QuoteScenarioToken(name));
  // Captures a copy of the name, as the lookup may run once `cmd` is gone.
  PressReachable(cmd, "button " + QuoteScenarioToken(name), [name] {
    size_t ignored = 0;
    return FindButton(name, ignored);
  });
}

void Scroll(const ScenarioCommand& cmd) {
  float v = std::stof(cmd.args[0]);
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* bar = scene ? scene->Find("KeyboardScrollbar") : nullptr;
  auto* scrollbar = bar ? bar->GetComponent<engine::Scrollbar>() : nullptr;
  // FailScenario throws, so the pointer is not null below.
  if (!scrollbar) FailScenario(cmd, "no scroll bar 'KeyboardScrollbar'");
  // The new value arrives with the engine's posted work, so a `dump` straight after `scroll` needs
  // a `frames 1` between them to show it.
  engine::Engine::Get().Post([scrollbar, v] { scrollbar->SetValue(v); });
}

void Drag(const ScenarioCommand& cmd) {
  const std::string& name = cmd.args[0];
  engine::Scene* scene = engine::Engine::Get().activeScene();
  if (!scene || !scene->Find(name)) FailScenario(cmd, "no active object " + QuoteScenarioToken(name));
  engine::Engine::Get().Post([name] {
    // Found again by name because the object may have gone since the command ran; the drag then
    // does nothing.
    engine::Scene* scene = engine::Engine::Get().activeScene();
    engine::GameObject* obj = scene ? scene->Find(name) : nullptr;
    if (!obj) return;
    for (auto& c : obj->components())
      if (auto* handler = dynamic_cast<engine::BeginDragHandler*>(c.get())) handler->OnBeginDrag();
  });
}

engine::Device& TheDevice() { return engine::Device::current(); }
engine::Microphone& TheMicrophone() { return engine::Microphone::current(); }

// The runner applies these in file order before the features install and the app starts, so an
// action here must not need a scene.
void AddSetupCommands(ScenarioCommandTable& t) {
  using S = ScenarioStage;
  t.Add({"platform", S::Setup, OneOf({"android", "ios", "desktop"}, "android|ios|desktop"),
         [](const ScenarioCommand& cmd) {
           const std::string& p = cmd.args[0];
           // The last branch can only mean desktop, as the check refuses other words; a new
           // platform must be added to both.
           TheDevice().platform = p == "android" ? engine::Platform::Android
                                  : p == "ios"   ? engine::Platform::IOS
                                                 : engine::Platform::Desktop;
         }});
  t.Add({"build", S::Setup, OneOf({"release", "debug"}, "release|debug"), [](const ScenarioCommand& cmd) {
           TheDevice().buildRelease = cmd.args[0] == "release";
           // The two flags are kept opposite: `build debug` gives buildRelease false and
           // developmentBuild true.
           TheDevice().developmentBuild = !TheDevice().buildRelease;
         }});
  t.Add({"version", S::Setup, OneText("TEXT"), [](const ScenarioCommand& cmd) { TheDevice().version = cmd.args[0]; }});
  t.Add({"package", S::Setup, OneText("ID"), [](const ScenarioCommand& cmd) { TheDevice().packageId = cmd.args[0]; }});
  // Optional: without it the runner starts the simulated clock from the device's present time.
  t.Add({"clock", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "UNIX_MS")) return e;
           return c.Int(0, 0, engine::Device::kLatestUnixMs, "UNIX_MS, milliseconds since 1970 " + kClockRange);
         },
         [](const ScenarioCommand& cmd) { TheDevice().SetClock(std::stoll(cmd.args[0])); }});
  // The -1 leaves the count without an upper limit, and zero names is valid: it leaves a device
  // with no microphones.
  t.Add({"mic-devices", S::Setup, [](const ScenarioArgs& c) { return c.Count(0, -1, "NAME..."); },
         [](const ScenarioCommand& cmd) { TheMicrophone().devices = cmd.args; }});
  t.Add({"mic-caps", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(2, 2, "MIN MAX")) return e;
           // The upper bound is what lets the action's stoi convert the rate without overflow.
           if (auto e = c.Int(0, 0, kIntMax, "a non-negative integer rate MIN")) return e;
           return c.Int(1, 0, kIntMax, "a non-negative integer rate MAX");
         },
         [](const ScenarioCommand& cmd) {
           TheMicrophone().minFrequency = std::stoi(cmd.args[0]);
           TheMicrophone().maxFrequency = std::stoi(cmd.args[1]);
         }});
  t.Add({"mic-permission", S::Setup,
         OneOf({"granted", "denied", "grant-on-ask", "deny-on-ask"}, "granted|denied|grant-on-ask|deny-on-ask"),
         [](const ScenarioCommand& cmd) {
           const std::string& p = cmd.args[0];
           TheMicrophone().permission = p == "granted"        ? engine::MicPermission::Granted
                                        : p == "denied"       ? engine::MicPermission::Denied
                                        : p == "grant-on-ask" ? engine::MicPermission::GrantOnAsk
                                                              : engine::MicPermission::DenyOnAsk;
         }});
  t.Add({"sound", S::Setup, OneOf({"on", "off"}, "on|off"), [](const ScenarioCommand& cmd) {
           TheDevice().soundOn = cmd.args[0] == "on";
           TheDevice().soundOffWhy = TheDevice().soundOn ? "" : "no sound card in this run";
         }});
  t.Add({"window", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(2, 2, "W H")) return e;
           std::string range = " from 1 to " + std::to_string(kScenarioMaxWindowSide);
           if (auto e = c.Int(0, 1, kScenarioMaxWindowSide, "a whole width W" + range)) return e;
           return c.Int(1, 1, kScenarioMaxWindowSide, "a whole height H" + range);
         },
         [](const ScenarioCommand& cmd) {
           engine::Input::current().screenSize = {std::stof(cmd.args[0]), std::stof(cmd.args[1])};
         }});
}

// These run one after another once the app is launched. Among them only `frames` and `seconds` run
// frames; posted work waits for those.
void AddRunningCommands(ScenarioCommandTable& t) {
  using S = ScenarioStage;
  t.Add({"frames", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "N")) return e;
           return c.Int(0, 0, kInt64Max, "N, a non-negative integer");
         },
         [](const ScenarioCommand& cmd) { RunHeadlessFrames(std::stoll(cmd.args[0])); }});
  t.Add({"seconds", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "S")) return e;
           double s = 0;
           // Also hands back the parsed value for the limit below. Refusing negatives keeps the
           // frame count from falling below zero: `seconds 0` gives 0 frames, and `seconds 0.051`,
           // being 3.06 frames, gives 4.
           if (auto e = c.Number(0, true, false, "S, a non-negative number", &s)) return e;
           // The action turns S into a frame count; keep that count well inside an int64.
           if (s * 60.0 > 1e15)
             return c.Cmd() + " expects S, a non-negative number, got " + QuoteScenarioToken(c.a[0]) + " (too large)";
           return std::nullopt;
         },
         [](const ScenarioCommand& cmd) {
           // Rounded up to whole frames; the small margin keeps 0.05 s at 3 frames.
           RunHeadlessFrames(static_cast<int64_t>(std::ceil(std::stod(cmd.args[0]) * 60.0 - 1e-9)));
         }});
  t.Add({"touch", S::Running, CheckTouch, Touch});
  t.Add({"press", S::Running, OneText("NAME"), Press});
  t.Add({"scroll", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "VALUE")) return e;
           return c.Number(0, false, true, "VALUE, a number");
         },
         Scroll});
  t.Add({"drag", S::Running, OneText("NAME"), Drag});
  t.Add({"back", S::Running, Nothing, [](const ScenarioCommand&) { engine::Input::current().PressBack(); }});
  t.Add({"background", S::Running, Nothing, [](const ScenarioCommand&) { TheDevice().SetBackground(true); }});
  t.Add({"foreground", S::Running, Nothing, [](const ScenarioCommand&) { TheDevice().SetBackground(false); }});
  // Jumps the wall clock without running a frame, on top of the time that frames add themselves.
  // The lower bound of 0 means it cannot go back.
  t.Add({"clock-advance", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "MS")) return e;
           return c.Int(0, 0, engine::Device::kLatestUnixMs, "MS " + kClockRange);
         },
         [](const ScenarioCommand& cmd) { TheDevice().AdvanceClock(std::stoll(cmd.args[0])); }});
  t.Add({"midi-ports", S::Running, [](const ScenarioArgs& c) { return c.Count(0, -1, "NAME..."); },
         [](const ScenarioCommand& cmd) { TheDevice().SetMidi(true, "", cmd.args); }});
  t.Add({"dump", S::Running, Nothing, [](const ScenarioCommand&) { engine::AppLog::Info(StateLine()); }});
}

}  // namespace

void AddRunnerCommands(ScenarioCommandTable& commands) {
  AddSetupCommands(commands);
  AddRunningCommands(commands);
}

}  // namespace app
