// The computer keyboard's map onto the harmonium's 39 keys (C3 to D6).
#include "app/KeyboardMap.h"

#include <gtest/gtest.h>

#include <set>

#include "base/AppData.h"

namespace {
using app::KeyboardMap;

constexpr int kLowest = 3;
constexpr int kKeys = 39;

TEST(KeyboardMap, HomeRowPlaysWhiteKeysAndTheRowAboveTheBlackOnes) {
  // Semitones of the white notes from C: C D E F G A B C' D' E' F'.
  const std::set<int> white = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17};
  const std::set<SDL_Scancode> homeRow = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
                                          SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
                                          SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE};
  const std::set<SDL_Scancode> upperRow = {SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_T, SDL_SCANCODE_Y,
                                           SDL_SCANCODE_U, SDL_SCANCODE_O, SDL_SCANCODE_P};
  std::set<int> seen;
  for (const auto& e : KeyboardMap::Entries()) {
    SCOPED_TRACE(e.label);
    EXPECT_TRUE(seen.insert(e.semitone).second) << "two keys play one note";
    if (homeRow.count(e.key)) EXPECT_TRUE(white.count(e.semitone));
    else if (upperRow.count(e.key)) EXPECT_FALSE(white.count(e.semitone));
    else ADD_FAILURE() << "a key off the two rows";
    EXPECT_EQ(KeyboardMap::Semitone(e.key), e.semitone);
  }
  // A chromatic run with no gap, from C up.
  EXPECT_EQ(static_cast<int>(seen.size()), *seen.rbegin() + 1);
  EXPECT_EQ(KeyboardMap::Semitone(SDL_SCANCODE_Q), -1);
  EXPECT_EQ(KeyboardMap::Semitone(SDL_SCANCODE_Z), -1) << "the octave keys play nothing";
  EXPECT_EQ(KeyboardMap::Semitone(SDL_SCANCODE_1), -1);
}

TEST(KeyboardMap, KeyIndexFollowsTheOctave) {
  KeyboardMap map(kLowest, kKeys, 4);
  struct Case {
    int octave;
    SDL_Scancode key;
    int index;  // 0 = C3, 12 = C4, 38 = D6; -1 none
  };
  const Case cases[] = {
      {4, SDL_SCANCODE_A, 12},  {4, SDL_SCANCODE_W, 13},         {4, SDL_SCANCODE_K, 24},
      {4, SDL_SCANCODE_APOSTROPHE, 29},                          {3, SDL_SCANCODE_A, 0},
      {3, SDL_SCANCODE_J, 11},  {5, SDL_SCANCODE_A, 24},         {5, SDL_SCANCODE_L, 38},
      {5, SDL_SCANCODE_O, 37},  {5, SDL_SCANCODE_P, -1},         {5, SDL_SCANCODE_SEMICOLON, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "octave " << c.octave << " key " << SDL_GetScancodeName(c.key));
    while (map.octave() < c.octave) ASSERT_TRUE(map.Shift(+1));
    while (map.octave() > c.octave) ASSERT_TRUE(map.Shift(-1));
    EXPECT_EQ(map.KeyIndex(c.key), c.index);
  }
}

TEST(KeyboardMap, ShiftStaysWhereAWholeOctaveExists) {
  KeyboardMap map(kLowest, kKeys, 4);
  EXPECT_EQ(map.highestOctave(), 5);
  EXPECT_TRUE(map.Shift(+1));
  EXPECT_FALSE(map.Shift(+1));
  EXPECT_EQ(map.octave(), 5);
  EXPECT_TRUE(map.Shift(-2));
  EXPECT_FALSE(map.Shift(-1));
  EXPECT_EQ(map.octave(), 3);
  // A start outside the range is brought into it; so is a keyboard shorter than an octave.
  EXPECT_EQ(KeyboardMap(kLowest, kKeys, 9).octave(), 5);
  EXPECT_EQ(KeyboardMap(kLowest, kKeys, 0).octave(), 3);
  KeyboardMap small(kLowest, 5, 4);
  EXPECT_EQ(small.octave(), 3);
  EXPECT_EQ(small.KeyIndex(SDL_SCANCODE_D), 4);
  EXPECT_EQ(small.KeyIndex(SDL_SCANCODE_F), -1);
}

TEST(KeyboardMap, BuiltFromTheKeyNamesAndPressed) {
  // The app's list runs C3 to D6: A on octave 4 is C4, its key 12; the octave keys move
  // the map and play nothing themselves.
  KeyboardMap map = KeyboardMap::ForKeys(OV::AppData::ALL_KEY_NAMES, 4);
  EXPECT_EQ(map.lowestOctave(), 3);
  EXPECT_EQ(map.Press(SDL_SCANCODE_A), 12);
  EXPECT_EQ(map.Press(KeyboardMap::kOctaveUp), -1);
  EXPECT_EQ(map.Press(SDL_SCANCODE_A), 24);
  EXPECT_EQ(map.Press(SDL_SCANCODE_P), -1) << "above D6";
  EXPECT_EQ(map.Press(KeyboardMap::kOctaveDown), -1);
  EXPECT_EQ(map.Press(KeyboardMap::kOctaveDown), -1);
  EXPECT_EQ(map.Press(SDL_SCANCODE_A), 0);
  // A list starting elsewhere starts the map there; no keys, nothing plays.
  EXPECT_EQ(KeyboardMap::ForKeys({"C2", "C2#", "D2"}, 4).Press(SDL_SCANCODE_S), 2);
  EXPECT_EQ(KeyboardMap::ForKeys({}, 4).Press(SDL_SCANCODE_A), -1);
}

}  // namespace
