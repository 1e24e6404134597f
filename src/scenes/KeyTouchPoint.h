// Where a finger goes to play a key: a screen point of the key that no other key
// covers (near its bottom edge, below the black keys for a white key), in the part of
// it that is on screen when there is one. The key's own shape gives it; no point is
// tested. The scenario's `touch ID down KEY`, the letter keys and MIDI notes use it.
#pragma once

#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
}

namespace scenes {

// The active key object of that name under "Content", or null.
engine::GameObject* FindKey(const std::string& keyName);

// Null when the loaded scene has no such key under "Content".
std::optional<engine::Vec2> KeyTouchPoint(const std::string& keyName);

}  // namespace scenes
