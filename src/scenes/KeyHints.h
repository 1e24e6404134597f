// What the keyboard shows for the keys played from outside the screen: the letter of
// the computer key that plays each key (the desktop's map, which moves by octaves), and
// a key played by a computer key or a MIDI note while it lies outside the keyboard's
// view, scrolled into view. Touches and the mouse never need this: the key under a
// finger is on screen by nature.
#pragma once

#include <string>
#include <vector>

namespace scenes {

// letters[i] is shown on the i-th key of the catalogue (empty: none). Only keys whose
// letter changed are touched. How many keys carry a mark (0: the loaded scene has no
// keys yet).
int MarkComputerKeys(const std::vector<std::string>& letters);

// While none of the keys the computer keyboard reaches (letters[i] not empty) is in the
// keyboard's view, the top bar says which they are ("Keys: C4-F5"); hidden otherwise.
void ShowComputerKeysRange(const std::vector<std::string>& letters);

// Scrolls the keyboard the least that brings the whole key into view, with a little
// room on its outer side; nothing when it is in view already. The scroll bar's
// listeners hear of it as of any scroll (the place is stored). Nothing behind a
// full-screen advert.
void RevealKey(const std::string& keyName);

}  // namespace scenes
