// The UI's selected element: the object of the button pressed last. One per engine,
// forgotten when its object goes away.
#pragma once

#include "platform/core/Engine.h"

namespace engine {

class GameObject;

class EventSystem : public EngineListener {
 public:
  static EventSystem& current();
  GameObject* currentSelectedGameObject() const { return selected_; }
  void SetSelectedGameObject(GameObject* object) { selected_ = object; }
  // Forgets an object that is going away.
  void Forget(GameObject* object) {
    if (selected_ == object) selected_ = nullptr;
  }

  void ObjectDestroying(GameObject* object) override { Forget(object); }
  void SceneUnloading() override { selected_ = nullptr; }

 private:
  GameObject* selected_ = nullptr;
};

}  // namespace engine
