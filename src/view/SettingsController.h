// The settings bar: slides in and out, shows the app's version, and its buttons lead
// away from the keyboard (mail to the maker, rating, the maker's other app, privacy
// policy, licence, an interstitial advert, sharing the app).
#pragma once

#include "platform/core/Component.h"
#include "base/Logger.h"

namespace engine {
class Text;
}

namespace OV {

class SettingsController : public engine::Component {
  SONARIS_COMPONENT(SettingsController)
 public:
  Logger logger{"SettingsController"};
  engine::Text* ReleaseText = nullptr;  // may be absent

  void Start() override;

  void OpenSettingsBar();
  void CloseSettingsBar();
  void SendEmail();
  void RateApp();
  void DownloadSorvanta();
  void VisitPublisher();
  void OpenEula();
  void ShowInterstitialAds();
  void ShareApp();
};

}  // namespace OV
