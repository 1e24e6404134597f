// A scene: its root objects in order, lookup by name and tag, creation and destruction
// of objects while it runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();

  const std::string& name() const { return name_; }
  bool loaded() const { return loaded_; }

  GameObject* CreateObject(std::string objectName, GameObject* parent = nullptr);
  GameObject* AddRoot(std::unique_ptr<GameObject> object);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // The first active object of that name (or tag), in scene order; nullptr when none.
  GameObject* Find(const std::string& objectName) const;
  GameObject* FindWithTag(const std::string& objectTag) const;
  // Every object, parents before children, in scene order.
  void ForEach(const std::function<void(GameObject&)>& fn) const;
  std::vector<GameObject*> AllObjects() const;

  // A copy of `original` placed as the last child of `parent` (or as a root).
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Removes the object and its children at the end of the frame.
  void Destroy(GameObject* object);
  // Removes it now.
  void DestroyImmediate(GameObject* object);
  void FlushDestroyed();

  // Changes whenever an object joins, leaves or moves in the tree, is switched on or
  // off, or gets a component: lets a layer keep something in scene order without
  // walking the tree each time.
  uint64_t treeVersion() const { return treeVersion_; }
  // Different for every scene the process makes (a scene loaded again may lie where the
  // last one lay, with the same tree version): with treeVersion, a key for what was found
  // in the tree.
  uint64_t serial() const { return serial_; }

 private:
  friend class GameObject;
  friend class Engine;
  std::unique_ptr<GameObject> Detach(GameObject* object);
  std::string name_;
  bool loaded_ = false;
  uint64_t treeVersion_ = 0;
  uint64_t serial_ = 0;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<GameObject*> pendingDestroy_;
};

}  // namespace engine
