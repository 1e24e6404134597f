// The test ad network's adverts as the desktop draws them: plainly marked as test
// adverts, so nobody mistakes them for the app or for a real advert. The banner is a
// light strip, the full-screen adverts a dark page with a large label, and the close
// button a white cross on a dark disc that stands out on any page.
#include "scenes/art/Art.h"

#include <algorithm>

namespace art {
namespace {
const RGBA kAdInk = desktop::Hex(0x1A1A1A);
const RGBA kAdPaper = desktop::Hex(0xF5F5F5);
const RGBA kAdBadge = desktop::Hex(0xF9AB00);
}  // namespace

void PaintTestBanner(Raster& r, Fonts& f, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  r.RoundRect(0, 0, w, h, 0, kAdPaper);
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(desktop::sdf::Box(p, 0, 0, w, h, 0) + u) - u; },
         [](P2) { return desktop::Hex(0x9E9E9E); });
  r.RoundRect(4 * u, 4 * u, h * 0.9f, h * 0.46f, 3 * u, kAdBadge);
  desktop::WriteText(r, f, "Test Ad", 4 * u + h * 0.45f, 4 * u + h * 0.23f, h * 0.28f, true, kAdInk, h * 0.85f);
  desktop::WriteText(r, f, "This is a 320x50 test ad.", w * 0.58f, h / 2, h * 0.32f, false, kAdInk, w * 0.7f);
}

void PaintTestFullScreenAd(Raster& r, Fonts& f, float u, const std::string& kind) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  r.Fill(0, 0, w, h, [&](P2 p) { return desktop::sdf::Box(p, 0, 0, w, h, 0); },
         [&](P2 p) { return Mix(desktop::Hex(0x263238), desktop::Hex(0x101418), p.y / h); });
  const float badgeW = std::min(w * 0.3f, 320 * u), badgeH = badgeW * 0.3f;
  r.RoundRect((w - badgeW) / 2, h * 0.3f - badgeH / 2, badgeW, badgeH, badgeH * 0.2f, kAdBadge);
  desktop::WriteText(r, f, "Test Ad", w / 2, h * 0.3f, badgeH * 0.55f, true, kAdInk, badgeW * 0.9f);
  desktop::WriteText(r, f, kind, w / 2, h * 0.5f, 44 * u, true, kAdPaper, w * 0.8f);
  desktop::WriteText(r, f, "Adverts from the test network. Close it with the cross.", w / 2, h * 0.62f, 22 * u,
                     false, desktop::Hex(0xB0BEC5), w * 0.8f);
}

void PaintTestAdClose(Raster& r, Fonts&, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(w, h) / 2 - u;
  r.Circle(w / 2, h / 2, radius, desktop::Hex(0x000000, 0.75f));
  r.Ring(w / 2, h / 2, radius, 1.2f * u, kAdPaper);
  const float arm = radius * 0.42f;
  r.Line({w / 2 - arm, h / 2 - arm}, {w / 2 + arm, h / 2 + arm}, 2.4f * u, kAdPaper);
  r.Line({w / 2 - arm, h / 2 + arm}, {w / 2 + arm, h / 2 - arm}, 2.4f * u, kAdPaper);
}

}  // namespace art
