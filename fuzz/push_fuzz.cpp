// A push message as it reaches the app from outside: any text read as the JSON form of
// a message (the desktop's push inbox reads such files), and a message that parses
// delivered to the app's handler. A link it opens must be one the handler allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/device/Links.h"
#include "platform/sdk/PushMessaging.h"
#include "shell/OVFirebaseMessaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static OV::OVFirebaseMessaging* handler = [] {
    engine::AppLog::SetSink([](std::string_view) {});
    engine::Device::current().platform = engine::Platform::Android;  // a phone opens a pushed link at once
    return new OV::OVFirebaseMessaging();  // lives as long as the process, as in the app
  }();
  (void)handler;
  std::string error;
  const auto message = sdk::ParseMessage(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!message) {
    if (error.empty()) std::abort();  // a refusal says why
    return 0;
  }
  engine::Device& device = engine::Device::current();
  device.openedUrls.clear();
  sdk::Messaging::Get().Deliver(*message);
  if (device.openedUrls.size() > 1) std::abort();
  for (const auto& url : device.openedUrls)
    if (!engine::LinkRefusal(url, device.platform).empty()) std::abort();
  return 0;
}
