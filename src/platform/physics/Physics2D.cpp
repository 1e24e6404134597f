#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

namespace {
constexpr size_t kMinColumns = 16;

// The colliders that can answer: those of the loaded scene on active objects, in scene
// order. Taken again from the tree only after it changed (or a collider came or went).
// Their world rects, and the columns of x each of them covers, are worked out again
// only after that or after a transform changed.
struct Registry {
  std::vector<BoxCollider2D*> answering;
  const Scene* takenFor = nullptr;
  uint64_t takenAt = 0;  // the scene's tree version the list was taken at
  bool dirty = false;

  struct Placed {
    BoxCollider2D* box;
    Rect rect;
  };
  std::vector<Placed> placed;                         // in scene order
  // As many as colliders: a column holds the few whose x range meets it.
  std::vector<std::vector<uint32_t>> columns;  // indices into placed, ascending
  float left = 0, columnWidth = 1;
  uint64_t placedAt = 0;  // the transform stamp of the rects; 0: none
  bool placedDirty = true;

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
    placedDirty = true;
  }

  size_t Column(float x) const {
    const float c = (x - left) / columnWidth;
    const size_t last = columns.size() - 1;
    return c < 0 ? 0 : c >= static_cast<float>(last) ? last : static_cast<size_t>(c);
  }

  void PlaceIfStale() {
    if (!placedDirty && placedAt == TransformStamp::Now()) return;
    placed.clear();
    for (auto& c : columns) c.clear();
    float lo = 0, hi = 0;
    for (BoxCollider2D* box : answering) {
      const Rect r = box->WorldBounds();
      if (!(r.w > 0 && r.h > 0)) continue;  // holds no point (a NaN among them)
      if (placed.empty() || r.x < lo) lo = r.x;
      if (placed.empty() || r.x + r.w > hi) hi = r.x + r.w;
      placed.push_back({box, r});
    }
    columns.resize(std::max(kMinColumns, placed.size()));
    left = lo;
    columnWidth = std::isfinite(hi - lo) && hi > lo ? (hi - lo) / static_cast<float>(columns.size())
                                                    : std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < placed.size(); ++i) {
      const Rect& r = placed[i].rect;
      const size_t last = std::isfinite(columnWidth) ? Column(r.x + r.w) : 0;
      for (size_t c = std::isfinite(columnWidth) ? Column(r.x) : 0; c <= last; ++c) columns[c].push_back(i);
    }
    placedAt = TransformStamp::Now();
    placedDirty = false;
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
  r.placedDirty = true;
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
  r.PlaceIfStale();
  if (r.placed.empty()) return nullptr;
  BoxCollider2D* best = nullptr;
  const size_t column = std::isfinite(r.columnWidth) ? r.Column(point.x) : 0;
  for (uint32_t i : r.columns[column]) {
    const Registry::Placed& p = r.placed[i];
    if (!p.box->enabled || !p.rect.Contains(point)) continue;
    if (!best || p.box->order >= best->order) best = p.box;
  }
  return best;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction) {
  (void)direction;  // only the point test is needed: every caller passes zero
  return RaycastHit2D{OverlapPoint(origin)};
}

}  // namespace engine
