// The static toolbox: logging entry points gated by the level switches, scene lookup
// by name or tag, platform tests, and the shared service objects (created together
// at their first use).
#pragma once

#include <string>

#include "shell/Logger.h"
#include "shell/UserPrefs.h"

namespace engine {
class GameObject;
}

namespace OV {

class BannerAds;
class InterstitialAds;

class Utils {
 public:
  // Shared service objects.
  static UserPrefs& userPref();
  static Logger& logger();
  static BannerAds& bannerAds();
  static InterstitialAds& interstitialAds();

  static void Log(LogText tag, LogText msg);
  static void Log(LogText msg);
  static void Info(LogText msg);
  static void Error(LogText msg);

  static bool IsAndroid();
  static bool IsIPhone();
  static bool IsEditor();

  // The active object of that name; logs an error line and returns null when none.
  static engine::GameObject* GetGameObjectByName(const std::string& name);
  static engine::GameObject* GetGameObjectByTag(const std::string& tag);
};

}  // namespace OV
