// Stand-in for the push-messaging client: registration tokens and incoming messages
// reach the handlers the app registered; topic subscriptions are recorded. Shaped like
// the phone client so that the real one can take its place.
//
//   sdk::Messaging::Get().MessageReceived.AddListener([](const sdk::MessageReceivedEventArgs& e) { ... });
//   sdk::Messaging::Get().SubscribeAsync("/topics/news");
//
// Headless, the scenario's `push` and `token` deliver; on the desktop, JSON files
// dropped into the data directory's push inbox do (PushInbox). Depends on the engine
// core's events only.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"

namespace sdk {

struct FirebaseNotification {
  std::string title;
  std::string body;
};

struct FirebaseMessage {
  std::string from;
  std::optional<FirebaseNotification> notification;
  // In the order the message carried them.
  std::vector<std::pair<std::string, std::string>> data;
};

struct MessageReceivedEventArgs {
  FirebaseMessage message;
};

struct TokenReceivedEventArgs {
  std::string token;
};

class Messaging {
 public:
  static Messaging& Get();

  engine::Event<const TokenReceivedEventArgs&> TokenReceived;
  engine::Event<const MessageReceivedEventArgs&> MessageReceived;

  // The request is recorded and not waited for.
  void SubscribeAsync(const std::string& topic) { subscribedTopics_.push_back(topic); }
  const std::vector<std::string>& subscribedTopics() const { return subscribedTopics_; }

  // The outside world's side: the service delivers a message or a fresh token.
  void Deliver(const FirebaseMessage& message) const;
  void DeliverToken(const std::string& token) const;

 private:
  std::vector<std::string> subscribedTopics_;
};

// A message as JSON: {"from":"…","notification":{"title":"…","body":"…"},"data":{"k":"v"}},
// each part optional; data values that are not text are taken in their JSON form.
// Empty with `error` set when the text is no such object.
std::optional<FirebaseMessage> ParseMessage(const std::string& json, std::string& error);

}  // namespace sdk
