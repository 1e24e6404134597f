// 2D point tests over box colliders. Where colliders overlap, the one on top answers:
// the higher `order` first, then the one later in scene order (drawn later).
//
// The physics layer keeps the colliders of the loaded scene in a registry (a collider
// joins when it wakes and leaves when it is destroyed), sorted into scene order again
// only after the scene's tree has changed; a point test asks that list, never the tree.
// Disabled colliders and those on inactive objects stay listed and never answer.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class BoxCollider2D : public Component {
  SONARIS_COMPONENT(BoxCollider2D)
 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D& other);
  ~BoxCollider2D() override;

  Vec2 offset;      // from the object's top-left corner, local units
  Vec2 size;        // zero: the object's own rect
  int order = 0;    // stacking: black keys lie above white keys
  Rect WorldBounds() const;

  void Awake() override;
  void OnDestroy() override;
  bool listed() const { return listed_; }

 private:
  friend class Physics2D;
  bool listed_ = false;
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

 private:
  friend class BoxCollider2D;
  static void List(BoxCollider2D* collider);
  static void Unlist(BoxCollider2D* collider);
};

}  // namespace engine
