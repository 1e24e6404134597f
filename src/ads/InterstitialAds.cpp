/*
 * Keeps one interstitial object and loads it again after each showing. RequestInterstitial must
 * run first: it creates the object, attaches the listeners and starts the first load.
 * TryShowingInterstitialAds shows what has loaded, and the closed event leads to ReloadAd, which
 * readies the next.
 */
#include "ads/InterstitialAds.h"

#include "base/AppData.h"

namespace OV {

void InterstitialAds::RequestInterstitial() {
  interstitialAd = std::make_shared<sdk::InterstitialAd>(AppData::GetInterstitialAdUnitId());
  interstitialAd->OnAdLoaded.AddListener(
      life_.Bind([this](const void* s, const sdk::AdEventArgs& a) { HandleOnAdLoaded(s, a); }));
  interstitialAd->OnAdFailedToLoad.AddListener(
      life_.Bind([this](const void* s, const sdk::AdEventArgs& a) { HandleOnAdFailedToLoad(s, a); }));
  interstitialAd->OnAdOpening.AddListener(
      life_.Bind([this](const void* s, const sdk::AdEventArgs& a) { HandleOnAdOpened(s, a); }));
  interstitialAd->OnAdClosed.AddListener(life_.Bind([this](const void* s, const sdk::AdEventArgs& a) { ReloadAd(s, a); }));
  interstitialAdRequest = sdk::AdRequest{};
  interstitialAd->LoadAd(interstitialAdRequest);
}

void InterstitialAds::TryShowingInterstitialAds() {
  // The null test covers a trigger that comes before RequestInterstitial. Nothing is queued: a
  // request made while loading is just logged.
  if (AppData::SHOW_INTERSTITIAL_ADS && interstitialAd && interstitialAd->IsLoaded()) {
    interstitialAd->Show();
    logger.Log("Showing interstitial ads");
  } else {
    logger.Log("Not showing interstitial ads");
  }
}

void InterstitialAds::HandleOnAdLoaded(const void*, const sdk::AdEventArgs&) {
  logger.Log("Interstital: HandleOnAdLoaded event received.");
}

void InterstitialAds::HandleOnAdFailedToLoad(const void*, const sdk::AdEventArgs&) {
  logger.Error("Interstital: HandleOnAdFailedToLoad event received.");
}

void InterstitialAds::HandleOnAdOpened(const void*, const sdk::AdEventArgs&) {
  logger.Log("Interstital: HandleOnAdOpened event received.");
}

void InterstitialAds::ReloadAd(const void*, const sdk::AdEventArgs&) {
  // Loads into the same object, so the listeners attached in RequestInterstitial serve every later
  // advert too.
  if (interstitialAd) interstitialAd->LoadAd(interstitialAdRequest);
}

}  // namespace OV
