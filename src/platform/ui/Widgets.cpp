/*
 * Turns each widget's fields into its description and keeps the values that move: scroll bar
 * values, scrolled content and animator easing. A bar's change of value runs its listeners, among
 * them the one a scroll view adds in Awake, so the content moves within the same call. Animators
 * store no current look; it is computed from the engine clock whenever it is asked for.
 */
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"

namespace engine {
using Kind = WidgetLook::Kind;

WidgetLook Image::Describe() const {
  return {.kind = Kind::Picture, .picture = sprite.name, .texture = sprite.texture.get(), .color = color};
}
WidgetLook SpriteRenderer::Describe() const {
  return {.kind = Kind::WorldPicture, .picture = sprite.name, .texture = sprite.texture.get(), .color = color};
}
WidgetLook Text::Describe() const {
  return {.kind = Kind::Label, .text = text, .fontSize = fontSize, .align = align, .color = color};
}
WidgetLook TextMesh::Describe() const {
  return {.kind = Kind::WorldLabel, .text = text, .fontSize = fontSize, .color = color};
}
WidgetLook Button::Describe() const { return {.kind = Kind::Button, .dimmed = dimmed}; }
WidgetLook Scrollbar::Describe() const {
  return {.kind = Kind::Scrollbar, .picture = handle.name, .value = value_};
}
WidgetLook Animator::Describe() const { return {.kind = Kind::Animation, .state = lastState_}; }

void Button::Press() {
  if (!interactable || !enabled) return;
  EventSystem::current().SetSelectedGameObject(gameObject());
  onClick.Invoke();
}

void Scrollbar::SetValue(float v) {
  // NaN becomes 0 first: it never equals itself, so once stored it would pass the test below on
  // every call and notify each time.
  v = Clamp01(std::isnan(v) ? 0.0f : v);
  if (v == value_) return;
  value_ = v;
  onValueChanged.Invoke(value_);
}

void Scrollbar::SetValueWithoutNotify(float v) { value_ = Clamp01(std::isnan(v) ? 0.0f : v); }

float ScrollRect::Overflow() const {
  if (!viewport || !content) return 0;
  float contentWidth = content->size.x * content->localScale.x;
  return std::max(0.0f, contentWidth - viewport->size.x);
}

void ScrollRect::Apply() {
  if (!viewport || !content) return;
  float value = horizontalScrollbar ? horizontalScrollbar->value() : 0;
  content->localPosition.x = -value * Overflow();
  if (horizontalScrollbar) {
    float contentWidth = content->size.x * content->localScale.x;
    horizontalScrollbar->handleSize =
        contentWidth > 0 ? std::min(1.0f, viewport->size.x / contentWidth) : 1.0f;
  }
}

void ScrollRect::Awake() {
  if (horizontalScrollbar) {
    heard_ = horizontalScrollbar;
    listener_ = heard_->onValueChanged.AddListener([this](float) { Apply(); });
  }
  Apply();
}

void ScrollRect::OnDestroy() {
  // Removed from the bar that was given the listener, even if horizontalScrollbar points elsewhere
  // by now; the listener captures this view and must not outlive it.
  if (heard_) heard_->onValueChanged.RemoveListener(listener_);
  heard_ = nullptr;
}

void ScrollRect::LateUpdate() { Apply(); }

void Animator::Play(const std::string& state) {
  // Both reads depend on the old state and start time, so they come before those are replaced. A
  // state played in mid-slide then starts from where the object stands, without a jump.
  fromOffset_ = CurrentOffset();
  fromAlpha_ = CurrentAlpha();
  lastState_ = state;
  playedAt_ = Engine::Get().clock().time;
}

static float EaseProgress(double playedAt, float duration) {
  if (duration <= 0) return 1;
  double t = (Engine::Get().clock().time - playedAt) / duration;
  t = std::clamp(t, 0.0, 1.0);
  // Fast at first, slow at the end: half the duration gives 1 - 0.5 * 0.5 = 0.75 of the way.
  return static_cast<float>(1 - (1 - t) * (1 - t));  // ease out
}

Vec2 Animator::CurrentOffset() const {
  auto it = states.find(lastState_);
  // A name without an entry in states holds the look captured by Play.
  if (it == states.end()) return fromOffset_;
  float p = EaseProgress(playedAt_, it->second.duration);
  return {fromOffset_.x + (it->second.offset.x - fromOffset_.x) * p,
          fromOffset_.y + (it->second.offset.y - fromOffset_.y) * p};
}

float Animator::CurrentAlpha() const {
  auto it = states.find(lastState_);
  if (it == states.end()) return fromAlpha_;
  float p = EaseProgress(playedAt_, it->second.duration);
  return fromAlpha_ + (it->second.alpha - fromAlpha_) * p;
}

void LayoutRebuilder::MarkLayoutForRebuild(GameObject* rect) {
  // The scroll view holding that rect places it again now (a zoom changed its scale).
  Scene* scene = rect ? rect->scene() : nullptr;
  if (!scene) return;
  scene->ForEach([rect](GameObject& o) {
    if (auto* view = o.GetComponent<ScrollRect>(); view && view->content == rect) view->Apply();
  });
}

EventSystem& EventSystem::current() { return Engine::Get().Service<EventSystem>(); }

}  // namespace engine
