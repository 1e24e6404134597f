// The remote advertising configuration and the house advert. At scene start it fetches
// the configuration (a JSON file on the maker's static web host) and copies its three
// switches into AppData; it also loads the house advert the file describes: a picture
// on a panel that slides in when the top bar opens and out when it closes, and a link
// that pressing the picture opens. A store link to an app the device already has
// loads no picture, so the panel never shows.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/json/Json.h"
#include "platform/ui/Texture.h"
#include "base/Logger.h"

namespace engine {
class Button;
}

namespace OV {

class AdsPanel : public engine::Component {
  SONARIS_COMPONENT(AdsPanel)
 public:
  AdsPanel();

  Logger logger{"AdsPanel"};
  bool isAdsPanelShown = false;
  std::shared_ptr<const engine::Texture> advertTexture;
  std::string link;
  std::string URL_ADS_CONFIG;
  std::string URL_ADS_CONFIG_IOS;
  // Set in the scene: the button showing the advert picture; its press opens the link.
  engine::Button* openAdvertButton = nullptr;
  bool isAdvertAppInstalled = false;

  void Start() override;
  engine::Routine GetAdsConfig(std::string url);
  void ProcessAdInfo(const engine::JsonNode& adConfig);
  bool isInterstitialAdsEnabled(const engine::JsonNode& jsonObj);
  bool isBannerAdsEnabled(const engine::JsonNode& jsonObj);
  bool isAppOpenAdEnabled(const engine::JsonNode& jsonObj);
  bool isHomeScreenAdEnabled(const engine::JsonNode& jsonObj);
  void SetAdData(const engine::JsonNode& adInfo);
  bool IsLinkToPlayStore(const std::string& link) const;
  void ProcessPlayStoreAdInfo(const engine::JsonNode& adInfo);
  static std::string GetAppPackageName(const std::string& link);
  bool IsAppInstalled(const std::string& bundleID);
  engine::Routine DownloadImage(std::string imgUrl);
  bool canShowAdvert();
  void ShowAdsPanel();
  void HideAdsPanel();
  void DownloadAdsApplication();

 private:
  bool ReadFlag(const engine::JsonNode& jsonObj, const char* key);
};

}  // namespace OV
