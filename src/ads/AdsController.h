// Makes the two advert requests of the main scene's start: the banner and the first
// interstitial, each when its switch is on at that moment (the remote configuration
// has not arrived yet, so these are the switches' initial values).
#pragma once

#include "platform/core/Component.h"
#include "base/Logger.h"

namespace OV {

class AdsController : public engine::Component {
  SONARIS_COMPONENT(AdsController)
 public:
  Logger logger{"AdsController"};
  void Start() override;
};

}  // namespace OV
