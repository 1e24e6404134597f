#include "platform/core/Scene.h"

#include <algorithm>
#include <iterator>

#include "platform/core/Engine.h"

namespace engine {

Scene::Scene(std::string name) : name_(std::move(name)) {
  static uint64_t made = 0;  // scenes are made on the main thread
  serial_ = ++made;
}

Scene::~Scene() { roots_.clear(); }

GameObject* Scene::CreateObject(std::string objectName, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(std::move(objectName));
  if (parent) return parent->AddChild(std::move(obj));
  return AddRoot(std::move(obj));
}

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> object) {
  object->parent_ = nullptr;
  object->SetSceneRecursive(this);
  GameObject* raw = object.get();
  roots_.push_back(std::move(object));
  ++treeVersion_;
  if (loaded_ && raw->activeInHierarchy()) Engine::Get().OnObjectActivated(raw);
  return raw;
}

static void Walk(GameObject& obj, const std::function<void(GameObject&)>& fn) {
  fn(obj);
  // Index loop: fn may add children.
  for (size_t i = 0; i < obj.childCount(); ++i) Walk(*obj.GetChild(i), fn);
}

void Scene::ForEach(const std::function<void(GameObject&)>& fn) const {
  for (size_t i = 0; i < roots_.size(); ++i) Walk(*roots_[i], fn);
}

std::vector<GameObject*> Scene::AllObjects() const {
  std::vector<GameObject*> all;
  ForEach([&](GameObject& o) { all.push_back(&o); });
  return all;
}

namespace {
// The first object in scene order that matches, among active objects only: an inactive
// branch is skipped whole.
template <class Match>
GameObject* FindActive(const std::vector<std::unique_ptr<GameObject>>& list, const Match& match) {
  for (const auto& o : list) {
    if (!o->activeSelf()) continue;
    if (match(*o)) return o.get();
    if (GameObject* found = FindActive(o->children(), match)) return found;
  }
  return nullptr;
}
}  // namespace

GameObject* Scene::Find(const std::string& objectName) const {
  return FindActive(roots_, [&](const GameObject& o) { return o.name == objectName; });
}

GameObject* Scene::FindWithTag(const std::string& objectTag) const {
  return FindActive(roots_, [&](const GameObject& o) { return o.tag == objectTag; });
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
  auto copy = original.Clone();
  GameObject* raw = copy.get();
  if (parent) {
    parent->AddChild(std::move(copy));
  } else {
    AddRoot(std::move(copy));
  }
  return raw;
}

void Scene::Destroy(GameObject* object) {
  if (object && std::find(pendingDestroy_.begin(), pendingDestroy_.end(), object) == pendingDestroy_.end())
    pendingDestroy_.push_back(object);
}

std::unique_ptr<GameObject> Scene::Detach(GameObject* object) {
  std::vector<std::unique_ptr<GameObject>>* list = object->parent_ ? &object->parent_->children_ : &roots_;
  // Searched from the back: the newest objects (list rows, effects) are the ones most
  // often taken out, and taking out the last one moves nothing.
  auto rit = std::find_if(list->rbegin(), list->rend(), [&](auto& c) { return c.get() == object; });
  if (rit == list->rend()) return nullptr;
  auto it = std::prev(rit.base());
  auto owned = std::move(*it);
  list->erase(it);
  ++treeVersion_;
  return owned;
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object || object->destroyed_) return;
  // A removal asked for earlier of this branch has nothing left to remove.
  std::erase_if(pendingDestroy_, [&](GameObject* p) { return p->IsWithin(object); });
  Engine& engine = Engine::Get();
  engine.OnObjectDestroying(object);
  engine.Bury(Detach(object));
}

void Scene::FlushDestroyed() {
  if (pendingDestroy_.empty()) return;
  auto pending = std::move(pendingDestroy_);
  pendingDestroy_.clear();
  for (size_t i = 0; i < pending.size(); ++i) {
    GameObject* obj = pending[i];
    // Entries of this branch go with it.
    pending.erase(std::remove_if(pending.begin() + static_cast<std::ptrdiff_t>(i) + 1, pending.end(),
                                 [&](GameObject* p) { return p->IsWithin(obj); }),
                  pending.end());
    DestroyImmediate(obj);
  }
}

}  // namespace engine
