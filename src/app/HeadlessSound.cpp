// The sound panel in a headless run: `transpose`, `stop`, `lower-coupler`, `drone`,
// `volume`, `reverb`, `raga`, `raga-silent` and `rec-source`, each acting as the
// matching press in the panel would, in the next frame; and the panel's values in the
// dump (the switches, a key dimmed by the raga, a latched key's voice).
#include <string>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "app/StateDump.h"
#include "base/AppData.h"
#include "keyboard/CouplerController.h"
#include "keyboard/KeyController.h"
#include "keyboard/Ragas.h"
#include "keyboard/SoundController.h"
#include "platform/core/Engine.h"
#include "scenes/Voices.h"

namespace app {
namespace {
using OV::AppData;
using OV::SoundController;

// Looks at argument i only and leaves the count to the caller, so c.Count has to come first;
// `stop` uses it for its second word.
ScenarioError OnOff(const ScenarioArgs& c, size_t i, std::string_view usage) { return c.Enum(i, {"on", "off"}, usage); }
// The check of a command whose one argument is on or off.
ScenarioError OnlyOnOff(const ScenarioArgs& c) {
  if (auto e = c.Count(1, 1, "on|off")) return e;
  return OnOff(c, 0, "on|off");
}

// In the next frame, on the panel's controller; a run without one stops with exit 2.
void WithPanel(const ScenarioCommand& cmd, std::function<void(SoundController&)> act) {
  // A panel missing now ends the run under the command's own line. The posted step looks the
  // instance up again, because the panel may be gone by the time it runs, and then the action is
  // dropped without a message. `act` is captured by value since the step outlives this call.
  if (!SoundController::instance) FailScenario(cmd, "no sound panel in the scene");
  engine::Engine::Get().Post([act] {
    if (SoundController::instance) act(*SoundController::instance);
  });
}

// The pitch and the reeds: `transpose`, `stop`, `lower-coupler`, `drone`.
void AddReedCommands(ScenarioCommandTable& t) {
  using S = ScenarioStage;
  // The check runs while the file is parsed, and the action relies on it when it hands the word to
  // std::stoi. The numbers -11 and 11 in the message are written out by hand, so they have to
  // change together with TRANSPOSE_MIN and TRANSPOSE_MAX.
  t.Add({"transpose", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "N")) return e;
           return c.Int(0, AppData::TRANSPOSE_MIN, AppData::TRANSPOSE_MAX, "N, a whole number of semitones from -11 to 11");
         },
         [](const ScenarioCommand& cmd) {
           const int n = std::stoi(cmd.args[0]);
           WithPanel(cmd, [n](SoundController& s) { s.SetTranspose(n); });
         }});
  t.Add({"stop", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           constexpr auto u = "bass|middle|upper on|off";
           if (auto e = c.Count(2, 2, u)) return e;
           if (auto e = c.Enum(0, {"bass", "middle", "upper"}, u)) return e;
           return OnOff(c, 1, u);
         },
         [](const ScenarioCommand& cmd) {
           // Whatever is neither bass nor upper becomes the middle bank, which holds only because
           // the check admits just these three words. A new bank needs a word in the check and a
           // branch here.
           const int bank = cmd.args[0] == "bass" ? SoundController::BANK_BASS
                            : cmd.args[0] == "upper" ? SoundController::BANK_UPPER
                                                     : SoundController::BANK_MIDDLE;
           const bool out = cmd.args[1] == "on";
           WithPanel(cmd, [bank, out](SoundController& s) { s.SetStop(bank, out); });
         }});
  t.Add({"lower-coupler", S::Running, OnlyOnOff,
         [](const ScenarioCommand& cmd) {
           // The coupler has its own controller, so WithPanel does not fit; the same two tests,
           // now and again in the posted step, are made on that instance.
           if (!OV::LowerCouplerController::instance) FailScenario(cmd, "no lower coupler in the scene");
           const bool on = cmd.args[0] == "on";
           engine::Engine::Get().Post([on] {
             // OnCoupler takes no target state, so it is called only when the flag differs from
             // the wanted one: `lower-coupler on` with the coupler already on does nothing. The
             // flag is compared inside the posted step, not when the command is read, so earlier
             // posted changes count.
             if (OV::LowerCouplerController::instance && AppData::IS_LOWER_COUPLER_ENABLED != on)
               OV::LowerCouplerController::instance->OnCoupler();
           });
         }});
  t.Add({"drone", S::Running, OnlyOnOff,
         [](const ScenarioCommand& cmd) {
           const bool on = cmd.args[0] == "on";
           WithPanel(cmd, [on](SoundController& s) { s.SetDrone(on); });
         }});
}

// The levels: `volume`, `reverb`.
void AddLevelCommands(ScenarioCommandTable& t) {
  using S = ScenarioStage;
  t.Add({"volume", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "N")) return e;
           // The first 0 is the argument's index, the next two numbers are its range.
           return c.Int(0, 0, 100, "N, a whole percentage from 0 to 100");
         },
         [](const ScenarioCommand& cmd) {
           const int n = std::stoi(cmd.args[0]);
           WithPanel(cmd, [n](SoundController& s) { s.SetVolume(n); });
         }});
  t.Add({"reverb", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           constexpr auto u = "off|room|hall [WET]";
           if (auto e = c.Count(1, 2, u)) return e;
           if (auto e = c.Enum(0, {"off", "room", "hall"}, u)) return e;
           if (c.a.size() == 2) return c.Int(1, 0, 100, "WET, a whole percentage from 0 to 100");
           return std::nullopt;
         },
         [](const ScenarioCommand& cmd) {
           const int kind = cmd.args[0] == "room" ? AppData::REVERB_ROOM
                            : cmd.args[0] == "hall" ? AppData::REVERB_HALL
                                                    : AppData::REVERB_OFF;
           // A WET left out means the default, not the level set before: `reverb hall 80` followed
           // by `reverb room` ends at REVERB_WET_DEFAULT, not at 80.
           const int wet = cmd.args.size() == 2 ? std::stoi(cmd.args[1]) : AppData::REVERB_WET_DEFAULT;
           WithPanel(cmd, [kind, wet](SoundController& s) { s.SetReverb(kind, wet); });
         }});
}

// The raga and what a take records: `raga`, `raga-silent`, `rec-source`.
void AddRagaCommands(ScenarioCommandTable& t) {
  using S = ScenarioStage;
  t.Add({"raga", S::Running,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "NAME|off")) return e;
           // `off` is let through before the lookup because it is a word of the command, not a
           // raga. The names in the message are gathered from AllRagas, so a raga added there is
           // accepted and listed without a change here.
           if (c.a[0] == "off" || OV::FindRaga(c.a[0])) return std::nullopt;
           std::string names;
           for (const OV::Raga& r : OV::AllRagas()) names += (names.empty() ? "" : "|") + r.name;
           return c.Cmd() + " expects " + names + " or off, got " + QuoteScenarioToken(c.a[0]);
         },
         [](const ScenarioCommand& cmd) {
           // Translates the command's word for no raga into the value SetRaga takes; AddSoundDump
           // translates it back to "off".
           const std::string name = cmd.args[0] == "off" ? "" : cmd.args[0];
           WithPanel(cmd, [name](SoundController& s) { s.SetRaga(name); });
         }});
  t.Add({"raga-silent", S::Running, OnlyOnOff,
         [](const ScenarioCommand& cmd) {
           const bool on = cmd.args[0] == "on";
           WithPanel(cmd, [on](SoundController& s) { s.SetRagaSilent(on); });
         }});
  t.Add({"rec-source", S::Running, [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, "mic|instrument|both")) return e;
           return c.Enum(0, {"mic", "instrument", "both"}, "mic|instrument|both");
         },
         [](const ScenarioCommand& cmd) {
           // As with the banks, the last branch stands for the one remaining word the check
           // admits, `mic`.
           const int source = cmd.args[0] == "instrument" ? AppData::REC_SOURCE_INSTRUMENT
                              : cmd.args[0] == "both"     ? AppData::REC_SOURCE_BOTH
                                                          : AppData::REC_SOURCE_MIC;
           WithPanel(cmd, [source](SoundController& s) { s.SetRecSource(source); });
         }});
}

// Works on a dump already begun: it adds the switches, then marks entries found in
// state["objects"], so the objects have to be listed before this runs or no key is marked.
void AddSoundDump(nlohmann::ordered_json& state) {
  using json = nlohmann::ordered_json;
  // Made an array from the start, so that with no stop out the dump shows [] and not null. The
  // order is fixed as bass, middle, upper, whatever order they were pulled in.
  json stops = json::array();
  if (AppData::STOPS & AppData::STOP_BASS) stops.push_back("bass");
  if (AppData::STOPS & AppData::STOP_MIDDLE) stops.push_back("middle");
  if (AppData::STOPS & AppData::STOP_UPPER) stops.push_back("upper");
  // Both lists are indexed by the stored value, so their order has to follow the REVERB_ and
  // REC_SOURCE_ constants.
  const char* reverbs[] = {"off", "room", "hall"};
  const char* sources[] = {"mic", "instrument", "both"};
  json& sw = state["switches"];
  sw["TRANSPOSE"] = AppData::TRANSPOSE;
  sw["VOLUME"] = AppData::VOLUME;
  // The remainder keeps a value past the last name inside the array: 3 would read "off", 4 "room".
  sw["REVERB"] = reverbs[AppData::REVERB % 3];
  sw["REVERB_WET"] = AppData::REVERB_WET;
  sw["STOPS"] = stops;
  sw["LOWER_COUPLER"] = AppData::IS_LOWER_COUPLER_ENABLED;
  sw["DRONE"] = AppData::IS_DRONE_ENABLED;
  sw["RAGA"] = AppData::RAGA.empty() ? json("off") : json(AppData::RAGA);
  sw["RAGA_SILENT"] = AppData::IS_RAGA_SILENT;
  sw["REC_SOURCE"] = sources[AppData::REC_SOURCE % 3];

  // The keys: dimmed outside the raga, and a latched key's voice says so.
  const OV::Raga* raga = OV::FindRaga(AppData::RAGA);
  // Each step passes a null on, so a dump taken with no scene or no keyboard still gets its
  // switches.
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* keyboard = scene ? scene->Find("Keyboard") : nullptr;
  OV::KeyController* keys = keyboard ? keyboard->GetComponent<OV::KeyController>() : nullptr;
  // Without a raga no key is dimmed, and latches alone matter only while the drone is on, so the
  // walk over the objects is skipped. With a raga the loop runs even when `keys` is null, which is
  // why the tests below repeat their own conditions.
  if (!raga && !(keys && AppData::IS_DRONE_ENABLED)) return;
  static const std::string kPrefix = "Canvas/Keyboard/Content/";
  for (json& o : state["objects"]) {
    const std::string& path = o["path"].get_ref<const std::string&>();
    if (path.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    const std::string& name = o["name"].get_ref<const std::string&>();
    // Only a direct child of Content has a path of exactly prefix plus name. The prefix has 24
    // characters, so "Canvas/Keyboard/Content/C4" gives 26 = 24 + 2, while a child of it named
    // "Label" has a path of 32 against 24 + 5 = 29 and is passed over.
    if (path.size() != kPrefix.size() + name.size()) continue;  // a key's label, not a key
    if (raga && !OV::KeyInRaga(raga, name)) o["dimmed"] = true;
    // The is_object test keeps a key without a voice as it is: writing "latched" into a null would
    // turn it into an object and make the key look as if it had one.
    if (keys && keys->IsLatched(name) && o["voice"].is_object()) o["voice"]["latched"] = true;
  }
}
}  // namespace

// ParseScenario runs the checks over the whole file before it hands out a scenario, so one bad
// argument refuses the file before any of these actions runs.
void AddSoundCommands(ScenarioCommandTable& commands) {
  AddReedCommands(commands);
  AddLevelCommands(commands);
  AddRagaCommands(commands);
}

void InstallSoundHeadless() {
  AddDumpExtension(AddSoundDump);
  scenes::LoadReedsAtOnce(true);
}

}  // namespace app
