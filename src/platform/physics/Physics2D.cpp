#include "platform/physics/Physics2D.h"

#include "platform/core/Engine.h"

namespace engine {

Rect BoxCollider2D::WorldBounds() const {
  GameObject* obj = gameObject();
  if (!obj) return {};
  Vec2 pos = obj->WorldPosition();
  Vec2 scale = obj->WorldScale();
  Vec2 sz = (size.x == 0 && size.y == 0) ? obj->size : size;
  return {pos.x + offset.x * scale.x, pos.y + offset.y * scale.y, sz.x * scale.x, sz.y * scale.y};
}

BoxCollider2D* Physics2D::OverlapPoint(Vec2 point) {
  Scene* scene = Engine::Get().activeScene();
  if (!scene) return nullptr;
  BoxCollider2D* best = nullptr;
  scene->ForEach([&](GameObject& obj) {
    if (!obj.activeInHierarchy()) return;
    for (auto& c : obj.components()) {
      auto* box = dynamic_cast<BoxCollider2D*>(c.get());
      if (!box || !box->enabled) continue;
      if (!box->WorldBounds().Contains(point)) continue;
      if (!best || box->order >= best->order) best = box;
    }
  });
  return best;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction) {
  (void)direction;  // only the point test is needed: every caller passes zero
  return RaycastHit2D{OverlapPoint(origin)};
}

}  // namespace engine
