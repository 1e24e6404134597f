// The shell's pictures: the maker's name plate of the start-up screen (dark lacquer in a
// double brass frame), the shade behind a dialog, and the dialogs' answer buttons:
// ivory keys in brass for a plain answer, a brass plate for the one the dialog leads to.
#include "scenes/art/Art.h"

#include <algorithm>
#include <cmath>

namespace art {
using namespace desktop;

void PaintStartupPlate(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(w, h) * 0.08f;
  auto outer = [&](P2 p) { return sdf::Box(p, u, u, w - 2 * u, h - 2 * u, radius); };
  r.Fill(0, 0, w, h, outer, [&](P2 p) {
    RGBA c = Shade(WoodAt(p.x / u + 541, p.y / u + 203), 0.55f);
    return Mix(c, Hex(0xFFFFFF), 0.05f * (1 - p.y / h));
  });
  // Two brass lines, the inner one finer, as on an instrument maker's plate.
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(outer(p) + 3 * u) - 2.2f * u; },
         [&](P2 p) { return Mix(kBrassLit, kBrass, p.y / h); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(outer(p) + 12 * u) - 0.8f * u; },
         [&](P2) { return WithAlpha(kBrass, 0.8f); });
}

void PaintDialogShade(Raster& r) { r.Clear(WithAlpha(Hex(0x120A05), 0.55f)); }

void PaintDialogButton(Raster& r, float u, bool strong) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  auto box = [&](P2 p) { return sdf::Box(p, u, u, w - 2 * u, h - 2 * u, std::min(w, h) * 0.2f); };
  r.Fill(0, 0, w, h, box, [&](P2 p) {
    float t = p.y / h;
    return strong ? Mix(kBrassLit, Hex(0xA77B35), t) : Mix(Hex(0xFBF3E2), Hex(0xE6D6B4), t);
  });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + 1.2f * u) - 1.2f * u; },
         [&](P2) { return strong ? Hex(0x6E4A1C) : kBrass; });
}

}  // namespace art
