// A list of listeners bound in the scene (button presses, scroll-bar changes, ...).
// AddListener returns an id that RemoveListener takes, for listeners that go away
// before the event does.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  size_t AddListener(Listener listener) {
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
  }
  void RemoveListener(size_t id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  size_t listenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) const {
    // A listener may add or remove listeners; call the ones present now.
    auto current = listeners_;
    for (auto& entry : current)
      if (entry.second) entry.second(args...);
  }

 private:
  std::vector<std::pair<size_t, Listener>> listeners_;
  size_t lastId_ = 0;
};

}  // namespace engine
