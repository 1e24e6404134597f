// The full-screen advert shown at the app's trigger points, one for the whole process:
// the shared `interstitialAds` of OV::Utils. Until the advertising SDK is wired in,
// nothing is ever requested, so no advert is ready to show.
#pragma once

#include "shell/Logger.h"

namespace OV {

class InterstitialAds {
 public:
  void RequestInterstitial();
  // Shows the loaded advert when interstitials are on; otherwise says it does not.
  void TryShowingInterstitialAds();

 private:
  Logger logger{"InterstitialAds"};
};

}  // namespace OV
