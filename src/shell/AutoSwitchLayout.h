// Switches a screen between its portrait and its landscape layout when the screen's
// aspect ratio changes (a square screen counts as portrait). Acts once per change, not
// every frame.
#pragma once

#include "platform/core/Component.h"

namespace engine {
class GameObject;
}

namespace OV {

class AutoSwitchLayout : public engine::Component {
  SONARIS_COMPONENT(AutoSwitchLayout)
 public:
  engine::GameObject* portraitModeLayoutTransform = nullptr;
  engine::GameObject* landscapeModeLayoutTransform = nullptr;
  float m_PreviousAspectRatio = 0;

  void Update() override;
};

}  // namespace OV
