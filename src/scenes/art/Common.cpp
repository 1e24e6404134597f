// The pieces several of the app's pictures share: wood grain, the brass plate, icon and word.
#include "scenes/art/Art.h"

#include <algorithm>
#include <cmath>

namespace art {
using namespace desktop;

// Maps x to 0 at a and 1 at b, levelling off at both ends. The two must differ, since their gap is
// the divisor. Halfway gives 0.5.
float Smoothstep(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

RGBA WoodAt(float X, float Y) {
  // X, Y in design units. Long horizontal grain with slow rings and fine fibres.
  float warp = Noise(X * 0.004f, Y * 0.02f, 7) * 5.0f + Noise(X * 0.0015f, Y * 0.008f, 3) * 3.0f;
  // The warp shifts the phase from point to point, bending rings that would otherwise be straight
  // bands about 28.6 units apart (1 / 0.035).
  float rings = std::sin((Y * 0.035f + warp) * 2 * kPi);
  float fibre = Noise(X * 0.015f, Y * 0.6f, 11);
  float pores = Noise(X * 0.08f, Y * 1.7f, 5);
  RGBA dark = Hex(0x3A1D0E), light = Hex(0x70401F);
  RGBA c = Mix(dark, light, 0.5f + 0.32f * rings);
  return Shade(c, 0.86f + 0.18f * fibre - 0.05f * Smoothstep(0.75f, 0.95f, pores));
}

void PaintPlate(Raster& r, float u, PlateEdge edge) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(w, h) * 0.22f;
  auto box = [&](P2 p) { return sdf::Box(p, u, u, w - 2 * u, h - 2 * u, radius); };
  r.Fill(0, 0, w, h, box, [&](P2 p) {
    RGBA c = Mix(kPlateTop, kPlateBottom, p.y / h);
    return Shade(c, 0.94f + 0.1f * Noise(p.x / u * 0.03f, p.y / u * 0.5f, 17));
  });
  // A soft highlight on the upper half.
  r.Fill(0, 0, w, h * 0.5f, [&](P2 p) { return box(p) + 2 * u; },
         [&](P2 p) { return WithAlpha(Hex(0xFFFFFF), 0.07f * (1 - p.y / (h * 0.5f))); });
  // The distance is negative inside the box, so adding edgeWidth moves the stroke's centre line
  // inwards. The band runs from the rim to twice edgeWidth inside it: width 1.2 gives 2.4 units.
  const float edgeWidth = edge.width * u;
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + edgeWidth) - edgeWidth; },
         [&](P2) { return edge.color; });
}

void PaintControl(Raster& r, Fonts& fonts, float u, PlateEdge edge, const IconPainter& icon, const std::string& word,
                  RGBA wordColor) {
  // The plate covers the raster, so it goes first. The painter runs before this function returns,
  // so callers' lambdas may capture locals by reference.
  PaintPlate(r, u, edge);
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float pad = std::min(w, h) * 0.14f;
  // Tested first, so a plate both wide and tall goes side by side. At 120 by 50 pixels: pad 7, s
  // 36, sign centred at x 28.5, word between 50 and 113.
  if (!word.empty() && w >= h * 2.2f) {
    float s = h - 2 * pad;
    icon(pad + s / 2 + pad * 0.5f, h / 2, s);
    float textLeft = pad * 2 + s;
    WriteText(r, fonts, word, (textLeft + w - pad) / 2, h / 2, std::min(h * 0.36f, 22 * u), true, wordColor,
          w - textLeft - pad);
  } else if (!word.empty() && h >= 56 * u) {
    float s = (h - 2 * pad) * 0.62f;
    icon(w / 2, pad + s / 2, s);
    WriteText(r, fonts, word, w / 2, h - pad - (h - 2 * pad) * 0.17f, std::min(h * 0.19f, 16 * u), true, wordColor,
          w - 2 * pad);
  } else {
    float s = std::min(w, h) - 2 * pad;
    icon(w / 2, h / 2, s);
  }
}

}  // namespace art
