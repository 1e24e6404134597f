/*
 * Maps computer keys to instrument key indexes by adding a semitone from a fixed table to the
 * start of the current octave. Shift moves octave_ within its limits, and KeyIndex reads it afresh
 * at each call.
 */
#include "platform/desktop/KeyboardMap.h"

#include <algorithm>

namespace desktop {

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
  octave_ = std::clamp(startOctave, lowest_, highestOctave());
}

// The highest octave at which A to K, 13 keys, still fit: 37 keys give (37 - 1 - 12) / 12 = 2
// above lowest_. The max keeps the clamp bounds in order for tiny keyboards.
int KeyboardMap::highestOctave() const { return std::max(lowest_, lowest_ + (count_ - 1 - 12) / 12); }

int KeyboardMap::Semitone(SDL_Scancode key) {
  for (const Entry& e : Entries())
    if (e.key == key) return e.semitone;
  return -1;
}

int KeyboardMap::KeyIndex(SDL_Scancode key) const {
  int semitone = Semitone(key);
  if (semitone < 0) return -1;
  int index = (octave_ - lowest_) * 12 + semitone;
  // Letters past the top play nothing: with 37 keys and two octaves up, O gives 24 + 13 = 37, so
  // -1.
  return index < count_ ? index : -1;
}

// False means the octave was already at its limit and nothing changed.
bool KeyboardMap::Shift(int delta) {
  int next = std::clamp(octave_ + delta, lowest_, highestOctave());
  if (next == octave_) return false;
  octave_ = next;
  return true;
}

}  // namespace desktop
