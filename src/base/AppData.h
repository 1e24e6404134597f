// The app's fixed vocabulary and its shared runtime switches: the 39 key names, the
// Western and sargam label tables, the note-label modes, the names of the stored
// preferences, and the values several components share while the app runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Decimal.h"
#include "base/Logger.h"
#include "base/OrderedMap.h"

namespace OV {

class AppData {
 public:
  AppData() = delete;

  static Logger& logger();

  // Runtime switches; each has one writer.
  static bool BUILD_RELEASE;
  static bool SHOW_BANNER_ADS;
  static bool SHOW_INTERSTITIAL_ADS;
  static bool SHOW_APP_OPEN_ADS;
  static Decimal CURRENT_PITCH;
  static int32_t CURRENT_MUSIC_NOTE;
  static bool IS_COUPLER_ENABLED;
  // The sound panel's values (SoundController writes them; stored, but for the lower
  // coupler and the drone, which every launch starts without, like the coupler).
  static int32_t TRANSPOSE;          // semitones, -11 .. 11
  static int32_t VOLUME;             // percent, 0 .. 100 in steps of 5
  static int32_t REVERB;             // REVERB_OFF, REVERB_ROOM, REVERB_HALL
  static int32_t REVERB_WET;         // percent, 0 .. 100
  static int32_t STOPS;              // the banks whose stop is out: STOP_BASS | STOP_MIDDLE | STOP_UPPER
  static bool IS_LOWER_COUPLER_ENABLED;
  static bool IS_DRONE_ENABLED;
  static std::string RAGA;           // a scale's name, or empty: no highlighting
  static bool IS_RAGA_SILENT;        // keys outside the scale play nothing
  static int32_t REC_SOURCE;         // REC_SOURCE_MIC, REC_SOURCE_INSTRUMENT, REC_SOURCE_BOTH
  // Puts every switch back to the value a fresh process starts with; Engine::Reset
  // does it (tests, relaunches inside one process).
  static void ResetSwitches();

  // C3 to D6 in rising chromatic order.
  static const std::vector<std::string> ALL_KEY_NAMES;
  static const OrderedMap<std::string> MUSIC_NOTE_WEST;
  static const OrderedMap<std::string> MUSIC_NOTE_IND;

  static constexpr int32_t MUSIC_NOTE_WESTERN = 0;
  static constexpr int32_t MUSIC_NOTE_INDIAN = 1;
  static constexpr int32_t MUSIC_NOTE_NONE = 2;

  static constexpr int32_t TRANSPOSE_MIN = -11;
  static constexpr int32_t TRANSPOSE_MAX = 11;
  static constexpr int32_t VOLUME_STEP = 5;
  static constexpr int32_t REVERB_OFF = 0;
  static constexpr int32_t REVERB_ROOM = 1;
  static constexpr int32_t REVERB_HALL = 2;
  static constexpr int32_t REVERB_WET_DEFAULT = 30;
  static constexpr int32_t STOP_BASS = 1;
  static constexpr int32_t STOP_MIDDLE = 2;
  static constexpr int32_t STOP_UPPER = 4;
  static constexpr int32_t REC_SOURCE_MIC = 0;
  static constexpr int32_t REC_SOURCE_INSTRUMENT = 1;
  static constexpr int32_t REC_SOURCE_BOTH = 2;

  // Names of the stored preferences; their owners read and write the values.
  static const std::string KEY_SCROLL_POS;
  static const std::string KEY_ZOOM_LEVEL;
  static const std::string KEY_MUSIC_NOTE;
  static const std::string KEY_PITCH_INDEX;
  static const std::string KEY_TRANSPOSE;
  static const std::string KEY_VOLUME;
  static const std::string KEY_REVERB;
  static const std::string KEY_REVERB_WET;
  static const std::string KEY_STOPS;
  static const std::string KEY_RAGA;
  static const std::string KEY_RAGA_SILENT;
  static const std::string KEY_REC_SOURCE;

  // Ad unit ids: the network's published test ids in a test build or a desktop run,
  // otherwise the platform's production id (with an error-level line saying so).
  static std::string GetBannerAdUnitId();
  static std::string GetInterstitialAdUnitId();
  static std::string GetAppOpenAdUnitId();

  static bool IsBlackKey(const std::string& keyName) {
    return !keyName.empty() && keyName.back() == '#';
  }
  // MIDI note number of a note name in the keyboard's spelling ("C4" 60, "C4#" 61, "C2#"
  // 37), or -1; and back.
  static int NoteNumber(const std::string& noteName);
  static std::string NoteName(int noteNumber);
};

}  // namespace OV
