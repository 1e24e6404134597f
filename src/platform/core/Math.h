// Small value types shared by the engine: points, sizes, rectangles, colours, and the
// design size. Scene space is in design pixels, x to the right, y downwards.
#pragma once

#include <algorithm>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool Overlaps(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  Vec2 Center() const { return {x + w / 2, y + h / 2}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The screen scenes are drawn for, in design pixels: a 1280 x 720 landscape screen, and
// the default window and headless screen. Other screens show a view of design space
// shaped like them (Camera::ViewSizeFor).
inline constexpr Vec2 kDesignSize{1280, 720};

}  // namespace engine
