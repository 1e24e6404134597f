/*
 * Lists the pictures to draw for the adverts now showing and tells whether a pointer press belongs
 * to one of them. Both functions ask sdk::AdNetwork anew at each call and keep no state. They
 * share CloseRect, so the listed button and the area that reacts to a press stay the same.
 */
#include "platform/desktop/AdOverlay.h"

#include "platform/input/Camera.h"
#include "platform/sdk/AdsSdk.h"

namespace desktop {
namespace {

constexpr float kClose = 64;
constexpr float kCloseMargin = 24;

engine::Rect CloseRect() {
  // In a view 1280 wide the left edge is 1280 - 64 - 24 = 1192.
  return {engine::Camera::ViewSize().x - kClose - kCloseMargin, kCloseMargin, kClose, kClose};
}

}  // namespace

std::vector<AdOverlayItem> AdOverlay() {
  std::vector<AdOverlayItem> items;
  sdk::AdNetwork& net = sdk::AdNetwork::Get();
  const engine::Vec2 view = engine::Camera::ViewSize();
  if (auto banner = net.shownBanner()) {
    const auto size = banner->size();
    const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    const float y = banner->position() == sdk::AdPosition::Top ? 0 : view.y - h;
    items.push_back({kBannerAdPicture, {(view.x - w) / 2, y, w, h}});
  }
  if (auto kind = net.showing()) {
    items.push_back({*kind == sdk::AdKind::AppOpen ? kAppOpenAdPicture : kInterstitialAdPicture,
                     {0, 0, view.x, view.y}});
    items.push_back({kAdClosePicture, CloseRect()});
  }
  return items;
}

bool AdOverlayTakesPointer(engine::Vec2 p) {
  sdk::AdNetwork& net = sdk::AdNetwork::Get();
  // While this kind shows, it takes every press; one inside CloseRect also closes it.
  if (net.showing()) {
    if (CloseRect().Contains(p)) net.CloseShowing();
    return true;
  }
  for (const AdOverlayItem& item : AdOverlay())
    if (item.rect.Contains(p)) return true;  // the banner: a press on it is the network's
  return false;
}

}  // namespace desktop
