/*
 * Turns a computer key into the index of an instrument key by adding a fixed semitone from one
 * table to a movable octave. Press either moves the octave or looks the key up through KeyIndex,
 * and Letters walks the same table the other way. Both depend on the current octave, so letters
 * fetched before a shift are out of date after it.
 */
#include "app/KeyboardMap.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace app {

const std::vector<KeyboardMap::Entry>& KeyboardMap::Entries() {
  static const std::vector<Entry> entries = {
      {SDL_SCANCODE_A, "A", 0},          {SDL_SCANCODE_W, "W", 1},  {SDL_SCANCODE_S, "S", 2},
      {SDL_SCANCODE_E, "E", 3},          {SDL_SCANCODE_D, "D", 4},  {SDL_SCANCODE_F, "F", 5},
      {SDL_SCANCODE_T, "T", 6},          {SDL_SCANCODE_G, "G", 7},  {SDL_SCANCODE_Y, "Y", 8},
      {SDL_SCANCODE_H, "H", 9},          {SDL_SCANCODE_U, "U", 10}, {SDL_SCANCODE_J, "J", 11},
      {SDL_SCANCODE_K, "K", 12},         {SDL_SCANCODE_O, "O", 13}, {SDL_SCANCODE_L, "L", 14},
      {SDL_SCANCODE_P, "P", 15},         {SDL_SCANCODE_SEMICOLON, ";", 16},
      {SDL_SCANCODE_APOSTROPHE, "'", 17},
  };
  return entries;
}

KeyboardMap::KeyboardMap(int lowestOctave, int keyCount, int startOctave)
    : lowest_(lowestOctave), count_(std::max(0, keyCount)), octave_(lowestOctave) {
  // Clamped in the body because highestOctave reads lowest_ and count_, which must be set by then.
  octave_ = std::clamp(startOctave, lowest_, highestOctave());
}

KeyboardMap KeyboardMap::ForKeys(const std::vector<std::string>& keyNames, int startOctave) {
  int lowest = 0;
  if (!keyNames.empty()) {
    const std::string& first = keyNames.front();
    auto digit = std::find_if(first.begin(), first.end(), [](unsigned char c) { return std::isdigit(c); });
    const char* begin = first.data() + (digit - first.begin());
    // "C3#" gives 3. With no digit from_chars fails and leaves `lowest` at 0.
    std::from_chars(begin, first.data() + first.size(), lowest);
  }
  return KeyboardMap(lowest, static_cast<int>(keyNames.size()), startOctave);
}

int KeyboardMap::Press(SDL_Scancode key) {
  if (key == kOctaveDown || key == kOctaveUp) {
    Shift(key == kOctaveUp ? +1 : -1);
    return -1;
  }
  return KeyIndex(key);
}

// An octave counts as whole with its closing C, 12 semitones up. From octave 3, 37 keys give 3 +
// 24 / 12 = 5, and 36 keys give 3 + 23 / 12 = 4. The max keeps a shorter keyboard at its lowest
// octave.
int KeyboardMap::highestOctave() const { return std::max(lowest_, lowest_ + (count_ - 1 - 12) / 12); }

int KeyboardMap::Semitone(SDL_Scancode key) {
  for (const Entry& e : Entries())
    if (e.key == key) return e.semitone;
  return -1;
}

int KeyboardMap::KeyIndex(SDL_Scancode key) const {
  int semitone = Semitone(key);
  if (semitone < 0) return -1;
  // With lowest octave 3 and the map on 4, K (12) gives 12 + 12 = 24.
  int index = (octave_ - lowest_) * 12 + semitone;
  return index < count_ ? index : -1;
}

std::vector<std::string> KeyboardMap::Letters() const {
  std::vector<std::string> letters(static_cast<size_t>(count_));
  for (const Entry& e : Entries())
    if (int index = KeyIndex(e.key); index >= 0) letters[static_cast<size_t>(index)] = e.label;
  return letters;
}

bool KeyboardMap::Shift(int delta) {
  int next = std::clamp(octave_ + delta, lowest_, highestOctave());
  if (next == octave_) return false;
  octave_ = next;
  return true;
}

}  // namespace app
