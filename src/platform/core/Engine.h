// The engine core: the loaded scene, the frame loop with its component steps and
// routines, deferred scene loads, and the services the drivers plug in (input, sound,
// preferences, device). Everything here runs on the main thread.
#pragma once

#include <functional>
#include <stdexcept>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AppLog.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

class Input;
class Mixer;
class PrefStore;
class Device;
class EventSystem;
class Microphone;
class Web;

class Engine {
 public:
  static Engine& Get();
  // Drops the scene, the scene table and all services' state; for tests and relaunches.
  static void Reset();

  using SceneBuilder = std::function<void(Scene&)>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return builders_.count(name) > 0; }
  // Loads at the end of the current frame; at once when called between frames.
  void LoadScene(const std::string& name);
  Scene* activeScene() const { return scene_.get(); }

  // One frame: web transfers, input phases, Start, posted UI actions, Update, routines, LateUpdate,
  // end-of-frame routines, destruction, pending scene load.
  void RunFrame(double deltaSeconds);
  // Between two frames, when fingers changed since the last frame or pass (nothing
  // otherwise): the input phases and the Update of the started components that answer
  // touches at once (Component::updatesOnInput). No Start, posted action, routine step,
  // destruction, frame count or frame time (deltaTime is 0 inside), so "one frame" keeps
  // its meaning. The real-time clock
  // moves to `secondsSinceFrame` after the frame's start, so a wait in seconds begun
  // here is counted from the touch. Scene loads and destruction asked for here happen
  // at the end of the next frame.
  void RunInputPass(double secondsSinceFrame);
  // Destroys the loaded scene (OnDestroy of every component).
  void UnloadScene();

  // Runs an action inside the next frame, after Start and before Update (UI presses).
  void Post(std::function<void()> action);
  // Runs after each frame (drivers: drawing, audio hand-off).
  void AddFrameObserver(std::function<void()> observer);

  const FrameClock& clock() const { return clock_; }
  bool inFrame() const { return inFrame_; }

  // Services. Each exists for the life of the engine; drivers configure them.
  Input& input();
  Mixer& mixer();
  PrefStore& prefs();
  Device& device();
  EventSystem& events();
  Microphone& microphone();
  Web& web();

  // Calls fn; anything it throws becomes one engine error line. False when it threw.
  template <class F>
  static bool Guard(std::string_view where, F&& fn) {
    try {
      fn();
      return true;
    } catch (const std::exception& e) {
      EngineError(where, e.what());
    } catch (...) {
      EngineError(where, "unknown exception");
    }
    return false;
  }

  // Lifecycle hooks used by GameObject and Component.
  void OnComponentAttached(Component* component);
  void OnObjectActivated(GameObject* object);
  void OnObjectDestroying(GameObject* object);
  void RunRoutineStep(Component* owner, RoutineHandle handle);

  Engine();
  ~Engine();

 private:
  void AwakeTree(GameObject& object);
  void DoLoadScene(const std::string& name);
  void ResumeRoutines(bool endOfFrame);

  std::map<std::string, SceneBuilder> builders_;
  std::unique_ptr<Scene> scene_;
  std::string pendingScene_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> observers_;
  FrameClock clock_;
  double frameRealtime_ = 0;  // clock_.realtime at the start of the current frame
  bool inFrame_ = false;
  struct Services;
  std::unique_ptr<Services> services_;
};

}  // namespace engine
