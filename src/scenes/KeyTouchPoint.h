// Where a finger goes to play a key: a screen point of the key that no other key
// covers (below the black keys for a white key), preferring one that is on screen.
// The scenario runner's `touch ID down KEY` and the desktop's letter keys use it.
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

// Null when the loaded scene has no such key under "Content", or no point of it is free.
std::optional<engine::Vec2> KeyTouchPoint(const std::string& keyName);

}  // namespace scenes
