/*
 * Turns key presses into presses of on-screen buttons. The constructor parses the shortcut table
 * once into keys_; Handle finds the pressed key there and uses the same index to reach the table
 * entry, so the two must stay in step. An entry with a panel works as a toggle, since Shows
 * decides between its opening and its closing button.
 */
#include "app/DesktopShortcuts.h"

#include <iterator>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Widgets.h"
#include "scenes/Shortcuts.h"

namespace app {
namespace {
engine::Button* ButtonNamed(const std::string& name) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* obj = scene && !name.empty() ? scene->Find(name) : nullptr;
  return obj && obj->activeInHierarchy() ? obj->GetComponent<engine::Button>() : nullptr;
}

bool Shows(const std::string& panel) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* obj = scene && !panel.empty() ? scene->Find(panel) : nullptr;
  auto* animator = obj ? obj->GetComponent<engine::Animator>() : nullptr;
  const std::string& state = animator ? animator->lastState() : std::string();
  // The length test keeps size() - 4 from wrapping round, which would make compare throw.
  // "PanelShow" is compared from index 5 and matches; a missing animator gives an empty state and
  // counts as not shown.
  return state.size() >= 4 && state.compare(state.size() - 4, 4, "Show") == 0;
}
}  // namespace

DesktopShortcuts::Key DesktopShortcuts::Parse(const std::string& keys) {
  Key key;
  size_t start = 0;
  while (true) {
    // "Ctrl+R" splits at index 4 and leaves "R" as the name; in "Ctrl++" the second plus is last,
    // so the name is "+".
    size_t plus = keys.find('+', start);
    // A "+" at the very end is the key itself.
    if (plus == std::string::npos || plus + 1 == keys.size()) {
      const std::string name = keys.substr(start);
      key.code = name == "Esc" ? SDL_SCANCODE_ESCAPE : SDL_GetScancodeFromName(name.c_str());
      return key;
    }
    std::string mod = keys.substr(start, plus - start);
    if (mod == "Ctrl") key.ctrl = true;
    else if (mod == "Alt") key.alt = true;
    else if (mod == "Shift") key.shift = true;
    else return Key{};
    start = plus + 1;
  }
}

DesktopShortcuts::DesktopShortcuts(std::function<void()> toggleFullscreen)
    : toggleFullscreen_(std::move(toggleFullscreen)) {
  for (const scenes::Shortcut& s : scenes::kShortcuts) keys_.push_back(Parse(s.keys));
}

bool DesktopShortcuts::Handle(const SDL_Keysym& pressed) {
  const bool ctrl = pressed.mod & KMOD_CTRL, alt = pressed.mod & KMOD_ALT, shift = pressed.mod & KMOD_SHIFT;
  for (size_t i = 0; i < keys_.size(); ++i) {
    const Key& k = keys_[i];
    // Modifiers must match exactly: Ctrl+Shift+Q is not Ctrl+Q. Caps Lock and Num Lock are not
    // compared.
    if (k.code != pressed.scancode || k.ctrl != ctrl || k.alt != alt || k.shift != shift) continue;
    const scenes::Shortcut& s = scenes::kShortcuts[i];
    const std::string keys = s.keys;
    if (keys == "Esc") return false;  // the back key, which the input mapper hands on
    if (keys == "F11") {
      if (toggleFullscreen_) toggleFullscreen_();
      return true;
    }
    if (keys == "Ctrl+Q") {
      engine::Device::current().RequestQuit();
      return true;
    }
    // A full-screen advert takes the keys as it takes every pointer.
    if (engine::PointerRouter::current().SceneCovered()) return true;
    engine::Button* button = Shows(s.panel) ? ButtonNamed(s.closeButton) : ButtonNamed(s.button);
    // The key counts as handled even when no active button was found.
    if (button) engine::Engine::Get().Post([button] { button->Press(); });
    return true;
  }
  return false;
}

}  // namespace app
