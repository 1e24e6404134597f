// A list of listeners bound in the scene (button presses, scroll-bar changes, ...).
#pragma once

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  // The number returned is for RemoveListener: a listener that captures something which
  // may go before the event does (a component listening to the device) removes itself.
  size_t AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void RemoveListener(size_t id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) const {
    // A listener may add listeners; call the ones present now.
    auto current = listeners_;
    for (auto& e : current)
      if (e.listener) e.listener(args...);
  }

 private:
  struct Entry {
    size_t id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  size_t lastId_ = 0;
};

}  // namespace engine
