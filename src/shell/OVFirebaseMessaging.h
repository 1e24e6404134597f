// Connects the app to the push-messaging client: joins the one broadcast topic of this
// build, logs the registration and every incoming message, and opens the link a
// message's data carries under "url" when the link policy allows it (the message comes
// from outside). On a phone the link opens at once; on the desktop the message shows in
// the window's notice and its link opens only on the notice's "Open" press.
#pragma once

#include <optional>
#include <string>

#include "base/Logger.h"

namespace sdk {
struct TokenReceivedEventArgs;
struct MessageReceivedEventArgs;
struct FirebaseMessage;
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

 private:
  // The desktop's way: the message in the window, its link behind an "Open" press.
  void ShowInWindow(const sdk::FirebaseMessage& message, const std::optional<std::string>& link);
  Logger logger{"OVFirebaseMessaging"};
};

}  // namespace OV
