// The octave coupler: while it is on, every played key also sounds the key twelve
// semitones up, through that key's own voice, and shows it pressed. The upper voice
// stops a moment (STOP_DELAY) after the lower key is released, or after the coupler is
// switched off while the lower key is held: the voices sustain for as long as they
// sound, so an upper voice left alone would never end.
#pragma once

#include <set>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Sprite.h"
#include "shell/OrderedMap.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace OV {

class CouplerController : public engine::Component {
  SONARIS_COMPONENT(CouplerController)
 public:
  engine::Sprite whiteKey;
  engine::Sprite whiteKeyPressed;
  engine::Sprite blackKey;
  engine::Sprite blackKeyPressed;
  static CouplerController* instance;
  engine::Sprite coupleBtnOff;
  engine::Sprite coupleBtnOn;
  static const OrderedMap<std::string> COUPLE_KEYS;
  static constexpr float STOP_DELAY = 0.1f;
  OrderedMap<engine::GameObject*> coupledKeyNameToGameObjectMap;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnCoupler();
  void playCoupledKey(const std::string& keyName);
  void stopPlayingCoupledKey(const std::string& keyName);

 private:
  engine::Routine StopDelayed(engine::AudioSource* audioSource);
  engine::AudioSource* CoupledVoice(const std::string& keyName, std::string* coupledName,
                                    engine::GameObject** coupledKey) const;
  // The lower keys handed to playCoupledKey and not yet released.
  std::set<std::string> heldKeys_;
};

}  // namespace OV
