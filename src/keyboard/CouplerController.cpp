/*
 * Doubles held keys at the octave by playing the partner key's own voice. KeyController calls
 * playCoupledKey on every pass while a key is held and stopPlayingCoupledKey when it is let go;
 * both find the partner through CoupledVoice, which needs the table from Couplings() and the
 * objects Start looked up. The lower coupler reuses this code and swaps only the table, the switch
 * and the instance pointer. startedFor_ remembers which keys made a partner sound, so that
 * OnCoupler can let those voices end when the coupler goes off.
 */
#include "keyboard/CouplerController.h"

#include "base/AppData.h"
#include "keyboard/KeyController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {
namespace {
// The first coupler of its kind to wake is the one in charge (its `instance`); another
// one goes at once.
template <class Coupler>
void TakeCharge(Coupler*& instance, Coupler* self) {
  if (!instance) {
    instance = self;
    return;
  }
  if (self->gameObject() && self->gameObject()->scene()) self->gameObject()->scene()->Destroy(self->gameObject());
}
// The scene that held the coupler is gone; never leave a dangling instance behind.
template <class Coupler>
void LeaveCharge(Coupler*& instance, const Coupler* self) {
  // A duplicate being destroyed is not the one in charge, so it must leave the pointer as it is.
  if (instance == self) instance = nullptr;
}
}  // namespace

CouplerController* CouplerController::instance = nullptr;

const OrderedMap<std::string> CouplerController::COUPLE_KEYS = {
    {"C3", "C4"}, {"C3#", "C4#"}, {"D3", "D4"}, {"D3#", "D4#"}, {"E3", "E4"}, {"F3", "F4"},
    {"F3#", "F4#"}, {"G3", "G4"}, {"G3#", "G4#"}, {"A3", "A4"}, {"A3#", "A4#"}, {"B3", "B4"},
    {"C4", "C5"}, {"C4#", "C5#"}, {"D4", "D5"}, {"D4#", "D5#"}, {"E4", "E5"}, {"F4", "F5"},
    {"F4#", "F5#"}, {"G4", "G5"}, {"G4#", "G5#"}, {"A4", "A5"}, {"A4#", "A5#"}, {"B4", "B5"},
    {"C5", "C6"}, {"C5#", "C6#"}, {"D5", "D6"}};

void CouplerController::Awake() { TakeCharge(instance, this); }

void CouplerController::OnDestroy() { LeaveCharge(instance, this); }

bool& CouplerController::Enabled() const { return AppData::IS_COUPLER_ENABLED; }

LowerCouplerController* LowerCouplerController::instance = nullptr;

// The coupler's table turned round: each upper key to the key an octave below it.
const OrderedMap<std::string> LowerCouplerController::COUPLE_KEYS_LOWER = [] {
  // COUPLE_KEYS is defined above in the same source, so it is already filled when this runs at
  // static initialisation; the order of the two definitions matters. The pair C3, C4 becomes C4,
  // C3.
  OrderedMap<std::string> lower;
  for (const auto& [key, coupled] : CouplerController::COUPLE_KEYS) lower.Add(coupled, key);
  return lower;
}();

bool& LowerCouplerController::Enabled() const { return AppData::IS_LOWER_COUPLER_ENABLED; }

void LowerCouplerController::Awake() { TakeCharge(instance, this); }

void LowerCouplerController::OnDestroy() { LeaveCharge(instance, this); }

void CouplerController::Start() {
  // Couplings() is virtual, so the lower coupler fills the map with its own lower keys here. A
  // partner absent from the scene is left out, and CoupledVoice then returns null for it.
  for (const auto& [key, coupled] : Couplings()) {
    if (engine::GameObject* obj = Utils::GetGameObjectByName(coupled))
      coupledKeyNameToGameObjectMap.Add(coupled, obj);
  }
}

void CouplerController::OnCoupler() {
  // A reference to the AppData flag itself, so KeyController sees the flip on its next pass.
  bool& enabled = Enabled();
  enabled = !enabled;
  if (auto* image = gameObject()->GetComponent<engine::Image>()) image->sprite = enabled ? coupleBtnOn : coupleBtnOff;
  if (enabled) return;
  // The coupled voices keep sounding, but nothing will stop them now: the release of
  // their key no longer reaches the coupler.
  for (const std::string& keyName : startedFor_) {
    std::string coupledName;
    engine::GameObject* coupledKey = nullptr;
    engine::AudioSource* voice = CoupledVoice(keyName, &coupledName, &coupledKey);
    if (voice && voice->IsPlaying() && voice->loop()) StartRoutine(RunOut(voice));
  }
  startedFor_.clear();
}

// Both out parameters are written only once the partner's object is found. The returned voice can
// still be null then, when that object has no AudioSource.
engine::AudioSource* CouplerController::CoupledVoice(const std::string& keyName, std::string* coupledName,
                                                     engine::GameObject** coupledKey) const {
  const std::string* coupled = Couplings().Find(keyName);
  if (!coupled) return nullptr;
  engine::GameObject* const* obj = coupledKeyNameToGameObjectMap.Find(*coupled);
  if (!obj || !*obj) return nullptr;
  *coupledName = *coupled;
  *coupledKey = *obj;
  return (*obj)->GetComponent<engine::AudioSource>();
}

void CouplerController::playCoupledKey(const std::string& keyName) {
  std::string coupledName;
  engine::GameObject* coupledKey = nullptr;
  engine::AudioSource* voice = CoupledVoice(keyName, &coupledName, &coupledKey);
  // This is called again on each pass while the key is held, so a sounding voice is left to go on.
  // A voice that was already playing for another reason does not enter startedFor_ either.
  if (!voice || voice->IsPlaying()) return;
  voice->SetVolume(1);
  voice->SetPitch(AppData::CURRENT_PITCH.ToFloat());
  voice->Play();
  startedFor_.insert(keyName);
  SetKeyPicture(coupledKey, coupledName, whiteKeyPressed, blackKeyPressed);
}

void CouplerController::stopPlayingCoupledKey(const std::string& keyName) {
  startedFor_.erase(keyName);
  std::string coupledName;
  engine::GameObject* coupledKey = nullptr;
  engine::AudioSource* voice = CoupledVoice(keyName, &coupledName, &coupledKey);
  if (!voice || !voice->IsPlaying()) return;
  StartRoutine(StopDelayed(voice));
  SetKeyPicture(coupledKey, coupledName, whiteKey, blackKey);
}

// The first subtraction comes before any waiting. With frames of 0.04 s the remaining time goes
// from 0.1 to 0.06, 0.02 and -0.02, so the voice stops after three frames.
engine::Routine CouplerController::StopDelayed(engine::AudioSource* audioSource) {
  float remaining = STOP_DELAY;
  while (remaining > 0) {
    remaining -= engine::Time::deltaTime();
    co_await engine::NextFrame{};
  }
  audioSource->Stop();
}

engine::Routine CouplerController::RunOut(engine::AudioSource* audioSource) {
  audioSource->SetLoop(false);
  engine::WaitUntil ended{[audioSource] { return !audioSource->IsPlaying(); }};
  co_await ended;
  audioSource->SetLoop(true);
}

}  // namespace OV
