// The static toolbox: logging entry points gated by the level switches, scene lookup
// by name or tag, platform tests, links (store, mail, web, social page), the version
// text, the first-run test, leaving the app, and the shared service objects (all eight
// created together, in their order, at the first use of any; the list of them is
// services/SharedServices.cpp, above every folder whose types it names).
#pragma once

#include <string>

#include "base/Logger.h"
#include "base/UserPrefs.h"

namespace engine {
class GameObject;
}

namespace OV {

class Timer;
class Social;
class BannerAds;
class InterstitialAds;
class FirebaseAnalytics;
class OVFirebaseMessaging;

class Utils {
 public:
  // Shared service objects.
  static UserPrefs& userPref();
  static Logger& logger();
  static Timer& timer();
  static Social& social();
  static BannerAds& bannerAds();
  static InterstitialAds& interstitialAds();
  static FirebaseAnalytics& firebaseAnalytics();
  static OVFirebaseMessaging& ovFireBaseMessaging();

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

  // Hands the address to the platform (browser, store, mail or other app by scheme)
  // when the link policy allows it there; empty when handed on, else why not. The
  // window's notice says which.
  static std::string OpenURL(const std::string& url);
  // The app's own store page: Android by the running package, iPhone by the store
  // setting, elsewhere the store's web page (a desktop has no store app).
  static void Rate();
  // The maker's page in the social-network app.
  static void Like();
  // A new mail to `email` with the subject escaped (blanks as %20) and an empty body.
  static void SendEMail(const std::string& email, const std::string& sub);
  // "1.2 - (release)", "1.2 - (debug)".
  static std::string GetAppVersion();
  // True exactly once per installation.
  static bool IsFirstRun();
  // Android: the app's task goes to the background. Desktop: the app quits as its
  // window's close button makes it. iPhone: nothing.
  static void ExitApp();
};

}  // namespace OV
