// The note-label mode and the scroll position kept by the top bar.
#include <climits>
#include <cmath>

#include "support/ControlsFixture.h"

namespace controls_test {
namespace {
using OV::AppData;

class TopBarControllerTest : public ControlsFixture {
 protected:
  void ExpectLabels(int mode) {
    for (const auto& name : AppData::ALL_KEY_NAMES) {
      std::string expected = mode == 2 ? "" : mode == 1 ? AppData::MUSIC_NOTE_IND.at(name) : AppData::MUSIC_NOTE_WEST.at(name);
      EXPECT_EQ(LabelOf(name), expected) << name << " in mode " << mode;
    }
  }
  // The mode is set, stored, shown on the icon and on the keys (`labels`' names), and
  // logged once since the log was last cleared.
  void ExpectMode(int mode, const char* icon, int labels) {
    EXPECT_EQ(AppData::CURRENT_MUSIC_NOTE, mode);
    EXPECT_EQ(prefs().GetInt(AppData::KEY_MUSIC_NOTE), mode);
    EXPECT_EQ(modeImage->sprite.name, icon);
    EXPECT_EQ(log, (std::vector<std::string>{"OV_LOG: <TopBarController> Music Note: " + std::to_string(mode)}));
    ExpectLabels(labels);
  }
};

// What start-up makes of the stored mode, and where the button goes from there.
TEST_F(TopBarControllerTest, StartUpShowsTheStoredModeOnIconAndKeys) {
  struct Case {
    bool stored;
    int value;
    int mode;
    const char* icon;
    bool complains;
  };
  const Case cases[] = {
      {false, 0, 0, "westernNote", false},      // first launch
      {true, -1, 0, "westernNote", false},      // "nothing yet"
      {true, 0, 0, "westernNote", false},
      {true, 1, 1, "indianNote", false},        // sargam comes back as sargam labels
      {true, 2, 2, "noMusicNote", false},
      {true, 3, 0, "westernNote", true},        // no mode: Western
      {true, -7, 0, "westernNote", true},
      {true, INT_MAX, 0, "westernNote", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(c.value) : "absent");
    StartOver();
    if (c.stored) prefs().SetInt(AppData::KEY_MUSIC_NOTE, c.value);
    Load();
    Frames();
    EXPECT_EQ(AppData::CURRENT_MUSIC_NOTE, c.mode);
    EXPECT_EQ(prefs().GetInt(AppData::KEY_MUSIC_NOTE), c.mode);
    EXPECT_EQ(modeImage->sprite.name, c.icon);
    ExpectLabels(c.mode);
    EXPECT_EQ(LinesWith("OV_ERROR: <TopBarController>").size(), c.complains ? 1u : 0u);

    topBar->OnChangeMusicNotes();
    EXPECT_EQ(AppData::CURRENT_MUSIC_NOTE, (c.mode + 1) % 3);
    ExpectLabels((c.mode + 1) % 3);
  }
}

TEST_F(TopBarControllerTest, TheButtonCyclesWesternSargamNoneAndRelabelsEveryKey) {
  Load();
  Frames();
  const struct {
    int mode;
    const char* icon;
  } steps[] = {{1, "indianNote"}, {2, "noMusicNote"}, {0, "westernNote"}, {1, "indianNote"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.icon);
    log.clear();
    topBar->OnChangeMusicNotes();
    ExpectMode(step.mode, step.icon, step.mode);
  }
}

// The button steps from whatever the store holds at the press, even a value written
// behind the bar's back: above 1 gives Western; otherwise one more, and a result that is
// no mode leaves icon and labels as they were.
TEST_F(TopBarControllerTest, TheButtonStepsFromTheStoredValue) {
  struct Case {
    int stored;
    int mode;
    int labels;  // the mode whose labels the keys show afterwards
    const char* icon;
  };
  const Case cases[] = {
      {1, 2, 2, "noMusicNote"}, {7, 0, 0, "westernNote"}, {-1, 0, 0, "westernNote"}, {-5, -4, 1, "indianNote"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    StartOver();
    Load();
    Frames();
    topBar->OnChangeMusicNotes();  // sargam on icon and keys
    prefs().SetInt(AppData::KEY_MUSIC_NOTE, c.stored);
    log.clear();
    topBar->OnChangeMusicNotes();
    ExpectMode(c.mode, c.icon, c.labels);
  }
}

TEST_F(TopBarControllerTest, AMissingKeyIsReportedAndTheOthersAreStillRelabelled) {
  Load();
  engine::Engine::Get().activeScene()->Find("E4")->SetActive(false);
  Frames();
  log.clear();
  topBar->OnChangeMusicNotes();
  EXPECT_EQ(LinesWith("Object with Name E4 is NOT found").size(), 1u);
  EXPECT_EQ(LabelOf("F4"), "Ma");
  EXPECT_EQ(LabelOf("D6"), "RE");
}

TEST_F(TopBarControllerTest, ScrollPositionIsRestoredAndEveryLaterChangeStored) {
  Load();
  Frames();
  EXPECT_FLOAT_EQ(scrollbar->value(), 0.42f);
  // The restored default is not written back: only changes after start-up are.
  EXPECT_FALSE(prefs().HasKey(AppData::KEY_SCROLL_POS));
  scrollbar->SetValue(0.7f);
  scrollbar->SetValue(0.25f);
  EXPECT_EQ(prefs().GetFloat(AppData::KEY_SCROLL_POS), 0.25f);

  StartOver();
  prefs().SetFloat(AppData::KEY_SCROLL_POS, 0.91f);
  Load();
  Frames();
  EXPECT_EQ(scrollbar->value(), 0.91f);
}

TEST_F(TopBarControllerTest, WithoutAScrollBarTheModeStillWorks) {
  Load(/*withScrollbar=*/false);
  Frames();
  EXPECT_FALSE(prefs().HasKey(AppData::KEY_SCROLL_POS));
  topBar->OnChangeMusicNotes();
  EXPECT_EQ(AppData::CURRENT_MUSIC_NOTE, 1);
}

}  // namespace
}  // namespace controls_test
