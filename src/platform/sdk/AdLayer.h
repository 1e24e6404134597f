// The test ad network's adverts as the screen shows them: objects on the top layer of
// the loaded scene (engine::TopLayer), above everything else, drawn by the same renderer
// and hit by the same pointer router as the scene: the loaded banner, 320 x 50 at the
// top edge, and a full-screen advert with its close button. The full-screen advert is a
// button that does nothing, so it takes every pointer and no key or control behind it
// hears one; its close button and the back key close it. The network keeps the layer in
// step whenever what it shows changes, and every frame (a banner whose view went away).
// The pictures are named here and painted by whoever registers them. Depends on the
// engine core, the UI, the back key (input) and the ad network stand-in.
#pragma once

#include "platform/core/Engine.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace sdk {

inline constexpr const char* kBannerAdPicture = "testBannerAd";
inline constexpr const char* kInterstitialAdPicture = "testInterstitialAd";
inline constexpr const char* kAppOpenAdPicture = "testAppOpenAd";
inline constexpr const char* kAdClosePicture = "testAdClose";

class AdLayer : public engine::EngineListener {
 public:
  static AdLayer& current();
  // Brings the layer of the loaded scene in line with what the network shows now.
  void Sync();

  void FrameStarting() override { Sync(); }
  void SceneUnloading() override;

 private:
  const engine::Scene* scene_ = nullptr;
  engine::GameObject* root_ = nullptr;
  engine::GameObject* banner_ = nullptr;
  engine::GameObject* full_ = nullptr;
};

}  // namespace sdk
