// The scales the keyboard highlights: the ten thaats have seven notes each, the ragas
// the notes their names call for, found in any letter case; a key belongs by its note
// counted from the C keys (Sa), in every octave alike.
#include "keyboard/Ragas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AppData.h"

namespace {
using OV::AppData;

// Asks KeyInRaga about the twelve keys at indices 12 to 23, the octave from C4 to B4, and collects
// those that belong in keyboard order. The expected lists must therefore rise from C4, since
// vectors compare element by element. A null raga returns all twelve names.
std::vector<std::string> NotesIn(const OV::Raga* raga) {
  std::vector<std::string> notes;
  for (int i = 0; i < 12; ++i)
    if (OV::KeyInRaga(raga, AppData::ALL_KEY_NAMES[static_cast<size_t>(12 + i)])) notes.push_back(AppData::ALL_KEY_NAMES[static_cast<size_t>(12 + i)]);
  return notes;
}

TEST(Ragas, EachScaleHoldsItsNotes) {
  struct Case {
    const char* name;
    std::vector<std::string> notes;  // from C4
  };
  const Case cases[] = {
      {"Bilawal", {"C4", "D4", "E4", "F4", "G4", "A4", "B4"}},
      {"Kalyan", {"C4", "D4", "E4", "F4#", "G4", "A4", "B4"}},
      {"yaman", {"C4", "D4", "E4", "F4#", "G4", "A4", "B4"}},
      {"Bhairav", {"C4", "C4#", "E4", "F4", "G4", "G4#", "B4"}},
      {"Todi", {"C4", "C4#", "D4#", "F4#", "G4", "G4#", "B4"}},
      {"Bhupali", {"C4", "D4", "E4", "G4", "A4"}},
      {"Durga", {"C4", "D4", "F4", "G4", "A4"}},
      {"MALKAUNS", {"C4", "D4#", "F4", "G4#", "A4#"}},
      {"Des", {"C4", "D4", "E4", "F4", "G4", "A4", "A4#", "B4"}},
  };
  for (const Case& c : cases) {
    const OV::Raga* raga = OV::FindRaga(c.name);
    // Stops here on a null result, because KeyInRaga treats null as no scale and would accept
    // every key.
    ASSERT_NE(raga, nullptr) << c.name;
    EXPECT_EQ(NotesIn(raga), c.notes) << c.name;
  }
  const char* thaats[] = {"Bilawal", "Khamaj", "Kafi", "Asavari", "Bhairavi", "Bhairav", "Kalyan", "Marwa", "Purvi", "Todi"};
  // A thaat that is not found would give 12 notes instead of 7, so a missing name fails here too.
  for (const char* t : thaats) EXPECT_EQ(NotesIn(OV::FindRaga(t)).size(), 7u) << t;
  EXPECT_EQ(OV::FindRaga("Raag"), nullptr);
  EXPECT_EQ(OV::FindRaga(""), nullptr);
}

TEST(Ragas, EveryOctaveAlikeAndNoScaleDimsNothing) {
  const OV::Raga* bhupali = OV::FindRaga("Bhupali");
  for (const char* key : {"C3", "C5", "C6", "D6", "G3", "A5"}) EXPECT_TRUE(OV::KeyInRaga(bhupali, key)) << key;
  for (const char* key : {"C3#", "F5", "B3", "C6#"}) EXPECT_FALSE(OV::KeyInRaga(bhupali, key)) << key;
  for (const std::string& key : AppData::ALL_KEY_NAMES) EXPECT_TRUE(OV::KeyInRaga(nullptr, key));
}

TEST(AppDataNotes, NamesAndNumbersGoBothWays) {
  // C of octave n is 12 * (n + 1), and the note's semitones are added: A4 is 60 + 9 = 69, and C7#
  // is 96 + 1 = 97.
  const std::pair<const char*, int> cases[] = {{"C2#", 37}, {"C3", 48}, {"A4", 69}, {"D6", 86}, {"C7#", 97}, {"B6", 95}};
  for (const auto& [name, number] : cases) {
    EXPECT_EQ(AppData::NoteNumber(name), number) << name;
    EXPECT_EQ(AppData::NoteName(number), name) << number;
  }
  // Unlike raga names, note names are case-sensitive, so "c4" fails; flats, two-digit octaves and
  // a missing octave also give -1.
  for (const char* bad : {"", "H4", "C", "C4b", "C44", "c4"}) EXPECT_EQ(AppData::NoteNumber(bad), -1) << bad;
}

}  // namespace
