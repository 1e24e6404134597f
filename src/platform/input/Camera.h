// The main camera: maps screen pixels to scene space. A screen shows a view of design
// space shaped like itself: the design size (kDesignSize), turned upright on a portrait
// screen, scaled evenly until it just fits, then grown along the other side until it
// fills the screen. A 16:9 landscape screen shows exactly the design size; a 4:3 tablet
// shows 1280 x 960, a 9:16 phone 720 x 1280. Never distorted; only a screen longer than
// kMaxViewAspect to one shows bands beside the view.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Camera : public Component {
  SONARIS_COMPONENT(Camera)
 public:
  // The longest view, long side over short side (21.6:9): scenes lay out for this range.
  static constexpr float kMaxViewAspect = 2.4f;

  // The camera of the object tagged "MainCamera" in the loaded scene.
  static Camera* main();

  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;

  // The view a screen of that size shows, in design pixels: at least the design size
  // along each side (turned for a portrait screen; a square one counts as portrait).
  static Vec2 ViewSizeFor(Vec2 screen);
  // The view of the current screen (Input's screen size): what scenes lay out for.
  static Vec2 ViewSize();
  // How the view lies on a screen of that size: screen pixels per design pixel, and
  // where the view's top-left corner is (zero unless the screen is banded).
  static float ScaleFor(Vec2 screen);
  static Vec2 OffsetFor(Vec2 screen);
};

}  // namespace engine
