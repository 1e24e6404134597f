// The advertising pieces of the main scene: the house-advert panel (it rests off the
// right edge under the top bar and slides in while the bar is open), and the object
// carrying the banner and interstitial requests and the app-open adverts.
#include "ads/AdsController.h"
#include "ads/AdsPanel.h"
#include "ads/AnimEvents.h"
#include "ads/AppOpenAdController.h"
#include "platform/core/Engine.h"
#include "platform/ui/Widgets.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"

namespace scenes {
using namespace layout;

namespace {
constexpr float kAdvertW = 300;
constexpr float kAdvertH = 150;
constexpr float kAdvertMargin = 20;
}  // namespace

engine::GameObject* BuildAds(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* panelObject = scene.CreateObject("AdsPanel", canvas);
  panelObject->size = {kAdvertW, kAdvertH};
  auto* animator = panelObject->AddComponent<engine::Animator>();
  animator->states["adsPanelShow"] = {{-(kAdvertW + kAdvertMargin), 0}, 1, 0.25f};
  animator->states["adsPanelHide"] = {{0, 0}, 1, 0.25f};
  auto* panel = panelObject->AddComponent<OV::AdsPanel>();

  engine::GameObject* advert = scene.CreateObject("AdvertButton", panelObject);
  advert->size = {kAdvertW, kAdvertH};
  advert->AddComponent<engine::Image>();
  auto* button = advert->AddComponent<engine::Button>();
  button->onClick.AddListener([panel] { panel->DownloadAdsApplication(); });
  panel->openAdvertButton = button;
  AddPlacing(canvas, [panelObject](const ScreenPlan& plan) {
    panelObject->localPosition = {plan.view.x, plan.keyboardY, 0};
  });

  engine::GameObject* ads = scene.CreateObject("Ads", canvas);
  ads->AddComponent<OV::AdsController>();
  ads->AddComponent<OV::AppOpenAdController>();
  ads->AddComponent<OV::AnimEvents>();
  return panelObject;
}

}  // namespace scenes
