// Hides the object they sit on (and its children) at start on one platform: controls
// that make no sense there, such as leaving the app on iPhone.
#pragma once

#include "platform/core/Component.h"

namespace OV {

class HideOnAndroid : public engine::Component {
  SONARIS_COMPONENT(HideOnAndroid)
 public:
  void Start() override;
};

class HideOnIOS : public engine::Component {
  SONARIS_COMPONENT(HideOnIOS)
 public:
  void Start() override;
};

}  // namespace OV
