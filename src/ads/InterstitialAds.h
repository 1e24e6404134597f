// The full-screen advert shown at the app's trigger points (opening the top bar, the
// settings bar's advert button, animation events): loaded in the background when the
// main scene starts, shown whenever it is asked for while one is loaded and
// interstitials are switched on, and loaded again each time the user closes it. One per
// engine, the shared `interstitialAds` of OV::Utils.
#pragma once

#include <memory>

#include "platform/core/Liveness.h"
#include "platform/sdk/AdsSdk.h"
#include "base/Logger.h"

namespace OV {

class InterstitialAds {
 public:
  std::shared_ptr<sdk::InterstitialAd> interstitialAd;
  // Kept for every reload.
  sdk::AdRequest interstitialAdRequest;
  Logger logger{"InterstitialAds"};

  void RequestInterstitial();
  // Shows the loaded advert when interstitials are on; otherwise says it does not.
  void TryShowingInterstitialAds();

  void HandleOnAdLoaded(const void* sender, const sdk::AdEventArgs& args);
  void HandleOnAdFailedToLoad(const void* sender, const sdk::AdEventArgs& args);
  void HandleOnAdOpened(const void* sender, const sdk::AdEventArgs& args);
  // On closing: the next advert is loaded at once with the same request.
  void ReloadAd(const void* sender, const sdk::AdEventArgs& args);

 private:
  // The advert's events reach this object only while it lives (a reset engine drops it).
  engine::Liveness life_;
};

}  // namespace OV
