/*
 * Does the arithmetic of the canvas: distances to shapes, noise, blending, and the exchange of
 * pixels with SDL surfaces. Each shape method gives Fill a bounding box and a distance function;
 * Fill turns distance into coverage and passes the pixel to Blend, which lays it over what is
 * there, so the order of calls decides what covers what. Colours are stored multiplied by alpha,
 * and At and ToSurface divide it out again.
 */
#include "platform/desktop/Raster.h"

#include <SDL.h>

namespace desktop {

namespace sdf {
// Measures from the box shrunk by the radius, then takes the radius off, which rounds the corners.
// For a 100 x 40 box at 0, 0 with radius 10, the point 50, 50 has qx = -40 and qy = 20, so the
// distance is 20 - 10 = 10.
float Box(P2 p, float x, float y, float w, float h, float radius) {
  radius = std::min(radius, std::min(w, h) / 2);
  float cx = x + w / 2, cy = y + h / 2;
  float qx = std::fabs(p.x - cx) - (w / 2 - radius);
  float qy = std::fabs(p.y - cy) - (h / 2 - radius);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Circle(P2 p, float cx, float cy, float r) { return std::hypot(p.x - cx, p.y - cy) - r; }

float Segment(P2 p, P2 a, P2 b, float halfWidth) {
  float bax = b.x - a.x, bay = b.y - a.y;
  float pax = p.x - a.x, pay = p.y - a.y;
  float len2 = bax * bax + bay * bay;
  // The clamp holds the nearest point between the ends, which gives the line round caps. When a
  // and b coincide, t is 0 and the shape is a circle.
  float t = len2 > 0 ? std::clamp((pax * bax + pay * bay) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(pax - bax * t, pay - bay * t) - halfWidth;
}

float Polygon(P2 p, const std::vector<P2>& v) {
  // Fewer than three corners enclose nothing; the huge distance leaves every pixel uncovered.
  if (v.size() < 3) return 1e9f;
  float d = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = p.x - v[i].x, wy = p.y - v[i].y;
    float len2 = ex * ex + ey * ey;
    float t = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
    float bx = wx - ex * t, by = wy - ey * t;
    // Kept squared in the loop, so one square root at the end is enough.
    d = std::min(d, bx * bx + by * by);
    // An edge counts as crossed when one end is at or above p.y and the other strictly below. This
    // half-open test counts a corner shared by two edges once, and each crossing to one side of p
    // flips inside.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return inside ? -std::sqrt(d) : std::sqrt(d);
}
}  // namespace sdf

namespace {
// Unsigned arithmetic wraps, so negative cells are fine too. The 24 bits kept fit a float exactly.
float Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffffff) / static_cast<float>(0xffffff);
}
// Its slope is 0 at both ends, so neighbouring noise cells join without a crease.
float Smooth(float t) { return t * t * (3 - 2 * t); }
}  // namespace

float Noise(float x, float y, uint32_t seed) {
  // floor, not a plain cast, keeps the fraction in 0..1 left of zero: -0.3 lies in cell -1 at 0.7.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = Smooth(x - ix), fy = Smooth(y - iy);
  float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  float c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// A side of zero or less becomes 1, so there is always a pixel to paint and a surface size SDL
// accepts.
Raster::Raster(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)),
      px_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0.0f) {}

void Raster::Clear(RGBA c) {
  for (size_t i = 0; i < px_.size(); i += 4) {
    px_[i] = c.r * c.a;
    px_[i + 1] = c.g * c.a;
    px_[i + 2] = c.b * c.a;
    px_[i + 3] = c.a;
  }
}

// Pixels off the canvas are ignored, so Stamp may hang over an edge. White at coverage 0.5 over
// opaque black gives 0.5 grey, with alpha 0.5 + 1 * 0.5 = 1.
void Raster::Blend(int x, int y, RGBA c, float coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0) return;
  float* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  float keep = 1 - a;
  p[0] = std::clamp(c.r, 0.0f, 1.0f) * a + p[0] * keep;
  p[1] = std::clamp(c.g, 0.0f, 1.0f) * a + p[1] * keep;
  p[2] = std::clamp(c.b, 0.0f, 1.0f) * a + p[2] * keep;
  p[3] = a + p[3] * keep;
}

RGBA Raster::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const float* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  // A clear pixel has no colour to recover, and dividing by its alpha would be a division by zero.
  if (p[3] <= 0) return {0, 0, 0, 0};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Raster::RoundRect(float x, float y, float w, float h, float radius, RGBA c) {
  Fill(x, y, x + w, y + h, [&](P2 p) { return sdf::Box(p, x, y, w, h, radius); }, [&](P2) { return c; });
}

void Raster::Circle(float cx, float cy, float r, RGBA c) {
  Fill(cx - r, cy - r, cx + r, cy + r, [&](P2 p) { return sdf::Circle(p, cx, cy, r); }, [&](P2) { return c; });
}

void Raster::Ring(float cx, float cy, float r, float halfWidth, RGBA c) {
  float o = r + halfWidth;
  // Distance to the circle line itself, on either side: r = 10 with halfWidth 2 covers radii 8 to
  // 12.
  Fill(cx - o, cy - o, cx + o, cy + o, [&](P2 p) { return std::fabs(sdf::Circle(p, cx, cy, r)) - halfWidth; },
       [&](P2) { return c; });
}

void Raster::Line(P2 a, P2 b, float halfWidth, RGBA c) {
  Fill(std::min(a.x, b.x) - halfWidth, std::min(a.y, b.y) - halfWidth, std::max(a.x, b.x) + halfWidth,
       std::max(a.y, b.y) + halfWidth, [&](P2 p) { return sdf::Segment(p, a, b, halfWidth); },
       [&](P2) { return c; });
}

void Raster::Polygon(const std::vector<P2>& corners, RGBA c) {
  if (corners.empty()) return;
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const P2& q : corners) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  Fill(x0, y0, x1, y1, [&](P2 p) { return sdf::Polygon(p, corners); }, [&](P2) { return c; });
}

void Raster::Stamp(SDL_Surface* surface, int x, int y, RGBA tint) {
  if (!surface) return;
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return;
  if (SDL_LockSurface(argb) == 0) {
    for (int sy = 0; sy < argb->h; ++sy) {
      // Rows are stepped by pitch, since SDL may pad them beyond width * 4 bytes.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + sy * argb->pitch);
      for (int sx = 0; sx < argb->w; ++sx) {
        uint32_t v = row[sx];
        float a = ((v >> 24) & 0xff) / 255.0f;
        if (a <= 0) continue;
        RGBA c{((v >> 16) & 0xff) / 255.0f * tint.r, ((v >> 8) & 0xff) / 255.0f * tint.g,
               (v & 0xff) / 255.0f * tint.b, tint.a};
        // The surface's alpha goes in as coverage and Blend multiplies it by the tint's alpha, so
        // both fade the pixel.
        Blend(x + sx, y + sy, c, a);
      }
    }
    SDL_UnlockSurface(argb);
  }
  // Only the converted copy is freed here; the surface passed in stays the caller's.
  if (argb != surface) SDL_FreeSurface(argb);
}

SDL_Surface* Raster::ToSurface() const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  SDL_LockSurface(s);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < width_; ++x) {
      const float* p = &px_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
      float a = p[3];
      auto to8 = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
      uint32_t r = 0, g = 0, b = 0;
      // Straight alpha is what SDL's ordinary blend mode expects. Pixels with no alpha stay 0 in
      // all channels.
      if (a > 0) {
        r = to8(p[0] / a);
        g = to8(p[1] / a);
        b = to8(p[2] / a);
      }
      row[x] = (to8(a) << 24) | (r << 16) | (g << 8) | b;
    }
  }
  SDL_UnlockSurface(s);
  return s;
}

}  // namespace desktop
