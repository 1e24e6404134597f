// The catalogue and the label tables.
#include <gtest/gtest.h>

#include "base/AppData.h"

namespace {
using OV::AppData;

// Thirty-nine keys are three full octaves (36 names, so index 35 is the last B) and C6, C6# and D6
// on top.
TEST(AppDataTest, ThirtyNineKeysFromC3ToD6) {
  const auto& names = AppData::ALL_KEY_NAMES;
  ASSERT_EQ(names.size(), 39u);
  EXPECT_EQ(names.front(), "C3");
  EXPECT_EQ(names[35], "B5");
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()), (std::vector<std::string>{"C6", "C6#", "D6"}));
  // Rising chromatically: twelve names an octave, the octave digit counting up.
  const char* letters[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // The index gives both parts of a name: i % 12 picks the letter and 3 + i / 12 the octave. For i
  // = 37 that is "C#" and 6, and as the sharp goes after the digit the name is "C6#".
  for (size_t i = 0; i < names.size(); ++i) {
    std::string l = letters[i % 12];
    std::string expected = l.substr(0, 1) + std::to_string(3 + i / 12) + (l.size() > 1 ? "#" : "");
    EXPECT_EQ(names[i], expected);
    EXPECT_EQ(AppData::IsBlackKey(names[i]), l.size() > 1);
  }
}

// The order checked is the one the table iterates in. A table sorted by key text would put C4
// before D3 and fail. The size is asserted first, so i++ stays inside the catalogue.
TEST(AppDataTest, BothLabelTablesHoldEveryKeyInCatalogueOrder) {
  for (const auto* table : {&AppData::MUSIC_NOTE_WEST, &AppData::MUSIC_NOTE_IND}) {
    ASSERT_EQ(table->size(), 39u);
    size_t i = 0;
    for (const auto& [key, label] : *table) EXPECT_EQ(key, AppData::ALL_KEY_NAMES[i++]);
  }
}

// Western naturals keep their octave digit while sharps drop it, so C3#, C4# and C5# share one
// label.
TEST(AppDataTest, Labels) {
  struct Case {
    const char* key;
    const char* west;
    const char* ind;
  } cases[] = {
      {"C3", "C3", "'Sa"},        {"C3#", "C#", "Re\n(k)"},  {"C4#", "C#", "Re\n(k)"},  {"C5#", "C#", "Re\n(k)"},
      {"C6#", "C#", "RE\n(k)"},   {"F3#", "F#", "Ma\n(t)"},  {"B3", "B3", "'Ne"},        {"B4", "B4", "Ne"},
      {"B5", "B5", "Ne'"},        {"A4", "A4", "Dha"},       {"C6", "C6", "SA"},         {"D6", "D6", "RE"},
      {"G5#", "G#", "Dha\n(k)"},  {"A3#", "A#", "Ne\n(k)"},  {"D4#", "D#", "Ga\n(k)"},   {"E5", "E5", "Ga'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppData::MUSIC_NOTE_WEST.at(c.key), c.west) << c.key;
    EXPECT_EQ(AppData::MUSIC_NOTE_IND.at(c.key), c.ind) << c.key;
  }
}

TEST(AppDataTest, ResetSwitchesGivesTheFreshProcessValuesAndPreferenceNames) {
  // Other tests of this binary change the switches; every one goes back.
  AppData::BUILD_RELEASE = false;
  // Each switch gets a value other than the one expected below, so a reset that skips one is
  // caught.
  AppData::SHOW_BANNER_ADS = AppData::SHOW_INTERSTITIAL_ADS = AppData::SHOW_APP_OPEN_ADS = false;
  AppData::CURRENT_PITCH = OV::Decimal(15, 1);
  AppData::CURRENT_MUSIC_NOTE = AppData::MUSIC_NOTE_NONE;
  AppData::IS_COUPLER_ENABLED = true;
  AppData::ResetSwitches();
  EXPECT_TRUE(AppData::SHOW_BANNER_ADS && AppData::SHOW_INTERSTITIAL_ADS && AppData::SHOW_APP_OPEN_ADS);
  EXPECT_FALSE(AppData::IS_COUPLER_ENABLED);
  EXPECT_EQ(AppData::CURRENT_MUSIC_NOTE, AppData::MUSIC_NOTE_WESTERN);
  // Comparing text pins the scale as well: 0.80 would be an equal value but fail here.
  EXPECT_EQ(AppData::CURRENT_PITCH.ToString(), "0.8");
  EXPECT_TRUE(AppData::BUILD_RELEASE);
  EXPECT_EQ(AppData::KEY_SCROLL_POS, "key_scroll_pos");
  EXPECT_EQ(AppData::KEY_ZOOM_LEVEL, "key_zoom_level");
  EXPECT_EQ(AppData::KEY_MUSIC_NOTE, "key_music_note");
  EXPECT_EQ(AppData::KEY_PITCH_INDEX, "key_pitch_index");
}

}  // namespace
