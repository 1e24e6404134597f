// Makes the keyboard play: binds each key to its voice at start, then every frame finds
// the key under each finger, starts newly touched keys, stops released ones and swaps
// their pictures. While the coupler is on, held and released keys go to it too.
#pragma once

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

 private:
  void fillHitObjectByName();
  void UpdatePressedKey(const std::string& keyName, engine::GameObject* pressedKey);
  void UpdateReleasedKey(const std::string& keyName, engine::GameObject* lastPressedKey);
};

// Shows a key's normal or pressed picture: black keys on their world sprite, white keys
// on their UI image.
void SetKeyPicture(engine::GameObject* key, const std::string& keyName, const engine::Sprite& white,
                   const engine::Sprite& black);

}  // namespace OV
