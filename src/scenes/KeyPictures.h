// The pictures of a key, white or black, up or down, as each component that shows keys
// pressed takes them: the keyboard's KeyController and both octave couplers.
#pragma once

namespace scenes {

template <class KeysShown>
void SetKeyPictures(KeysShown& component) {
  component.whiteKey = {"whiteKey"};
  component.whiteKeyPressed = {"whiteKeyPressed"};
  component.blackKey = {"blackKey"};
  component.blackKeyPressed = {"blackKeyPressed"};
}

}  // namespace scenes
