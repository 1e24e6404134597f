#include "scenes/MidiKeys.h"

#include "base/AppData.h"
#include "scenes/KeyHints.h"
#include "scenes/KeyTouchPoint.h"

namespace scenes {

std::unique_ptr<engine::MidiKeyboard> MakeMidiKeyboard(engine::Input& input, engine::MidiKeyboard::Say say) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  auto keyboard = std::make_unique<engine::MidiKeyboard>(
      input, kLowestMidiNote, static_cast<int>(names.size()),
      [](int index) -> std::optional<engine::Vec2> {
        const auto& keys = OV::AppData::ALL_KEY_NAMES;
        if (index < 0 || index >= static_cast<int>(keys.size())) return std::nullopt;
        return KeyTouchPoint(keys[static_cast<size_t>(index)]);
      },
      std::move(say));
  // A note played on a key outside the view brings it into view.
  keyboard->SetOnKeyDown([](int index) {
    const auto& keys = OV::AppData::ALL_KEY_NAMES;
    if (index >= 0 && index < static_cast<int>(keys.size())) RevealKey(keys[static_cast<size_t>(index)]);
  });
  return keyboard;
}

}  // namespace scenes
