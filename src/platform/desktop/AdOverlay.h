// The test ad network's adverts as the desktop shows them, above the scene: the loaded
// banner, 320 x 50 at the top edge, and a full-screen advert with its close button. The
// pictures are named here and painted by whoever registers them; the rects are in design
// space, within the view the screen shows. A full-screen advert takes every pointer,
// and a press on its close button closes it. Depends on the ad network stand-in.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace desktop {

inline constexpr const char* kBannerAdPicture = "testBannerAd";
inline constexpr const char* kInterstitialAdPicture = "testInterstitialAd";
inline constexpr const char* kAppOpenAdPicture = "testAppOpenAd";
inline constexpr const char* kAdClosePicture = "testAdClose";

struct AdOverlayItem {
  std::string picture;
  engine::Rect rect;
};

// What covers the scene now, bottom first.
std::vector<AdOverlayItem> AdOverlay();

// A pointer going down at design point `p`: true when an advert takes it (it closes a
// full-screen advert when it lands on the close button).
bool AdOverlayTakesPointer(engine::Vec2 p);

}  // namespace desktop
