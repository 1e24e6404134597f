// The app's icon: a harmonium seen from the front, its bellows above five ivory keys
// and three black ones, on lacquered wood with a brass rim, at any square size.
#include "scenes/art/Art.h"

#include <algorithm>
#include <cmath>

namespace art {
using desktop::Hex;
using desktop::Mix;
using desktop::Shade;

void PaintAppIcon(Raster& r) {
  const float s = static_cast<float>(std::min(r.width(), r.height()));
  r.Clear({0, 0, 0, 0});
  // Lacquered wood, lighter towards the top, with a faint grain.
  const float body = s * 0.04f, radius = s * 0.2f;
  r.Fill(0, 0, s, s, [&](P2 p) { return desktop::sdf::Box(p, body, body, s - 2 * body, s - 2 * body, radius); },
         [&](P2 p) {
           float grain = desktop::Noise(p.x / s * 3, p.y / s * 18, 7) * 0.18f;
           return Shade(Mix(Hex(0x7a3d1f), Hex(0x3e1c0d), p.y / s), 0.9f + grain);
         });
  // Brass rim just inside the edge.
  const float rim = s * 0.085f;
  r.Fill(0, 0, s, s,
         [&](P2 p) {
           float outer = desktop::sdf::Box(p, rim, rim, s - 2 * rim, s - 2 * rim, radius * 0.7f);
           return std::abs(outer) - std::max(0.6f, s * 0.012f);
         },
         [&](P2 p) { return Mix(Hex(0xe8c76a), Hex(0xa27a2c), p.y / s); });

  // The bellows: folds of dark leather across the top half.
  const float left = s * 0.17f, right = s * 0.83f, top = s * 0.18f, bellowsFoot = s * 0.47f;
  const int folds = 4;
  const float foldH = (bellowsFoot - top) / folds;
  for (int i = 0; i < folds; ++i) {
    float y0 = top + i * foldH;
    RGBA leather = Shade(Hex(0x5b1f1a), 1.0f - 0.08f * i);
    r.Fill(left, y0, right, y0 + foldH,
           [&](P2 p) { return desktop::sdf::Box(p, left, y0 + foldH * 0.08f, right - left, foldH * 0.84f, foldH * 0.3f); },
           [&](P2 p) { return Shade(leather, 1.25f - 0.5f * (p.y - y0) / foldH); });
  }
  // Brass rail between bellows and keys.
  r.RoundRect(left - s * 0.01f, bellowsFoot + s * 0.005f, right - left + s * 0.02f, s * 0.035f, s * 0.012f,
              Hex(0xd9b458));

  // Five ivory keys, then the three black keys of C D E F G.
  const float keysTop = bellowsFoot + s * 0.06f, keysFoot = s * 0.82f;
  const float keyW = (right - left) / 5, gap = std::max(1.0f, s * 0.012f);
  for (int k = 0; k < 5; ++k) {
    float x = left + k * keyW;
    r.Fill(x, keysTop, x + keyW, keysFoot,
           [&](P2 p) { return desktop::sdf::Box(p, x + gap / 2, keysTop, keyW - gap, keysFoot - keysTop, s * 0.015f); },
           [&](P2 p) { return Mix(Hex(0xfbf4e0), Hex(0xd9cba6), (p.y - keysTop) / (keysFoot - keysTop)); });
  }
  const float blackW = keyW * 0.58f, blackFoot = keysTop + (keysFoot - keysTop) * 0.6f;
  for (int k : {1, 2, 4}) {
    float x = left + k * keyW - blackW / 2;
    r.Fill(x, keysTop, x + blackW, blackFoot,
           [&](P2 p) { return desktop::sdf::Box(p, x, keysTop, blackW, blackFoot - keysTop, s * 0.012f); },
           [&](P2 p) { return Mix(Hex(0x3a2e28), Hex(0x120c09), (p.y - keysTop) / (blackFoot - keysTop)); });
  }
}

}  // namespace art
