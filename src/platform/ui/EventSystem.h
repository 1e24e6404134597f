// The UI's selected element: the object of the button pressed last.
#pragma once

namespace engine {

class GameObject;

class EventSystem {
 public:
  static EventSystem& current();
  GameObject* currentSelectedGameObject() const { return selected_; }
  void SetSelectedGameObject(GameObject* object) { selected_ = object; }
  // Forgets an object that is going away.
  void Forget(GameObject* object) {
    if (selected_ == object) selected_ = nullptr;
  }

 private:
  GameObject* selected_ = nullptr;
};

}  // namespace engine
