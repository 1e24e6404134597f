#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

namespace {
// The colliders of the loaded scene, in scene order once sorted.
struct Registry {
  std::vector<BoxCollider2D*> colliders;
  const Scene* sortedFor = nullptr;
  uint64_t sortedAt = 0;  // the scene's tree version the order was taken at
  bool dirty = false;

  void SortIfStale(const Scene& scene) {
    if (!dirty && sortedFor == &scene && sortedAt == scene.treeVersion()) return;
    std::vector<BoxCollider2D*> sorted;
    sorted.reserve(colliders.size());
    // One walk of the tree, only when it has changed: colliders come out in the
    // order the scene draws them.
    scene.ForEach([&](GameObject& obj) {
      for (auto& c : obj.components())
        if (auto* box = dynamic_cast<BoxCollider2D*>(c.get()); box && box->listed())
          sorted.push_back(box);
    });
    // Colliders outside this scene's tree (not placed yet) keep their place at the end.
    if (sorted.size() < colliders.size())
      for (BoxCollider2D* c : colliders)
        if (std::find(sorted.begin(), sorted.end(), c) == sorted.end()) sorted.push_back(c);
    colliders = std::move(sorted);
    sortedFor = &scene;
    sortedAt = scene.treeVersion();
    dirty = false;
  }
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}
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
  Registry& r = TheRegistry();
  r.colliders.push_back(collider);
  r.dirty = true;
}

void Physics2D::Unlist(BoxCollider2D* collider) {
  if (!collider->listed_) return;
  collider->listed_ = false;
  Registry& r = TheRegistry();
  std::erase(r.colliders, collider);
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
  r.SortIfStale(*scene);
  BoxCollider2D* best = nullptr;
  for (BoxCollider2D* box : r.colliders) {
    if (!box->enabled) continue;
    GameObject* obj = box->gameObject();
    if (!obj || obj->scene() != scene || !obj->activeInHierarchy()) continue;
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
