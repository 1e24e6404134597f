// The computer keyboard's shortcuts for what a player changes while playing: each is a
// key that presses a button of the main scene, as a click on it would (in the next
// frame). Keys that play notes or shift the octave are not among them.
//
//   [  ]   the scale changer down / up        C   the octave coupler
//   V      the lower coupler                  B   the drone
#pragma once

#include <SDL.h>

#include <vector>

namespace app {

struct Shortcut {
  SDL_Scancode key;
  const char* label;   // the key on a US keyboard
  const char* button;  // the object name of the button it presses
  const char* what;    // for the README and --help
};

const std::vector<Shortcut>& Shortcuts();

// A shortcut's key: its button is pressed in the next frame; true. False for any other key.
bool RunShortcut(SDL_Scancode key);

}  // namespace app
