#include "ads/InterstitialAds.h"

namespace OV {

void InterstitialAds::RequestInterstitial() {}

void InterstitialAds::TryShowingInterstitialAds() { logger.Log("Not showing interstitial ads"); }

}  // namespace OV
