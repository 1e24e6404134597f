// The instrument's keys as MIDI notes: notes 48 to 86 (C3 to D6) are the 39 keys in
// order, each played by a finger resting on the key's touch point; the desktop's MIDI
// ports and the scenario's `midi` command both play through this keyboard.
#pragma once

#include <memory>

#include "platform/midi/MidiKeyboard.h"

namespace engine {
class Input;
}

namespace scenes {

inline constexpr int kLowestMidiNote = 48;  // C3, the lowest key
inline constexpr int kVolumeController = 7;

std::unique_ptr<engine::MidiKeyboard> MakeMidiKeyboard(engine::Input& input, engine::MidiKeyboard::Say say);

}  // namespace scenes
