// 2D point tests over box colliders. Where colliders overlap, the one on top answers:
// the higher `order` first, then the one later in scene order (drawn later).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class BoxCollider2D : public Component {
  SONARIS_COMPONENT(BoxCollider2D)
 public:
  Vec2 offset;      // from the object's top-left corner, local units
  Vec2 size;        // zero: the object's own rect
  int order = 0;    // stacking: black keys lie above white keys
  Rect WorldBounds() const;
};

struct RaycastHit2D {
  BoxCollider2D* collider = nullptr;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  // With a zero direction this is a point test reporting the collider under `origin`.
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction);
  static BoxCollider2D* OverlapPoint(Vec2 point);
};

}  // namespace engine
