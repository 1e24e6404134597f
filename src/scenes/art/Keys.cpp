// The keyboard's pictures: the wooden frame, ivory and black keys in both looks, the scroll bar.
#include "scenes/art/Art.h"

#include <algorithm>
#include <cmath>

namespace art {
using namespace desktop;

void PaintWoodFrame(Raster& r, float unit) {
  const int w = r.width(), h = r.height();
  const float bevel = 10 * unit;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBA c = WoodAt(x / unit, y / unit);
      float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
      float vignette = 1 - 0.28f * (dx * dx * 0.6f + dy * dy);
      c = Shade(c, vignette);
      // Raised edge: light from the top left.
      float edge = std::min({static_cast<float>(x), static_cast<float>(y), static_cast<float>(w - 1 - x),
                             static_cast<float>(h - 1 - y)});
      if (edge < bevel) {
        float t = 1 - edge / bevel;
        bool lit = (x < bevel && x <= y && x <= h - 1 - y) || (y < bevel && y <= x && y <= w - 1 - x);
        c = lit ? Mix(c, Hex(0xB07A48), 0.35f * t) : Shade(c, 1 - 0.45f * t);
      }
      r.Blend(x, y, c, 1);
    }
  }
}

void PaintWhiteKey(Raster& r, float u, bool pressed) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = 6 * u;
  const float lip = (pressed ? 8 : 16) * u;
  RGBA top = pressed ? Hex(0xD6AE6A) : Hex(0xEADFC6);
  RGBA mid = pressed ? Hex(0xF1CD8C) : Hex(0xFFFAEE);
  RGBA low = pressed ? Hex(0xEBC27C) : Hex(0xF7EFDC);
  auto body = [&](P2 p) { return sdf::Box(p, 0, -radius * 2, w, h + radius * 2, radius); };
  r.Fill(0, 0, w, h, body, [&](P2 p) {
    float t = p.y / h;
    RGBA c = t < 0.25f ? Mix(top, mid, t / 0.25f) : Mix(mid, low, (t - 0.25f) / 0.75f);
    float grain = Noise(p.x / u * 0.08f, p.y / u * 0.9f, 21) - 0.5f;
    c = Shade(c, 1 + grain * 0.035f);
    // The pushed-in key lies in the shadow of the felt rail above it.
    float shadowDepth = (pressed ? 40 : 22) * u;
    if (p.y < shadowDepth) {
      float s = 1 - p.y / shadowDepth;
      c = Shade(c, 1 - (pressed ? 0.38f : 0.26f) * s * s);
    }
    // Rounded sides catch the light on the left and fall off on the right.
    float fromLeft = p.x / u, fromRight = (w - p.x) / u;
    if (fromLeft < 3) c = Mix(c, Hex(0xFFFFFF), 0.45f * (1 - fromLeft / 3));
    if (fromRight < 4) c = Shade(c, 1 - 0.16f * (1 - fromRight / 4));
    return c;
  });
  // The key's front face.
  float lipTop = h - lip;
  r.Fill(0, lipTop, w, h, [&](P2 p) { return std::max(body(p), lipTop - p.y); }, [&](P2 p) {
    float t = (p.y - lipTop) / lip;
    return Mix(pressed ? Hex(0xD9AE68) : Hex(0xE6D8BA), pressed ? Hex(0xB98C4C) : Hex(0xC9B996), t);
  });
  r.Fill(0, lipTop - u, w, lipTop + u, [&](P2 p) { return std::max(body(p), std::fabs(p.y - lipTop) - 0.6f * u); },
         [&](P2) { return WithAlpha(Hex(0x8C7A58), 0.55f); });
  if (pressed) {
    // A warm glow along the key: clearly lit while it sounds.
    r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(body(p) + 2.5f * u) - 1.6f * u; },
           [&](P2) { return WithAlpha(Hex(0xE08A1E), 0.55f); });
  }
}

void PaintBlackKey(Raster& r, float u, bool pressed) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float front = (pressed ? 12 : 26) * u;
  auto body = [&](P2 p) { return sdf::Box(p, 0, -8 * u, w, h + 8 * u, 4 * u); };
  r.Fill(0, 0, w, h, body, [&](P2 p) {
    // Side bevels: lit on the left, in shadow on the right.
    float t = p.x / w;
    if (t < 0.12f) return Mix(Hex(0x4A4038), Hex(0x221C17), t / 0.12f);
    if (t > 0.88f) return Mix(Hex(0x15110E), Hex(0x050403), (t - 0.88f) / 0.12f);
    return Hex(0x16120F);
  });
  const float sx = w * 0.12f, sw = w * 0.76f, surfaceBottom = h - front;
  auto surface = [&](P2 p) { return sdf::Box(p, sx, -6 * u, sw, surfaceBottom + 6 * u, 3 * u); };
  RGBA a = pressed ? Hex(0x8A5E2E) : Hex(0x342C26);
  RGBA b = pressed ? Hex(0x4A3016) : Hex(0x141010);
  r.Fill(sx, 0, sx + sw, surfaceBottom, surface, [&](P2 p) {
    float t = p.y / surfaceBottom;
    RGBA c = Mix(a, b, std::sqrt(t));
    // A gloss band near the top, as on lacquered keys.
    float gloss = Smoothstep(0.02f, 0.10f, t) * (1 - Smoothstep(0.16f, 0.34f, t));
    return Mix(c, Hex(0xFFFFFF), 0.10f * gloss);
  });
  // Highlight stroke along the left of the surface.
  r.Line({sx + sw * 0.18f, 10 * u}, {sx + sw * 0.18f, surfaceBottom - 14 * u}, 0.9f * u,
         WithAlpha(Hex(0xFFFFFF), pressed ? 0.10f : 0.13f));
  // Front face, slanting down to the white keys.
  r.Fill(0, surfaceBottom, w, h, [&](P2 p) { return std::max(body(p), surfaceBottom - p.y); }, [&](P2 p) {
    float t = (p.y - surfaceBottom) / front;
    return Mix(pressed ? Hex(0x6A4828) : Hex(0x3A322B), pressed ? Hex(0x3A2614) : Hex(0x1C1713), t);
  });
  if (pressed)
    r.Fill(sx - u, 0, sx + sw + u, surfaceBottom + u, [&](P2 p) { return std::fabs(surface(p)) - 1.1f * u; },
           [&](P2) { return WithAlpha(Hex(0xF0A040), 0.7f); });
}

namespace {
// 23 white keys from C3 to D6, as the scroll bar's overview of the keyboard.
constexpr int kOverviewWhiteKeys = 23;
bool BlackAfterWhite(int i) {
  int inOctave = i % 7;  // C D E F G A B
  return i < kOverviewWhiteKeys - 1 && inOctave != 2 && inOctave != 6;
}
}  // namespace

void PaintScrollbarTrack(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(h * 0.3f, 14 * u);
  auto groove = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, groove, [&](P2 p) {
    float t = p.y / h;
    return Mix(Hex(0x120A05), Hex(0x2A180C), t);
  });
  const float inset = std::min(6.0f * u, h * 0.12f);
  const float y0 = inset + 2 * u, y1 = h - inset - 2 * u;
  const float kw = w / kOverviewWhiteKeys;
  for (int i = 0; i < kOverviewWhiteKeys; ++i) {
    float x0 = i * kw + 0.5f * u, x1 = (i + 1) * kw - 0.5f * u;
    r.Fill(x0, y0, x1, y1, [&](P2 p) { return std::max(groove(p) + 2 * u, sdf::Box(p, x0, y0, x1 - x0, y1 - y0, 1.5f * u)); },
           [&](P2 p) { return Mix(Hex(0x9C927E), Hex(0x7E7462), (p.y - y0) / (y1 - y0)); });
  }
  const float bh = (y1 - y0) * 0.6f, bw = kw * 0.58f;
  for (int i = 0; i < kOverviewWhiteKeys; ++i) {
    if (!BlackAfterWhite(i)) continue;
    float cx = (i + 1) * kw;
    r.RoundRect(cx - bw / 2, y0 - u, bw, bh + u, 1.2f * u, Hex(0x1A120C));
  }
  // Inner shadow along the top of the groove.
  r.Fill(0, 0, w, h * 0.5f, groove, [&](P2 p) { return WithAlpha(Hex(0x000000), 0.45f * (1 - p.y / (h * 0.5f))); });
}

void PaintScrollbarHandle(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(8 * u, std::min(w, h) / 2);
  auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, box, [&](P2 p) { return WithAlpha(Mix(Hex(0xFFF6DC), Hex(0xF2D9A0), p.y / h), 0.34f); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + 1.6f * u) - 1.6f * u; },
         [&](P2 p) { return Mix(kBrassLit, Hex(0xA8782E), p.y / h); });
  // Grip ridges in the middle, so it reads as something to take hold of.
  float cx = w / 2, cy = h / 2, gh = std::min(h * 0.42f, 22 * u);
  for (int i = -1; i <= 1; ++i) {
    float x = cx + i * 5 * u;
    r.Line({x, cy - gh / 2}, {x, cy + gh / 2}, 1.1f * u, WithAlpha(Hex(0x6B4A1C), 0.9f));
  }
}
}  // namespace art
