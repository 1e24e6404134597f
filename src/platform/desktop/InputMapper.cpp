#include "platform/desktop/InputMapper.h"

#include "platform/desktop/AdOverlay.h"

#include <cmath>
#include <set>

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/Widgets.h"

namespace desktop {
using engine::Vec2;

InputMapper::InputMapper(engine::Engine& engine, KeyPlays keyPlays, KeyPoint keyPoint)
    : engine_(engine), keyPlays_(std::move(keyPlays)), keyPoint_(std::move(keyPoint)) {
  follower_ = engine::Input::current().AddFollower([this](engine::Input& input) { FollowKeys(input); });
}

InputMapper::~InputMapper() { engine::Input::current().RemoveFollower(follower_); }

void InputMapper::FollowKeys(engine::Input& input) {
  if (!keyPoint_) return;
  for (auto& [code, held] : heldKeys_)
    if (std::optional<Vec2> point = keyPoint_(held.index)) input.Repoint(held.finger, *point);
}

void InputMapper::SetWindowSize(Vec2 size) {
  if (size.x > 0 && size.y > 0) window_ = size;
}

Vec2 InputMapper::ToDesign(Vec2 w) const {
  float s = engine::Camera::ScaleFor(window_);
  Vec2 o = engine::Camera::OffsetFor(window_);
  return {(w.x - o.x) / s, (w.y - o.y) / s};
}

SceneRenderer::Highlight InputMapper::highlight() const {
  SceneRenderer::Highlight h;
  for (const auto& [key, p] : pointers_) {
    if (p.mode == Mode::Button && p.over) h.pressed = p.object;
    if (p.mode == Mode::Drag) h.pressed = p.object;
  }
  h.hovered = hovered_;
  return h;
}

int InputMapper::TouchFinger(SDL_TouchID touch, SDL_FingerID finger, bool create) {
  auto key = std::make_pair(touch, finger);
  auto it = touchIds_.find(key);
  if (it != touchIds_.end()) return it->second;
  if (!create) return -1;
  std::set<int> used;
  for (const auto& [k, id] : touchIds_) used.insert(id);
  int id = 0;
  while (used.count(id)) ++id;
  touchIds_[key] = id;
  return id;
}

void InputMapper::PointerDown(int pointerKey, Vec2 window, const engine::SceneLayout& layout, int fingerId) {
  if (pointers_.count(pointerKey)) PointerUp(pointerKey, window, layout);
  Vec2 design = ToDesign(window);
  // An advert over the scene takes the pointer before any control or key can.
  if (AdOverlayTakesPointer(design)) return;
  engine::PointerTarget target = layout.TargetAt(design);
  Pointer p;
  if (target.button) {
    p.mode = Mode::Button;
    p.button = target.button;
    p.object = target.button->gameObject();
  } else if (target.scrollbar) {
    p.mode = Mode::Drag;
    p.bar = target.scrollbar;
    p.object = target.scrollbar->gameObject();
    engine::Rect track, handle;
    if (layout.ScrollbarRects(p.bar, &track, &handle)) {
      const bool vertical = p.bar->direction == engine::ScrollbarDirection::BottomToTop;
      if (handle.Contains(design)) {
        p.grab = vertical ? design.y - handle.y : design.x - handle.x;
      } else {
        // A press on the track beside the handle brings the handle's middle there.
        p.grab = vertical ? handle.h / 2 : handle.w / 2;
        DragTo(p, design, layout);
      }
    }
  } else {
    p.mode = Mode::Finger;
    p.finger = fingerId;
    engine::Input::current().FingerDown(fingerId, window);
  }
  pointers_[pointerKey] = p;
}

void InputMapper::DragTo(Pointer& p, Vec2 design, const engine::SceneLayout& layout) {
  engine::Rect track;
  // Only a bar the last frame drew is touched: one that went away is never used.
  if (!layout.ScrollbarRects(p.bar, &track, nullptr)) {
    p.mode = Mode::Finger;
    p.bar = nullptr;
    p.object = nullptr;
    return;
  }
  const bool vertical = p.bar->direction == engine::ScrollbarDirection::BottomToTop;
  float start = vertical ? design.y - p.grab : design.x - p.grab;
  float value = engine::SceneLayout::ValueForHandleStart(*p.bar, track, start);
  engine::Scrollbar* bar = p.bar;
  engine_.Post([bar, value] { bar->SetValue(value); });
}

void InputMapper::PointerMove(int pointerKey, Vec2 window, const engine::SceneLayout& layout) {
  auto it = pointers_.find(pointerKey);
  if (it == pointers_.end()) return;
  Pointer& p = it->second;
  Vec2 design = ToDesign(window);
  switch (p.mode) {
    case Mode::Finger:
      if (p.finger >= 0) engine::Input::current().FingerMove(p.finger, window);
      break;
    case Mode::Button:
      p.over = layout.TargetAt(design).button == p.button;
      break;
    case Mode::Drag:
      if (p.bar) DragTo(p, design, layout);
      break;
  }
}

void InputMapper::PointerUp(int pointerKey, Vec2 window, const engine::SceneLayout& layout) {
  auto it = pointers_.find(pointerKey);
  if (it == pointers_.end()) return;
  Pointer p = it->second;
  pointers_.erase(it);
  if (p.mode == Mode::Finger) {
    if (p.finger >= 0) engine::Input::current().FingerUp(p.finger);
    return;
  }
  if (p.mode == Mode::Button) {
    // A click: down and up on the same button, which the last frame still showed.
    engine::Button* now = layout.TargetAt(ToDesign(window)).button;
    if (now && now == p.button) engine_.Post([now] { now->Press(); });
  }
}

void InputMapper::Wheel(float notches, const engine::SceneLayout& layout) {
  engine::ScrollRect* view = layout.ScrollViewAt(ToDesign(mouse_));
  if (!view || !view->horizontalScrollbar) return;
  engine::Scrollbar* bar = view->horizontalScrollbar;
  if (!layout.ScrollbarRects(bar, nullptr, nullptr)) return;
  float overflow = view->Overflow();
  if (overflow <= 0) return;
  float delta = notches * kWheelStep / overflow;
  engine_.Post([bar, delta] { bar->SetValue(bar->value() + delta); });
}

void InputMapper::KeyDown(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;
  // Shortcuts of the desktop (Ctrl+Q, Alt+Tab, ...) are not notes.
  if (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
  SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK) {
    engine::Input::current().PressBack();
    return;
  }
  if (heldKeys_.count(code) || !keyPlays_) return;
  int index = keyPlays_(code);
  if (index < 0 || !keyPoint_) return;
  std::optional<Vec2> point = keyPoint_(index);
  if (!point) return;
  int finger = kKeyFingerBase + static_cast<int>(code);
  engine::Input::current().FingerDown(finger, *point);
  heldKeys_[code] = {finger, index};
}

void InputMapper::KeyUp(const SDL_KeyboardEvent& key) {
  auto it = heldKeys_.find(key.keysym.scancode);
  if (it == heldKeys_.end()) return;
  engine::Input::current().FingerUp(it->second.finger);
  heldKeys_.erase(it);
}

void InputMapper::BeforeFrame() {
  if (!keyPoint_) return;
  for (auto& [code, held] : heldKeys_)
    if (std::optional<Vec2> point = keyPoint_(held.index)) engine::Input::current().FingerMove(held.finger, *point);
}

void InputMapper::ReleaseAll() {
  for (auto& [key, p] : pointers_)
    if (p.mode == Mode::Finger && p.finger >= 0) engine::Input::current().FingerUp(p.finger);
  pointers_.clear();
  touchIds_.clear();
  for (auto& [code, held] : heldKeys_) engine::Input::current().FingerUp(held.finger);
  heldKeys_.clear();
  hovered_ = nullptr;
}

bool InputMapper::Handle(const SDL_Event& e, const engine::SceneLayout& layout) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      PointerDown(-1, mouse_, layout, kMouseFinger);
      return true;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      mouse_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      PointerMove(-1, mouse_, layout);
      engine::Button* over = layout.TargetAt(ToDesign(mouse_)).button;
      hovered_ = over ? over->gameObject() : nullptr;
      return true;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      PointerUp(-1, mouse_, layout);
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
      }
      // Wheel down or right moves toward the high keys.
      float notches = dx - dy;
      if (notches != 0) Wheel(notches, layout);
      return true;
    }
    case SDL_FINGERDOWN: {
      int id = TouchFinger(e.tfinger.touchId, e.tfinger.fingerId, true);
      PointerDown(id, {e.tfinger.x * window_.x, e.tfinger.y * window_.y}, layout, id);
      return true;
    }
    case SDL_FINGERMOTION: {
      int id = TouchFinger(e.tfinger.touchId, e.tfinger.fingerId, false);
      if (id >= 0) PointerMove(id, {e.tfinger.x * window_.x, e.tfinger.y * window_.y}, layout);
      return true;
    }
    case SDL_FINGERUP: {
      int id = TouchFinger(e.tfinger.touchId, e.tfinger.fingerId, false);
      if (id < 0) return true;
      PointerUp(id, {e.tfinger.x * window_.x, e.tfinger.y * window_.y}, layout);
      touchIds_.erase(std::make_pair(e.tfinger.touchId, e.tfinger.fingerId));
      return true;
    }
    case SDL_KEYDOWN:
      KeyDown(e.key);
      return true;
    case SDL_KEYUP:
      KeyUp(e.key);
      return true;
    default:
      return false;
  }
}

}  // namespace desktop
