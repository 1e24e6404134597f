#include "platform/ui/PointerRouter.h"

#include <algorithm>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

namespace engine {
namespace {

// Still an active object of the loaded scene: a press posted for the next frame finds
// its button gone when an earlier action of that frame (or the scene's end) took it.
// Compared by address, so a freed object is never read.
bool InScene(const GameObject* object) {
  Scene* scene = Engine::Get().activeScene();
  bool found = false;
  if (scene)
    scene->ForEach([&](GameObject& o) {
      if (&o == object) found = true;
    });
  return found && !object->destroyed() && object->activeInHierarchy();
}

bool OnTopLayer(const GameObject* object) {
  const GameObject* root = object;
  while (root && root->parent()) root = root->parent();
  return root && root->GetComponent<TopLayer>() != nullptr;
}

// The object a pointer at this target operates: its button or scroll bar, else itself.
const GameObject* Operated(const PointerTarget& t) {
  if (t.button) return t.button->gameObject();
  if (t.scrollbar) return t.scrollbar->gameObject();
  return t.object;
}

}  // namespace

PointerRouter& PointerRouter::current() { return Engine::Get().Service<PointerRouter>(); }

PointerRouter::PointerRouter() {
  // Made by the drivers before the first scene; made later (a test), a scene that has
  // run a frame counts as shown.
  shown_ = Engine::Get().activeScene() && Engine::Get().clock().frameCount > 0;
  Engine::Get().AddFrameObserver([this] { FrameEnded(); });
}

Vec2 PointerRouter::ToDesign(Vec2 s) const {
  const Vec2 screen = Input::current().screenSize;
  const float k = Camera::ScaleFor(screen);
  const Vec2 o = Camera::OffsetFor(screen);
  return {(s.x - o.x) / k, (s.y - o.y) / k};
}

Vec2 PointerRouter::ToScreen(Vec2 d) const {
  const Vec2 screen = Input::current().screenSize;
  const float k = Camera::ScaleFor(screen);
  const Vec2 o = Camera::OffsetFor(screen);
  return {d.x * k + o.x, d.y * k + o.y};
}

const SceneLayout& PointerRouter::layout() {
  Engine& eng = Engine::Get();
  Scene* scene = eng.activeScene();
  const long long frame = eng.clock().frameCount;
  const uint64_t version = scene ? scene->treeVersion() : 0;
  if (!layoutBuilt_ || scene != layoutScene_ || frame != layoutFrame_ || version != layoutVersion_) {
    layout_.Build(scene);
    layoutScene_ = scene;
    layoutFrame_ = frame;
    layoutVersion_ = version;
    layoutBuilt_ = true;
  }
  return layout_;
}

bool PointerRouter::Ready() const { return shown_ || !Engine::Get().activeScene(); }

void PointerRouter::WhenShown(std::function<void()> action) {
  if (Ready()) {
    action();
  } else {
    waiting_.push_back(std::move(action));
  }
}

void PointerRouter::FrameEnded() {
  if (!frameKeptScene_ || !Engine::Get().activeScene()) return;
  shown_ = true;
  // In order; an action may queue no more, since the scene is shown now.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& action : waiting) action();
}

void PointerRouter::SceneUnloading() {
  shown_ = false;
  frameKeptScene_ = false;
  layoutBuilt_ = false;
  layoutScene_ = nullptr;
  for (auto& [id, p] : pointers_)
    if (p.mode != Mode::Finger) BecomeFinger(id, p);
}

void PointerRouter::BecomeFinger(int id, Pointer& p) {
  p.mode = Mode::Finger;
  p.button = nullptr;
  p.object = nullptr;
  p.bar = nullptr;
  Input::current().FingerDown(id, p.screen);
}

void PointerRouter::Down(int id, Vec2 screen) {
  if (!Ready()) {
    waiting_.push_back([this, id, screen] { Down(id, screen); });
    return;
  }
  if (pointers_.count(id)) Up(id);
  const Vec2 design = ToDesign(screen);
  const SceneLayout& l = layout();
  PointerTarget target = l.TargetAt(design);
  Pointer p;
  p.screen = screen;
  if (target.button) {
    p.mode = Mode::Button;
    p.button = target.button;
    p.object = target.button->gameObject();
  } else if (target.scrollbar) {
    p.mode = Mode::Drag;
    p.bar = target.scrollbar;
    p.object = target.scrollbar->gameObject();
    Rect track, handle;
    if (l.ScrollbarRects(p.bar, &track, &handle)) {
      const bool vertical = p.bar->direction == ScrollbarDirection::BottomToTop;
      if (handle.Contains(design)) {
        p.grab = vertical ? design.y - handle.y : design.x - handle.x;
      } else {
        // A press on the track beside the handle brings the handle's middle there.
        p.grab = vertical ? handle.h / 2 : handle.w / 2;
        DragTo(p, design);
      }
    }
  } else if (target.object && OnTopLayer(target.object)) {
    p.mode = Mode::Swallowed;  // an advert's picture, which no key lies under
  } else {
    p.mode = Mode::Finger;
    Input::current().FingerDown(id, screen);
  }
  pointers_[id] = p;
}

bool PointerRouter::ReachesKeys(Vec2 screen) {
  if (!Ready()) return false;
  const PointerTarget target = layout().TargetAt(ToDesign(screen));
  return !(target.object && OnTopLayer(target.object));
}

bool PointerRouter::SceneCovered() {
  const Rect view = SceneLayout::Screen();
  return Ready() && !ReachesKeys(ToScreen({view.w / 2, view.h / 2}));
}

bool PointerRouter::KeyDown(int id, Vec2 screen) {
  if (!Ready()) return false;
  if (pointers_.count(id)) Up(id);
  Pointer p;
  p.screen = screen;
  if (!ReachesKeys(screen)) {
    p.mode = Mode::Swallowed;
    pointers_[id] = p;
    return false;
  }
  Input::current().FingerDown(id, screen);
  pointers_[id] = p;
  return true;
}

void PointerRouter::DragTo(Pointer& p, Vec2 design) {
  Rect track;
  // Only a bar the last frame drew is touched: one that went away is never used.
  if (!layout().ScrollbarRects(p.bar, &track, nullptr)) {
    p.mode = Mode::Swallowed;
    p.bar = nullptr;
    p.object = nullptr;
    return;
  }
  const bool vertical = p.bar->direction == ScrollbarDirection::BottomToTop;
  const float start = vertical ? design.y - p.grab : design.x - p.grab;
  const float value = SceneLayout::ValueForHandleStart(*p.bar, track, start);
  Scrollbar* bar = p.bar;
  GameObject* object = p.object;
  Engine::Get().Post([bar, object, value] {
    if (InScene(object)) bar->SetValue(value);
  });
}

void PointerRouter::Move(int id, Vec2 screen) {
  if (!Ready() && !waiting_.empty()) {
    waiting_.push_back([this, id, screen] { Move(id, screen); });
    return;
  }
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  p.screen = screen;
  switch (p.mode) {
    case Mode::Finger:
      Input::current().FingerMove(id, screen);
      break;
    case Mode::Button:
      p.over = layout().TargetAt(ToDesign(screen)).button == p.button;
      break;
    case Mode::Drag:
      DragTo(p, ToDesign(screen));
      break;
    case Mode::Swallowed:
      break;
  }
}

void PointerRouter::Up(int id) {
  if (!Ready() && !waiting_.empty()) {
    waiting_.push_back([this, id] { Up(id); });
    return;
  }
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  Pointer p = it->second;
  pointers_.erase(it);
  if (p.mode == Mode::Finger) {
    Input::current().FingerUp(id);
    return;
  }
  if (p.mode != Mode::Button) return;
  // A click: down and up on the same button, which the last frame still showed. It is
  // pressed in the next frame, as a real press arrives.
  Button* now = layout().TargetAt(ToDesign(p.screen)).button;
  if (!now || now != p.button) return;
  GameObject* object = p.object;
  Engine::Get().Post([now, object] {
    if (!InScene(object)) {
      EngineError("press", "no active button '" + object->name + "' any more");
      return;
    }
    now->Press();
  });
}

void PointerRouter::ReleaseAll() {
  waiting_.clear();
  for (auto& [id, p] : pointers_)
    if (p.mode == Mode::Finger) Input::current().FingerUp(id);
  pointers_.clear();
}

const GameObject* PointerRouter::pressed() const {
  for (const auto& [id, p] : pointers_) {
    if (p.mode == Mode::Button && p.over) return p.object;
    if (p.mode == Mode::Drag) return p.object;
  }
  return nullptr;
}

GameObject* PointerRouter::Find(const std::string& name) const {
  Scene* scene = Engine::Get().activeScene();
  GameObject* found = nullptr;
  if (scene)
    scene->ForEach([&](GameObject& o) {
      if (!found && o.name == name && o.activeInHierarchy()) found = &o;
    });
  return found;
}

PointerRouter::Reach PointerRouter::ReachOf(GameObject* object) {
  if (!object || !InScene(object)) return {std::nullopt, "is not in the scene"};
  const SceneLayout& l = layout();
  bool visible = false;
  const GameObject* cover = nullptr;
  for (const DrawItem& item : l.items()) {
    if (item.object != object) continue;
    const Rect spot = Intersect(Intersect(item.rect, item.clip), SceneLayout::Screen());
    if (spot.w <= 0 || spot.h <= 0) continue;
    visible = true;
    // The middle first, then a grid over the spot: the first point where a pointer
    // lands on the object itself.
    constexpr int kGrid = 5;
    for (int k = -1; k < kGrid * kGrid; ++k) {
      const float fx = k < 0 ? 0.5f : (static_cast<float>(k % kGrid) + 0.5f) / kGrid;
      const float fy = k < 0 ? 0.5f : (static_cast<float>(k / kGrid) + 0.5f) / kGrid;
      const Vec2 p{spot.x + spot.w * fx, spot.y + spot.h * fy};
      const PointerTarget t = l.TargetAt(p);
      if (Operated(t) == object) return {ToScreen(p), ""};
      if (!cover && t.object) cover = Operated(t);
    }
  }
  if (!visible) return {std::nullopt, "is not on screen"};
  if (!cover) return {std::nullopt, "is not touchable"};
  return {std::nullopt, "is covered by '" + cover->name + "'"};
}

std::optional<Vec2> PointerRouter::PointOf(const std::string& name) { return ReachOf(Find(name)).point; }

}  // namespace engine
