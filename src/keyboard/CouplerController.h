// The octave coupler: while it is on, every played key also sounds the key twelve
// semitones up, through that key's own voice, and shows it pressed. The upper voice
// stops a moment (STOP_DELAY) after the lower key is released.
#pragma once

#include <set>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/ui/Sprite.h"
#include "base/OrderedMap.h"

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

 protected:
  // Which key each key couples to, and the switch that says the coupler is on.
  virtual const OrderedMap<std::string>& Couplings() const { return COUPLE_KEYS; }
  virtual bool& Enabled() const;

 private:
  engine::Routine StopDelayed(engine::AudioSource* audioSource);
  // A coupled voice left sounding when the coupler is switched off plays its recording
  // to the end instead of looping (the key voices loop while held, and no release will
  // stop this one), then loops again for its next start.
  engine::Routine RunOut(engine::AudioSource* audioSource);
  engine::AudioSource* CoupledVoice(const std::string& keyName, std::string* coupledName,
                                    engine::GameObject** coupledKey) const;
  // The keys whose coupled voice this coupler started and has not stopped yet.
  std::set<std::string> startedFor_;
};

// The lower coupler beside it: the same, an octave down, for the keys that have a key
// below them (C4 up to D6); both may be on at once.
class LowerCouplerController : public CouplerController {
  SONARIS_COMPONENT(LowerCouplerController)
 public:
  static LowerCouplerController* instance;
  static const OrderedMap<std::string> COUPLE_KEYS_LOWER;
  void Awake() override;
  void OnDestroy() override;

 protected:
  const OrderedMap<std::string>& Couplings() const override { return COUPLE_KEYS_LOWER; }
  bool& Enabled() const override;
};

}  // namespace OV
