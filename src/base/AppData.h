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

  // Names of the stored preferences; their owners read and write the values.
  static const std::string KEY_SCROLL_POS;
  static const std::string KEY_ZOOM_LEVEL;
  static const std::string KEY_MUSIC_NOTE;
  static const std::string KEY_PITCH_INDEX;

  // Ad unit ids: the network's published test ids in a test build or a desktop run,
  // otherwise the platform's production id (with an error-level line saying so).
  static std::string GetBannerAdUnitId();
  static std::string GetInterstitialAdUnitId();
  static std::string GetAppOpenAdUnitId();

  static bool IsBlackKey(const std::string& keyName) {
    return !keyName.empty() && keyName.back() == '#';
  }
};

}  // namespace OV
