/*
 * Turns the presses on the settings bar into calls on Utils and the shared services; the handlers
 * keep no state between presses. Start fills in the version text once, and the bar's sliding is
 * left to the animator on the same object.
 */
#include "view/SettingsController.h"

#include <string>

#include "BuildSettings.h"
#include "ads/InterstitialAds.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "shell/FirebaseAnalytics.h"
#include "shell/Social.h"
#include "shell/Utils.h"

namespace OV {
namespace {
// Without an Animator on the object the call does nothing. The component must already sit on an
// object, since that pointer is used unchecked.
void Play(engine::Component* c, const std::string& state) {
  if (auto* animator = c->gameObject()->GetComponent<engine::Animator>()) animator->Play(state);
}
}  // namespace

void SettingsController::Start() {
  if (ReleaseText) ReleaseText->text = Utils::GetAppVersion();
}

void SettingsController::OpenSettingsBar() { Play(this, "SettingsBarShow"); }
void SettingsController::CloseSettingsBar() { Play(this, "SettingsBarHide"); }

void SettingsController::SendEmail() {
  Utils::SendEMail(settings::kSupportEmail, std::string("Velmora[") + (Utils::IsIPhone() ? "iOS" : "Android") + "]");
}

void SettingsController::RateApp() { Utils::Rate(); }

void SettingsController::DownloadSorvanta() {
  Utils::OpenURL(std::string("market://details?id=") + settings::kOtherAppPackageId);
  // Logged on each press, whether or not the link opened: OpenURL's answer is not looked at.
  Utils::firebaseAnalytics().LogEvent(FirebaseAnalytics::SELECT_CONTENT);
}

// The page behind this handler is the privacy policy.
void SettingsController::VisitPublisher() { Utils::OpenURL(settings::kPrivacyPolicyUrl); }
void SettingsController::OpenEula() { Utils::OpenURL(settings::kEulaUrl); }

void SettingsController::ShowInterstitialAds() {
  logger.Log("Show interstitial Ads");
  Utils::interstitialAds().TryShowingInterstitialAds();
}

void SettingsController::ShareApp() { StartRoutine(Utils::social().Share()); }

}  // namespace OV
