#include "scenes/MidiKeys.h"

#include "keyboard/AppData.h"
#include "scenes/KeyTouchPoint.h"

namespace scenes {

std::unique_ptr<engine::MidiKeyboard> MakeMidiKeyboard(engine::Input& input, engine::MidiKeyboard::Say say) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  return std::make_unique<engine::MidiKeyboard>(
      input, kLowestMidiNote, static_cast<int>(names.size()),
      [&names](int index) -> std::optional<engine::Vec2> {
        if (index < 0 || index >= static_cast<int>(names.size())) return std::nullopt;
        return KeyTouchPoint(names[static_cast<size_t>(index)]);
      },
      std::move(say));
}

}  // namespace scenes
