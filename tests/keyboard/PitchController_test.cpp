// The pitch: its grid between the bounds, what it shows, stores and applies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "support/ControlsFixture.h"

namespace controls_test {
namespace {
using OV::AppData;

class PitchControllerTest : public ControlsFixture {};

// Every accepted step lands exactly on the 0.05 grid and prints with two decimals.
TEST_F(PitchControllerTest, StepsWalkTheGridAndStopAtTheBounds) {
  Load();
  Frames();
  EXPECT_EQ(pitchText->text, "Pitch: 1");
  for (int i = 1; i <= 25; ++i) {
    pitch->OnPitchIncrease();
    int hundredths = std::min(100 + 5 * i, 200);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d.%02d", hundredths / 100, hundredths % 100);
    ASSERT_EQ(pitchText->text, std::string("Pitch: ") + expected) << "press " << i;
  }
  EXPECT_EQ(LinesWith("<PitchController> Pitch: ").size(), 20u);
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), 2.0f);
  EXPECT_EQ(VoicePitch("C3"), 2.0f);

  log.clear();
  for (int i = 0; i < 40; ++i) pitch->OnPitchDecrease();
  EXPECT_EQ(pitchText->text, "Pitch: 0.30");
  EXPECT_EQ(LinesWith("<PitchController> Pitch: ").size(), 34u);
  EXPECT_EQ(AppData::CURRENT_PITCH.ToString(), "0.30");
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), 0.3f);
  EXPECT_EQ(VoicePitch("D6"), 0.3f);
}

TEST_F(PitchControllerTest, WithoutALabelThePitchIsStillStoredAndApplied) {
  Load(/*withScrollbar=*/true, /*withPitchText=*/false);
  Frames();
  pitch->OnPitchDecrease();
  EXPECT_EQ(AppData::CURRENT_PITCH.ToString(), "0.95");
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), 0.95f);
  EXPECT_EQ(VoicePitch("C4"), 0.95f);
}

TEST_F(PitchControllerTest, AStoredPitchThatIsNoNumberPlaysAtOneAndIsLeftAlone) {
  prefs().SetFloat(AppData::KEY_PITCH_INDEX, std::numeric_limits<float>::quiet_NaN());
  Load();
  Frames();
  EXPECT_EQ(AppData::CURRENT_PITCH.ToString(), "1");
  EXPECT_EQ(pitchText->text, "Pitch: 1");
  EXPECT_EQ(VoicePitch("G4"), 1.0f);
  EXPECT_EQ(LinesWith("OV_ERROR: <PitchController>").size(), 1u);
  EXPECT_TRUE(std::isnan(*prefs().GetFloat(AppData::KEY_PITCH_INDEX)));
  pitch->OnPitchIncrease();
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), 1.05f);
}

// A pitch outside the bounds was never written by the steps, but a foreign or damaged
// store may hold one: at -5 or 0 every key was nearly silent and no press brought it back.
TEST_F(PitchControllerTest, AStoredPitchOutsideTheBoundsPlaysAtTheNearestBound) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float stored;
    const char* shown;
    float played;
    const char* afterUp;    // what a raise stores (nothing: stays at the top)
    const char* afterDown;  // what a lower stores from the start-up value
  } cases[] = {
      {-5.0f, "0.3", 0.3f, "0.35", nullptr}, {0.0f, "0.3", 0.3f, "0.35", nullptr},
      {0.29f, "0.3", 0.3f, "0.35", nullptr}, {-inf, "0.3", 0.3f, "0.35", nullptr},
      {2.05f, "2.0", 2.0f, nullptr, "1.95"}, {1e30f, "2.0", 2.0f, nullptr, "1.95"},
      {inf, "2.0", 2.0f, nullptr, "1.95"},
  };
  for (const auto& c : cases) {
    for (bool up : {true, false}) {
      SCOPED_TRACE(std::to_string(c.stored) + (up ? " then up" : " then down"));
      StartOver();
      prefs().SetFloat(AppData::KEY_PITCH_INDEX, c.stored);
      Load();
      Frames();
      EXPECT_EQ(pitchText->text, std::string("Pitch: ") + c.shown);
      EXPECT_EQ(VoicePitch("C4"), c.played);
      EXPECT_EQ(LinesWith("OV_ERROR: <PitchController>"),
                std::vector<std::string>{std::string("OV_ERROR: <PitchController> The stored pitch is outside "
                                                     "0.3 to 2.0; playing at ") + c.shown});
      EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), c.stored) << "start-up wrote the store";

      up ? pitch->OnPitchIncrease() : pitch->OnPitchDecrease();
      const char* next = up ? c.afterUp : c.afterDown;
      if (next == nullptr) {
        EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), c.stored) << "a press at the bound stored";
      } else {
        EXPECT_EQ(pitchText->text, std::string("Pitch: ") + next);
        EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), std::stof(next));
      }
    }
  }
}

// A stored pitch inside the bounds but off the 0.05 grid (a foreign store) is played as
// it is, but a step from it never leaves the bounds: 1.98 raised was 2.03, and stored.
TEST_F(PitchControllerTest, AStepFromAPitchOffTheGridStopsAtTheBound) {
  const struct {
    float stored;
    bool up;
    const char* shown;  // after the step
    float played;
  } cases[] = {{1.98f, true, "2.0", 2.0f}, {0.32f, false, "0.3", 0.3f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored));
    StartOver();
    prefs().SetFloat(AppData::KEY_PITCH_INDEX, c.stored);
    Load();
    Frames();
    EXPECT_EQ(VoicePitch("C4"), c.stored);
    c.up ? pitch->OnPitchIncrease() : pitch->OnPitchDecrease();
    EXPECT_EQ(pitchText->text, std::string("Pitch: ") + c.shown);
    EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), c.played);
    EXPECT_EQ(VoicePitch("C4"), c.played);
    log.clear();
    c.up ? pitch->OnPitchIncrease() : pitch->OnPitchDecrease();  // at the bound now
    EXPECT_TRUE(LinesWith("<PitchController> Pitch: ").empty());
  }
}

TEST_F(PitchControllerTest, AKeyboardWithoutKeyControllerIsReportedNotFollowed) {
  Load();
  Frames();
  pitch->keyControllerObject = nullptr;
  log.clear();
  pitch->OnPitchIncrease();
  EXPECT_EQ(log, (std::vector<std::string>{"OV_LOG: <PitchController> Pitch: 1.05",
                                           "OV_ERROR: <PitchController> No KeyController to take the pitch"}));
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_PITCH_INDEX), 1.05f);
}

}  // namespace
}  // namespace controls_test
