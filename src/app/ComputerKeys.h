// The computer keyboard as the desktop plays it: the key map (KeyboardMap), the letters
// it shows on the keys it reaches, and a key it plays outside the keyboard's view
// scrolled into view before the finger goes down on it.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "app/KeyboardMap.h"

namespace engine {
class Scene;
}

namespace app {

class ComputerKeys {
 public:
  // The map starts with A on the C of that octave.
  explicit ComputerKeys(int startOctave);

  // A key pressed: what KeyboardMap::Press says (the instrument's key, or -1); a key it
  // plays is in view once this returns.
  int Press(SDL_Scancode key);
  // Before each frame: the letters follow the map (an octave key moved it, or the scene
  // with the keys has just loaded).
  void BeforeFrame();

  const KeyboardMap& map() const { return map_; }

 private:
  KeyboardMap map_;
  const engine::Scene* markedScene_ = nullptr;
  int markedOctave_ = -1;
  std::vector<std::string> letters_;  // of the map's octave lettersOctave_
  int lettersOctave_ = -1;
};

}  // namespace app
