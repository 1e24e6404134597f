// App-open adverts: a full-screen advert shown when the user brings the app back to the
// foreground. The controller initialises the advertising SDK at scene start, holds at
// most one advert, throws it away and loads a fresh one each time the app goes to the
// background, and on the return shows the one it holds when that is loaded, younger
// than four hours (local clock) and app-open adverts are switched on.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/sdk/AdsSdk.h"
#include "base/Logger.h"

namespace OV {

class AppOpenAdController : public engine::Component {
  SONARIS_COMPONENT(AppOpenAdController)
 public:
  static constexpr int64_t kFreshForMs = 4LL * 60 * 60 * 1000;

  AppOpenAdController() = default;
  AppOpenAdController(const AppOpenAdController& o) : engine::Component(o) {}

  Logger logger{"AppOpenAdController"};
  std::string _adUnitId;
  // Unix milliseconds on the device's clock; the earliest time until an advert arrives.
  int64_t _expireTime = std::numeric_limits<int64_t>::min();
  std::shared_ptr<sdk::AppOpenAd> appOpenAd;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void LoadAppOpenAd();
  bool IsAdAvailable();
  void ShowAppOpenAd();
  void RegisterEventHandlers(const std::shared_ptr<sdk::AppOpenAd>& ad);
  void OnAppStateChanged(sdk::AppState state);

 private:
  size_t listener_ = 0;
  // Only the answer to the latest load is held: an older one answering late would be
  // an advert from before the last change to the background.
  int loadsAsked_ = 0;
};

}  // namespace OV
