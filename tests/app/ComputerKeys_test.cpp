// The computer keyboard on the real main scene, through the desktop's input mapper and
// the real key pass: the letters it shows on the keys, a key it plays outside the view
// scrolled into view, and a held key that stays on its key (sounding, unbroken) while
// the view scrolls and zooms under it.
#include "app/ComputerKeys.h"
#include "app/DesktopShortcuts.h"
#include "platform/device/Device.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/desktop/InputMapper.h"
#include "platform/ui/SceneLayout.h"
#include "platform/physics/Physics2D.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sound/AudioSource.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"
#include "scenes/Scenes.h"
#include "scenes/Shortcuts.h"
#include "app/KeyboardMap.h"
#include "support/EngineFixture.h"

namespace {
using OV::AppData;

class ComputerKeysTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    engine::Engine& eng = engine::Engine::Get();
    ASSERT_TRUE(eng.prefs().OpenInMemory());
    eng.RegisterScene("main", scenes::BuildMainScene);
    eng.LoadScene("main");
    mapper.emplace(
        eng, [this](SDL_Scancode key) { return keys.Press(key); },
        [](int index) -> std::optional<engine::Vec2> {
          return scenes::KeyTouchPoint(AppData::ALL_KEY_NAMES[static_cast<size_t>(index)]);
        });
    Frame();
  }
  // A desktop frame: the letters, the held keys following their keys, the engine.
  void Frame() {
    keys.BeforeFrame();
    mapper->BeforeFrame();
    engine::Engine::Get().RunFrame(1.0 / 60);
    layout.Build(engine::Engine::Get().activeScene());
  }
  void Key(Uint32 type, SDL_Scancode code, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    mapper->Handle(e);
  }
  // A key pressed and let go (held for a frame when `held`), then time for the panels'
  // animations to end.
  void Tap(SDL_Scancode code, Uint16 mod = 0, bool held = false) {
    Key(SDL_KEYDOWN, code, mod);
    if (held) Frame();
    Key(SDL_KEYUP, code, mod);
    for (int i = 0; i < 20; ++i) Frame();
  }
  // The window's shortcuts, as the desktop driver hands them the keys.
  void WithShortcuts() {
    shortcuts.emplace(nullptr);
    mapper->shortcut = [this](const SDL_Keysym& k) { return shortcuts->Handle(k); };
  }
  static std::string PanelState(const char* panel) {
    return Obj(panel)->GetComponent<engine::Animator>()->lastState();
  }
  static engine::GameObject* Obj(const std::string& name) { return engine::Engine::Get().activeScene()->Find(name); }
  static std::set<std::string> Sounding() {
    std::set<std::string> names;
    for (const auto& name : AppData::ALL_KEY_NAMES)
      if (scenes::FindKey(name)->GetComponent<engine::AudioSource>()->IsPlaying()) names.insert(name);
    return names;
  }
  static std::string Letter(const std::string& key) {
    engine::GameObject* mark = scenes::FindKey(key)->FindChild("KeyLetter");
    if (!mark) return "(no mark)";
    if (auto* text = mark->GetComponent<engine::Text>()) return text->text;
    return mark->GetComponent<engine::TextMesh>()->text;
  }
  static bool InView(const std::string& key) {
    engine::Rect view = Obj("Keyboard")->WorldRect();
    engine::Rect r = scenes::FindKey(key)->GetComponent<engine::BoxCollider2D>()->WorldBounds();
    return r.x >= view.x && r.x + r.w <= view.x + view.w;
  }
  static engine::Scrollbar* Bar() { return Obj("KeyboardScrollbar")->GetComponent<engine::Scrollbar>(); }

  app::ComputerKeys keys{4};
  std::optional<desktop::InputMapper> mapper;
  std::optional<app::DesktopShortcuts> shortcuts;
  engine::SceneLayout layout;
};

TEST_F(ComputerKeysTest, TheKeysShowTheLettersThatPlayThem) {
  struct Case {
    const char* key;
    const char* atStart;     // A on C4
    const char* octaveDown;  // after Z: A on C3
  };
  const Case cases[] = {{"C4", "A", "K"}, {"C4#", "W", "O"}, {"F5", "'", ""},  {"B3", "", "J"},
                        {"C3", "", "A"},  {"E4", "D", ";"},  {"E5", ";", ""}, {"D6", "", ""}};
  for (const Case& c : cases) EXPECT_EQ(Letter(c.key), c.atStart) << c.key;
  Key(SDL_KEYDOWN, SDL_SCANCODE_Z);
  Frame();
  for (const Case& c : cases) EXPECT_EQ(Letter(c.key), c.octaveDown) << c.key << " an octave down";
}

TEST_F(ComputerKeysTest, AKeyPlayedOutsideTheViewIsScrolledIntoView) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_Z);  // A plays C3, left of the view
  ASSERT_FALSE(InView("C3"));
  Key(SDL_KEYDOWN, SDL_SCANCODE_A);
  Frame();
  EXPECT_TRUE(InView("C3"));
  EXPECT_EQ(Sounding(), std::set<std::string>{"C3"});
  EXPECT_EQ(engine::Engine::Get().prefs().GetFloat(AppData::KEY_SCROLL_POS), Bar()->value()) << "the place is kept";
  // A key in view already moves nothing.
  const float before = Bar()->value();
  Key(SDL_KEYDOWN, SDL_SCANCODE_D);  // E3
  Frame();
  EXPECT_EQ(Bar()->value(), before);
  EXPECT_EQ(Sounding(), (std::set<std::string>{"C3", "E3"}));
}

// The mouse is a finger and plays what lies under it; a computer key is a finger that
// stays on its key.
TEST_F(ComputerKeysTest, AHeldKeyStaysOnItsKeyWhileTheViewScrollsAndZooms) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_G);  // G4
  Frame();
  ASSERT_EQ(Sounding(), std::set<std::string>{"G4"});
  struct Step {
    const char* what;
    std::function<void()> act;
  };
  auto press = [](const char* button) {
    engine::Button* b = Obj(button)->GetComponent<engine::Button>();
    return [b] { engine::Engine::Get().Post([b] { b->Press(); }); };
  };
  const Step steps[] = {
      {"scrolled to the right end", [] { Bar()->SetValue(1); }},
      {"scrolled to the left end", [] { Bar()->SetValue(0); }},
      {"zoomed out", press("ZoomOutButton")},
      {"zoomed out again", press("ZoomOutButton")},
      {"zoomed in", press("ZoomInButton")},
      {"scrolled to the middle", [] { Bar()->SetValue(0.5f); }},
  };
  for (const Step& s : steps) {
    s.act();
    for (int f = 0; f < 3; ++f) {
      Frame();
      EXPECT_EQ(Sounding(), std::set<std::string>{"G4"}) << s.what << ", frame " << f;
    }
  }
  Key(SDL_KEYUP, SDL_SCANCODE_G);
  Frame();
  EXPECT_TRUE(Sounding().empty());
}

}  // namespace

namespace {

// The window's shortcuts press their buttons (a panel's key opens and closes it) and
// play no note; a letter with Ctrl is no note either.
TEST_F(ComputerKeysTest, ShortcutsPressTheirButtonsAndPlayNothing) {
  WithShortcuts();
  // Each button with a key says it in its tooltip.
  EXPECT_EQ(Obj("RecordButton")->GetComponent<engine::Button>()->tooltip, "Start or stop a take (Ctrl+R)");
  EXPECT_EQ(Obj("CouplerButton")->GetComponent<engine::Button>()->tooltip, "Octave coupler on or off (C)");
  const auto pitch = AppData::CURRENT_PITCH;
  struct Step {
    SDL_Scancode key;
    Uint16 mod;
    std::function<bool()> done;
  };
  const Step steps[] = {
      {SDL_SCANCODE_C, 0, [] { return AppData::IS_COUPLER_ENABLED; }},
      {SDL_SCANCODE_UP, 0, [pitch] { return AppData::CURRENT_PITCH > pitch; }},
      {SDL_SCANCODE_DOWN, 0, [pitch] { return AppData::CURRENT_PITCH == pitch; }},
      // A panel's key opens it and closes it again; either Ctrl key does.
      {SDL_SCANCODE_L, KMOD_LCTRL, [] { return PanelState("RecordingsPanel") == "RecordingPanelShow"; }},
      {SDL_SCANCODE_L, KMOD_LCTRL, [] { return PanelState("RecordingsPanel") == "RecordingPanelHide"; }},
      {SDL_SCANCODE_COMMA, KMOD_RCTRL, [] { return PanelState("SettingsBar") == "SettingsBarShow"; }},
      {SDL_SCANCODE_COMMA, KMOD_RCTRL, [] { return PanelState("SettingsBar") == "SettingsBarHide"; }},
  };
  for (const Step& step : steps) {
    Tap(step.key, step.mod, true);
    EXPECT_TRUE(step.done()) << SDL_GetScancodeName(step.key) << " with " << step.mod;
  }
  EXPECT_TRUE(Sounding().empty());
  Tap(SDL_SCANCODE_Q, KMOD_LCTRL, true);
  EXPECT_TRUE(engine::Device::current().quitRequested);
}

// A full-screen advert takes the keys as it takes every pointer: no shortcut presses a
// button behind it, no letter scrolls the keys, and the back key closes the advert,
// not the panel it covers.
TEST_F(ComputerKeysTest, NoShortcutReachesBehindAFullScreenAdvert) {
  WithShortcuts();
  Tap(SDL_SCANCODE_L, KMOD_LCTRL);
  ASSERT_EQ(PanelState("RecordingsPanel"), "RecordingPanelShow");
  auto ad = std::make_shared<sdk::InterstitialAd>("unit");
  ad->LoadAd(sdk::AdRequest{});
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  Frame();
  ASSERT_TRUE(sdk::AdNetwork::Get().showing());

  // A letter for a key out of view neither plays nor scrolls the keyboard behind it.
  const float scroll = Bar()->value();
  Tap(SDL_SCANCODE_Z);
  Tap(SDL_SCANCODE_A);  // C3, left of the view
  EXPECT_EQ(Bar()->value(), scroll);
  EXPECT_TRUE(Sounding().empty());
  Tap(SDL_SCANCODE_X);

  const auto pitch = AppData::CURRENT_PITCH;
  Tap(SDL_SCANCODE_C);
  Tap(SDL_SCANCODE_UP);
  Tap(SDL_SCANCODE_L, KMOD_LCTRL);
  EXPECT_FALSE(AppData::IS_COUPLER_ENABLED);
  EXPECT_TRUE(AppData::CURRENT_PITCH == pitch);
  EXPECT_EQ(PanelState("RecordingsPanel"), "RecordingPanelShow");

  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(sdk::AdNetwork::Get().showing());
  EXPECT_EQ(PanelState("RecordingsPanel"), "RecordingPanelShow");
  Tap(SDL_SCANCODE_C);
  EXPECT_TRUE(AppData::IS_COUPLER_ENABLED);
}

// Every key of the table without Ctrl is one that no note and no octave shift uses, and
// each names a button of the scene; the player's keys press theirs.
TEST_F(ComputerKeysTest, ShortcutKeysPlayNoNoteAndNameTheirButtons) {
  WithShortcuts();
  struct Case {
    SDL_Scancode key;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RIGHTBRACKET, [] { return AppData::TRANSPOSE == 1; }},
      {SDL_SCANCODE_LEFTBRACKET, [] { return AppData::TRANSPOSE == 0; }},
      {SDL_SCANCODE_V, [] { return AppData::IS_LOWER_COUPLER_ENABLED; }},
      {SDL_SCANCODE_B, [] { return AppData::IS_DRONE_ENABLED; }},
  };
  for (const Case& c : cases) {
    Key(SDL_KEYDOWN, c.key);
    Key(SDL_KEYUP, c.key);
    Frame();
    EXPECT_TRUE(c.done()) << SDL_GetScancodeName(c.key);
    EXPECT_TRUE(Sounding().empty()) << SDL_GetScancodeName(c.key);
  }
  for (const scenes::Shortcut& s : scenes::kShortcuts) {
    const app::DesktopShortcuts::Key key = app::DesktopShortcuts::Parse(s.keys);
    if (!key.ctrl) {
      EXPECT_LT(app::KeyboardMap::Semitone(key.code), 0) << s.keys;
      EXPECT_NE(key.code, app::KeyboardMap::kOctaveDown) << s.keys;
      EXPECT_NE(key.code, app::KeyboardMap::kOctaveUp) << s.keys;
    }
    if (*s.button) {
      EXPECT_TRUE(Obj(s.button) && Obj(s.button)->GetComponent<engine::Button>()) << s.button;
    }
  }
}
}  // namespace

namespace {

// The letters sit in key caps; when none of the keys the computer keyboard plays is in
// view, the top bar says which keys it covers.
TEST_F(ComputerKeysTest, KeyCapsAndTheKeysRangeWhenTheOctaveIsOutOfView) {
  auto cap = [](const std::string& key) {
    engine::GameObject* mark = scenes::FindKey(key)->FindChild("KeyLetter");
    engine::GameObject* keyCap = mark ? mark->FindChild("KeyCap") : nullptr;
    return keyCap && keyCap->activeSelf();
  };
  EXPECT_TRUE(cap("C4"));
  EXPECT_TRUE(cap("C4#"));
  EXPECT_FALSE(cap("C3"));  // no letter, no cap
  engine::GameObject* range = Obj("KeysRangeText");
  ASSERT_NE(range, nullptr);
  Bar()->SetValue(0);
  Frame();
  EXPECT_EQ(range->GetComponent<engine::Text>()->text, "") << "C4 is in view at the left end";
  Key(SDL_KEYDOWN, SDL_SCANCODE_X);
  Key(SDL_KEYUP, SDL_SCANCODE_X);
  Bar()->SetValue(0);
  Frame();
  Frame();
  ASSERT_FALSE(InView("C5"));
  EXPECT_EQ(range->GetComponent<engine::Text>()->text, "Keys: C5-D6");
  Bar()->SetValue(1);
  Frame();
  Frame();
  EXPECT_EQ(range->GetComponent<engine::Text>()->text, "");
}

}  // namespace
