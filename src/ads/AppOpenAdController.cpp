/*
 * Ties one held advert to the app's state changes. Awake subscribes to them, and Start initialises
 * the SDK, whose answer starts the first load. After that OnAppStateChanged drives everything:
 * Foreground may show the held advert, any other state replaces it. appOpenAd and _expireTime are
 * set together when a load answers, and loadsAsked_ decides which answer counts.
 */
#include "ads/AppOpenAdController.h"

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace OV {
namespace {
int64_t Now() { return engine::Device::current().NowUnixMs(); }
}  // namespace

void AppOpenAdController::Awake() {
  listener_ = sdk::AppStateEventNotifier::AddAppStateChanged(Bind([this](sdk::AppState state) { OnAppStateChanged(state); }));
}

void AppOpenAdController::Start() {
  _adUnitId = AppData::GetAppOpenAdUnitId();
  sdk::MobileAds::Initialize(Bind([this](const sdk::InitializationStatus&) {
    logger.Log("App Open Ad Sdk Initialized");
    LoadAppOpenAd();
  }));
}

// Unsubscribes before dropping the advert, so no later state change can start a load for a
// controller that is going.
void AppOpenAdController::OnDestroy() {
  sdk::AppStateEventNotifier::RemoveAppStateChanged(listener_);
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
}

void AppOpenAdController::LoadAppOpenAd() {
  if (appOpenAd) {
    appOpenAd->Destroy();
    appOpenAd.reset();
  }
  logger.Log("Loading the app open ad.");
  // Numbers each load. With loads 1 and 2 both unanswered, loadsAsked_ is 2, so the answer to 1
  // fails the comparison below and its advert is destroyed instead of replacing the newer one.
  const int ask = ++loadsAsked_;
  // An advert that answers a load no longer wanted (the controller went, or asked again)
  // is given back at once.
  auto giveBack = [](std::shared_ptr<sdk::AppOpenAd> ad, const std::optional<sdk::AdError>&) {
    if (ad) ad->Destroy();
  };
  sdk::AppOpenAd::Load(_adUnitId, sdk::ScreenOrientation::LandscapeRight, sdk::AdRequest{},
                       Bind(
                           [this, ask, giveBack](std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::AdError> error) {
                             if (loadsAsked_ != ask) return giveBack(ad, error);
                             // The old advert was dropped before asking, so a failure leaves
                             // appOpenAd empty; nothing is retried here.
                             if (error || !ad) {
                               logger.Error("app open ad failed to load an ad with error : " +
                                            (error ? error->ToString() : std::string()));
                               return;
                             }
                             logger.Log("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
                             // The four hours run from arrival, not from the request: an advert
                             // arriving at 10:00 counts as fresh until just before 14:00.
                             _expireTime = Now() + kFreshForMs;
                             appOpenAd = ad;
                             RegisterEventHandlers(ad);
                           },
                           giveBack));
}

void AppOpenAdController::RegisterEventHandlers(const std::shared_ptr<sdk::AppOpenAd>& ad) {
  // The advert's events may come after the controller went: they log only while it lives.
  auto log = Bind([this](const std::string& line, bool error) {
    if (error)
      logger.Error(line);
    else
      logger.Log(line);
  });
  // The handlers capture log but not ad; an advert whose own handlers held a shared pointer to it
  // would keep itself alive.
  ad->OnAdPaid = [log](sdk::AdValue value) {
    log("App open ad paid " + std::to_string(value.Value) + " " + value.CurrencyCode + ".", false);
  };
  ad->OnAdImpressionRecorded = [log] { log("App open ad recorded an impression.", false); };
  ad->OnAdClicked = [log] { log("App open ad was clicked.", false); };
  ad->OnAdFullScreenContentOpened = [log] { log("App open ad full screen content opened.", false); };
  ad->OnAdFullScreenContentClosed = [log] { log("App open ad full screen content closed.", false); };
  ad->OnAdFullScreenContentFailed = [log](sdk::AdError error) {
    log("App open ad failed to open full screen content with error : " + error.ToString(), true);
  };
}

bool AppOpenAdController::IsAdAvailable() {
  logger.Log("appOpenAd: " + (appOpenAd ? appOpenAd->ToString() : std::string()));
  const bool loaded = appOpenAd && appOpenAd->IsLoaded();
  if (appOpenAd) logger.Log(std::string("appOpenAd.IsLoaded(): ") + (loaded ? "True" : "False"));
  // Dropping an advert does not reset _expireTime, so this can be true with nothing held; that is
  // why loaded must hold as well.
  const bool fresh = Now() < _expireTime;
  logger.Log(std::string("DateTime.Now < _expireTime: ") + (fresh ? "True" : "False"));
  return loaded && fresh;
}

void AppOpenAdController::OnAppStateChanged(sdk::AppState state) {
  logger.Log(std::string("App State changed to : ") + sdk::AppStateName(state));
  if (state == sdk::AppState::Foreground) {
    // IsAdAvailable comes first, so its log lines are written even when the switch is off.
    if (IsAdAvailable() && AppData::SHOW_APP_OPEN_ADS) ShowAppOpenAd();
  } else {
    LoadAppOpenAd();
  }
}

void AppOpenAdController::ShowAppOpenAd() {
  if (appOpenAd && appOpenAd->CanShowAd()) {
    logger.Log("Showing app open ad.");
    appOpenAd->Show();
  } else {
    logger.Error("App open ad is not ready yet.");
  }
}

}  // namespace OV
