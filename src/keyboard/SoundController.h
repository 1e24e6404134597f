// The sound panel's controls: the scale changer (every key sounds TRANSPOSE semitones
// from its label), the three reed stops (bass an octave below, middle, and a brighter
// upper reed a few cents sharp), the master volume, the reverb, the raga whose notes
// the keyboard highlights, the drone, and what a take records. Each value lives in
// AppData, is stored at once on every change and read back at start; with every value
// at its default the component changes nothing at all.
//
// Each key's voice (the KeyController's) plays its middle reed; its two layers are the
// bass and the upper reed. A reed's recording is asked of `voices` when a stop or a
// transposition first needs it: loading happens off the frame, and the reed joins in
// as soon as its recording is there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "base/AppData.h"
#include "platform/core/Component.h"
#include "base/Logger.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace OV {

class SoundController : public engine::Component {
  SONARIS_COMPONENT(SoundController)
 public:
  enum Bank { BANK_BASS = 0, BANK_MIDDLE = 1, BANK_UPPER = 2 };

  Logger logger{"SoundController"};
  // Carries the KeyController whose voices get the reeds.
  engine::GameObject* keyControllerObject = nullptr;
  // The recording of a bank's reed for a note ("D4"): at once when it is loaded, else
  // null while it loads (ask again later). Set by the scene.
  std::function<std::shared_ptr<engine::AudioClip>(int bank, const std::string& note)> voices;
  // Whether a microphone is there to record (the recording source skips it when not).
  std::function<bool()> hasMicrophone;

  static SoundController* instance;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  void SetTranspose(int semitones);
  void OnTransposeUp() { SetTranspose(AppData::TRANSPOSE + 1); }
  void OnTransposeDown() { SetTranspose(AppData::TRANSPOSE - 1); }
  // A stop goes in only while another one is out.
  void SetStop(int bank, bool out);
  void OnStop(int bank);
  void SetVolume(int percent);
  void OnVolumeUp();
  void OnVolumeDown();
  // kind: AppData::REVERB_OFF, _ROOM or _HALL; wet 0 .. 100.
  void SetReverb(int kind, int wet);
  void OnReverb();  // off -> room -> hall -> off
  void OnReverbWetUp();
  void OnReverbWetDown();
  // A scale's name (any letter case) or "" for none; an unknown name changes nothing.
  void SetRaga(const std::string& name);
  void OnRagaNext();
  void OnRagaPrevious();
  void SetRagaSilent(bool silent);
  void SetDrone(bool on);
  void OnDrone() { SetDrone(!AppData::IS_DRONE_ENABLED); }
  void SetRecSource(int source);
  void OnRecSource();

  // What the panel shows: "Sa = D  +2", "Reverb: hall 30 %", ...
  static std::string TransposeText();
  static std::string StopsText();  // "bass middle upper", the banks that are out
  static std::string ReverbText();
  static std::string RagaText();
  static std::string RecSourceText();

  static constexpr int kWetStep = 10;

 private:
  // `step` ragas on (back, when negative) through the list, "off" lying before the
  // first and after the last.
  void StepRaga(int step);
  void ApplyVoices();
  void ApplyVoice(const std::string& keyName, engine::AudioSource& voice);
  void ApplyVolume();
  void ApplyReverb();
  std::vector<std::string> pending_;  // keys with a reed still loading
};

}  // namespace OV
