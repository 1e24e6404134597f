#include "shell/OVFirebaseMessaging.h"

#include <optional>

#include "base/AppData.h"
#include "platform/device/Url.h"
#include "platform/sdk/PushMessaging.h"
#include "shell/Utils.h"

namespace OV {

OVFirebaseMessaging::OVFirebaseMessaging() {
  sdk::Messaging& client = sdk::Messaging::Get();
  client.TokenReceived.AddListener([this](const sdk::TokenReceivedEventArgs& t) { OnTokenReceived(&sdk::Messaging::Get(), t); });
  client.MessageReceived.AddListener(
      [this](const sdk::MessageReceivedEventArgs& e) { OnMessageReceived(&sdk::Messaging::Get(), e); });
  std::string topic;
  if (AppData::BUILD_RELEASE)
    topic = Utils::IsAndroid() ? "/topics/broadcast" : "/topics/iosbroadcast";
  else
    topic = "/topics/testdebug";
  SubscribeToTopic(topic);
}

void OVFirebaseMessaging::SubscribeToTopic(const std::string& topic) {
  logger.Log("Subscribed to topic: " + topic);
  sdk::Messaging::Get().SubscribeAsync(topic);
}

void OVFirebaseMessaging::OnTokenReceived(const void*, const sdk::TokenReceivedEventArgs&) {
  logger.Log("Received Registration Token: ");
}

bool OVFirebaseMessaging::IsOpenableLink(const std::string& url) {
  return engine::HasScheme(url, {"http", "https", "market", "itms-apps"});
}

void OVFirebaseMessaging::OnMessageReceived(const void*, const sdk::MessageReceivedEventArgs& e) {
  const sdk::FirebaseMessage& message = e.message;
  if (!message.from.empty()) logger.Log("from: " + message.from);
  if (message.notification) {
    logger.Log("###################### NOTIFICATION KEY-VALUES#####################:");
    logger.Log("Title: " + message.notification->title);
    logger.Log("Body: " + message.notification->body);
  }
  if (message.data.empty()) return;
  logger.Log("######################DATA KEY-VALUES#####################:");
  std::optional<std::string> link;
  for (const auto& [key, value] : message.data) {
    logger.Log("  " + key + ": " + value);
    if (key == "url") link = value;
  }
  if (!link) return;
  if (!IsOpenableLink(*link)) {
    // A pushed file:, intent:, javascript: or custom address could do anything once opened.
    std::string scheme = engine::UrlScheme(*link);
    logger.Error("Not opening the link of a push message: " +
                 (scheme.empty() ? std::string("it has no scheme") : "'" + scheme.substr(0, 32) + ":' addresses are not opened"));
    return;
  }
  Utils::OpenURL(*link);
}

}  // namespace OV
