// The key pass against a small keyboard: which touches count, and what it hands to the
// coupler. Three white keys C3, C4, C5 under "Content"; a "D4" with its own collider and
// voice lies under another parent. No camera, so screen points are world points.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/AppData.h"
#include "keyboard/CouplerController.h"
#include "keyboard/KeyController.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "support/EngineFixture.h"

namespace {
using OV::AppData;

class KeyControllerTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    AppData::CURRENT_PITCH = OV::Decimal(105, 2);
    engine::Engine::Get().RegisterScene("keys", [this](engine::Scene& s) {
      engine::GameObject* keyboard = s.CreateObject("Keyboard");
      engine::GameObject* content = s.CreateObject("Content", keyboard);
      float x = 0;
      for (const char* name : {"C3", "C4", "C5"}) MakeKey(s, content, name, x), x += 100;
      MakeKey(s, s.CreateObject("Panel"), "D4", 400);
      keyboard->AddComponent<OV::KeyController>()->whiteKeyPressed = {"whiteKeyPressed"};
      coupler = s.CreateObject("CouplerButton")->AddComponent<OV::CouplerController>();
      coupler->whiteKey = {"whiteKey"};
      coupler->whiteKeyPressed = {"whiteKeyPressed"};
    });
    engine::Engine::Get().LoadScene("keys");
    Frame();
  }
  static void MakeKey(engine::Scene& s, engine::GameObject* parent, const char* name, float x) {
    engine::GameObject* key = s.CreateObject(name, parent);
    key->localPosition = {x, 0, 0};
    key->size = {100, 300};
    key->AddComponent<engine::Image>()->sprite = {"whiteKey"};
    key->AddComponent<engine::BoxCollider2D>();
    key->AddComponent<engine::AudioSource>()->SetClip(
        engine::AudioClip::Create(name, engine::Mixer::kSampleRate * 5, 1, engine::Mixer::kSampleRate));
  }
  static engine::Vec2 On(const std::string& key) {
    const float x = key == "C3" ? 50 : key == "C4" ? 150 : key == "C5" ? 250 : 450;
    return {x, 150};
  }
  void Frame(double seconds = 1.0 / 60) { engine::Engine::Get().RunFrame(seconds); }
  static engine::Input& input() { return engine::Input::current(); }
  static engine::AudioSource* Voice(const std::string& key) {
    return engine::Engine::Get().activeScene()->Find(key)->GetComponent<engine::AudioSource>();
  }
  static std::string Picture(const std::string& key) {
    return engine::Engine::Get().activeScene()->Find(key)->GetComponent<engine::Image>()->sprite.name;
  }

  OV::CouplerController* coupler = nullptr;
};

// Only keys under "Content" play; a touch that ends or is cancelled stops counting in
// the frame that reports it.
TEST_F(KeyControllerTest, WhichTouchesCount) {
  struct Case {
    const char* name;
    const char* key;
    std::function<void()> lift;  // how the finger leaves
    bool sounds;
  };
  const Case cases[] = {
      {"lifted", "C4", [] { input().FingerUp(1); }, true},
      {"cancelled", "C4", [] { input().FingerCancel(1); }, true},
      {"collider outside Content", "D4", [] { input().FingerUp(1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input().FingerDown(1, On(c.key));
    Frame();
    EXPECT_EQ(Voice(c.key)->IsPlaying(), c.sounds);
    EXPECT_EQ(Picture(c.key), c.sounds ? "whiteKeyPressed" : "whiteKey");
    c.lift();
    Frame();
    EXPECT_FALSE(Voice(c.key)->IsPlaying());
    Frame();
  }
}

// With the coupler on, a held key reaches the coupler in every frame and a released key
// once, whether or not its own voice still sounds.
TEST_F(KeyControllerTest, TheCouplerHearsEveryFrameOfAHoldAndTheRelease) {
  coupler->OnCoupler();
  // Left quiet and low by something else: the coupler plays it full and at the pitch.
  Voice("C4")->SetVolume(0.2f);
  Voice("C4")->SetPitch(0.5f);
  input().FingerDown(1, On("C3"));
  Frame();
  ASSERT_TRUE(Voice("C4")->IsPlaying());
  EXPECT_EQ(Voice("C4")->volume(), 1.0f);
  EXPECT_EQ(Voice("C4")->pitch(), 1.05f);
  EXPECT_EQ(Picture("C4"), "whiteKeyPressed");

  // C4's recording comes to its end while C3 is still held: the next frame starts it again.
  Voice("C4")->Stop();
  Frame();
  EXPECT_TRUE(Voice("C4")->IsPlaying());

  // C3's own recording ends in the frame its finger lifts: its picture stays, but the
  // coupler still lets C4 go.
  input().FingerUp(1);
  Voice("C3")->Stop();
  Frame();
  EXPECT_EQ(Picture("C3"), "whiteKeyPressed");
  EXPECT_EQ(Picture("C4"), "whiteKey");
  EXPECT_TRUE(Voice("C4")->IsPlaying());
  EXPECT_EQ(coupler->routineCount(), 1u);
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_FALSE(Voice("C4")->IsPlaying());
  EXPECT_EQ(coupler->routineCount(), 0u);
}

// A touch between frames sounds at once, in the input pass; the coupler's delayed stop
// still ends in the frame it would end in had the frame seen the release.
TEST_F(KeyControllerTest, TouchesBetweenFramesSoundAtOnceAndTheCouplerKeepsItsDelay) {
  struct Case {
    const char* name;
    bool pass;  // the release comes through an input pass before the frame
  };
  int stopFrames[2] = {0, 0};
  for (const Case c : {Case{"frame", false}, Case{"input pass", true}}) {
    SCOPED_TRACE(c.name);
    coupler->OnCoupler();
    input().FingerDown(1, On("C3"));
    engine::Engine::Get().RunInputPass(0.004);
    EXPECT_TRUE(Voice("C3")->IsPlaying()) << "before any frame";
    EXPECT_TRUE(Voice("C4")->IsPlaying());
    EXPECT_EQ(Picture("C3"), "whiteKeyPressed");
    Frame();
    Frame();
    input().FingerUp(1);
    if (c.pass) {
      engine::Engine::Get().RunInputPass(0.009);
      EXPECT_FALSE(Voice("C3")->IsPlaying());
      EXPECT_TRUE(Voice("C4")->IsPlaying());
    }
    int frames = 0;
    while (Voice("C4")->IsPlaying() && frames < 20) Frame(), ++frames;
    EXPECT_FALSE(Voice("C3")->IsPlaying());
    EXPECT_GE(frames, 6) << "0.1 s of 1/60 s frames";
    stopFrames[c.pass] = frames;
    coupler->OnCoupler();  // off again
    Frame();
  }
  EXPECT_EQ(stopFrames[0], stopFrames[1]);
}

// The coupled voice falls silent STOP_DELAY after the release by the frames' own
// durations, whatever the frame rate: at 60 frames a second the seventh frame after the
// release stops it (six leave a float crumb above zero), at 50 the fifth.
TEST_F(KeyControllerTest, TheCouplersDelayedStopFollowsTheFrameRate) {
  struct Case {
    int rate;
    int stillSounding;  // frames after the release that still hear it
  };
  for (const Case c : {Case{60, 6}, Case{50, 4}, Case{30, 2}}) {
    SCOPED_TRACE(c.rate);
    const double dt = 1.0 / c.rate;
    if (!AppData::IS_COUPLER_ENABLED) coupler->OnCoupler();
    input().FingerDown(1, On("C3"));
    Frame(dt);
    ASSERT_TRUE(Voice("C4")->IsPlaying());
    input().FingerUp(1);
    Frame(dt);  // the frame of the release
    for (int i = 1; i <= c.stillSounding; ++i) {
      Frame(dt);
      EXPECT_TRUE(Voice("C4")->IsPlaying()) << i << " frames after the release";
    }
    Frame(dt);
    EXPECT_FALSE(Voice("C4")->IsPlaying()) << c.stillSounding + 1 << " frames after the release";
    EXPECT_EQ(coupler->routineCount(), 0u);
  }
}

// A long coupled hold: the upper voice is started once and plays on. Its recording is a
// rising ramp and the lower key's is silence, so the mix rises steadily for as long as
// the upper voice keeps its place; a restart (each frame, or at all) would drop it back.
TEST_F(KeyControllerTest, ACoupledVoicePlaysOnUnbrokenThroughALongHold) {
  const int frames = Voice("C4")->clip()->frames();
  auto ramp = engine::AudioClip::Create("C4", frames, 1, engine::Mixer::kSampleRate);
  for (int i = 0; i < frames; ++i) ramp->data()[i] = 0.5f * static_cast<float>(i) / static_cast<float>(frames);
  Voice("C4")->SetClip(ramp);
  coupler->OnCoupler();

  engine::Mixer& mixer = engine::Engine::Get().mixer();
  constexpr int kPerFrame = engine::Mixer::kSampleRate / 60;
  std::vector<float> out;
  std::vector<float> block(kPerFrame * engine::Mixer::kChannels);
  input().FingerDown(1, On("C3"));
  for (int f = 0; f < 120; ++f) {  // two seconds
    Frame();
    mixer.Render(block.data(), kPerFrame);
    for (int i = 0; i < kPerFrame; ++i) out.push_back(block[static_cast<size_t>(i) * 2]);
  }
  ASSERT_TRUE(Voice("C4")->IsPlaying());
  float low = out.front();
  size_t drops = 0;
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i] < out[i - 1] - 1e-6f) ++drops;
    low = std::min(low, out[i]);
  }
  EXPECT_EQ(drops, 0u) << "the upper voice went back to its beginning";
  // Two seconds in at pitch 1.05 and the master gain: it has moved on that far.
  const float expected = engine::Mixer::kMasterGain * 0.5f * 2.1f * engine::Mixer::kSampleRate / frames;
  EXPECT_NEAR(out.back(), expected, expected * 0.02f);
}

}  // namespace
