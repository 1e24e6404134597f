/*
 * Joins a push topic and handles the messages that arrive. A message is logged, its link is
 * checked, and then the platform decides: phones open the link directly, while elsewhere the
 * message becomes a notice in the window. The work starts in the constructor, so creating the
 * object is enough to subscribe.
 */
#include "shell/OVFirebaseMessaging.h"

#include <optional>

#include "base/AppData.h"
#include "platform/device/Device.h"
#include "platform/device/Links.h"
#include "platform/sdk/PushMessaging.h"
#include "shell/Notice.h"
#include "shell/Utils.h"

namespace OV {

OVFirebaseMessaging::OVFirebaseMessaging() {
  sdk::Messaging& client = sdk::Messaging::Get();
  client.TokenReceived.AddListener([this](const sdk::TokenReceivedEventArgs& t) { OnTokenReceived(&sdk::Messaging::Get(), t); });
  client.MessageReceived.AddListener(
      [this](const sdk::MessageReceivedEventArgs& e) { OnMessageReceived(&sdk::Messaging::Get(), e); });
  // Debug builds listen to a topic of their own, so they do not receive what is sent to release
  // users; release builds are split by platform, with everything but Android on the iOS topic.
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

void OVFirebaseMessaging::OnMessageReceived(const void*, const sdk::MessageReceivedEventArgs& e) {
  const sdk::FirebaseMessage& message = e.message;
  if (!message.from.empty()) logger.Log("from: " + message.from);
  if (message.notification) {
    logger.Log("###################### NOTIFICATION KEY-VALUES#####################:");
    logger.Log("Title: " + message.notification->title);
    logger.Log("Body: " + message.notification->body);
  }
  // Stays empty unless the data has an entry whose key is exactly "url"; an empty link and a
  // missing one are different things here.
  std::optional<std::string> link;
  if (!message.data.empty()) {
    logger.Log("######################DATA KEY-VALUES#####################:");
    for (const auto& [key, value] : message.data) {
      logger.Log("  " + key + ": " + value);
      if (key == "url") link = value;
    }
  }
  if (link) {
    // A pushed file:, intent:, javascript: or custom address could do anything once opened.
    std::string why = engine::LinkRefusal(*link, engine::Device::current().platform);
    // An empty reason means the link may be opened. A refused link is dropped but the message is
    // kept, so its text can still be shown without a button.
    if (!why.empty()) {
      logger.Error("Not opening the link of a push message: " + why);
      link.reset();
    }
  }
  // On phones nothing is drawn in the window, so a message without a usable link ends here.
  if (Utils::IsAndroid() || Utils::IsIPhone()) {
    if (link) Utils::OpenURL(*link);
    return;
  }
  ShowInWindow(message, link);
}

void OVFirebaseMessaging::ShowInWindow(const sdk::FirebaseMessage& message, const std::optional<std::string>& link) {
  // A scene without a notice drops the message; it is not kept for later.
  Notice* notice = Notice::instance;
  if (!notice) return;
  std::string title, body;
  if (message.notification) {
    title = message.notification->title;
    body = message.notification->body;
  }
  // Data entries only fill gaps the notification left: with title "Hi" and no body, a data
  // "message" becomes the body while a data "title" is ignored.
  for (const auto& [key, value] : message.data) {
    if (key == "title" && title.empty()) title = value;
    if (key == "message" && body.empty()) body = value;
  }
  // A link alone is enough to show: it gets the stock title below, its address as the hint and the
  // Open button.
  if (title.empty() && body.empty() && !link) return;
  if (title.empty()) title = "A message for you";
  title = Notice::Cut(title);
  body = Notice::Cut(body);
  if (!link) {
    notice->Show(title, body);
    return;
  }
  // The action holds its own copy of the address, because the button may be pressed seconds after
  // the message is gone. It opens the full address, even where the hint shows it cut.
  std::string url = *link;
  notice->ShowWithAction(title, body.empty() ? Notice::Cut(url) : body, "Open", [url] { Utils::OpenURL(url); });
}

}  // namespace OV
