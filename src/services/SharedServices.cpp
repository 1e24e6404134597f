// The list of the shared service objects behind OV::Utils' accessors. It sits at the top
// beside scenes/, since it names types of every folder below; Utils.h only declares them.
#include "ads/BannerAds.h"
#include "ads/InterstitialAds.h"
#include "base/Timer.h"
#include "base/UserPrefs.h"
#include "platform/core/Engine.h"
#include "shell/FirebaseAnalytics.h"
#include "shell/OVFirebaseMessaging.h"
#include "shell/Social.h"
#include "shell/Utils.h"

namespace OV {
namespace {
// All shared objects come into being together, in this order, at the first use of any;
// the last one joins the push topic as it is made.
struct SharedServices {
  UserPrefs userPref;
  Logger logger{"Utils"};
  Timer timer;
  Social social;
  BannerAds bannerAds;
  InterstitialAds interstitialAds;
  FirebaseAnalytics firebaseAnalytics;
  OVFirebaseMessaging ovFireBaseMessaging;
};

// In the engine's store, so a reset engine (a test, a relaunch) starts with fresh ones.
SharedServices& Services() { return engine::Engine::Get().Service<SharedServices>(); }
}  // namespace

UserPrefs& Utils::userPref() { return Services().userPref; }
Logger& Utils::logger() { return Services().logger; }
Timer& Utils::timer() { return Services().timer; }
Social& Utils::social() { return Services().social; }
BannerAds& Utils::bannerAds() { return Services().bannerAds; }
InterstitialAds& Utils::interstitialAds() { return Services().interstitialAds; }
FirebaseAnalytics& Utils::firebaseAnalytics() { return Services().firebaseAnalytics; }
OVFirebaseMessaging& Utils::ovFireBaseMessaging() { return Services().ovFireBaseMessaging; }

}  // namespace OV
