// The banner at the top edge of the screen: requested once when the main scene starts,
// then left to the advertising SDK for the rest of the run. One per engine, the shared
// `bannerAds` of OV::Utils.
#pragma once

#include <memory>

#include "platform/core/Liveness.h"
#include "platform/sdk/AdsSdk.h"
#include "base/Logger.h"

namespace OV {

class BannerAds {
 public:
  std::shared_ptr<sdk::BannerView> bannerView;
  sdk::AdRequest bannerAdRequest;
  Logger logger{"BannerAds"};

  void RequestBanner();
  void HandleOnAdLoaded(const void* sender, const sdk::AdEventArgs& args);
  void HandleOnAdFailedToLoad(const void* sender, const sdk::AdEventArgs& args);

 private:
  // The banner's events reach this object only while it lives (a reset engine drops it).
  engine::Liveness life_;
};

}  // namespace OV
