/*
 * Fills a share payload with fixed texts and a store link, then hands it to the device after a
 * one-frame wait.
 */
#include "shell/Social.h"

#include <string>

#include "BuildSettings.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "shell/Utils.h"

namespace OV {

engine::Routine Social::Share() {
  co_await engine::NextFrame{};
  engine::SharePayload payload;
  payload.title = "Velmora - Sonaris";
  payload.subject = "Hey there!!";
  payload.text = "I found this app and I think you should look at it. It's pretty good";
  // Whatever is not an iPhone, a desktop included, shares the Play Store page with the package id
  // appended.
  payload.link = Utils::IsIPhone() ? std::string(settings::kAppStorePage)
                                   : std::string(settings::kPlayStorePage) + settings::kPackageId;
  engine::Device::current().Share(payload);
}

}  // namespace OV
