#include "platform/device/Device.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Engine.h"

namespace engine {

Device& Device::current() { return Engine::Get().Service<Device>(); }

int64_t Device::NowUnixMs() const {
  if (clock_) return *clock_;
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool Device::HasLaunchIntent(const std::string& package) const {
  return std::find(installedPackages.begin(), installedPackages.end(), package) != installedPackages.end();
}

void Device::OpenURL(const std::string& url) {
  openedUrls.push_back(url);
  if (openUrlHandler) openUrlHandler(url);
}

void Device::Share(const SharePayload& payload) {
  shares.push_back(payload);
  if (shareHandler) shareHandler(payload);
}

void Device::SetBackground(bool background) {
  if (background == inBackground) return;
  inBackground = background;
  onApplicationPause.Invoke(background);
}

}  // namespace engine
