/*
 * Parses push messages from JSON and passes messages and tokens to the listeners of the matching
 * event. ParseMessage only builds the value; nothing reaches a listener until Deliver is called
 * with it.
 */
#include "platform/sdk/PushMessaging.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"

namespace sdk {
namespace {
// A string is taken without its quotes, anything else as compact JSON: the number 7 gives the text
// 7, and true gives the text true.
std::string TextOf(const nlohmann::ordered_json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }
}  // namespace

Messaging& Messaging::Get() { return engine::Engine::Get().Service<Messaging>(); }

void Messaging::Deliver(const FirebaseMessage& message) const { MessageReceived.Invoke(MessageReceivedEventArgs{message}); }

void Messaging::DeliverToken(const std::string& token) const { TokenReceived.Invoke(TokenReceivedEventArgs{token}); }

std::optional<FirebaseMessage> ParseMessage(const std::string& json, std::string& error) {
  // Broken text gives a discarded value instead of an exception. The ordered type keeps the keys
  // of "data" in the order of the message.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "a push message must be a JSON object";
    return std::nullopt;
  }
  FirebaseMessage m;
  if (auto from = j.find("from"); from != j.end() && !from->is_null()) m.from = TextOf(*from);
  // Missing and null both mean no notification, while another type is an error. An empty object
  // still sets one, with empty title and body.
  if (auto n = j.find("notification"); n != j.end() && n->is_object()) {
    FirebaseNotification note;
    if (auto t = n->find("title"); t != n->end() && !t->is_null()) note.title = TextOf(*t);
    if (auto b = n->find("body"); b != n->end() && !b->is_null()) note.body = TextOf(*b);
    m.notification = note;
  } else if (n != j.end() && !n->is_null()) {
    error = "the \"notification\" of a push message must be an object";
    return std::nullopt;
  }
  if (auto d = j.find("data"); d != j.end() && d->is_object()) {
    for (auto it = d->begin(); it != d->end(); ++it) m.data.emplace_back(it.key(), TextOf(it.value()));
  } else if (d != j.end() && !d->is_null()) {
    error = "the \"data\" of a push message must be an object";
    return std::nullopt;
  }
  return m;
}

}  // namespace sdk
