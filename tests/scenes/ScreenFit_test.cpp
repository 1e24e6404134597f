// Every control of the main scene can be reached and pressed at every screen size the
// app serves, landscape and portrait, phone and tablet, also after the screen turned:
// each one is found where the layout draws it, on screen and on top, and touched there
// through the one pointer road. The design screen keeps its layout to the pixel.
#include "scenes/ScreenFit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "app/AppStartup.h"
#include "platform/core/Engine.h"
#include "platform/ui/PointerRouter.h"
#include "platform/device/Device.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"
#include "scenes/Layout.h"
#include "shell/Notice.h"
#include "support/EngineFixture.h"

namespace {
namespace fs = std::filesystem;
using engine::Vec2;

class ScreenFitTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(SONARIS_BINARY_DIR) / "tmp" / "screen-fit" / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Stop();
    EngineFixture::TearDown();
  }
  void Stop() {
    if (started_) app::StopApp();
    started_ = false;
    engine::Engine::Reset();
  }

  // The app on a screen of that size, in its main scene.
  void Start(Vec2 screen) {
    engine::Input::current().screenSize = screen;
    ASSERT_TRUE(app::PrepareApp((dir_ / "data").string()));
    started_ = true;
    app::LaunchApp();
    for (int i = 0; i < 120 && Scene() != "main"; ++i) Frames();
    ASSERT_EQ(Scene(), "main");
    Frames(40);  // the adverts' first answers
  }
  static void Resize(Vec2 screen) { engine::Input::current().screenSize = screen; }
  static std::string Scene() {
    engine::Scene* s = engine::Engine::Get().activeScene();
    return s ? s->name() : "";
  }
  static engine::GameObject* Find(const std::string& name) { return engine::Engine::Get().activeScene()->Find(name); }
  static engine::PointerRouter& Router() { return engine::PointerRouter::current(); }

  // Touches the control where the layout draws it, on screen and on top, through the
  // pointer road every driver feeds, and lets its animation end (Touch). The touch must
  // be what pressed it: the control becomes the selected element (Press).
  void Press(const std::string& name) {
    SCOPED_TRACE(name);
    engine::EventSystem::current().SetSelectedGameObject(nullptr);
    ASSERT_NO_FATAL_FAILURE(Touch(name));
    engine::GameObject* selected = engine::EventSystem::current().currentSelectedGameObject();
    ASSERT_NE(selected, nullptr) << "the touch on " << name << " pressed nothing";
    EXPECT_EQ(selected->name, name);
  }
  void Touch(const std::string& name) {
    // The window's notice (what just happened) covers the keys' top edge for a few
    // seconds; the user presses it away first.
    if (name != "Notice" && OV::Notice::instance && OV::Notice::instance->shown()) Press("Notice");
    const engine::PointerRouter::Reach reach = Router().ReachOf(Find(name));
    ASSERT_TRUE(reach.point) << name << " " << reach.why;
    const Vec2 screen = engine::Input::current().screenSize;
    EXPECT_TRUE(reach.point->x >= 0 && reach.point->y >= 0 && reach.point->x < screen.x && reach.point->y < screen.y);
    Router().Down(kFinger, *reach.point);
    Router().Up(kFinger);
    Frames(20);
  }

  // A full-screen advert, when one came up, is closed with its own cross.
  void CloseAnyAdvert() {
    if (!sdk::AdNetwork::Get().showing()) return;
    Touch("AdCloseButton");  // it goes with the advert
    EXPECT_FALSE(sdk::AdNetwork::Get().showing()) << "the advert's cross did not close it";
  }

  static std::string State(const std::string& name) {
    engine::GameObject* o = Find(name);
    auto* animator = o ? o->GetComponent<engine::Animator>() : nullptr;
    return animator ? animator->lastState() : "";
  }

  // Every control of the main scene, pressed in the order a user would reach it.
  void PressEveryControl() {
    for (const char* name :
         {"PitchDownButton", "PitchUpButton", "CouplerButton", "MusicNoteButton", "ZoomOutButton", "ZoomInButton"})
      Press(name);

    Press("SoundButton");
    EXPECT_EQ(State("SoundPanel"), "SoundPanelShow");
    for (const char* name :
         {"TransposeDownButton", "TransposeUpButton", "StopBassButton", "StopMiddleButton", "StopUpperButton",
          "LowerCouplerButton", "LowerCouplerButton", "DroneButton", "DroneButton", "VolumeDownButton",
          "VolumeUpButton", "ReverbButton", "ReverbWetDownButton", "ReverbWetUpButton", "RagaNextButton",
          "RagaSilentButton", "RagaPreviousButton", "RecSourceButton", "SoundCloseButton"})
      Press(name);
    EXPECT_EQ(State("SoundPanel"), "SoundPanelHide");

    // A key sounds under a finger put down where it is drawn.
    std::optional<Vec2> key = scenes::KeyTouchPoint("C4");
    ASSERT_TRUE(key);
    const Vec2 screen = engine::Input::current().screenSize;
    EXPECT_TRUE(key->x >= 0 && key->y >= 0 && key->x < screen.x && key->y < screen.y) << "C4 is off the screen";
    Router().Down(kFinger, *key);
    Frames(2);
    EXPECT_TRUE(Find("C4")->GetComponent<engine::AudioSource>()->IsPlaying()) << "C4 does not sound";
    Router().Up(kFinger);
    Frames(2);

    Press("RecordingsButton");
    EXPECT_EQ(State("RecordingsPanel"), "RecordingPanelShow");
    Press("RecordButton");  // reachable while the list is open
    Press("RecordButton");
    if (State("MicrophoneNotice") == "MicrophoneNoticeShow") Press("MicrophoneNotice");
    Press("RecordingsCloseButton");
    EXPECT_EQ(State("RecordingsPanel"), "RecordingPanelHide");

    Press("SettingsButton");
    EXPECT_EQ(State("SettingsBar"), "SettingsBarShow");
    for (const char* name :
         {"MailButton", "RateButton", "OtherAppButton", "PrivacyButton", "EulaButton", "ShareAppButton", "ChannelButton"})
      Press(name);
    Press("SettingsAdButton");
    CloseAnyAdvert();
    Press("ExitButton");
    EXPECT_EQ(State("ExitDialog"), "ExitDialogShow");
    Press("ExitCancelButton");
    EXPECT_EQ(State("ExitDialog"), "ExitDialogHide");
    Press("SettingsCloseButton");
    EXPECT_EQ(State("SettingsBar"), "SettingsBarHide");

    Press("TopBarCloseButton");
    EXPECT_EQ(State("TopBar"), "TopBarHide");
    Press("RecordButton");  // the record buttons stay while the bar is away
    Press("RecordButton");
    if (State("MicrophoneNotice") == "MicrophoneNoticeShow") Press("MicrophoneNotice");
    Press("TopBarOpenButton");
    EXPECT_EQ(State("TopBar"), "TopBarShow");
    CloseAnyAdvert();

    Press("SettingsButton");
    Press("ExitButton");
    Press("ExitConfirmButton");
    EXPECT_TRUE(engine::Device::current().quitRequested);
  }

  static constexpr int kFinger = 1;
  fs::path dir_;
  bool started_ = false;
};

struct Screen {
  const char* what;
  Vec2 size;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.size.x << " x " << s.size.y; }

class EveryScreen : public ScreenFitTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(EveryScreen, EveryControlIsReachedAndPressed) {
  ASSERT_NO_FATAL_FAILURE(Start(GetParam().size));
  PressEveryControl();
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryScreen,
                         ::testing::Values(Screen{"Design", {1280, 720}}, Screen{"SmallestLandscape", {640, 360}},
                                           Screen{"Phone5by3", {800, 480}}, Screen{"PhoneWide", {2400, 1080}},
                                           Screen{"Tablet", {1024, 768}}, Screen{"TabletUpright", {768, 1024}},
                                           Screen{"PhoneUpright", {360, 740}}, Screen{"SmallestUpright", {360, 640}},
                                           Screen{"PhoneUprightHd", {720, 1280}}),
                         [](const auto& info) { return std::string(info.param.what); });

// A phone turned, a window resized: the scene follows in the next frame.
TEST_F(ScreenFitTest, TheSceneFollowsTheScreenWhenItTurns) {
  ASSERT_NO_FATAL_FAILURE(Start({1280, 720}));
  Press("SettingsButton");
  Resize({720, 1280});
  Frames();
  EXPECT_EQ(State("SettingsBar"), "SettingsBarShow");
  Press("SettingsCloseButton");
  Resize({640, 360});
  Frames();
  Resize({360, 740});
  Frames();
  PressEveryControl();
}

// The keys take the height the bands leave them, every key to the same length, the
// black keys their share of it.
TEST_F(ScreenFitTest, TheKeysAreAsTallAsTheScreenAllows) {
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{360, 740}, Vec2{1024, 768}}) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start(screen));
    const scenes::ScreenPlan plan = scenes::PlanFor(engine::Camera::ViewSize());
    const engine::Rect keyboard = Find("Keyboard")->WorldRect();
    const engine::Rect scrollbar = Find("KeyboardScrollbar")->WorldRect();
    const engine::Rect white = Find("C4")->WorldRect();
    const engine::Rect black = Find("C4#")->WorldRect();
    EXPECT_FLOAT_EQ(keyboard.y, plan.keyboardY);
    EXPECT_FLOAT_EQ(white.h, keyboard.h);
    EXPECT_FLOAT_EQ(black.h, keyboard.h * scenes::layout::kBlackKeyH / scenes::layout::kWhiteKeyH);
    EXPECT_FLOAT_EQ(scrollbar.y + scrollbar.h + scenes::layout::kScrollbarGap, plan.view.y);
    EXPECT_FLOAT_EQ(keyboard.w, plan.view.x);
  }
}

// The design screen is laid out as it always was.
TEST_F(ScreenFitTest, TheDesignScreenKeepsItsLayout) {
  ASSERT_NO_FATAL_FAILURE(Start({1280, 720}));
  struct Place {
    const char* name;
    engine::Rect rect;
  };
  for (Place p : {Place{"Canvas", {0, 0, 1280, 720}}, Place{"TopBar", {0, 50, 1280, 96}},
                  Place{"PitchDownButton", {24, 58, 80, 80}}, Place{"SettingsButton", {944, 58, 80, 80}},
                  Place{"RecordButton", {1048, 58, 80, 80}}, Place{"RecordingsButton", {1144, 58, 80, 80}},
                  Place{"TopBarOpenButton", {1232, 58, 44, 80}}, Place{"TopBarCloseButton", {1232, 58, 44, 80}},
                  Place{"Keyboard", {0, 154, 1280, 470}}, Place{"KeyboardScrollbar", {0, 640, 1280, 64}},
                  Place{"RecordingsPanel", {1280, 146, 480, 574}}, Place{"SettingsBar", {-420, 0, 420, 720}},
                  Place{"AdsPanel", {1280, 154, 300, 150}}, Place{"ExitDialog", {340, -340, 600, 300}},
                  Place{"MutePanel", {360, -120, 560, 96}}}) {
    SCOPED_TRACE(p.name);
    engine::GameObject* o = Find(p.name);
    ASSERT_NE(o, nullptr);
    const engine::Vec2 at = o->WorldPosition();
    EXPECT_FLOAT_EQ(at.x, p.rect.x);
    EXPECT_FLOAT_EQ(at.y, p.rect.y);
    EXPECT_FLOAT_EQ(o->size.x, p.rect.w);
    EXPECT_FLOAT_EQ(o->size.y, p.rect.h);
  }
  EXPECT_FLOAT_EQ(Find("C4")->size.y, 470);
  EXPECT_FLOAT_EQ(Find("C4#")->size.y, 290);
}

}  // namespace
