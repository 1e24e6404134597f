#include "scenes/MidiKeys.h"

#include "keyboard/AppData.h"
#include "scenes/KeyTouchPoint.h"

namespace scenes {

std::unique_ptr<engine::MidiKeyboard> MakeMidiKeyboard(engine::Input& input, engine::MidiKeyboard::Say say) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  return std::make_unique<engine::MidiKeyboard>(
      input, kLowestMidiNote, static_cast<int>(names.size()),
      [](int index) -> std::optional<engine::Vec2> {
        const auto& keys = OV::AppData::ALL_KEY_NAMES;
        if (index < 0 || index >= static_cast<int>(keys.size())) return std::nullopt;
        return KeyTouchPoint(keys[static_cast<size_t>(index)]);
      },
      std::move(say));
}

}  // namespace scenes
