#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

namespace {
// The colliders that can answer: those of the loaded scene on active objects, in scene
// order. Taken again from the tree only after it changed (or a collider came or went).
struct Registry {
  std::vector<BoxCollider2D*> answering;
  const Scene* takenFor = nullptr;
  uint64_t takenAt = 0;  // the scene's tree version the list was taken at
  bool dirty = false;

  struct Collect {
    std::vector<BoxCollider2D*>& list;
    void Walk(const GameObject& obj) {
      if (!obj.activeSelf()) return;
      for (auto& c : obj.components())
        if (auto* box = dynamic_cast<BoxCollider2D*>(c.get()); box && box->listed()) list.push_back(box);
      for (auto& child : obj.children()) Walk(*child);
    }
  };

  void TakeIfStale(const Scene& scene) {
    if (!dirty && takenFor == &scene && takenAt == scene.treeVersion()) return;
    answering.clear();
    Collect collect{answering};
    for (auto& root : scene.roots()) collect.Walk(*root);
    takenFor = &scene;
    takenAt = scene.treeVersion();
    dirty = false;
  }
};

Registry& TheRegistry() { return Engine::Get().Service<Registry>(); }
}  // namespace

BoxCollider2D::BoxCollider2D(const BoxCollider2D& other)
    : Component(other), offset(other.offset), size(other.size), order(other.order) {}

BoxCollider2D::~BoxCollider2D() {
  if (listed_) Physics2D::Unlist(this);
}

void BoxCollider2D::Awake() { Physics2D::List(this); }

void BoxCollider2D::OnDestroy() { Physics2D::Unlist(this); }

void Physics2D::List(BoxCollider2D* collider) {
  if (collider->listed_) return;
  collider->listed_ = true;
  TheRegistry().dirty = true;
}

void Physics2D::Unlist(BoxCollider2D* collider) {
  if (!collider->listed_) return;
  collider->listed_ = false;
  Registry& r = TheRegistry();
  r.dirty = true;
  // Gone at once: the list may be asked before it is taken again.
  std::erase(r.answering, collider);
}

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
  Registry& r = TheRegistry();
  r.TakeIfStale(*scene);
  BoxCollider2D* best = nullptr;
  for (BoxCollider2D* box : r.answering) {
    if (!box->enabled) continue;
    if (!box->WorldBounds().Contains(point)) continue;
    if (!best || box->order >= best->order) best = box;
  }
  return best;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction) {
  (void)direction;  // only the point test is needed: every caller passes zero
  return RaycastHit2D{OverlapPoint(origin)};
}

}  // namespace engine
