/*
 * Hands an animation event on to the shared interstitial, which decides whether to show.
 */
#include "ads/AnimEvents.h"

#include "ads/InterstitialAds.h"
#include "shell/Utils.h"

namespace OV {

void AnimEvents::ShowInterstitialAds() {
  logger.Log("Show interstitial Ads");
  Utils::interstitialAds().TryShowingInterstitialAds();
}

}  // namespace OV
