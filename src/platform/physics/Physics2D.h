// 2D point tests over box colliders. Where colliders overlap, the one on top answers:
// the higher `order` first, then the one later in scene order (drawn later).
//
// The physics layer keeps a registry of the colliders that can answer: those awake on
// active objects of the loaded scene, in scene order. It is taken again from the tree
// only after the tree changed (an object added, removed, moved or switched on or off);
// a point test asks that list, never the tree. A disabled collider stays listed and
// never answers. With the list it keeps each collider's world rect and a grid of
// columns over them, made again only when a transform changed (the transform stamp),
// so a point test looks at the few colliders of one column: its cost does not grow
// with the number of keys.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tracked.h"

namespace engine {

class BoxCollider2D : public Component {
  SONARIS_COMPONENT(BoxCollider2D)
 public:
  BoxCollider2D() = default;
  BoxCollider2D(const BoxCollider2D& other);
  ~BoxCollider2D() override;

  TrackedVec2 offset;  // from the object's top-left corner, local units
  TrackedVec2 size;    // zero: the object's own rect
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
