#include "platform/core/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "platform/audio/Mixer.h"
#include "platform/device/Device.h"
#include "platform/device/Microphone.h"
#include "platform/input/Input.h"
#include "platform/net/Web.h"
#include "platform/storage/PrefStore.h"
#include "platform/ui/EventSystem.h"

namespace engine {

struct Engine::Services {
  Input input;
  Mixer mixer;
  PrefStore prefs;
  Device device;
  EventSystem events;
  Microphone microphone;
  Web web;
  // Components that exist and have not been destroyed: a step is only called on these,
  // so an object removed during a pass is never touched again.
  std::unordered_set<Component*> live;
};

namespace {
// A plain pointer rather than a smart one: while the engine is being torn down, the
// components going with its scene still reach it (a voice gives its mixer slot back),
// and must find this engine, not a new one.
Engine* gEngine = nullptr;
struct EngineAtExit {
  ~EngineAtExit() { Engine::Reset(); }
} gEngineAtExit;
}  // namespace

Engine& Engine::Get() {
  if (!gEngine) gEngine = new Engine();
  return *gEngine;
}

void Engine::Reset() {
  if (!gEngine) return;
  gEngine->UnloadScene();
  delete gEngine;
  gEngine = nullptr;
}

Engine::Engine() : services_(std::make_unique<Services>()) {}

Engine::~Engine() {
  scene_.reset();
  services_.reset();
}

Input& Engine::input() { return services_->input; }
Mixer& Engine::mixer() { return services_->mixer; }
PrefStore& Engine::prefs() { return services_->prefs; }
Device& Engine::device() { return services_->device; }
EventSystem& Engine::events() { return services_->events; }
Microphone& Engine::microphone() { return services_->microphone; }
Web& Engine::web() { return services_->web; }

long long RoutineClockFrame() { return Engine::Get().clock().frameCount; }
double RoutineClockRealtime() { return Engine::Get().clock().realtime; }

float Time::deltaTime() { return static_cast<float>(Engine::Get().clock().deltaTime); }
float Time::time() { return static_cast<float>(Engine::Get().clock().time); }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::Get().clock().realtime); }
long long Time::frameCount() { return Engine::Get().clock().frameCount; }

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

void Engine::LoadScene(const std::string& name) {
  if (inFrame_) {
    pendingScene_ = name;
    return;
  }
  DoLoadScene(name);
}

void Engine::DoLoadScene(const std::string& name) {
  auto it = builders_.find(name);
  if (it == builders_.end()) {
    EngineError("SceneManager", "no scene named '" + name + "'");
    return;
  }
  UnloadScene();
  scene_ = std::make_unique<Scene>(name);
  Guard("Scene " + name, [&] { it->second(*scene_); });
  scene_->loaded_ = true;
  for (size_t i = 0; i < scene_->roots_.size(); ++i) {
    GameObject* root = scene_->roots_[i].get();
    if (root->activeSelf()) AwakeTree(*root);
  }
}

void Engine::UnloadScene() {
  if (!scene_) return;
  for (auto& root : scene_->roots_) OnObjectDestroying(root.get());
  services_->events.SetSelectedGameObject(nullptr);
  scene_.reset();
}

void Engine::AwakeTree(GameObject& object) {
  if (!object.activeSelf()) return;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    services_->live.insert(c);
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard(std::string(c->TypeName()) + ".Awake", [&] { c->Awake(); });
    }
  }
  for (size_t i = 0; i < object.children_.size(); ++i) AwakeTree(*object.children_[i]);
}

void Engine::OnComponentAttached(Component* component) {
  services_->live.insert(component);
  GameObject* obj = component->owner_;
  if (obj && obj->scene_ && obj->scene_->loaded_ && obj->activeInHierarchy() && !component->awoken_) {
    component->awoken_ = true;
    Guard(std::string(component->TypeName()) + ".Awake", [&] { component->Awake(); });
  }
}

void Engine::OnObjectActivated(GameObject* object) { AwakeTree(*object); }

void Engine::OnObjectDestroying(GameObject* object) {
  for (auto& child : object->children_) OnObjectDestroying(child.get());
  for (auto& c : object->components_) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    services_->live.erase(c.get());
    c->StopAllRoutines();
    if (c->awoken_) Guard(std::string(c->TypeName()) + ".OnDestroy", [&] { c->OnDestroy(); });
  }
  services_->events.Forget(object);
}

void Engine::Post(std::function<void()> action) { posted_.push_back(std::move(action)); }

void Engine::AddFrameObserver(std::function<void()> observer) { observers_.push_back(std::move(observer)); }

void Engine::RunRoutineStep(Component* owner, RoutineHandle handle) {
  auto& list = owner->routines_;
  handle.promise().wait = WaitKind::None;
  handle.resume();
  auto& promise = handle.promise();
  bool finished = handle.done();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      EngineError(std::string(owner->TypeName()) + " routine", e.what());
    } catch (...) {
      EngineError(std::string(owner->TypeName()) + " routine", "unknown exception");
    }
    finished = true;
  }
  if (finished) {
    auto it = std::find(list.begin(), list.end(), handle);
    if (it != list.end()) list.erase(it);
    handle.destroy();
  }
}

void Engine::ResumeRoutines(bool endOfFrame) {
  if (!scene_) return;
  std::vector<Component*> owners;
  scene_->ForEach([&](GameObject& o) {
    for (auto& c : o.components_)
      if (!c->routines_.empty()) owners.push_back(c.get());
  });
  const long long frame = clock_.frameCount;
  for (Component* owner : owners) {
    if (!services_->live.count(owner)) continue;
    auto handles = owner->routines_;  // a step may start or end routines
    for (RoutineHandle h : handles) {
      if (!services_->live.count(owner)) break;
      auto& list = owner->routines_;
      if (std::find(list.begin(), list.end(), h) == list.end()) continue;
      auto& p = h.promise();
      bool ready = false;
      if (endOfFrame) {
        ready = p.wait == WaitKind::EndOfFrame;
      } else if (p.waitFrame < frame) {
        switch (p.wait) {
          case WaitKind::NextFrame: ready = true; break;
          case WaitKind::Seconds: ready = clock_.realtime + 1e-6 >= p.resumeAt;  // float seconds: allow their rounding
            break;
          case WaitKind::Until: {
            bool ok = false;
            Guard(std::string(owner->TypeName()) + " routine", [&] { ok = !p.until || p.until(); });
            ready = ok;
            break;
          }
          default: break;
        }
      }
      if (ready) RunRoutineStep(owner, h);
    }
  }
}

void Engine::RunFrame(double deltaSeconds) {
  inFrame_ = true;
  clock_.frameCount++;
  clock_.deltaTime = deltaSeconds;
  clock_.time += deltaSeconds;
  // An input pass may have moved the clock into this frame's time already.
  frameRealtime_ += deltaSeconds;
  clock_.realtime = std::max(clock_.realtime, frameRealtime_);

  // Finished requests are seen by this frame's routines.
  services_->web.BeginFrame(clock_.frameCount);
  services_->input.BeginFrame();

  auto collect = [&](bool wantStarted) {
    std::vector<Component*> list;
    if (!scene_) return list;
    scene_->ForEach([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      for (auto& c : o.components_)
        if (c->awoken_ && c->enabled && !c->destroyed_ && c->started_ == wantStarted) list.push_back(c.get());
    });
    return list;
  };

  for (Component* c : collect(false)) {
    if (!services_->live.count(c) || c->started_) continue;
    c->started_ = true;
    Guard(std::string(c->TypeName()) + ".Start", [&] { c->Start(); });
  }

  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& action : posted) Guard("UI", action);

  for (Component* c : collect(true)) {
    if (!services_->live.count(c)) continue;
    Guard(std::string(c->TypeName()) + ".Update", [&] { c->Update(); });
  }

  ResumeRoutines(false);

  for (Component* c : collect(true)) {
    if (!services_->live.count(c)) continue;
    Guard(std::string(c->TypeName()) + ".LateUpdate", [&] { c->LateUpdate(); });
  }

  ResumeRoutines(true);

  if (scene_) scene_->FlushDestroyed();
  services_->mixer.CollectGarbage();

  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    inFrame_ = false;
    DoLoadScene(name);
  }
  inFrame_ = false;

  for (auto& observer : observers_) observer();
}

void Engine::RunInputPass(double secondsSinceFrame) {
  if (inFrame_ || !services_->input.changed()) return;
  inFrame_ = true;  // a scene load asked for here waits for the end of the next frame
  clock_.realtime = std::max(clock_.realtime, frameRealtime_ + std::max(0.0, secondsSinceFrame));
  // No frame time passes in a pass: what counts frames' deltaTime (the coupler's delayed
  // stop) starts counting at the next frame, as if the touch had come with it.
  const double frameDelta = clock_.deltaTime;
  clock_.deltaTime = 0;
  services_->input.BeginFrame();
  std::vector<Component*> list;
  if (scene_) {
    scene_->ForEach([&](GameObject& o) {
      if (!o.activeInHierarchy()) return;
      for (auto& c : o.components_)
        if (c->updatesOnInput && c->started_ && c->enabled && !c->destroyed_) list.push_back(c.get());
    });
  }
  for (Component* c : list) {
    if (!services_->live.count(c)) continue;
    Guard(std::string(c->TypeName()) + ".Update", [&] { c->Update(); });
  }
  clock_.deltaTime = frameDelta;
  inFrame_ = false;
}

}  // namespace engine
