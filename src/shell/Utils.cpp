#include "shell/Utils.h"

#include "ads/BannerAds.h"
#include "ads/InterstitialAds.h"

#include "platform/core/Engine.h"
#include "platform/device/Device.h"

namespace OV {
namespace {
// All shared objects come into being together, in this order, at the first use of any.
struct SharedServices {
  UserPrefs userPref;
  Logger logger{"Utils"};
  BannerAds bannerAds;
  InterstitialAds interstitialAds;
};

SharedServices& Services() {
  static SharedServices services;
  return services;
}
}  // namespace

UserPrefs& Utils::userPref() { return Services().userPref; }
Logger& Utils::logger() { return Services().logger; }
BannerAds& Utils::bannerAds() { return Services().bannerAds; }
InterstitialAds& Utils::interstitialAds() { return Services().interstitialAds; }

void Utils::Log(LogText tag, LogText msg) {
  if (Logger::LOG_LEVEL_DEBUG) logger().Log(tag, msg);
}
void Utils::Log(LogText msg) {
  if (Logger::LOG_LEVEL_DEBUG) logger().Log(msg);
}
void Utils::Info(LogText msg) {
  if (Logger::LOG_LEVEL_INFO) logger().Info(msg);
}
void Utils::Error(LogText msg) {
  if (Logger::LOG_LEVEL_ERROR) logger().Error(msg);
}

bool Utils::IsAndroid() { return engine::Device::current().platform == engine::Platform::Android; }
bool Utils::IsIPhone() { return engine::Device::current().platform == engine::Platform::IOS; }
bool Utils::IsEditor() { return !IsAndroid() && !IsIPhone(); }

engine::GameObject* Utils::GetGameObjectByName(const std::string& name) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* found = scene ? scene->Find(name) : nullptr;
  if (!found) logger().Error("Object with Name " + name + " is NOT found");
  return found;
}

engine::GameObject* Utils::GetGameObjectByTag(const std::string& tag) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* found = scene ? scene->FindWithTag(tag) : nullptr;
  if (!found) logger().Error("Object with Tag " + tag + " is NOT found");
  return found;
}

}  // namespace OV
