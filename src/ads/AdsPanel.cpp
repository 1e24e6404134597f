/*
 * Fetches the remote advert configuration, copies its switches into AppData and, when the home
 * screen advert is on, downloads the picture that the panel shows. Start launches one routine for
 * the configuration; its result goes through ProcessAdInfo to SetAdData, which may launch a second
 * routine for the picture. The two halves meet in advertTexture: until a download has filled it,
 * showing and hiding do nothing. The link kept by SetAdData is what DownloadAdsApplication later
 * opens.
 */
#include "ads/AdsPanel.h"

#include <algorithm>
#include <cctype>

#include "BuildSettings.h"
#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/net/Web.h"
#include "platform/net/WebRequest.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {
namespace {

}  // namespace

AdsPanel::AdsPanel() {
  engine::Web& web = engine::Web::current();
  URL_ADS_CONFIG = web.Address(settings::kAdsConfigHost, "/r/velmora/ads_config.json");
  URL_ADS_CONFIG_IOS = web.Address(settings::kAdsConfigHost, "/r/velmora/ios/ads_config.json");
}

void AdsPanel::Start() { StartRoutine(GetAdsConfig(Utils::IsIPhone() ? URL_ADS_CONFIG_IOS : URL_ADS_CONFIG)); }

// The address is taken by value because the routine outlives the call: its frame needs its own
// copy after the first suspension. A failed request ends here with an error in the log, and the
// switches keep their values.
engine::Routine AdsPanel::GetAdsConfig(std::string url) {
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
  request->Send();
  engine::WaitUntil done{[request] { return request->isDone(); }};
  co_await done;
  if (request->result() != engine::WebRequest::Result::Success) {
    logger.Error(request->error());
    co_return;
  }
  logger.Log("Received ads config from Github" + request->text());
  std::string why;
  std::optional<engine::JsonNode> config = engine::JsonNode::Parse(request->text(), why);
  // A file that is not a JSON object leaves every switch as it was.
  if (!config) {
    logger.Error("Ads config is not JSON: " + why);
    co_return;
  }
  if (!config->IsObject()) {
    logger.Error("Ads config is not a JSON object");
    co_return;
  }
  ProcessAdInfo(*config);
}

// The three switches are written before the home advert is looked at, so they take effect whatever
// becomes of its link or picture.
void AdsPanel::ProcessAdInfo(const engine::JsonNode& adConfig) {
  AppData::SHOW_INTERSTITIAL_ADS = isInterstitialAdsEnabled(adConfig);
  AppData::SHOW_BANNER_ADS = isBannerAdsEnabled(adConfig);
  AppData::SHOW_APP_OPEN_ADS = isAppOpenAdEnabled(adConfig);
  if (isHomeScreenAdEnabled(adConfig)) {
    logger.Log("Loading home screen ads image");
    SetAdData(adConfig["homeScreenAdInfo"]);
  }
}

bool AdsPanel::ReadFlag(const engine::JsonNode& jsonObj, const char* key) {
  engine::JsonNode value = jsonObj[key];
  logger.Log(std::string(key) + value.Value());
  return value.AsBool();
}

bool AdsPanel::isInterstitialAdsEnabled(const engine::JsonNode& jsonObj) {
  return ReadFlag(jsonObj, "isInterstitialAdEnabled");
}
bool AdsPanel::isBannerAdsEnabled(const engine::JsonNode& jsonObj) { return ReadFlag(jsonObj, "isBannerAdEnabled"); }
bool AdsPanel::isAppOpenAdEnabled(const engine::JsonNode& jsonObj) { return ReadFlag(jsonObj, "isAppOpenAdEnabled"); }

bool AdsPanel::isHomeScreenAdEnabled(const engine::JsonNode& jsonObj) {
  logger.Log("Checking home screen adverts");
  return jsonObj["isHomeScreenAdEnabled"].AsBool();
}

void AdsPanel::SetAdData(const engine::JsonNode& adInfo) {
  // Stored before any check, so a new configuration replaces the earlier link even when no picture
  // is fetched for it.
  link = adInfo["link"].Value();
  std::string imgUrl = adInfo["imgUrl"].Value();
  logger.Log("Link: " + link);
  logger.Log("imgUrl: " + imgUrl);
  // An advert with nowhere to lead is not shown: its picture is not even fetched.
  if (link.empty()) return;
  if (IsLinkToPlayStore(link)) {
    ProcessPlayStoreAdInfo(adInfo);
    return;
  }
  StartRoutine(DownloadImage(imgUrl));
}

bool AdsPanel::IsLinkToPlayStore(const std::string& text) const {
  size_t at = text.find(settings::kPlayStoreHost);
  return at != std::string::npos && at > 0;
}

void AdsPanel::ProcessPlayStoreAdInfo(const engine::JsonNode& adInfo) {
  if (!IsAppInstalled(GetAppPackageName(link))) StartRoutine(DownloadImage(adInfo["imgUrl"].Value()));
}

// Takes what follows the first '=': "details?id=com.a.b" gives "com.a.b". Text without one comes
// back whole.
std::string AdsPanel::GetAppPackageName(const std::string& text) {
  size_t eq = text.find('=');
  return eq == std::string::npos ? text : text.substr(eq + 1);
}

// Answers false off Android and when the package query throws, so in both cases the caller goes on
// to download the picture.
bool AdsPanel::IsAppInstalled(const std::string& bundleID) {
  logger.Log("Bundle ID: " + bundleID);
  if (!Utils::IsAndroid()) return false;
  bool launchIntent = false;
  try {
    logger.Log("Asking package manager");
    launchIntent = engine::Device::current().HasLaunchIntent(bundleID);
  } catch (const std::exception& e) {
    logger.Log(std::string("Error occured") + e.what());
    launchIntent = false;
  }
  logger.Log(launchIntent ? "Advert App Already installed" : "Advert App not installed");
  return launchIntent;
}

engine::Routine AdsPanel::DownloadImage(std::string imgUrl) {
  logger.Log("Downloading Ad Image: " + imgUrl);
  std::string address = engine::Web::current().Redirected(settings::kAdsConfigHost, imgUrl);
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::GetTexture(address);
  request->Send();
  // The lambda holds its own shared reference to the request, so the condition can be polled on
  // later frames.
  engine::WaitUntil done{[request] { return request->isDone(); }};
  co_await done;
  if (request->result() != engine::WebRequest::Result::Success) {
    logger.Log(request->error());
    co_return;
  }
  // Reached only on success, so a failed download leaves the earlier texture in place. It is set
  // even without a button, since canShowAdvert looks at the texture alone.
  advertTexture = request->texture();
  engine::Sprite sprite{"advert", advertTexture};
  logger.Log("Created sprite from imgURL");
  if (openAdvertButton)
    if (auto* image = openAdvertButton->gameObject()->GetComponent<engine::Image>()) image->sprite = sprite;
}

bool AdsPanel::canShowAdvert() {
  if (!advertTexture) {
    logger.Log("Advert texture is null");
    return false;
  }
  if (isAdvertAppInstalled) {
    logger.Log("Cannot show ads because the app in the advertisement is already installed.");
    return false;
  }
  return true;
}

void AdsPanel::ShowAdsPanel() {
  if (canShowAdvert() && !isAdsPanelShown) {
    logger.Log("Show ads bar");
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("adsPanelShow");
    // The flag changes even when there is no animator, and it makes a second call in a row do
    // nothing.
    isAdsPanelShown = true;
  }
}

void AdsPanel::HideAdsPanel() {
  if (canShowAdvert() && isAdsPanelShown) {
    logger.Log("Hide ads bar");
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("adsPanelHide");
    isAdsPanelShown = false;
  }
}

void AdsPanel::DownloadAdsApplication() {
  // The link comes from a file on the web: the link policy decides what opens.
  std::string why = Utils::OpenURL(link);
  // A non-empty answer is the reason for a refusal; an empty one logs nothing.
  if (!why.empty()) logger.Error("Not opening the advert link " + link + ": " + why);
}

}  // namespace OV
