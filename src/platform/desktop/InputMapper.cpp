/*
 * Translates SDL events into numbered fingers for the pointer router. Handle sends mouse and touch
 * events to the router's Down, Move and Up, while KeyDown puts a finger on the point of the key a
 * letter plays. touchIds_, heldKeys_ and mouseDown_ tie each press to its release, and ReleaseAll
 * clears them along with the router's fingers. Between press and release, BeforeFrame and the
 * follower registered with Input keep letter fingers on their keys.
 */
#include "platform/desktop/InputMapper.h"

#include <cmath>
#include <set>

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Widgets.h"

namespace desktop {
using engine::Vec2;

InputMapper::InputMapper(engine::Engine& engine, KeyPlays keyPlays, KeyPoint keyPoint)
    : engine_(engine), keyPlays_(std::move(keyPlays)), keyPoint_(std::move(keyPoint)) {
  // The lambda holds this, so the destructor must remove the follower before the mapper is gone.
  follower_ = engine::Input::current().AddFollower([this](engine::Input& input) { FollowKeys(input); });
}

InputMapper::~InputMapper() { engine::Input::current().RemoveFollower(follower_); }

// Uses the index stored at the press, so an octave change does not move a held letter to another
// key. A key that has no point now leaves its finger where it was.
void InputMapper::FollowKeys(engine::Input& input) {
  if (!keyPoint_) return;
  for (auto& [code, held] : heldKeys_)
    if (std::optional<Vec2> point = keyPoint_(held.index)) input.Repoint(held.finger, *point);
}

void InputMapper::SetWindowSize(Vec2 size) {
  // An empty size is ignored: touch positions are multiplied by window_, and a zero would put them
  // all on one edge.
  if (size.x > 0 && size.y > 0) window_ = size;
}

SceneRenderer::Highlight InputMapper::highlight() const {
  SceneRenderer::Highlight h;
  h.pressed = engine::PointerRouter::current().pressed();
  h.hovered = hovered_;
  // A button entered at tick 1000 shows its tooltip from tick 1600, unless something is pressed.
  h.tooltip = hovered_ && h.pressed == nullptr && SDL_GetTicks64() - hoveredSince_ >= kTooltipMs;
  return h;
}

// Gives -1 for an unknown finger when create is false, so moves and lifts that arrive after
// ReleaseAll are ignored instead of starting a new press.
int InputMapper::TouchFinger(SDL_TouchID touch, SDL_FingerID finger, bool create) {
  auto key = std::make_pair(touch, finger);
  auto it = touchIds_.find(key);
  if (it != touchIds_.end()) return it->second;
  if (!create) return -1;
  // The lowest gap is taken: with ids 0 and 2 in use, the new finger gets 1.
  std::set<int> used;
  for (const auto& [k, id] : touchIds_) used.insert(id);
  int id = 0;
  while (used.count(id)) ++id;
  touchIds_[key] = id;
  return id;
}

void InputMapper::Wheel(float notches) {
  engine::PointerRouter& router = engine::PointerRouter::current();
  // The wheel reaches what a pointer there would: nothing behind a full-screen advert.
  if (!router.ReachesKeys(mouse_)) return;
  const engine::SceneLayout& layout = router.layout();
  engine::ScrollRect* view = layout.ScrollViewAt(router.ToDesign(mouse_));
  if (!view || !view->horizontalScrollbar) return;
  engine::Scrollbar* bar = view->horizontalScrollbar;
  if (!layout.ScrollbarRects(bar, nullptr, nullptr)) return;
  float overflow = view->Overflow();
  // Nothing to scroll, and the division below needs a positive overflow.
  if (overflow <= 0) return;
  // The bar's value counts in parts of the overflow: one notch over 960 pixels of overflow is 96 /
  // 960 = 0.1.
  float delta = notches * kWheelStep / overflow;
  // The value is read when the action runs, so two wheel events before one frame add up instead of
  // overwriting each other.
  engine_.Post([bar, delta] { bar->SetValue(bar->value() + delta); });
}

// The order of the checks matters: shortcut comes before the modifier test, so it can see Ctrl
// combinations, and after the repeat test, so holding a key fires it once.
void InputMapper::KeyDown(const SDL_KeyboardEvent& key) {
  if (key.repeat) return;
  if (shortcut && shortcut(key.keysym)) return;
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
  // One id per physical key, clear of the mouse's 1000: the A key, scancode 4, is finger 2004.
  int finger = kKeyFingerBase + static_cast<int>(code);
  // Held even when an advert took it, so that its release is the one that ends it.
  engine::PointerRouter::current().KeyDown(finger, *point);
  heldKeys_[code] = {finger, index};
}

// Looks the finger up by scancode instead of asking keyPlays_ again, so the release ends the right
// note even if the map or the modifiers changed meanwhile. Keys that started no finger are not in
// the map.
void InputMapper::KeyUp(const SDL_KeyboardEvent& key) {
  auto it = heldKeys_.find(key.keysym.scancode);
  if (it == heldKeys_.end()) return;
  engine::PointerRouter::current().Up(it->second.finger);
  heldKeys_.erase(it);
}

void InputMapper::BeforeFrame() {
  if (!keyPoint_) return;
  for (auto& [code, held] : heldKeys_)
    if (std::optional<Vec2> point = keyPoint_(held.index)) engine::Input::current().FingerMove(held.finger, *point);
}

// Forgetting the ids here makes the late releases of these fingers, keys and the mouse button do
// nothing.
void InputMapper::ReleaseAll() {
  engine::PointerRouter::current().ReleaseAll();
  touchIds_.clear();
  heldKeys_.clear();
  mouseDown_ = false;
  hovered_ = nullptr;
}

bool InputMapper::Handle(const SDL_Event& e) {
  engine::PointerRouter& router = engine::PointerRouter::current();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL can also report a touch as a mouse event. The finger events already handle it, so
      // acting on both would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      router.Down(kMouseFinger, mouse_);
      mouseDown_ = true;
      return true;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      mouse_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      if (mouseDown_) router.Move(kMouseFinger, mouse_);
      engine::Button* over = router.layout().TargetAt(router.ToDesign(mouse_)).button;
      const engine::GameObject* now = over ? over->gameObject() : nullptr;
      // The clock restarts when the object changes, not on each movement within one button.
      if (now != hovered_) hoveredSince_ = SDL_GetTicks64();
      hovered_ = now;
      return true;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      mouse_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
      // A release whose press was not taken, or was dropped by ReleaseAll, lifts nothing.
      // Otherwise the finger first moves to the final position, so Up acts there.
      if (mouseDown_) {
        router.Move(kMouseFinger, mouse_);
        router.Up(kMouseFinger);
      }
      mouseDown_ = false;
      return true;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
      // SDL reports opposite signs in flipped mode, so they are turned back. A notch down, dy =
      // -1, then gives notches = 0 - (-1) = 1.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dx = -dx;
        dy = -dy;
      }
      // Wheel down or right moves toward the high keys.
      float notches = dx - dy;
      if (notches != 0) Wheel(notches);
      return true;
    }
    case SDL_FINGERDOWN: {
      int id = TouchFinger(e.tfinger.touchId, e.tfinger.fingerId, true);
      // SDL gives touch positions as fractions of the window: x = 0.5 in a window 800 wide is 400.
      router.Down(id, {e.tfinger.x * window_.x, e.tfinger.y * window_.y});
      return true;
    }
    case SDL_FINGERMOTION: {
      int id = TouchFinger(e.tfinger.touchId, e.tfinger.fingerId, false);
      if (id >= 0) router.Move(id, {e.tfinger.x * window_.x, e.tfinger.y * window_.y});
      return true;
    }
    case SDL_FINGERUP: {
      int id = TouchFinger(e.tfinger.touchId, e.tfinger.fingerId, false);
      if (id < 0) return true;
      router.Move(id, {e.tfinger.x * window_.x, e.tfinger.y * window_.y});
      router.Up(id);
      // Erased after Up, which frees the id for the next touch.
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
