/*
 * Keeps the object tree: each parent owns its children and components, which point back at it with
 * plain pointers. A change to the tree of an object in a scene raises the scene's treeVersion_,
 * which tells the engine to collect its step list again. In a loaded scene, objects that become
 * active are then passed to the engine for Awake. World position and scale are worked out on
 * demand from the parents and cached under a shared stamp.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  // Children first, then our components, so nothing outlives what it points at.
  children_.clear();
  components_.clear();
}

void GameObject::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (scene_) ++scene_->treeVersion_;
  // An object switched on below an inactive parent is not awoken here; that waits until the parent
  // is switched on.
  if (active && scene_ && scene_->loaded() && activeInHierarchy()) Engine::Get().OnObjectActivated(this);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

// An object counts as within itself; a null ancestor gives false.
bool GameObject::IsWithin(const GameObject* ancestor) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

Scene* GameObject::scene() const { return scene_; }

GameObject* GameObject::GetChild(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

// Looks at direct children only; of several with the same name, the first added wins.
GameObject* GameObject::FindChild(const std::string& childName) const {
  for (const auto& child : children_)
    if (child->name == childName) return child.get();
  return nullptr;
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  TransformStamp::Move();  // its world place is new
  child->parent_ = this;
  child->SetSceneRecursive(scene_);
  GameObject* raw = child.get();
  children_.push_back(std::move(child));
  if (scene_) ++scene_->treeVersion_;
  // Comes last because Awake may run inside this call and must find the parent, the scene and the
  // child list in place.
  if (scene_ && scene_->loaded() && raw->activeInHierarchy()) Engine::Get().OnObjectActivated(raw);
  return raw;
}

GameObject* GameObject::CreateChild(std::string childName) {
  return AddChild(std::make_unique<GameObject>(std::move(childName)));
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  // Read before the detach, while the old parent still counts in them.
  Vec2 worldPos = WorldPosition();
  Vec2 worldScale = WorldScale();
  std::unique_ptr<GameObject> self;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
    self = std::move(*it);
    siblings.erase(it);
    if (scene_) ++scene_->treeVersion_;
  } else if (scene_) {
    self = scene_->Detach(this);
  }
  // With neither parent nor scene, the owning pointer is held elsewhere, so there is nothing to
  // move.
  if (!self) return;
  TransformStamp::Move();
  parent_ = nullptr;
  if (newParent) {
    newParent->AddChild(std::move(self));
  } else if (scene_) {
    scene_->AddRoot(std::move(self));
  }
  // Solves UpdateWorld's formula for the local values: world x 16 under a parent at 10 with scale
  // 2 gives (16 - 10) / 2 = 3. An axis with parent scale 0 cannot be solved and keeps its local
  // values.
  if (worldPositionStays) {
    Vec2 ps = parent_ ? parent_->WorldScale() : Vec2{1, 1};
    Vec2 pp = parent_ ? parent_->WorldPosition() : Vec2{0, 0};
    if (ps.x != 0) localPosition.x = (worldPos.x - pp.x) / ps.x;
    if (ps.y != 0) localPosition.y = (worldPos.y - pp.y) / ps.y;
    if (ps.x != 0) localScale.x = worldScale.x / ps.x;
    if (ps.y != 0) localScale.y = worldScale.y / ps.y;
  }
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
  // Set before the engine is told, which finds the object through it to decide on Awake.
  component->owner_ = this;
  Component* raw = component.get();
  components_.push_back(std::move(component));
  if (scene_) ++scene_->treeVersion_;
  Engine::Get().OnComponentAttached(raw);
}

// Asking the parent refreshes it first, so the chain is worked out from the root down, once per
// stamp. A new stamp makes every object's cached values stale, not just those of the one that
// moved.
void GameObject::UpdateWorld() const {
  const uint64_t now = TransformStamp::Now();
  if (worldStamp_ == now) return;
  const Vec2 own{localScale.x, localScale.y};
  if (!parent_) {
    worldPosition_ = {localPosition.x, localPosition.y};
    worldScale_ = own;
  } else {
    const Vec2 pp = parent_->WorldPosition();
    const Vec2 ps = parent_->WorldScale();
    worldPosition_ = {pp.x + localPosition.x * ps.x, pp.y + localPosition.y * ps.y};
    worldScale_ = {ps.x * own.x, ps.y * own.y};
  }
  worldStamp_ = now;
}

Vec2 GameObject::WorldPosition() const {
  UpdateWorld();
  return worldPosition_;
}

Vec2 GameObject::WorldScale() const {
  UpdateWorld();
  return worldScale_;
}

Rect GameObject::WorldRect() const {
  Vec2 p = WorldPosition();
  Vec2 s = WorldScale();
  return {p.x, p.y, size.x * s.x, size.y * s.y};
}

std::string GameObject::Path() const {
  if (!parent_) return name;
  return parent_->Path() + "/" + name;
}

// The copy has no parent or scene, so nothing in it awakes until it is added to a tree. Components
// whose Clone gives null are left out.
std::unique_ptr<GameObject> GameObject::Clone() const {
  auto copy = std::make_unique<GameObject>(name);
  copy->tag = tag;
  copy->localPosition = localPosition;
  copy->localScale = localScale;
  copy->size = size;
  copy->active_ = active_;
  for (auto& c : components_) {
    if (auto cc = c->Clone()) {
      cc->owner_ = copy.get();
      copy->components_.push_back(std::move(cc));
    }
  }
  for (auto& child : children_) {
    auto cc = child->Clone();
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

}  // namespace engine
