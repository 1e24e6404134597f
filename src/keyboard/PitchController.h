// The pitch control: two buttons step the one shared pitch (CURRENT_PITCH) by 0.05
// between 0.3 and 2.0; a label shows it, every key voice plays at it, and it is stored
// at once on every change so that the next launch finds it again.
#pragma once

#include "platform/core/Component.h"
#include "base/Decimal.h"
#include "base/Logger.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace OV {

class PitchController : public engine::Component {
  SONARIS_COMPONENT(PitchController)
 public:
  static const Decimal MAX;   // 2.0
  static const Decimal MIN;   // 0.3
  static const Decimal STEP;  // 0.05

  Logger logger{"PitchController"};
  // May be left empty: the label is then simply not written.
  engine::Text* pitchText = nullptr;
  // Carries the KeyController whose voices follow the pitch.
  engine::GameObject* keyControllerObject = nullptr;

  void Start() override;
  void OnPitchIncrease();
  void OnPitchDecrease();

 private:
  void ShowPitch();
  void SavePitch();
  void UpdateAudioSources();
};

}  // namespace OV
