#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/audio/Mixer.h"
#include "platform/storage/PrefStore.h"

namespace engine {

// The services of the libraries below the engine, which cannot go through the store
// (their types know nothing of it).
struct Engine::Owned {
  Mixer mixer;
  PrefStore prefs;
};

namespace {
// A plain pointer rather than a smart one: while the engine is being torn down, the
// components going with its scene still reach it (a voice gives its mixer slot back),
// and must find this engine, not a new one.
Engine* gEngine = nullptr;
void DropEngine();
struct EngineAtExit {
  ~EngineAtExit() { DropEngine(); }  // the app's own state ends with the process
} gEngineAtExit;

// The place of a component's step in an error line, "<Type.Step>", made only on a throw.
auto StepText(const Component* c, const char* step) {
  return [c, step] { return std::string(c->TypeName()) + "." + step; };
}
}  // namespace

Engine& Engine::Get() {
  if (!gEngine) gEngine = new Engine();
  return *gEngine;
}

namespace {
// Never destroyed: a hook may be added by a static of another file, made in any order.
std::vector<void (*)()>& ResetHooks() {
  static auto* hooks = new std::vector<void (*)()>();
  return *hooks;
}

void DropEngine() {
  if (!gEngine) return;
  gEngine->UnloadScene();
  delete gEngine;
  gEngine = nullptr;
}
}  // namespace

void Engine::Reset() {
  DropEngine();
  for (void (*hook)() : ResetHooks()) hook();
}

void Engine::AtReset(void (*hook)()) {
  auto& hooks = ResetHooks();
  if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

Engine::Engine() : owned_(std::make_unique<Owned>()) {}

Engine::~Engine() {
  scene_.reset();
  buried_.clear();
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  listeners_.clear();
  // Last made, first gone: a service may still use the ones it found when it was made.
  // One made while the others go (a destructor asking for it) goes in the next round.
  while (!serviceOrder_.empty()) {
    const size_t slot = serviceOrder_.back();
    serviceOrder_.pop_back();
    std::shared_ptr<void> gone = std::move(services_[slot]);
    gone.reset();
  }
  services_.clear();
  owned_.reset();
}

size_t Engine::NewServiceSlot() {
  static size_t next = 0;
  return next++;
}

Mixer& Engine::mixer() { return owned_->mixer; }
PrefStore& Engine::prefs() { return owned_->prefs; }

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
  for (EngineListener* l : listeners_) l->SceneUnloading();
  scene_.reset();
  stepCacheScene_ = nullptr;
  buried_.clear();
}

void Engine::AwakeTree(GameObject& object) {
  if (!object.activeSelf()) return;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard(StepText(c, "Awake"), [&] { c->Awake(); });
    }
  }
  for (size_t i = 0; i < object.children_.size(); ++i) AwakeTree(*object.children_[i]);
}

void Engine::OnComponentAttached(Component* component) {
  GameObject* obj = component->owner_;
  if (obj && obj->scene_ && obj->scene_->loaded_ && obj->activeInHierarchy() && !component->awoken_) {
    component->awoken_ = true;
    Guard(StepText(component, "Awake"), [&] { component->Awake(); });
  }
}

void Engine::OnObjectActivated(GameObject* object) { AwakeTree(*object); }

void Engine::OnObjectDestroying(GameObject* object) {
  if (object->destroyed_) return;
  object->destroyed_ = true;
  for (auto& child : object->children_) OnObjectDestroying(child.get());
  for (auto& c : object->components_) {
    if (c->life_.ended()) continue;
    c->life_.End();
    c->StopAllRoutines();
    if (c->awoken_) Guard(StepText(c.get(), "OnDestroy"), [&] { c->OnDestroy(); });
  }
  for (EngineListener* l : listeners_) l->ObjectDestroying(object);
}

void Engine::Bury(std::unique_ptr<GameObject> object) {
  if (inFrame_) {
    buried_.push_back(std::move(object));
  } else {
    object.reset();
  }
}

void Engine::Post(std::function<void()> action) { posted_.push_back(std::move(action)); }

void Engine::AddFrameObserver(std::function<void()> observer) { observers_.push_back(std::move(observer)); }

void Engine::StartRoutine(Component* owner, RoutineHandle handle) {
  routines_.push_back({owner, handle});
  owner->routineCount_++;
  RunRoutineStep(routines_.size() - 1);
}

void Engine::StopRoutines(Component* owner) {
  for (size_t i = 0; i < routines_.size() && owner->routineCount_ > 0; ++i) {
    RunningRoutine& r = routines_[i];
    if (r.owner != owner) continue;
    owner->routineCount_--;
    r.owner = nullptr;
    // A routine that stops its own component is mid-step: its step ends it.
    if (!r.running) {
      r.handle.destroy();
      r.handle = {};
    }
  }
}

void Engine::RunRoutineStep(size_t index) {
  RoutineHandle handle = routines_[index].handle;
  const std::string_view type = routines_[index].owner->TypeName();
  handle.promise().wait = WaitKind::None;
  routines_[index].running = true;
  handle.resume();
  routines_[index].running = false;
  auto& promise = handle.promise();
  bool finished = handle.done();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      EngineError(std::string(type) + " routine", e.what());
    } catch (...) {
      EngineError(std::string(type) + " routine", "unknown exception");
    }
    finished = true;
  }
  RunningRoutine& r = routines_[index];  // the list may have grown during the step
  if (!r.owner) {
    handle.destroy();
    r.handle = {};
  } else if (finished) {
    r.owner->routineCount_--;
    r.owner = nullptr;
    handle.destroy();
    r.handle = {};
  }
}

void Engine::ResumeRoutines(bool endOfFrame) {
  const long long frame = clock_.frameCount;
  // Routines started during the pass wait for the next one.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    const RunningRoutine r = routines_[i];
    if (!r.owner || r.owner->life_.ended()) continue;
    auto& p = r.handle.promise();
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
          Guard([&] { return std::string(r.owner->TypeName()) + " routine"; }, [&] { ok = !p.until || p.until(); });
          ready = ok;
          break;
        }
        default: break;
      }
    }
    if (ready && routines_[i].owner) RunRoutineStep(i);
  }
  std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

void Engine::RefreshStepCache() {
  if (!scene_) {
    stepCache_.clear();
    stepCacheScene_ = nullptr;
    return;
  }
  if (stepCacheScene_ == scene_.get() && stepCacheVersion_ == scene_->treeVersion_) return;
  stepCache_.clear();
  struct Collect {
    std::vector<Component*>& list;
    void Walk(GameObject& o) {
      if (!o.active_) return;  // nothing below an inactive object takes part
      for (auto& c : o.components_)
        if (c->awoken_ && !c->life_.ended()) list.push_back(c.get());
      for (auto& child : o.children_) Walk(*child);
    }
  } collect{stepCache_};
  for (auto& root : scene_->roots_) collect.Walk(*root);
  stepCacheScene_ = scene_.get();
  stepCacheVersion_ = scene_->treeVersion_;
}

void Engine::StepComponents(bool started, void (*step)(Component&), const char* stepName) {
  RefreshStepCache();
  // Taken first: a step may add, remove or switch objects, which join in the next pass.
  stepList_.clear();
  for (Component* c : stepCache_)
    if (c->enabled && !c->life_.ended() && c->started_ == started) stepList_.push_back(c);
  // Nothing a step does empties this list (only a new pass does); a component removed
  // meanwhile is marked and still in memory until the frame ends.
  for (size_t i = 0; i < stepList_.size(); ++i) {
    Component* c = stepList_[i];
    if (c->life_.ended()) continue;
    if (!started) {
      if (c->started_) continue;
      c->started_ = true;
    }
    Guard(StepText(c, stepName), [&] { step(*c); });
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

  for (EngineListener* l : listeners_) l->FrameStarting();

  StepComponents(false, [](Component& c) { c.Start(); }, "Start");

  auto posted = std::move(posted_);
  posted_.clear();
  for (auto& action : posted) Guard("UI", action);
  for (EngineListener* l : listeners_) l->UpdateStarting();

  StepComponents(true, [](Component& c) { c.Update(); }, "Update");

  ResumeRoutines(false);

  StepComponents(true, [](Component& c) { c.LateUpdate(); }, "LateUpdate");

  ResumeRoutines(true);

  if (scene_) scene_->FlushDestroyed();
  buried_.clear();
  owned_->mixer.CollectGarbage();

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
  if (inFrame_) return;
  inFrame_ = true;  // a scene load asked for here waits for the end of the next frame
  clock_.realtime = std::max(clock_.realtime, frameRealtime_ + std::max(0.0, secondsSinceFrame));
  // No frame time passes in a pass: what counts frames' deltaTime (the coupler's delayed
  // stop) starts counting at the next frame, as if the touch had come with it.
  const double frameDelta = clock_.deltaTime;
  clock_.deltaTime = 0;
  for (EngineListener* l : listeners_) l->InputPassStarting();
  RefreshStepCache();
  stepList_.clear();
  for (Component* c : stepCache_)
    if (c->updatesOnInput && c->started_ && c->enabled && !c->life_.ended()) stepList_.push_back(c);
  for (size_t i = 0; i < stepList_.size(); ++i) {
    Component* c = stepList_[i];
    if (c->life_.ended()) continue;
    Guard(StepText(c, "Update"), [&] { c->Update(); });
  }
  clock_.deltaTime = frameDelta;
  inFrame_ = false;
}

}  // namespace engine
