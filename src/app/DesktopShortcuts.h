// The window's keyboard shortcuts (the table is scenes/Shortcuts.h): a key that is one
// presses its button in the next frame, toggles full screen or quits.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace app {

class DesktopShortcuts {
 public:
  explicit DesktopShortcuts(std::function<void()> toggleFullscreen);
  // True when the key is a shortcut; it has been acted on then.
  bool Handle(const SDL_Keysym& key);

  struct Key {
    SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
    bool ctrl = false, alt = false, shift = false;
  };
  // "Ctrl+R" as a key; code unknown when the text names none.
  static Key Parse(const std::string& keys);

 private:
  std::function<void()> toggleFullscreen_;
  std::vector<Key> keys_;  // one per table entry, in its order
};

}  // namespace app
