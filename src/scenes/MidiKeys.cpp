#include "scenes/MidiKeys.h"

#include "base/AppData.h"
#include "keyboard/SoundController.h"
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
  // The volume controller (CC 7) is the sound panel's volume, to its nearest step.
  keyboard->SetOnController([](int number, int value) {
    if (number != kVolumeController || !OV::SoundController::instance) return;
    const int step = OV::AppData::VOLUME_STEP;
    OV::SoundController::instance->SetVolume((value * 100 + 127 * step / 2) / (127 * step) * step);
  });
  return keyboard;
}

}  // namespace scenes
