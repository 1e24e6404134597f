// Scene objects: a name, a tag, a parent, children in order, an active flag, a rect
// transform (position of the top-left corner in the parent's space, local scale, size)
// and components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tracked.h"

namespace engine {

class Scene;

class GameObject {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;

  // Rect transform, in the parent's space. Plain values to read and write; a change
  // moves the transform stamp on (Tracked.h), so cached world transforms follow.
  TrackedVec3 localPosition;
  TrackedVec3 localScale{Vec3{1, 1, 1}};
  TrackedVec2 size;

  bool activeSelf() const { return active_; }
  void SetActive(bool active);
  bool activeInHierarchy() const;
  bool destroyed() const { return destroyed_; }
  // This object or one of its ancestors is `ancestor`.
  bool IsWithin(const GameObject* ancestor) const;

  GameObject* parent() const { return parent_; }
  Scene* scene() const;
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t index) const;
  // The first child (not a deeper descendant) named `childName`, or null.
  GameObject* FindChild(const std::string& childName) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

  GameObject* AddChild(std::unique_ptr<GameObject> child);
  GameObject* CreateChild(std::string childName);
  // Moves this object under `newParent` (nullptr: a root of its scene), as the last child.
  // With worldPositionStays the object keeps its place on screen.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_) {
      if (!includeInactive && !child->activeSelf()) continue;
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void AttachComponent(std::unique_ptr<Component> component);

  // Scene space of this object: where its local origin lies and how it is scaled.
  // Worked out once per change of any transform or of the tree, then remembered.
  Vec2 WorldPosition() const;
  Vec2 WorldScale() const;
  Rect WorldRect() const;
  // Names joined with '/' from the scene's root.
  std::string Path() const;

  // Deep copy (components copied through Clone), without parent or scene.
  std::unique_ptr<GameObject> Clone() const;

 private:
  friend class Scene;
  friend class Engine;
  void SetSceneRecursive(Scene* scene);
  void UpdateWorld() const;
  mutable Vec2 worldPosition_;
  mutable Vec2 worldScale_{1, 1};
  mutable uint64_t worldStamp_ = 0;  // the transform stamp the two were worked out at
  bool active_ = true;
  bool destroyed_ = false;  // removed from its scene; the memory goes at the frame's end
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
