/*
 * Ties keyboard scancodes to scene buttons by object name. RunShortcut only posts the press to the
 * engine, so scene and button are looked up when the posted call runs.
 */
#include "app/Shortcuts.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Widgets.h"

namespace app {

const std::vector<Shortcut>& Shortcuts() {
  static const std::vector<Shortcut> list = {
      {SDL_SCANCODE_LEFTBRACKET, "[", "TransposeDownButton", "scale changer a semitone down"},
      {SDL_SCANCODE_RIGHTBRACKET, "]", "TransposeUpButton", "scale changer a semitone up"},
      {SDL_SCANCODE_C, "C", "CouplerButton", "octave coupler on or off"},
      {SDL_SCANCODE_V, "V", "LowerCouplerButton", "lower coupler on or off"},
      {SDL_SCANCODE_B, "B", "DroneButton", "drone on or off"},
  };
  return list;
}

bool RunShortcut(SDL_Scancode key) {
  for (const Shortcut& s : Shortcuts()) {
    if (s.key != key) continue;
    const std::string name = s.button;
    engine::Engine::Get().Post([name] {
      engine::Scene* scene = engine::Engine::Get().activeScene();
      // With no active scene, object or Button component, nothing is pressed, although RunShortcut
      // has already returned true.
      engine::GameObject* obj = scene ? scene->Find(name) : nullptr;
      if (auto* button = obj ? obj->GetComponent<engine::Button>() : nullptr) button->Press();
    });
    return true;
  }
  return false;
}

}  // namespace app
