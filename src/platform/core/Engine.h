// The engine core: the loaded scene, the frame loop with its component steps and
// routines, deferred scene loads, the mixer and the preference store, and a store of
// the other services (one of each kind per engine: touch input, the device, the
// selected element, the microphone, the web). The layers above own those service types and
// reach them through Service<T>(), so this folder includes none of them. Everything
// here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/AppLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

class Mixer;
class PrefStore;

// What a service hears of the engine's life; a service type that derives from it is
// told from the moment it is made.
class EngineListener {
 public:
  virtual ~EngineListener() = default;
  virtual void FrameStarting() {}
  virtual void InputPassStarting() {}
  // After the frame's posted UI actions, before the components' Update: what those
  // actions moved (a zoom, a scroll) stands where the Update will find it.
  virtual void UpdateStarting() {}
  virtual void ObjectDestroying(GameObject*) {}
  virtual void SceneUnloading() {}
};

class Engine {
 public:
  static Engine& Get();
  // Drops the scene, the scene table and all services' state; for tests and relaunches.
  // State the app keeps outside the store (static fields by design) is put back by the
  // hooks added with AtReset.
  static void Reset();
  // Runs `hook` on every Reset from now on; the same hook is added once.
  static void AtReset(void (*hook)());

  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  // Loads at the end of the current frame; at once when called between frames.
  void LoadScene(const std::string& name);
  Scene* activeScene() const { return scene_.get(); }

  // One frame: web transfers, input phases, Start, posted UI actions, UpdateStarting,
  // Update, routines, LateUpdate, end-of-frame routines, destruction, pending scene load.
  void RunFrame(double deltaSeconds);
  // Between two frames, when the driver saw fingers change (Input::changed): the input
  // phases and the Update of the started components that answer touches at once
  // (Component::updatesOnInput). No Start, posted action, routine step, destruction,
  // frame count or frame time (deltaTime is 0 inside), so "one frame" keeps its
  // meaning. The real-time clock moves to `secondsSinceFrame` after the frame's start,
  // so a wait in seconds begun here is counted from the touch. Scene loads and
  // destruction asked for here happen at the end of the next frame.
  void RunInputPass(double secondsSinceFrame);
  // Destroys the loaded scene (OnDestroy of every component).
  void UnloadScene();

  // Runs an action inside the next frame, after Start and before Update (UI presses).
  void Post(std::function<void()> action);
  // Runs after each frame (drivers: drawing, audio hand-off).
  void AddFrameObserver(std::function<void()> observer);

  const FrameClock& clock() const { return clock_; }

  // The mixer and the preference store sit below the engine (libraries of their own);
  // the other services are reached through their own types (Input::current() ...).
  Mixer& mixer();
  PrefStore& prefs();

  // The one service of type S, made on first use; it lives as long as this engine.
  // Everything a run keeps between frames lives here (the SDK stand-ins, the app's
  // shared services, the registries), so Reset leaves nothing of the last run behind.
  // Services go last made, first gone: one that keeps a reference to another asks for
  // that one before it is made itself.
  template <class S>
  S& Service() {
    const size_t slot = ServiceSlot<S>();
    if (slot >= services_.size()) services_.resize(slot + 1);
    if (!services_[slot]) {
      auto made = std::make_shared<S>();
      services_[slot] = made;
      serviceOrder_.push_back(slot);
      if constexpr (std::is_base_of_v<EngineListener, S>) listeners_.push_back(made.get());
    }
    return *static_cast<S*>(services_[slot].get());
  }
  // Drops the service of type S; the next Service<S>() makes a fresh one (a relaunch of
  // one outside SDK inside a test).
  template <class S>
  void DropService() {
    const size_t slot = ServiceSlot<S>();
    if (slot >= services_.size() || !services_[slot]) return;
    std::shared_ptr<void> gone = std::move(services_[slot]);
    if constexpr (std::is_base_of_v<EngineListener, S>) std::erase(listeners_, static_cast<S*>(gone.get()));
    std::erase(serviceOrder_, slot);
  }

  // Calls fn; anything it throws becomes one engine error line. False when it threw.
  // `where` is the place's text, or a function making it: the text is only built when
  // the call throws, since components are called every frame.
  template <class Where, class F>
  static bool Guard(Where&& where, F&& fn) {
    try {
      fn();
      return true;
    } catch (const std::exception& e) {
      EngineError(WhereText(where), e.what());
    } catch (...) {
      EngineError(WhereText(where), "unknown exception");
    }
    return false;
  }

  // Lifecycle hooks used by GameObject and Component.
  void OnComponentAttached(Component* component);
  void OnObjectActivated(GameObject* object);
  void OnObjectDestroying(GameObject* object);
  // Frees a removed object, at the end of the frame when one is running.
  void Bury(std::unique_ptr<GameObject> object);
  void StartRoutine(Component* owner, RoutineHandle handle);
  void StopRoutines(Component* owner);

  Engine();
  ~Engine();

 private:
  template <class Where>
  static std::string WhereText(const Where& where) {
    if constexpr (std::is_invocable_v<const Where&>) {
      return where();
    } else {
      return std::string(where);
    }
  }
  static size_t NewServiceSlot();
  template <class S>
  static size_t ServiceSlot() {
    static const size_t slot = NewServiceSlot();
    return slot;
  }
  void AwakeTree(GameObject& object);
  void DoLoadScene(const std::string& name);
  void ResumeRoutines(bool endOfFrame);
  void RunRoutineStep(size_t index);
  // Calls step on every awoken, enabled component of the active objects, in scene
  // order, as they stand when the pass begins.
  void StepComponents(bool started, void (*step)(Component&), const char* stepName);
  void RefreshStepCache();

  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::string pendingScene_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> observers_;
  FrameClock clock_;
  double frameRealtime_ = 0;  // clock_.realtime at the start of the current frame
  bool inFrame_ = false;
  // Running routines in the order they were started. A stopped one leaves an empty
  // entry until the pass over the list is done.
  struct RunningRoutine {
    Component* owner = nullptr;
    RoutineHandle handle;
    bool running = false;  // its step runs now: a stop leaves the ending to the step
  };
  std::vector<RunningRoutine> routines_;
  // Objects removed during a frame are freed at its end, so a pass that still holds
  // them finds them marked destroyed rather than gone.
  std::vector<std::unique_ptr<GameObject>> buried_;
  // The awoken components of the active branches in scene order, taken again only
  // after the tree changed, so a frame costs what is active, not what the scene holds.
  std::vector<Component*> stepCache_;
  const Scene* stepCacheScene_ = nullptr;
  uint64_t stepCacheVersion_ = 0;
  std::vector<Component*> stepList_;
  std::vector<EngineListener*> listeners_;
  std::vector<std::shared_ptr<void>> services_;
  std::vector<size_t> serviceOrder_;  // slots in the order the services were made
  struct Owned;
  std::unique_ptr<Owned> owned_;
};

}  // namespace engine
