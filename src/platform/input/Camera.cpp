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

float Camera::ScaleFor(Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return 1;
  return std::min(screen.x / kDesignWidth, screen.y / kDesignHeight);
}

Vec2 Camera::OffsetFor(Vec2 screen) {
  float s = ScaleFor(screen);
  return {(screen.x - kDesignWidth * s) / 2, (screen.y - kDesignHeight * s) / 2};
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
