#include "platform/sdk/AdLayer.h"

#include "platform/core/GameObject.h"
#include "platform/input/CloseOnBack.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/ui/SceneLayout.h"
#include "platform/ui/Widgets.h"

namespace sdk {
namespace {

constexpr float kClose = 64;
constexpr float kCloseMargin = 24;

engine::GameObject* AddPicture(engine::Scene& scene, const char* name, engine::GameObject* parent, engine::Rect at,
                               const char* picture) {
  engine::GameObject* o = scene.CreateObject(name, parent);
  o->localPosition = {at.x, at.y, 0};
  o->size = {at.w, at.h};
  o->AddComponent<engine::Image>()->sprite = {picture};
  return o;
}

}  // namespace

AdLayer& AdLayer::current() { return engine::Engine::Get().Service<AdLayer>(); }

void AdLayer::SceneUnloading() {
  scene_ = nullptr;
  root_ = banner_ = full_ = nullptr;
}

void AdLayer::Sync() {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  if (!scene) return;
  if (scene != scene_) {
    scene_ = scene;
    root_ = banner_ = full_ = nullptr;
  }
  AdNetwork& net = AdNetwork::Get();
  const std::shared_ptr<const BannerView> banner = net.shownBanner();
  const std::optional<AdKind> kind = net.showing();
  // The view may change from one frame to the next (a window resized, a phone turned).
  const engine::Rect screen = engine::SceneLayout::Screen();

  if (!banner && !kind) {
    if (root_) scene->Destroy(root_);
    root_ = banner_ = full_ = nullptr;
    return;
  }
  if (!root_) {
    root_ = scene->CreateObject("AdLayer");
    root_->size = {screen.w, screen.h};
    root_->AddComponent<engine::TopLayer>();
  }
  root_->size = {screen.w, screen.h};

  if (banner) {
    const float w = static_cast<float>(banner->size().width), h = static_cast<float>(banner->size().height);
    const float y = banner->position() == AdPosition::Top ? 0 : screen.h - h;
    if (!banner_) {
      banner_ = AddPicture(*scene, "BannerAd", root_, {}, kBannerAdPicture);
      banner_->AddComponent<engine::Button>();  // a press on it is the network's
    }
    banner_->localPosition = {(screen.w - w) / 2, y, 0};
    banner_->size = {w, h};
  } else if (banner_) {
    scene->Destroy(banner_);
    banner_ = nullptr;
  }

  if (kind) {
    const char* picture = *kind == AdKind::AppOpen ? kAppOpenAdPicture : kInterstitialAdPicture;
    if (!full_) {
      full_ = AddPicture(*scene, "FullScreenAd", root_, {}, picture);
      full_->AddComponent<engine::Button>();  // takes every pointer; the advert's own click
      // The back key is the advert's too, as on a phone: it closes the advert, never
      // what lies behind it.
      full_->AddComponent<engine::CloseOnBack>()->close = [] { AdNetwork::Get().CloseShowing(); };
      engine::GameObject* close = AddPicture(*scene, "AdCloseButton", full_, {}, kAdClosePicture);
      close->AddComponent<engine::Button>()->onClick.AddListener([] { AdNetwork::Get().CloseShowing(); });
    }
    full_->GetComponent<engine::Image>()->sprite = {picture};
    full_->size = {screen.w, screen.h};
    if (engine::GameObject* close = full_->GetChild(0)) {  // the close cross, at the top right
      close->localPosition = {screen.w - kClose - kCloseMargin, kCloseMargin, 0};
      close->size = {kClose, kClose};
    }
  } else if (full_) {
    scene->Destroy(full_);
    full_ = nullptr;
  }
}

}  // namespace sdk
