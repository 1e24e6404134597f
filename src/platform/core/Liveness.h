// Answers that come on a later frame (an SDK's callback, an advert's event) may find
// their receiver gone. This is the one way to bind such a call to its receiver's life:
// - a receiver with one owner (a component, a service) keeps a Liveness and hands out
//   Bind(fn): the bound call runs fn while the receiver lives and does nothing once its
//   life ended (End(), or the receiver's destruction). A component has one already
//   (Component::Bind), ended when its OnDestroy is due;
// - a receiver owned by shared pointers (an SDK's advert object) is bound with
//   BindShared(weak, fn): fn gets the receiver, kept alive for the length of the call.
//   sdk::MobileAds::Initialize(Bind([this](const sdk::InitializationStatus&) { LoadAd(); }));
#pragma once

#include <memory>
#include <utility>

namespace engine {

class Liveness {
 public:
  Liveness() = default;
  // A copy is a life of its own: what was bound to the original stays with it.
  Liveness(const Liveness&) {}
  Liveness& operator=(const Liveness&) = delete;

  bool ended() const { return ended_; }
  // From now on every call bound to this life does nothing.
  void End() {
    ended_ = true;
    token_.reset();
  }

  template <class F>
  auto Bind(F fn) {
    return [life = Token(), fn = std::move(fn)](auto&&... args) {
      if (!life.expired()) fn(std::forward<decltype(args)>(args)...);
    };
  }
  // The same, with `gone` called (with the same arguments) when the life has ended:
  // what the late answer holds can still be given back.
  template <class F, class G>
  auto Bind(F fn, G gone) {
    return [life = Token(), fn = std::move(fn), gone = std::move(gone)](auto&&... args) {
      if (!life.expired())
        fn(std::forward<decltype(args)>(args)...);
      else
        gone(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::weak_ptr<char> Token() {
    if (!token_ && !ended_) token_ = std::make_shared<char>();
    return token_;
  }
  std::shared_ptr<char> token_;  // made at the first Bind: most receivers bind nothing
  bool ended_ = false;
};

template <class T, class F>
auto BindShared(std::weak_ptr<T> receiver, F fn) {
  return [receiver = std::move(receiver), fn = std::move(fn)](auto&&... args) {
    if (auto self = receiver.lock()) fn(*self, std::forward<decltype(args)>(args)...);
  };
}

}  // namespace engine
