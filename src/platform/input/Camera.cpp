/*
 * Converts between screen pixels and design space with one even scale and an offset that centres
 * the view. Both are worked out from the screen size at each call, so nothing here goes stale when
 * the window changes. The two point conversions undo each other and pass z through.
 */
#include "platform/input/Camera.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace engine {

Camera* Camera::main() {
  Scene* scene = Engine::Get().activeScene();
  if (!scene) return nullptr;
  GameObject* obj = scene->FindWithTag("MainCamera");
  return obj ? obj->GetComponent<Camera>() : nullptr;
}

namespace {
bool Portrait(Vec2 screen) { return screen.x <= screen.y; }
Vec2 Upright(Vec2 screen) {
  return Portrait(screen) ? Vec2{kDesignSize.y, kDesignSize.x} : kDesignSize;
}
}  // namespace

float Camera::ScaleFor(Vec2 screen) {
  // Scale 1 for a screen without area keeps the division in ScreenToWorldPoint finite.
  if (screen.x <= 0 || screen.y <= 0) return 1;
  const Vec2 design = Upright(screen);
  return std::min(screen.x / design.x, screen.y / design.y);
}

Vec2 Camera::ViewSizeFor(Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return kDesignSize;
  const float s = ScaleFor(screen);
  Vec2 view{screen.x / s, screen.y / s};
  if (Portrait(screen)) {
    view.y = std::min(view.y, view.x * kMaxViewAspect);
  } else {
    // With a 1280 x 720 design, a 3000 x 1000 screen has scale 1000 / 720, about 1.39, and would
    // show 2160 x 720. The cap cuts that to 1728, which covers 2400 pixels, and OffsetFor leaves a
    // band of 300 on each side.
    view.x = std::min(view.x, view.y * kMaxViewAspect);
  }
  return view;
}

Vec2 Camera::ViewSize() { return ViewSizeFor(Input::current().screenSize); }

Vec2 Camera::OffsetFor(Vec2 screen) {
  const float s = ScaleFor(screen);
  const Vec2 view = ViewSizeFor(screen);
  return {(screen.x - view.x * s) / 2, (screen.y - view.y * s) / 2};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec2 size = Input::current().screenSize;
  float s = ScaleFor(size);
  Vec2 o = OffsetFor(size);
  return {(screen.x - o.x) / s, (screen.y - o.y) / s, screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec2 size = Input::current().screenSize;
  float s = ScaleFor(size);
  Vec2 o = OffsetFor(size);
  return {world.x * s + o.x, world.y * s + o.y, world.z};
}

}  // namespace engine
