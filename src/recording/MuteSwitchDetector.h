// Receives the hardware mute switch's state from the platform side, as the text
// messages "true" or "false" addressed to this object, and raises onMuteSwitchChanged.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace OV {

class MuteSwitchDetector : public engine::Component {
  SONARIS_COMPONENT(MuteSwitchDetector)
 public:
  // True means muted. Listeners are bound in the scene.
  class MuteSwitchChangedEvent : public engine::Event<bool> {};

  std::shared_ptr<MuteSwitchChangedEvent> onMuteSwitchChanged;

  void Start() override;
  // Throws std::invalid_argument for a text that is not a boolean; no event then.
  void OnMuteStateChanged(const std::string& message);

  // "true" or "false" in any letter case, blanks around allowed.
  static bool ParseBoolean(const std::string& text);
};

}  // namespace OV
