// A small software canvas the pictures are painted on: float RGBA pixels, shapes given
// by signed distance functions (so every edge is anti-aliased at any size), painted with
// a colour function, then handed to SDL as an ARGB8888 surface. Depends on SDL only for
// that last step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

namespace desktop {

// A colour with straight (not premultiplied) alpha, components 0 to 1.
struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;
};

inline RGBA Mix(RGBA a, RGBA b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline RGBA Shade(RGBA c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }
inline RGBA WithAlpha(RGBA c, float a) { return {c.r, c.g, c.b, a}; }
// 0xRRGGBB.
inline RGBA Hex(uint32_t rgb, float a = 1) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

struct P2 {
  float x = 0, y = 0;
};

// Signed distances in pixels: negative inside, positive outside.
namespace sdf {
float Box(P2 p, float x, float y, float w, float h, float radius);
float Circle(P2 p, float cx, float cy, float r);
float Segment(P2 p, P2 a, P2 b, float halfWidth);
// Any simple polygon (even-odd), corners in order.
float Polygon(P2 p, const std::vector<P2>& corners);
}  // namespace sdf

// Smooth value noise in 0..1, for wood grain and felt.
float Noise(float x, float y, uint32_t seed);

class Raster {
 public:
  Raster(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }

  void Clear(RGBA c);
  // Puts `c` over the pixel with the given coverage (0..1).
  void Blend(int x, int y, RGBA c, float coverage);
  RGBA At(int x, int y) const;

  // Paints every pixel of the box x0..x1, y0..y1 (pixels, clamped to the canvas) that
  // the shape covers: distance(P2) gives the signed distance, colour(P2) the paint.
  template <class Distance, class Colour>
  void Fill(float x0, float y0, float x1, float y1, Distance distance, Colour colour) {
    int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    int ix1 = std::min(width_, static_cast<int>(std::ceil(x1)) + 1);
    int iy1 = std::min(height_, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y) {
      for (int x = ix0; x < ix1; ++x) {
        P2 p{x + 0.5f, y + 0.5f};
        float d = distance(p);
        float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
        if (coverage <= 0) continue;
        Blend(x, y, colour(p), coverage);
      }
    }
  }

  // Convenience shapes in one colour.
  void RoundRect(float x, float y, float w, float h, float radius, RGBA c);
  void Circle(float cx, float cy, float r, RGBA c);
  void Ring(float cx, float cy, float r, float halfWidth, RGBA c);
  void Line(P2 a, P2 b, float halfWidth, RGBA c);
  void Polygon(const std::vector<P2>& corners, RGBA c);

  // Puts an ARGB8888 (or any) SDL surface, tinted, with its top-left at x, y.
  void Stamp(SDL_Surface* surface, int x, int y, RGBA tint);

  // A new ARGB8888 surface holding the picture; the caller frees it.
  SDL_Surface* ToSurface() const;

 private:
  int width_, height_;
  std::vector<float> px_;  // premultiplied r, g, b, a per pixel
};

}  // namespace desktop
