// Makes the keyboard play: binds each key to its voice at start, then every frame finds
// the key under each finger, starts newly touched keys, stops released ones and swaps
// their pictures. While the coupler is on, held and released keys go to it too.
#pragma once

#include <set>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"
#include "base/Decimal.h"
#include "base/Logger.h"
#include "base/OrderedMap.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace OV {

class KeyController : public engine::Component {
  SONARIS_COMPONENT(KeyController)
 public:
  Logger logger{"KeyController"};
  engine::Sprite whiteKey;
  engine::Sprite whiteKeyPressed;
  engine::Sprite blackKey;
  engine::Sprite blackKeyPressed;
  OrderedMap<engine::GameObject*> pressedKeyMap;
  OrderedMap<engine::GameObject*> lastPressedKeyMap;
  OrderedMap<engine::AudioSource*> keyNameToAudioSource;

  // A touch sounds as soon as it arrives, not at the next display frame.
  KeyController() { updatesOnInput = true; }

  void Start() override;
  void Update() override;
  void UpdatePitch(const Decimal& pitch);

  // With the drone on, a tap latches a key (it sounds on, shown pressed, until tapped
  // again); turning the drone off lets every latched key go in the next pass.
  bool IsLatched(const std::string& keyName) const { return latched_.count(keyName) > 0; }

 private:
  void fillHitObjectByName();
  // The touched keys become the keys that play: latched ones added, and with the raga's
  // silent option, the keys outside the scale taken out.
  void ApplyDroneAndRaga();
  void UpdatePressedKey(const std::string& keyName, engine::GameObject* pressedKey);
  void UpdateReleasedKey(const std::string& keyName, engine::GameObject* lastPressedKey);

  OrderedMap<engine::GameObject*> keyObjects_;
  std::set<std::string> touched_;  // keys under a finger in the last pass
  std::set<std::string> latched_;
};

// Shows a key's normal or pressed picture: black keys on their world sprite, white keys
// on their UI image.
void SetKeyPicture(engine::GameObject* key, const std::string& keyName, const engine::Sprite& white,
                   const engine::Sprite& black);

}  // namespace OV
