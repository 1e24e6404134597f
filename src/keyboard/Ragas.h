// The scales the keyboard can highlight: the ten thaats and some common ragas, each as
// the notes it uses, counted in semitones from Sa. Sa is the key C of every octave:
// the scale changer moves what Sa sounds, not where the fingers find it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace OV {

struct Raga {
  std::string name;
  std::array<bool, 12> notes{};  // from Sa: notes[1] is komal Re, ...
};

// Thaats first, in the usual order, then the ragas.
const std::vector<Raga>& AllRagas();
// The scale of that name, in any letter case; null when there is none.
const Raga* FindRaga(const std::string& name);
// Whether the key (a key name, "D4#") belongs to the scale; every key does for null.
bool KeyInRaga(const Raga* raga, const std::string& keyName);

}  // namespace OV
