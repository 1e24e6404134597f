// Animation events of the main scene that ask for an interstitial.
#pragma once

#include "platform/core/Component.h"
#include "base/Logger.h"

namespace OV {

class AnimEvents : public engine::Component {
  SONARIS_COMPONENT(AnimEvents)
 public:
  Logger logger{"AnimEvents"};
  void ShowInterstitialAds();
};

}  // namespace OV
