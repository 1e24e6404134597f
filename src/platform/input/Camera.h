// The main camera: maps screen pixels to scene space. The scene is laid out for a
// 1280 x 720 landscape screen and shown letterboxed, never distorted.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Camera : public Component {
  SONARIS_COMPONENT(Camera)
 public:
  static constexpr float kDesignWidth = 1280;
  static constexpr float kDesignHeight = 720;

  // The camera of the object tagged "MainCamera" in the loaded scene.
  static Camera* main();

  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;

  // How scene space lies on a screen of that size.
  static float ScaleFor(Vec2 screen);
  static Vec2 OffsetFor(Vec2 screen);
};

}  // namespace engine
