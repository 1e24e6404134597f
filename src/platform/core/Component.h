// Components: behaviour attached to a scene object. The engine calls, guarded, the
// creation step (Awake) when the object first is active in a loaded scene, Start before
// the first frame it takes part in, Update and LateUpdate every frame, and OnDestroy
// when it goes away. Routines started on a component end with it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Liveness.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;

class Component {
 public:
  Component() = default;
  // A copy (made by Instantiate) starts fresh: no owner, not awoken, no routines.
  Component(const Component& o) : enabled(o.enabled), updatesOnInput(o.updatesOnInput) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  virtual std::string_view TypeName() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

  GameObject* gameObject() const { return owner_; }
  // "<object name> (<type name>)", the engine's text form of a component.
  std::string ToString() const;

  // Runs the routine's first step now, then resumes it on later frames.
  void StartRoutine(Routine routine);
  void StopAllRoutines();
  size_t routineCount() const { return routineCount_; }

  // `fn` for a call that may come after this component went (an SDK's answer, an
  // advert's event): the call does nothing once OnDestroy is due.
  template <class F>
  auto Bind(F fn) {
    return life_.Bind(std::move(fn));
  }
  // The same, with `gone` called instead once OnDestroy was due (see Liveness::Bind).
  template <class F, class G>
  auto Bind(F fn, G gone) {
    return life_.Bind(std::move(fn), std::move(gone));
  }

  bool enabled = true;
  // Its Update reads the touches and should answer them as they arrive: the engine
  // also runs it in the input passes between frames (Engine::RunInputPass).
  bool updatesOnInput = false;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* owner_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  Liveness life_;  // ended once OnDestroy is due; the engine steps only the living
  size_t routineCount_ = 0;  // the engine holds the routines themselves
};

// Declares the type name and copying of a component class.
#define SONARIS_COMPONENT(Type)                                              \
 public:                                                                     \
  static constexpr std::string_view kTypeName = #Type;                       \
  std::string_view TypeName() const override { return kTypeName; }           \
  std::unique_ptr<::engine::Component> Clone() const override {              \
    if constexpr (std::is_copy_constructible_v<Type>) {                      \
      return std::make_unique<Type>(*this);                                  \
    } else {                                                                 \
      return nullptr;                                                        \
    }                                                                        \
  }

}  // namespace engine
