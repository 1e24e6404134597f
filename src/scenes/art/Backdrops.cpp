// Bars, panels and list rows: the grounds other pictures and texts sit on.
#include "scenes/art/Art.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace art {
using namespace desktop;

namespace {

// The bar along the top: darker lacquered wood with a brass rail along its foot.
void PaintBar(Raster& r, float u) {
  const int w = r.width(), h = r.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBA c = Shade(WoodAt(x / u + 311, y / u + 57), 0.62f);
      float t = (y + 0.5f) / h;
      c = Mix(c, Hex(0xFFFFFF), 0.06f * (1 - t));
      r.Blend(x, y, c, 1);
    }
  }
  float rail = 3 * u;
  r.Fill(0, h - rail, static_cast<float>(w), static_cast<float>(h), [&](P2 p) { return (h - rail) - p.y; },
         [&](P2 p) { return Mix(kBrassLit, Hex(0x8A6128), (p.y - (h - rail)) / rail); });
  r.Fill(0, h - rail - 2 * u, static_cast<float>(w), h - rail, [&](P2 p) { return (h - rail - 2 * u) - p.y; },
         [&](P2) { return WithAlpha(Hex(0x000000), 0.35f); });
}

// Panels, dialogs and notices: parchment in a wooden frame with a brass line, so the
// app's default dark label text reads well on it.
void PaintPanel(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min({w, h, 60 * u}) * 0.25f;
  const float frame = std::min(8 * u, std::min(w, h) * 0.1f);
  auto outer = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, outer, [&](P2 p) { return Shade(WoodAt(p.x / u + 97, p.y / u + 13), 0.8f); });
  auto inner = [&](P2 p) { return outer(p) + frame; };
  r.Fill(0, 0, w, h, inner, [&](P2 p) {
    RGBA c = Mix(Hex(0xF6EDD8), Hex(0xEBDDBF), p.y / h);
    return Shade(c, 0.97f + 0.05f * Noise(p.x / u * 0.05f, p.y / u * 0.05f, 29));
  });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(inner(p)) - 0.9f * u; }, [&](P2) { return kBrass; });
}

// A row of a list on a panel.
void PaintRow(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, std::min(10 * u, h / 3)); };
  r.Fill(0, 0, w, h, box, [&](P2 p) { return Mix(Hex(0xE9DBBD), Hex(0xDCCCA9), p.y / h); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + 0.7f * u) - 0.7f * u; },
         [&](P2) { return WithAlpha(Hex(0x9C7A45), 0.7f); });
}
}  // namespace

Backdrop BackdropFor(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](const char* word) {
    std::string w = word;
    return name.size() >= w.size() && name.compare(name.size() - w.size(), w.size(), w) == 0;
  };
  if (name.find("button") != std::string::npos || name.find("icon") != std::string::npos) return Backdrop::None;
  if (ends("bar") || ends("barbackground")) return Backdrop::Bar;
  if (ends("row")) return Backdrop::Row;
  if (ends("panel") || ends("dialog") || ends("notice") || ends("popup") || ends("background") || ends("window"))
    return Backdrop::Panel;
  return Backdrop::None;
}

void PaintBackdrop(Raster& r, float u, Backdrop backdrop) {
  switch (backdrop) {
    case Backdrop::Bar: PaintBar(r, u); break;
    case Backdrop::Panel: PaintPanel(r, u); break;
    case Backdrop::Row: PaintRow(r, u); break;
    case Backdrop::None: break;
  }
}

}  // namespace art
