// Connects the app to the push-messaging client: joins the one broadcast topic of this
// build, logs the registration and every incoming message, and opens the link a
// message's data carries under "url" -- only web and app-store addresses, since the
// message comes from outside.
#pragma once

#include <string>

#include "base/Logger.h"

namespace sdk {
struct TokenReceivedEventArgs;
struct MessageReceivedEventArgs;
}  // namespace sdk

namespace OV {

class OVFirebaseMessaging {
 public:
  // Registers both handlers with the client and subscribes to the build's topic.
  OVFirebaseMessaging();

  void SubscribeToTopic(const std::string& topic);
  // The token itself is never written anywhere.
  void OnTokenReceived(const void* sender, const sdk::TokenReceivedEventArgs& token);
  void OnMessageReceived(const void* sender, const sdk::MessageReceivedEventArgs& e);

  // Whether a pushed link may be opened: http, https and the store schemes the app
  // itself uses.
  static bool IsOpenableLink(const std::string& url);

 private:
  Logger logger{"OVFirebaseMessaging"};
};

}  // namespace OV
