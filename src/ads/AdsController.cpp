/*
 * Each switch is read once, when this component starts, and one that is off leaves just a log
 * line, so turning it on later requests nothing from here.
 */
#include "ads/AdsController.h"

#include "ads/BannerAds.h"
#include "ads/InterstitialAds.h"
#include "base/AppData.h"
#include "shell/Utils.h"

namespace OV {

void AdsController::Start() {
  if (AppData::SHOW_BANNER_ADS) {
    Utils::bannerAds().RequestBanner();
    logger.Log("Loading banner ads");
  } else {
    logger.Log("Banner ads loading disabled");
  }
  if (AppData::SHOW_INTERSTITIAL_ADS) {
    Utils::interstitialAds().RequestInterstitial();
    logger.Log("Loading interstitial ads");
  } else {
    logger.Log("Interstitial ads loading disabled");
  }
}

}  // namespace OV
