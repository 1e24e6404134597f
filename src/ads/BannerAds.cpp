/*
 * Creates the top banner and asks for its advert. The SDK answers through one of two events,
 * loaded or failed, and both are only logged.
 */
#include "ads/BannerAds.h"

#include "base/AppData.h"

namespace OV {

void BannerAds::RequestBanner() {
  std::string unit = AppData::GetBannerAdUnitId();
  bannerView = std::make_shared<sdk::BannerView>(unit, sdk::AdSize::Banner(), sdk::AdPosition::Top);
  // Both listeners are attached before LoadAd, so even an immediate answer is heard.
  bannerView->OnAdLoaded.AddListener(
      life_.Bind([this](const void* s, const sdk::AdEventArgs& a) { HandleOnAdLoaded(s, a); }));
  bannerView->OnAdFailedToLoad.AddListener(
      life_.Bind([this](const void* s, const sdk::AdEventArgs& a) { HandleOnAdFailedToLoad(s, a); }));
  bannerAdRequest = sdk::AdRequest{};
  bannerView->LoadAd(bannerAdRequest);
}

void BannerAds::HandleOnAdLoaded(const void*, const sdk::AdEventArgs&) { logger.Log("HandleOnAdLoaded event received."); }

void BannerAds::HandleOnAdFailedToLoad(const void*, const sdk::AdEventArgs&) {
  logger.Error("HandleOnAdFailedToLoad event received.");
}

}  // namespace OV
