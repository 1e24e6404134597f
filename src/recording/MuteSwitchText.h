// A label that shows the mute switch's state after its own text ("...True"/"...False").
// It hides itself when the scene starts.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace engine {
class Text;
}

namespace OV {

class MuteSwitchDetector;

class MuteSwitchText : public engine::Component {
  SONARIS_COMPONENT(MuteSwitchText)
 public:
  engine::Text* textUI = nullptr;
  std::string initialText;
  MuteSwitchDetector* detector = nullptr;

  void Start() override;
  void OnMuteSwitchChanged(bool newState);
  void DisplayMuteSwitchState(bool state);
};

}  // namespace OV
