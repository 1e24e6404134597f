/*
 * Turns the view size into a plan of bands, then hands that plan to the stored callbacks in the
 * order they were added. Update only compares sizes, so a frame with an unchanged view runs no
 * placing.
 */
#include "scenes/ScreenFit.h"

#include "platform/core/GameObject.h"
#include "platform/input/Camera.h"
#include "scenes/Layout.h"

namespace scenes {
using namespace layout;

engine::Rect ScreenPlan::SlotOnCanvas(const std::string& name) const {
  engine::Rect r = bar.Slot(name);
  r.y += topBarY;
  return r;
}

ScreenPlan PlanFor(engine::Vec2 view) {
  ScreenPlan plan;
  plan.view = view;
  plan.bar = PlaceBar(TopBarSlots(), view.x);
  plan.topBarY = kTopBarY;
  plan.topBarH = plan.bar.height;
  plan.keyboardY = plan.topBarY + plan.topBarH + kKeyboardGap;
  plan.scrollbarY = view.y - kScrollbarGap - kScrollbarH;
  // The keyboard gets the height left over, so a bar that wraps to more rows shortens the keys.
  plan.keyboardH = plan.scrollbarY - kScrollbarGap - plan.keyboardY;
  plan.whiteKeyH = plan.keyboardH;
  plan.blackKeyH = plan.keyboardH * kBlackKeyH / kWhiteKeyH;
  return plan;
}

void ScreenFit::Fit() {
  // Stored so that Update compares against the size the placings were run for.
  fitted_ = engine::Camera::ViewSize();
  const ScreenPlan plan = PlanFor(fitted_);
  for (const Placing& placing : placings_) placing(plan);
}

void ScreenFit::Update() {
  if (!(engine::Camera::ViewSize() == fitted_)) Fit();
}

void AddPlacing(engine::GameObject* canvas, ScreenFit::Placing placing) {
  // Runs before the move below, which may leave the callback empty.
  placing(PlanFor(engine::Camera::ViewSize()));
  if (auto* fit = canvas ? canvas->GetComponent<ScreenFit>() : nullptr) fit->Add(std::move(placing));
}

void PlaceAt(engine::GameObject* object, engine::Rect rect) {
  if (!object) return;
  object->localPosition.x = rect.x;
  object->localPosition.y = rect.y;
  object->size = {rect.w, rect.h};
}

}  // namespace scenes
