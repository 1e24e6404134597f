#include "ads/AppOpenAdController.h"

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace OV {
namespace {
int64_t Now() { return engine::Device::current().NowUnixMs(); }
}  // namespace

void AppOpenAdController::Awake() {
  std::weak_ptr<AppOpenAdController*> weak = self_;
  listener_ = sdk::AppStateEventNotifier::AddAppStateChanged([weak](sdk::AppState state) {
    if (auto self = weak.lock()) (*self)->OnAppStateChanged(state);
  });
}

void AppOpenAdController::Start() {
  _adUnitId = AppData::GetAppOpenAdUnitId();
  std::weak_ptr<AppOpenAdController*> weak = self_;
  sdk::MobileAds::Initialize([weak](const sdk::InitializationStatus&) {
    auto self = weak.lock();
    if (!self) return;
    (*self)->logger.Log("App Open Ad Sdk Initialized");
    (*self)->LoadAppOpenAd();
  });
}

void AppOpenAdController::OnDestroy() {
  sdk::AppStateEventNotifier::RemoveAppStateChanged(listener_);
  if (appOpenAd) appOpenAd->Destroy();
  appOpenAd.reset();
  self_.reset();
}

void AppOpenAdController::LoadAppOpenAd() {
  if (appOpenAd) {
    appOpenAd->Destroy();
    appOpenAd.reset();
  }
  logger.Log("Loading the app open ad.");
  const int ask = ++loadsAsked_;
  std::weak_ptr<AppOpenAdController*> weak = self_;
  sdk::AppOpenAd::Load(_adUnitId, sdk::ScreenOrientation::LandscapeRight, sdk::AdRequest{},
                       [weak, ask](std::shared_ptr<sdk::AppOpenAd> ad, std::optional<sdk::AdError> error) {
                         auto self = weak.lock();
                         if (!self || (*self)->loadsAsked_ != ask) {
                           if (ad) ad->Destroy();
                           return;
                         }
                         AppOpenAdController& c = **self;
                         if (error || !ad) {
                           c.logger.Error("app open ad failed to load an ad with error : " +
                                          (error ? error->ToString() : std::string()));
                           return;
                         }
                         c.logger.Log("App open ad loaded with response : " + ad->GetResponseInfo().ToString());
                         c._expireTime = Now() + kFreshForMs;
                         c.appOpenAd = ad;
                         c.RegisterEventHandlers(ad);
                       });
}

void AppOpenAdController::RegisterEventHandlers(const std::shared_ptr<sdk::AppOpenAd>& ad) {
  // The advert lives with the controller, so the handlers may use the logger directly
  // only through the controller's token.
  std::weak_ptr<AppOpenAdController*> weak = self_;
  auto log = [weak](const std::string& line, bool error = false) {
    auto self = weak.lock();
    if (!self) return;
    if (error)
      (*self)->logger.Error(line);
    else
      (*self)->logger.Log(line);
  };
  ad->OnAdPaid = [log](sdk::AdValue value) {
    log("App open ad paid " + std::to_string(value.Value) + " " + value.CurrencyCode + ".");
  };
  ad->OnAdImpressionRecorded = [log] { log("App open ad recorded an impression."); };
  ad->OnAdClicked = [log] { log("App open ad was clicked."); };
  ad->OnAdFullScreenContentOpened = [log] { log("App open ad full screen content opened."); };
  ad->OnAdFullScreenContentClosed = [log] { log("App open ad full screen content closed."); };
  ad->OnAdFullScreenContentFailed = [log](sdk::AdError error) {
    log("App open ad failed to open full screen content with error : " + error.ToString(), true);
  };
}

bool AppOpenAdController::IsAdAvailable() {
  logger.Log("appOpenAd: " + (appOpenAd ? appOpenAd->ToString() : std::string()));
  const bool loaded = appOpenAd && appOpenAd->IsLoaded();
  if (appOpenAd) logger.Log(std::string("appOpenAd.IsLoaded(): ") + (loaded ? "True" : "False"));
  const bool fresh = Now() < _expireTime;
  logger.Log(std::string("DateTime.Now < _expireTime: ") + (fresh ? "True" : "False"));
  return loaded && fresh;
}

void AppOpenAdController::OnAppStateChanged(sdk::AppState state) {
  logger.Log(std::string("App State changed to : ") + sdk::AppStateName(state));
  if (state == sdk::AppState::Foreground) {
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
