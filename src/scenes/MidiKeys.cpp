#include "scenes/MidiKeys.h"

#include "keyboard/AppData.h"
#include "scenes/KeyHints.h"
#include "scenes/KeyTouchPoint.h"

namespace scenes {

std::unique_ptr<engine::MidiKeyboard> MakeMidiKeyboard(engine::Input& input, engine::MidiKeyboard::Say say) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  auto keyboard = std::make_unique<engine::MidiKeyboard>(
      input, kLowestMidiNote, static_cast<int>(names.size()),
      [&names](int index) -> std::optional<engine::Vec2> {
        if (index < 0 || index >= static_cast<int>(names.size())) return std::nullopt;
        return KeyTouchPoint(names[static_cast<size_t>(index)]);
      },
      std::move(say));
  // A note played on a key outside the view brings it into view.
  keyboard->SetOnKeyDown([&names](int index) {
    if (index >= 0 && index < static_cast<int>(names.size())) RevealKey(names[static_cast<size_t>(index)]);
  });
  return keyboard;
}

}  // namespace scenes
