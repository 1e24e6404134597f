/*
 * Turns touches into sounding keys, one pass at a time. Update first collects the keys under the
 * fingers in pressedKeyMap, then lets the drone and the raga add or remove keys, and only then
 * starts and stops voices by comparing the result with the map of the pass before. Latched keys
 * therefore look just like held ones to the voice code and the couplers. Start has to run first,
 * since a name without a voice in keyNameToAudioSource is ignored.
 */
#include "keyboard/KeyController.h"

#include "base/AppData.h"
#include "keyboard/CouplerController.h"
#include "keyboard/Ragas.h"
#include "platform/core/GameObject.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {

void SetKeyPicture(engine::GameObject* key, const std::string& keyName, const engine::Sprite& white,
                   const engine::Sprite& black) {
  if (!key) return;
  if (AppData::IsBlackKey(keyName)) {
    if (auto* sprite = key->GetComponent<engine::SpriteRenderer>()) sprite->sprite = black;
  } else {
    if (auto* image = key->GetComponent<engine::Image>()) image->sprite = white;
  }
}

void KeyController::Start() {
  for (const auto& name : AppData::ALL_KEY_NAMES) {
    engine::GameObject* key = Utils::GetGameObjectByName(name);
    if (!key) continue;
    keyObjects_.Add(name, key);
    if (auto* voice = key->GetComponent<engine::AudioSource>()) keyNameToAudioSource.Add(name, voice);
  }
}

void KeyController::Update() {
  fillHitObjectByName();
  ApplyDroneAndRaga();
  // Held keys go through on each pass, not just new ones. That restarts a voice which stopped
  // under the finger and lets a coupler switched on in mid-note join in.
  for (const auto& [name, key] : pressedKeyMap) UpdatePressedKey(name, key);
  for (const auto& [name, key] : lastPressedKeyMap)
    if (!pressedKeyMap.Contains(name)) UpdateReleasedKey(name, key);
  lastPressedKeyMap = std::move(pressedKeyMap);
  pressedKeyMap = {};
}

void KeyController::fillHitObjectByName() {
  pressedKeyMap = {};
  engine::Camera* camera = engine::Camera::main();
  for (int i = 0; i < engine::Input::touchCount(); ++i) {
    engine::Touch touch = engine::Input::GetTouch(i);
    // In the remaining phases the finger no longer holds the key, so the key drops out of the map
    // and counts as released.
    if (touch.phase != engine::TouchPhase::Began && touch.phase != engine::TouchPhase::Moved &&
        touch.phase != engine::TouchPhase::Stationary)
      continue;
    engine::Vec3 screen{touch.position.x, touch.position.y, 0};
    engine::Vec3 world = camera ? camera->ScreenToWorldPoint(screen) : screen;
    // The zero direction makes the ray a test of the single point under the finger.
    engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y}, {0, 0});
    if (!hit) continue;
    engine::GameObject* obj = hit.collider->gameObject();
    if (!obj || obj->name.empty()) continue;
    if (!obj->parent() || obj->parent()->name != "Content") continue;
    pressedKeyMap.Add(obj->name, obj);
  }
}

void KeyController::ApplyDroneAndRaga() {
  if (!AppData::IS_DRONE_ENABLED) {
    latched_.clear();
  } else {
    for (const auto& [name, key] : pressedKeyMap) {
      if (touched_.count(name)) continue;  // still the same touch
      // erase returns 1 for a latched key, which is thereby freed; 0 means it was not latched, so
      // it is now. A first tap on C4 latches it and a second frees it, though it sounds until that
      // finger lifts.
      if (!latched_.erase(name)) latched_.insert(name);
    }
  }
  // Recorded with the drone off too, so that turning it on under a resting finger does not latch
  // that key. It must come before pressedKeyMap is replaced below, or latched keys would count as
  // touched and a tap could not free them.
  touched_.clear();
  for (const auto& [name, key] : pressedKeyMap) touched_.insert(name);
  const Raga* silentOutside = AppData::IS_RAGA_SILENT ? FindRaga(AppData::RAGA) : nullptr;
  if (latched_.empty() && !silentOutside) return;
  OrderedMap<engine::GameObject*> playing;
  for (const auto& [name, key] : pressedKeyMap)
    if (KeyInRaga(silentOutside, name)) playing.Add(name, key);
  // A latched key outside a silent scale is left out but stays latched, so it sounds again once
  // the scale allows it.
  for (const std::string& name : latched_)
    if (engine::GameObject* const* key = keyObjects_.Find(name); key && KeyInRaga(silentOutside, name))
      playing.Add(name, *key);
  pressedKeyMap = std::move(playing);
}

void KeyController::UpdatePressedKey(const std::string& keyName, engine::GameObject* pressedKey) {
  engine::AudioSource** voice = keyNameToAudioSource.Find(keyName);
  if (!voice) return;  // an object under Content that is no key of ours
  if (!(*voice)->IsPlaying()) {
    (*voice)->Play();
    SetKeyPicture(pressedKey, keyName, whiteKeyPressed, blackKeyPressed);
  }
  if (AppData::IS_COUPLER_ENABLED && CouplerController::instance)
    CouplerController::instance->playCoupledKey(keyName);
  if (AppData::IS_LOWER_COUPLER_ENABLED && LowerCouplerController::instance)
    LowerCouplerController::instance->playCoupledKey(keyName);
}

void KeyController::UpdateReleasedKey(const std::string& keyName, engine::GameObject* lastPressedKey) {
  engine::AudioSource** voice = keyNameToAudioSource.Find(keyName);
  if (!voice) return;
  if ((*voice)->IsPlaying()) {
    (*voice)->Stop();
    SetKeyPicture(lastPressedKey, keyName, whiteKey, blackKey);
  }
  if (AppData::IS_COUPLER_ENABLED && CouplerController::instance)
    CouplerController::instance->stopPlayingCoupledKey(keyName);
  if (AppData::IS_LOWER_COUPLER_ENABLED && LowerCouplerController::instance)
    LowerCouplerController::instance->stopPlayingCoupledKey(keyName);
}

// The voices take the shared CURRENT_PITCH; the argument only reaches the log. PitchController
// passes that same shared value.
void KeyController::UpdatePitch(const Decimal& pitch) {
  logger.Log("Pitch: " + pitch.ToString());
  const float value = AppData::CURRENT_PITCH.ToFloat();
  for (const auto& [name, voice] : keyNameToAudioSource) voice->SetPitch(value);
}

}  // namespace OV
