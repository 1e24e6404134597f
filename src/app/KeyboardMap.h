// The computer keyboard as a music keyboard, by physical key position (scancodes, so
// it is the same on QWERTY, AZERTY or QWERTZ): the home row plays the white keys of one
// octave and a bit (A S D F G H J K L ; '), the row above the black keys between them
// (W E  T Y U  O P), and Z / X shift the map an octave down / up. The desktop driver
// builds it from the app's key list and hands Press to the input mapper.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace app {

class KeyboardMap {
 public:
  static constexpr SDL_Scancode kOctaveDown = SDL_SCANCODE_Z;
  static constexpr SDL_Scancode kOctaveUp = SDL_SCANCODE_X;

  // A keyboard of `keyCount` keys rising chromatically from the C of `lowestOctave`.
  // The map starts with its first key (A) on the C of `startOctave`.
  KeyboardMap(int lowestOctave, int keyCount, int startOctave);
  // The same for a keyboard of the named keys ("C3", "C3#", ... rising by semitones):
  // the lowest octave is the first name's.
  static KeyboardMap ForKeys(const std::vector<std::string>& keyNames, int startOctave);

  // A key pressed: an octave key shifts the map and plays nothing. The index of the
  // instrument's key it plays, else -1.
  int Press(SDL_Scancode key);

  // Semitones above the map's C for a playing key; -1 for any other key.
  static int Semitone(SDL_Scancode key);
  // Index of the instrument's key (0 = the lowest C) the key plays now; -1 when it plays
  // none (not a playing key, or above the top of the keyboard).
  int KeyIndex(SDL_Scancode key) const;

  // For each of the instrument's keys, the letter (on a US keyboard) of the computer key
  // that plays it now; empty for the keys it does not reach.
  std::vector<std::string> Letters() const;

  int octave() const { return octave_; }
  int lowestOctave() const { return lowest_; }
  // The highest octave the map may start on: one whose whole octave exists.
  int highestOctave() const;
  // Moves the map by `delta` octaves, within range. False when it could not move.
  bool Shift(int delta);

  struct Entry {
    SDL_Scancode key;
    const char* label;  // the key's name on a US keyboard
    int semitone;
  };
  static const std::vector<Entry>& Entries();

 private:
  int lowest_, count_, octave_;
};

}  // namespace app
