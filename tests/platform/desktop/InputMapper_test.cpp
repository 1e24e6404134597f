// SDL input becoming engine input: clicks on buttons, touches on keys, the scroll bar
// dragged and wheeled, letter keys resting on their keys, and adverts over the scene.
#include "platform/desktop/InputMapper.h"

#include "app/KeyboardMap.h"

#include <memory>
#include <optional>

#include "support/DesktopFixture.h"
#include "platform/ui/SceneLayout.h"
#include "platform/sdk/AdsSdk.h"

namespace desktop_test {
using desktop::InputMapper;
using app::KeyboardMap;

class InputMapperTest : public DesktopScene {
 protected:
  void SetUp() override {
    DesktopScene::SetUp();
    // Keys K0..K7 stand for the instrument's keys 0..7: a letter rests at the bottom of its key.
    mapper.emplace(engine::Engine::Get(), [this](SDL_Scancode key) { return keys.Press(key); }, [this](int index) -> std::optional<engine::Vec2> {
      keyPointCalls++;
      engine::GameObject* key = Obj("K" + std::to_string(index));
      if (!key) return std::nullopt;
      engine::Rect r = key->WorldRect();
      return engine::Vec2{r.x + r.w / 2, r.y + r.h - 10};
    });
    mapper->SetWindowSize({1280, 720});
    Relayout();
  }
  void Relayout() { layout.Build(engine::Engine::Get().activeScene()); }
  void Send(const SDL_Event& e) { mapper->Handle(e); }

  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.which = which;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / 1280.0f;
    e.tfinger.y = y / 720.0f;
    return e;
  }
  static SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event Wheel(float dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = dy;
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
  }
  std::vector<engine::Touch> Touches() {
    std::vector<engine::Touch> all;
    for (int i = 0; i < engine::Input::touchCount(); ++i) all.push_back(engine::Input::GetTouch(i));
    return all;
  }

  KeyboardMap keys{3, 8, 3};
  std::optional<InputMapper> mapper;
  engine::SceneLayout layout;
  int keyPointCalls = 0;
};

TEST_F(InputMapperTest, AClickIsDownAndUpOnTheSameButton) {
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 640, 140));  // on the button's icon
  EXPECT_EQ(mapper->highlight().pressed, Obj("IconButton"));
  Send(Mouse(SDL_MOUSEBUTTONUP, 610, 170));
  EXPECT_TRUE(presses.empty()) << "the press arrives in the next frame, as a real one would";
  Frames();
  EXPECT_EQ(presses, std::vector<std::string>{"IconButton"});
  EXPECT_EQ(engine::Input::touchCount(), 0) << "a click on a button is no touch";

  // Down on the button, up beside it: no press.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 640, 140));
  Send(Mouse(SDL_MOUSEMOTION, 900, 600));
  EXPECT_EQ(mapper->highlight().pressed, nullptr) << "the pressed look goes while the pointer is off it";
  Send(Mouse(SDL_MOUSEBUTTONUP, 900, 600));
  Frames();
  EXPECT_EQ(presses.size(), 1u);

  // A button under a panel is not reached.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 840, 140));
  Send(Mouse(SDL_MOUSEBUTTONUP, 840, 140));
  Frames();
  EXPECT_EQ(presses.size(), 1u);
}

TEST_F(InputMapperTest, TouchesOnKeysAreFingersAndNeverPressButtons) {
  Send(Finger(SDL_FINGERDOWN, 55, 150, 250));
  Frames();
  auto touches = Touches();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Began);
  EXPECT_EQ(touches[0].fingerId, 0) << "the first finger gets the lowest id";
  EXPECT_FLOAT_EQ(touches[0].position.x, 150);
  EXPECT_FLOAT_EQ(touches[0].position.y, 250);

  // Slides over a button and lifts there: still the same finger, and no press.
  Send(Finger(SDL_FINGERMOTION, 55, 640, 140));
  Frames();
  touches = Touches();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Moved);
  EXPECT_FLOAT_EQ(touches[0].position.x, 640);
  Send(Finger(SDL_FINGERUP, 55, 640, 140));
  Frames();
  touches = Touches();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Ended);
  Frames();
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(InputMapperTest, FingerIdsAreStableAndTheMouseIsOneMoreFinger) {
  Send(Finger(SDL_FINGERDOWN, 900001, 150, 250));
  Send(Finger(SDL_FINGERDOWN, 900002, 250, 250));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 350, 250));
  // Mouse events SDL makes up from touches are not a second finger.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 150, 250, SDL_TOUCH_MOUSEID));
  Frames();
  auto touches = Touches();
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[0].fingerId, 0);
  EXPECT_EQ(touches[1].fingerId, 1);
  EXPECT_EQ(touches[2].fingerId, InputMapper::kMouseFinger);

  Send(Finger(SDL_FINGERUP, 900001, 150, 250));
  Send(Finger(SDL_FINGERMOTION, 900002, 260, 250));
  Frames();
  Frames();
  touches = Touches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].fingerId, 1) << "the other finger keeps its id";
  // A new finger takes the freed id.
  Send(Finger(SDL_FINGERDOWN, 900003, 150, 250));
  Frames();
  touches = Touches();
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[2].fingerId, 0);

  mapper->ReleaseAll();
  Frames();
  for (const auto& t : Touches()) EXPECT_EQ(t.phase, engine::TouchPhase::Ended);
  Frames();
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(InputMapperTest, TheScrollBarFollowsItsHandleAndTheWheel) {
  auto* bar = Get<engine::Scrollbar>("Bar");
  ASSERT_FLOAT_EQ(bar->value(), 0);
  engine::Rect track, handle;
  ASSERT_TRUE(layout.ScrollbarRects(bar, &track, &handle));
  // Take the handle at its middle and pull it right by half the free room.
  float room = track.w - handle.w;
  int y = static_cast<int>(handle.y + handle.h / 2);
  Send(Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(handle.x + handle.w / 2), y));
  EXPECT_EQ(mapper->highlight().pressed, Obj("Bar"));
  Send(Mouse(SDL_MOUSEMOTION, static_cast<int>(handle.x + handle.w / 2 + room / 2), y));
  Send(Mouse(SDL_MOUSEBUTTONUP, static_cast<int>(handle.x + handle.w / 2 + room / 2), y));
  Frames();
  EXPECT_NEAR(bar->value(), 0.5f, 0.01f);
  EXPECT_EQ(engine::Input::touchCount(), 0) << "dragging the bar plays nothing";

  // A press on the track beside the handle brings the handle there.
  Relayout();
  Send(Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(track.x + 2), y));
  Send(Mouse(SDL_MOUSEBUTTONUP, static_cast<int>(track.x + 2), y));
  Frames();
  EXPECT_FLOAT_EQ(bar->value(), 0);

  // Each wheel notch down moves the content by the wheel step, whatever the overflow.
  Relayout();
  Send(Mouse(SDL_MOUSEMOTION, 200, 200));
  Send(Wheel(-1));
  Send(Wheel(-1));
  Frames();
  float overflow = Get<engine::ScrollRect>("View")->Overflow();
  EXPECT_NEAR(bar->value(), 2 * InputMapper::kWheelStep / overflow, 1e-5);
  Send(Wheel(+5));
  Frames();
  EXPECT_FLOAT_EQ(bar->value(), 0) << "stops at the end";
}

TEST_F(InputMapperTest, LetterKeysAreFingersRestingOnTheirKeys) {
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_A));  // key 0
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_W));  // key 1
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 1));  // auto-repeat: nothing new
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_S, KMOD_LCTRL));  // a shortcut, not a note
  Frames();
  auto touches = Touches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Began);
  EXPECT_FLOAT_EQ(touches[0].position.x, Obj("K0")->WorldRect().Center().x);
  EXPECT_FLOAT_EQ(touches[1].position.x, Obj("K1")->WorldRect().Center().x);
  EXPECT_NE(touches[0].fingerId, touches[1].fingerId);

  // Held through a scroll, the finger moves with its key (the content follows the bar
  // at once, so already in the next frame).
  Get<engine::Scrollbar>("Bar")->SetValue(0.25f);
  mapper->BeforeFrame();
  Frames();
  touches = Touches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Moved);
  EXPECT_FLOAT_EQ(touches[0].position.x, Obj("K0")->WorldRect().Center().x);
  mapper->BeforeFrame();
  Frames();
  EXPECT_EQ(Touches()[0].phase, engine::TouchPhase::Stationary) << "a resting key does not move";

  // A zoom pressed in a frame moves the keys before that frame's key pass: the finger
  // is already on its key when the touches are read.
  // (The scroll view places its content again later in the frame.)
  engine::GameObject* content = Obj("Content");
  engine::GameObject* k0 = Obj("K0");
  float zoomedX = 0;
  engine::Engine::Get().Post([content, k0, &zoomedX] {
    content->localScale.x = 0.5f;
    zoomedX = k0->WorldRect().Center().x;
  });
  mapper->BeforeFrame();
  Frames();
  touches = Touches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Moved);
  EXPECT_FLOAT_EQ(touches[0].position.x, zoomedX);

  Send(Key(SDL_KEYUP, SDL_SCANCODE_A));
  Frames();
  touches = Touches();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, engine::TouchPhase::Ended);
  Send(Key(SDL_KEYUP, SDL_SCANCODE_W));
  Frames();
  Frames();
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

// Ctrl, Alt and the system key with a letter are the desktop's shortcuts (Ctrl+Q,
// Alt+Tab, Super+L), never a note; the plain letter still plays.
TEST_F(InputMapperTest, ALetterWithCtrlAltOrTheSystemKeyPlaysNoNote) {
  const struct {
    const char* what;
    Uint16 mod;
    int fingers;
  } cases[] = {{"plain", 0, 1},       {"left Ctrl", KMOD_LCTRL, 0}, {"right Ctrl", KMOD_RCTRL, 0},
               {"left Alt", KMOD_LALT, 0}, {"AltGr", KMOD_RALT, 0},    {"left system key", KMOD_LGUI, 0},
               {"right system key", KMOD_RGUI, 0}, {"Shift", KMOD_LSHIFT, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_A, c.mod));
    Frames();
    EXPECT_EQ(engine::Input::touchCount(), c.fingers);
    Send(Key(SDL_KEYUP, SDL_SCANCODE_A, c.mod));
    Frames();
    Frames();
    EXPECT_EQ(engine::Input::touchCount(), 0);
  }
}

TEST_F(InputMapperTest, OctaveKeysShiftTheMapWithinTheKeyboard) {
  // Eight keys starting on octave 3: the map cannot move, and keys beyond 7 play nothing.
  Send(Key(SDL_KEYDOWN, KeyboardMap::kOctaveUp));
  EXPECT_EQ(keys.octave(), 3);
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_K));  // semitone 12: beyond this small keyboard
  Frames();
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST_F(InputMapperTest, AFullScreenAdvertTakesEveryPointerAndItsCrossClosesIt) {
  engine::Engine::Get().DropService<sdk::AdNetwork>();
  auto ad = std::make_shared<sdk::InterstitialAd>("unit");
  ad->LoadAd(sdk::AdRequest{});
  for (int i = 0; i < 30; ++i) Frames();
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  ASSERT_TRUE(sdk::AdNetwork::Get().showing());

  // Neither a button nor a key under the advert hears the pointer, nor a letter key,
  // nor does the wheel scroll the keys behind it.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 640, 140));
  Send(Mouse(SDL_MOUSEBUTTONUP, 640, 140));
  Send(Finger(SDL_FINGERDOWN, 3, 300, 500));
  Send(Key(SDL_KEYDOWN, SDL_SCANCODE_A));
  Send(Mouse(SDL_MOUSEMOTION, 200, 200));
  Send(Wheel(-1));
  Frames();
  EXPECT_TRUE(presses.empty());
  EXPECT_EQ(engine::Input::touchCount(), 0);
  EXPECT_FLOAT_EQ(Get<engine::Scrollbar>("Bar")->value(), 0);
  Send(Finger(SDL_FINGERUP, 3, 300, 500));
  Send(Key(SDL_KEYUP, SDL_SCANCODE_A));

  // The cross in the top right corner is a button: a click on it closes the advert in
  // the next frame; then the scene has the pointer again.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 1224, 56));
  Send(Mouse(SDL_MOUSEBUTTONUP, 1224, 56));
  EXPECT_TRUE(sdk::AdNetwork::Get().showing());
  Frames();
  EXPECT_FALSE(sdk::AdNetwork::Get().showing());
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 640, 140));
  Send(Mouse(SDL_MOUSEBUTTONUP, 640, 140));
  Frames();
  EXPECT_EQ(presses, std::vector<std::string>{"IconButton"});
  engine::Engine::Get().DropService<sdk::AdNetwork>();
}

}  // namespace desktop_test
