// Slides the mute notice in when the switch is turned on and out when it is turned off;
// the notice is held back while a take is being recorded.
#pragma once

#include "platform/core/Component.h"
#include "base/Logger.h"

namespace engine {
class GameObject;
}

namespace OV {

class MuteSwitchDetector;

class MuteSwitchPanelController : public engine::Component {
  SONARIS_COMPONENT(MuteSwitchPanelController)
 public:
  Logger logger{"MuteSwitchPanelController"};
  engine::GameObject* MuteSwitchPanel = nullptr;
  MuteSwitchDetector* detector = nullptr;

  void OnMuteSwitchChanged(bool newState);
  bool IsRecording() const;
};

}  // namespace OV
