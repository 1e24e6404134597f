/*
 * Holds the app's shared switches and constant tables, and converts between note names and
 * numbers. The switches get their start values here and get them again through ResetSwitches,
 * which is registered with the engine while this file's statics are initialised. The key names
 * index both label tables and use the spelling that NoteNumber parses and NoteName produces, with
 * the sharp sign after the octave. The ad getters share one helper that picks an id from
 * BUILD_RELEASE and the current platform.
 */
#include "base/AppData.h"

#include "BuildSettings.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace OV {

// Filled in this order, once, before first use: the logger, the switches, the
// catalogue, the two label tables, then the preference-key names.
Logger& AppData::logger() {
  static Logger log("AppData");
  return log;
}

bool AppData::BUILD_RELEASE = true;
bool AppData::SHOW_BANNER_ADS = true;
bool AppData::SHOW_INTERSTITIAL_ADS = true;
bool AppData::SHOW_APP_OPEN_ADS = true;
// Coefficient 8 at scale 1, which is 0.8.
Decimal AppData::CURRENT_PITCH = Decimal(8, 1);
int32_t AppData::CURRENT_MUSIC_NOTE = AppData::MUSIC_NOTE_WESTERN;
bool AppData::IS_COUPLER_ENABLED = false;
int32_t AppData::TRANSPOSE = 0;
int32_t AppData::VOLUME = 100;
int32_t AppData::REVERB = AppData::REVERB_OFF;
int32_t AppData::REVERB_WET = AppData::REVERB_WET_DEFAULT;
// A bit mask, so several STOP_ values can be set at once; it starts with the middle bank alone.
int32_t AppData::STOPS = AppData::STOP_MIDDLE;
bool AppData::IS_LOWER_COUPLER_ENABLED = false;
bool AppData::IS_DRONE_ENABLED = false;
std::string AppData::RAGA;
bool AppData::IS_RAGA_SILENT = false;
int32_t AppData::REC_SOURCE = AppData::REC_SOURCE_MIC;

// The switches are a run's state: a reset engine (a test, a relaunch) finds them fresh.
[[maybe_unused]] const bool kSwitchesGoWithTheEngine = (engine::Engine::AtReset(&AppData::ResetSwitches), true);

// The same values as the definitions above.
void AppData::ResetSwitches() {
  // Only the variables are assigned; stored preferences stay as they are. A switch added above
  // needs a line here too, or its value would survive an engine reset.
  BUILD_RELEASE = true;
  SHOW_BANNER_ADS = true;
  SHOW_INTERSTITIAL_ADS = true;
  SHOW_APP_OPEN_ADS = true;
  CURRENT_PITCH = Decimal(8, 1);
  CURRENT_MUSIC_NOTE = MUSIC_NOTE_WESTERN;
  IS_COUPLER_ENABLED = false;
  TRANSPOSE = 0;
  VOLUME = 100;
  REVERB = REVERB_OFF;
  REVERB_WET = REVERB_WET_DEFAULT;
  STOPS = STOP_MIDDLE;
  IS_LOWER_COUPLER_ENABLED = false;
  IS_DRONE_ENABLED = false;
  RAGA.clear();
  IS_RAGA_SILENT = false;
  REC_SOURCE = REC_SOURCE_MIC;
}

// Takes a capital A to G, one octave digit and an optional #. "B3#" is accepted and gives 11 + 1 +
// 48 = 60, the same as "C4", so two names can share a number.
int AppData::NoteNumber(const std::string& noteName) {
  static constexpr int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (noteName.size() < 2 || noteName.size() > 3 || noteName[0] < 'A' || noteName[0] > 'G') return -1;
  const char octave = noteName[1];
  if (octave < '0' || octave > '9') return -1;
  const bool sharp = noteName.size() == 3;
  if (sharp && noteName[2] != '#') return -1;
  // Octaves start at C and C0 is 12, hence the extra 1: "A4" is 9 + 0 + 12 * 5 = 69.
  return kLetters[noteName[0] - 'A'] + (sharp ? 1 : 0) + 12 * (octave - '0' + 1);
}

// Covers octaves 0 to 8 and returns an empty string for other numbers. For 61, the pitch class is
// 1 and the octave 61 / 12 - 1 = 4, giving "C4#".
std::string AppData::NoteName(int noteNumber) {
  // Letter and sharp are kept apart because the octave digit goes between them.
  static const char* const kNames[12] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
  static constexpr bool kSharp[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  if (noteNumber < 12 || noteNumber > 119) return {};
  const int pc = noteNumber % 12;
  return kNames[pc] + std::to_string(noteNumber / 12 - 1) + (kSharp[pc] ? "#" : "");
}

// Entry i has note number 48 + i, from "C3" at 48 to "D6" at 86.
const std::vector<std::string> AppData::ALL_KEY_NAMES = {
    "C3", "C3#", "D3", "D3#", "E3", "F3", "F3#", "G3", "G3#", "A3", "A3#", "B3",
    "C4", "C4#", "D4", "D4#", "E4", "F4", "F4#", "G4", "G4#", "A4", "A4#", "B4",
    "C5", "C5#", "D5", "D5#", "E5", "F5", "F5#", "G5", "G5#", "A5", "A5#", "B5",
    "C6", "C6#", "D6"};

// Labels for sharps drop the octave, so "C#" stands for four keys and a label cannot be turned
// back into its key.
const OrderedMap<std::string> AppData::MUSIC_NOTE_WEST = {
    {"C3", "C3"}, {"C3#", "C#"}, {"D3", "D3"}, {"D3#", "D#"}, {"E3", "E3"}, {"F3", "F3"},
    {"F3#", "F#"}, {"G3", "G3"}, {"G3#", "G#"}, {"A3", "A3"}, {"A3#", "A#"}, {"B3", "B3"},
    {"C4", "C4"}, {"C4#", "C#"}, {"D4", "D4"}, {"D4#", "D#"}, {"E4", "E4"}, {"F4", "F4"},
    {"F4#", "F#"}, {"G4", "G4"}, {"G4#", "G#"}, {"A4", "A4"}, {"A4#", "A#"}, {"B4", "B4"},
    {"C5", "C5"}, {"C5#", "C#"}, {"D5", "D5"}, {"D5#", "D#"}, {"E5", "E5"}, {"F5", "F5"},
    {"F5#", "F#"}, {"G5", "G5"}, {"G5#", "G#"}, {"A5", "A5"}, {"A5#", "A#"}, {"B5", "B5"},
    {"C6", "C6"}, {"C6#", "C#"}, {"D6", "D6"}};

// On natural notes the apostrophe goes before the name in octave 3 and after it in octave 5;
// octave 4 has none and octave 6 uses capitals. Altered notes read alike in octaves 3 to 5.
const OrderedMap<std::string> AppData::MUSIC_NOTE_IND = {
    {"C3", "'Sa"}, {"C3#", "Re\n(k)"}, {"D3", "'Re"}, {"D3#", "Ga\n(k)"}, {"E3", "'Ga"},
    {"F3", "'Ma"}, {"F3#", "Ma\n(t)"}, {"G3", "'Pa"}, {"G3#", "Dha\n(k)"}, {"A3", "'Dha"},
    {"A3#", "Ne\n(k)"}, {"B3", "'Ne"},
    {"C4", "Sa"}, {"C4#", "Re\n(k)"}, {"D4", "Re"}, {"D4#", "Ga\n(k)"}, {"E4", "Ga"},
    {"F4", "Ma"}, {"F4#", "Ma\n(t)"}, {"G4", "Pa"}, {"G4#", "Dha\n(k)"}, {"A4", "Dha"},
    {"A4#", "Ne\n(k)"}, {"B4", "Ne"},
    {"C5", "Sa'"}, {"C5#", "Re\n(k)"}, {"D5", "Re'"}, {"D5#", "Ga\n(k)"}, {"E5", "Ga'"},
    {"F5", "Ma'"}, {"F5#", "Ma\n(t)"}, {"G5", "Pa'"}, {"G5#", "Dha\n(k)"}, {"A5", "Dha'"},
    {"A5#", "Ne\n(k)"}, {"B5", "Ne'"},
    {"C6", "SA"}, {"C6#", "RE\n(k)"}, {"D6", "RE"}};

// Changing one of these strings loses the value stored under the old name.
const std::string AppData::KEY_SCROLL_POS = "key_scroll_pos";
const std::string AppData::KEY_ZOOM_LEVEL = "key_zoom_level";
const std::string AppData::KEY_MUSIC_NOTE = "key_music_note";
const std::string AppData::KEY_PITCH_INDEX = "key_pitch_index";
const std::string AppData::KEY_TRANSPOSE = "key_transpose";
const std::string AppData::KEY_VOLUME = "key_volume";
const std::string AppData::KEY_REVERB = "key_reverb";
const std::string AppData::KEY_REVERB_WET = "key_reverb_wet";
const std::string AppData::KEY_STOPS = "key_stops";
const std::string AppData::KEY_RAGA = "key_raga";
const std::string AppData::KEY_RAGA_SILENT = "key_raga_silent";
const std::string AppData::KEY_REC_SOURCE = "key_rec_source";

namespace {
// BUILD_RELEASE is read on each call, so a change affects later requests, not ids already handed
// out. The SHOW_ switches play no part here.
std::string AdUnitId(const char* testId, const char* android, const char* ios, const char* realLine) {
  const engine::Platform platform = engine::Device::current().platform;
  const bool phone = platform == engine::Platform::Android || platform == engine::Platform::IOS;
  if (!AppData::BUILD_RELEASE || !phone) return testId;
  AppData::logger().Error(realLine);
  return platform == engine::Platform::Android ? android : ios;
}
}  // namespace

std::string AppData::GetBannerAdUnitId() {
  return AdUnitId("ca-app-pub-3940256099942544/6300978111", settings::kBannerAdUnitAndroid,
                  settings::kBannerAdUnitIos, "########### Banner: Sending real ad unit id ################");
}

std::string AppData::GetInterstitialAdUnitId() {
  return AdUnitId("ca-app-pub-3940256099942544/1033173712", settings::kInterstitialAdUnitAndroid,
                  settings::kInterstitialAdUnitIos,
                  "########### Interstitial: Sending real ad unit id ################");
}

std::string AppData::GetAppOpenAdUnitId() {
  return AdUnitId("ca-app-pub-3940256099942544/3419835294", settings::kAppOpenAdUnitAndroid,
                  settings::kAppOpenAdUnitIos,
                  "########### AppOpenAdvert: Sending real ad unit id ################");
}

}  // namespace OV
