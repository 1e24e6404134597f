/*
 * Keeps the instrument's sound settings and puts them into effect. The setters return early when
 * nothing would change; otherwise they write AppData, store the value if it is meant to last, and
 * push it on: transpose and stops to the voices through ApplyVoices, volume and reverb to the
 * mixer. The raga, its silent option and the drone need no push, because KeyController reads them
 * from AppData on each pass. Start loads the stored values and brings them into range, and Update
 * retries the keys whose clips were not ready.
 */
#include "keyboard/SoundController.h"

#include <algorithm>

#include "keyboard/KeyController.h"
#include "keyboard/Ragas.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/sound/AudioSource.h"
#include "shell/Utils.h"

namespace OV {

SoundController* SoundController::instance = nullptr;

namespace {
// Indexed by the REVERB value, as the next table is by REC_SOURCE, so the order of the names must
// follow those constants.
const char* const kReverbNames[] = {"off", "room", "hall"};
const char* const kRecSourceNames[] = {"microphone", "instrument", "microphone and instrument"};
const char* const kSaNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Volume in percent to the mixer's gain: squared, so that equal steps sound about
// equally far apart; 100 % is the level as mixed.
float VolumeGain(int percent) {
  // The conversion to float comes before the division, which would otherwise give 0 for everything
  // below 100. For 50 % the gain is 0.5 * 0.5 = 0.25.
  const float v = static_cast<float>(percent) / 100.0f;
  return v * v;
}

KeyController* Keys(engine::GameObject* object) { return object ? object->GetComponent<KeyController>() : nullptr; }
}  // namespace

void SoundController::Awake() {
  // A second controller just stays out of instance; unlike a second coupler it is not destroyed.
  if (!instance) instance = this;
}

void SoundController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SoundController::Start() {
  UserPrefs& prefs = Utils::userPref();
  AppData::TRANSPOSE = std::clamp(prefs.GetInt(AppData::KEY_TRANSPOSE, 0), AppData::TRANSPOSE_MIN, AppData::TRANSPOSE_MAX);
  // The integer division rounds down to a whole step: if the step were 10, a stored 87 would
  // become 80.
  AppData::VOLUME = std::clamp(prefs.GetInt(AppData::KEY_VOLUME, 100), 0, 100) / AppData::VOLUME_STEP * AppData::VOLUME_STEP;
  AppData::REVERB = std::clamp(prefs.GetInt(AppData::KEY_REVERB, AppData::REVERB_OFF), AppData::REVERB_OFF, AppData::REVERB_HALL);
  AppData::REVERB_WET = std::clamp(prefs.GetInt(AppData::KEY_REVERB_WET, AppData::REVERB_WET_DEFAULT), 0, 100);
  // The mask drops bits that belong to no stop.
  int stops = prefs.GetInt(AppData::KEY_STOPS, AppData::STOP_MIDDLE) & (AppData::STOP_BASS | AppData::STOP_MIDDLE | AppData::STOP_UPPER);
  AppData::STOPS = stops == 0 ? AppData::STOP_MIDDLE : stops;  // a damaged entry: never no reed at all
  const std::string raga = prefs.GetString(AppData::KEY_RAGA, "");
  const Raga* found = FindRaga(raga);
  // Takes the spelling from the table, so that later comparisons can be exact. A stored name that
  // matches no scale turns the raga off.
  AppData::RAGA = found ? found->name : "";
  AppData::IS_RAGA_SILENT = prefs.GetInt(AppData::KEY_RAGA_SILENT, 0) != 0;
  AppData::REC_SOURCE =
      std::clamp(prefs.GetInt(AppData::KEY_REC_SOURCE, AppData::REC_SOURCE_MIC), AppData::REC_SOURCE_MIC, AppData::REC_SOURCE_BOTH);
  // The drone and the lower coupler are not stored, so they are off after each start.
  AppData::IS_DRONE_ENABLED = false;
  AppData::IS_LOWER_COUPLER_ENABLED = false;
  // The defaults are what the scene built: nothing to change then.
  if (AppData::TRANSPOSE != 0 || AppData::STOPS != AppData::STOP_MIDDLE) ApplyVoices();
  if (AppData::VOLUME != 100) ApplyVolume();
  if (AppData::REVERB != AppData::REVERB_OFF) ApplyReverb();
}

void SoundController::Update() {
  if (pending_.empty()) return;
  KeyController* keys = Keys(keyControllerObject);
  if (!keys) return;
  std::vector<std::string> waiting;
  // The list is emptied before the loop because ApplyVoice appends a key to pending_ again when
  // its clip is still not there; looping over pending_ itself would break the iteration.
  waiting.swap(pending_);
  for (const std::string& name : waiting)
    if (engine::AudioSource** voice = keys->keyNameToAudioSource.Find(name)) ApplyVoice(name, **voice);
}

// Reaches just the voices KeyController has bound so far, so its Start must have run for this to
// have an effect.
void SoundController::ApplyVoices() {
  KeyController* keys = Keys(keyControllerObject);
  if (!keys) {
    logger.Error("No KeyController to take the reeds");
    return;
  }
  // The loop below covers every bound key and queues again those still waiting; old entries would
  // only be doubled.
  pending_.clear();
  for (const auto& [name, voice] : keys->keyNameToAudioSource) ApplyVoice(name, *voice);
}

void SoundController::ApplyVoice(const std::string& keyName, engine::AudioSource& voice) {
  // The key keeps its name and only the note it sounds moves: with TRANSPOSE at 2, the key C4 asks
  // for the clip two semitones higher, that of D4.
  const std::string note = AppData::NoteName(AppData::NoteNumber(keyName) + AppData::TRANSPOSE);
  bool waiting = false;
  // The clip a reed should hold now: null while it loads, or while its stop is in.
  auto want = [&](int bank, bool out) -> std::shared_ptr<engine::AudioClip> {
    // These two cases leave waiting as it is, so a reed silenced on purpose does not make Update
    // ask again.
    if (!out || !voices) return nullptr;
    std::shared_ptr<engine::AudioClip> clip = voices(bank, note);
    if (!clip) waiting = true;
    return clip;
  };
  // Compares the clip pointers, so a reed that already has the right clip is not touched and
  // sounds on without a break.
  auto holds = [](const engine::AudioSource& s, const std::shared_ptr<engine::AudioClip>& clip) {
    return s.clip() == clip;
  };
  // The middle reed carries the key's state (playing, looping), so it is always there,
  // silenced when its stop is in.
  std::shared_ptr<engine::AudioClip> middle = want(BANK_MIDDLE, true);
  if (!holds(voice, middle)) voice.SetClip(middle);  // the key pass starts it again while held
  voice.SetMute((AppData::STOPS & AppData::STOP_MIDDLE) == 0);
  // Read after the middle reed may have got a new clip, so the layers go by the state the voice
  // has now.
  const bool playing = voice.IsPlaying();
  const int banks[] = {BANK_BASS, BANK_UPPER};
  const int stops[] = {AppData::STOP_BASS, AppData::STOP_UPPER};
  // Layer 0 is the bass reed and layer 1 the upper one, in the order of the two arrays above. A
  // voice with fewer layers just gets fewer reeds.
  for (size_t i = 0; i < 2 && i < voice.layers().size(); ++i) {
    engine::AudioSource& layer = *voice.layers()[i];
    std::shared_ptr<engine::AudioClip> clip = want(banks[i], (AppData::STOPS & stops[i]) != 0);
    if (holds(layer, clip)) continue;
    layer.SetClip(clip);
    if (clip && playing) layer.Play();  // a held key's new reed joins in
  }
  // Queued once per key, however many of its reeds are still waiting.
  if (waiting) pending_.push_back(keyName);
}

void SoundController::ApplyVolume() { engine::Engine::Get().mixer().SetMasterVolume(VolumeGain(AppData::VOLUME)); }

// A kind other than room or hall counts as off. The mixer takes the wet share as a fraction: 35
// becomes 0.35.
void SoundController::ApplyReverb() {
  const auto kind = AppData::REVERB == AppData::REVERB_ROOM   ? engine::Reverb::Kind::Room
                    : AppData::REVERB == AppData::REVERB_HALL ? engine::Reverb::Kind::Hall
                                                              : engine::Reverb::Kind::Off;
  engine::Engine::Get().mixer().SetReverb(kind, static_cast<float>(AppData::REVERB_WET) / 100.0f);
}

void SoundController::SetTranspose(int semitones) {
  // A value out of range is refused, not moved to the nearest bound as SetVolume does.
  if (semitones < AppData::TRANSPOSE_MIN || semitones > AppData::TRANSPOSE_MAX || semitones == AppData::TRANSPOSE) return;
  AppData::TRANSPOSE = semitones;
  logger.Log("Transpose: " + TransposeText());
  Utils::userPref().SetInt(AppData::KEY_TRANSPOSE, AppData::TRANSPOSE);
  ApplyVoices();
}

void SoundController::SetStop(int bank, bool out) {
  const int bit = bank == BANK_BASS ? AppData::STOP_BASS : bank == BANK_UPPER ? AppData::STOP_UPPER : AppData::STOP_MIDDLE;
  const int stops = out ? (AppData::STOPS | bit) : (AppData::STOPS & ~bit);
  // The last stop cannot be pushed in: with only the middle reed out, taking its bit away leaves 0
  // and the call changes nothing.
  if (stops == AppData::STOPS || stops == 0) return;
  AppData::STOPS = stops;
  logger.Log("Stops: " + StopsText());
  Utils::userPref().SetInt(AppData::KEY_STOPS, AppData::STOPS);
  ApplyVoices();
}

void SoundController::OnStop(int bank) {
  const int bit = bank == BANK_BASS ? AppData::STOP_BASS : bank == BANK_UPPER ? AppData::STOP_UPPER : AppData::STOP_MIDDLE;
  SetStop(bank, (AppData::STOPS & bit) == 0);
}

void SoundController::SetVolume(int percent) {
  // Clamping first lets the up and down buttons overshoot without harm: a step above 100 comes
  // back to 100 and the next check ends the call.
  percent = std::clamp(percent, 0, 100) / AppData::VOLUME_STEP * AppData::VOLUME_STEP;
  if (percent == AppData::VOLUME) return;
  AppData::VOLUME = percent;
  logger.Log("Volume: " + std::to_string(AppData::VOLUME) + " %");
  Utils::userPref().SetInt(AppData::KEY_VOLUME, AppData::VOLUME);
  ApplyVolume();
}

void SoundController::OnVolumeUp() { SetVolume(AppData::VOLUME + AppData::VOLUME_STEP); }
void SoundController::OnVolumeDown() { SetVolume(AppData::VOLUME - AppData::VOLUME_STEP); }

void SoundController::SetReverb(int kind, int wet) {
  kind = std::clamp(kind, AppData::REVERB_OFF, AppData::REVERB_HALL);
  wet = std::clamp(wet, 0, 100);
  // Both values are compared, so the wet share can be changed and stored while the reverb is off;
  // it is then ready for the next time it is on.
  if (kind == AppData::REVERB && wet == AppData::REVERB_WET) return;
  AppData::REVERB = kind;
  AppData::REVERB_WET = wet;
  logger.Log("Reverb: " + ReverbText());
  Utils::userPref().SetInt(AppData::KEY_REVERB, AppData::REVERB);
  Utils::userPref().SetInt(AppData::KEY_REVERB_WET, AppData::REVERB_WET);
  ApplyReverb();
}

// Goes round through off, room and hall: from hall, (2 + 1) % 3 = 0 leads back to off.
void SoundController::OnReverb() { SetReverb((AppData::REVERB + 1) % 3, AppData::REVERB_WET); }
void SoundController::OnReverbWetUp() { SetReverb(AppData::REVERB, AppData::REVERB_WET + kWetStep); }
void SoundController::OnReverbWetDown() { SetReverb(AppData::REVERB, AppData::REVERB_WET - kWetStep); }

void SoundController::SetRaga(const std::string& name) {
  // An empty name means no raga, whereas an unknown one is an error and keeps the current choice.
  // Letter case does not matter: "todi" finds "Todi", and that spelling is what gets stored.
  const Raga* raga = name.empty() ? nullptr : FindRaga(name);
  if (!name.empty() && !raga) {
    logger.Error("No scale named " + name);
    return;
  }
  const std::string chosen = raga ? raga->name : "";
  if (chosen == AppData::RAGA) return;
  AppData::RAGA = chosen;
  logger.Log("Raga: " + RagaText());
  Utils::userPref().SetString(AppData::KEY_RAGA, AppData::RAGA);
}

void SoundController::OnRagaNext() { StepRaga(1); }

void SoundController::OnRagaPrevious() { StepRaga(-1); }

void SoundController::StepRaga(int step) {
  const auto& all = AllRagas();
  const Raga* now = FindRaga(AppData::RAGA);
  const auto count = static_cast<std::ptrdiff_t>(all.size());
  // Off sits between the last scale and the first. With 17 scales, stepping forward from off gives
  // -1 + 1 = 0, the first, and stepping back gives 17 - 1 = 16, the last; going past either end
  // lands outside the range and picks off. The subtraction works because FindRaga points into this
  // same list.
  const std::ptrdiff_t at = (now ? now - all.data() : step > 0 ? -1 : count) + step;
  SetRaga(at >= 0 && at < count ? all[static_cast<size_t>(at)].name : "");
}

void SoundController::SetRagaSilent(bool silent) {
  if (silent == AppData::IS_RAGA_SILENT) return;
  AppData::IS_RAGA_SILENT = silent;
  logger.Log(std::string("Keys outside the raga: ") + (silent ? "silent" : "sounding"));
  Utils::userPref().SetInt(AppData::KEY_RAGA_SILENT, silent ? 1 : 0);
}

void SoundController::SetDrone(bool on) {
  // Nothing is stored here. When the drone goes off, KeyController drops its latched keys on its
  // next pass.
  if (on == AppData::IS_DRONE_ENABLED) return;
  AppData::IS_DRONE_ENABLED = on;
  logger.Log(std::string("Drone: ") + (on ? "on" : "off"));
}

void SoundController::SetRecSource(int source) {
  if (source < AppData::REC_SOURCE_MIC || source > AppData::REC_SOURCE_BOTH || source == AppData::REC_SOURCE) return;
  AppData::REC_SOURCE = source;
  logger.Log("Record: " + RecSourceText());
  Utils::userPref().SetInt(AppData::KEY_REC_SOURCE, AppData::REC_SOURCE);
}

void SoundController::OnRecSource() {
  // Without a microphone only the instrument can be recorded: the choice offers it.
  if (hasMicrophone && !hasMicrophone()) {
    SetRecSource(AppData::REC_SOURCE_INSTRUMENT);
    return;
  }
  // Goes round through the three sources, also when hasMicrophone is not set.
  SetRecSource((AppData::REC_SOURCE + 1) % 3);
}

std::string SoundController::TransposeText() {
  const int t = AppData::TRANSPOSE;
  // Appended, not "literal" + string: GCC 12 warns (-Wrestrict) on that, wrongly.
  const std::string sign = t > 0 ? std::string("+").append(std::to_string(t)) : std::to_string(t);
  // Adding 12 before the second remainder keeps the index from going negative: -2 gives (-2 + 12)
  // % 12 = 10, so the text is "Sa = A#  -2". For 2 it is "Sa = D  +2".
  return std::string("Sa = ") + kSaNames[((t % 12) + 12) % 12] + "  " + sign;
}

std::string SoundController::StopsText() {
  std::string s;
  // The space goes in only before a second or third name, so bass and upper together read "bass
  // upper".
  auto add = [&s](const char* name) {
    if (!s.empty()) s += ' ';
    s += name;
  };
  if (AppData::STOPS & AppData::STOP_BASS) add("bass");
  if (AppData::STOPS & AppData::STOP_MIDDLE) add("middle");
  if (AppData::STOPS & AppData::STOP_UPPER) add("upper");
  return s;
}

std::string SoundController::ReverbText() {
  // The clamp keeps the index inside the table for any REVERB value. Hall at 35 reads "hall 35 %",
  // while off shows no share.
  const std::string kind = kReverbNames[std::clamp(AppData::REVERB, 0, 2)];
  return AppData::REVERB == AppData::REVERB_OFF ? kind : kind + " " + std::to_string(AppData::REVERB_WET) + " %";
}

std::string SoundController::RagaText() { return AppData::RAGA.empty() ? "off" : AppData::RAGA; }

std::string SoundController::RecSourceText() { return kRecSourceNames[std::clamp(AppData::REC_SOURCE, 0, 2)]; }

}  // namespace OV
