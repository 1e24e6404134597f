/*
 * Wraps the current device, the active scene and the stored preferences in static calls. Rate,
 * Like and SendEMail only build an address and pass it to OpenURL, the one place here that hands
 * addresses to the platform. The platform tests ask the device afresh at each call, and Rate and
 * ExitApp branch on them.
 */
#include "shell/Utils.h"

#include "BuildSettings.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Url.h"

namespace OV {
namespace {
engine::Device& Device() { return engine::Device::current(); }
}  // namespace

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
// True on whatever is neither Android nor iPhone, so a desktop build counts as the editor too.
bool Utils::IsEditor() { return !IsAndroid() && !IsIPhone(); }

engine::GameObject* Utils::GetGameObjectByName(const std::string& name) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  // Without an active scene the lookup counts as a miss: the error is logged and the caller gets
  // null, which it must check for.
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

std::string Utils::OpenURL(const std::string& url) { return Device().OpenURL(url); }

void Utils::Rate() {
  if (IsAndroid())
    OpenURL("market://details?id=" + Device().packageId);
  else if (IsIPhone())
    OpenURL(std::string("itms-apps:") + settings::kAppStoreRating);
  else
    OpenURL(settings::kPlayStorePage + Device().packageId);
}

void Utils::Like() { OpenURL(std::string("fb://page/") + settings::kSocialPageId); }

void Utils::SendEMail(const std::string& email, const std::string& sub) {
  // Turns each '+' that EscapeURL leaves into %20, because a mailto link takes '+' literally: an
  // escaped "Hi+there" goes out as "Hi%20there".
  auto escape = [](const std::string& text) {
    std::string escaped = engine::EscapeURL(text);
    std::string out;
    for (char c : escaped) {
      if (c == '+')
        out += "%20";
      else
        out += c;
    }
    return out;
  };
  OpenURL("mailto:" + email + "?subject=" + escape(sub) + "&body=" + escape(""));
}

std::string Utils::GetAppVersion() {
  return Device().version + (Device().developmentBuild ? " - (debug)" : " - (release)");
}

bool Utils::IsFirstRun() {
  // A missing entry reads as 1, so the first call stores 0 and returns true, and later calls find
  // the 0. Asking uses the answer up: a second caller in the same launch already gets false.
  if (userPref().GetInt("FIRST_RUN", 1) != 1) return false;
  userPref().SetInt("FIRST_RUN", 0);
  return true;
}

void Utils::ExitApp() {
  engine::Device& device = Device();
  if (IsAndroid()) {
    device.MoveTaskToBack();
  } else if (device.platform == engine::Platform::Desktop) {
    // A desktop user who confirms "exit" expects the window to close.
    logger().Log("Exit confirmed: the app quits");
    device.RequestQuit();
  }
}

}  // namespace OV
