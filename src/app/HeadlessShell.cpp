// The app shell in a headless run: the scenario plays the consent SDK (`consent`,
// `consent-answer`, `consent-fail`) and the push-messaging service (`push`, `token`),
// and the dump reports what the push client was asked to join, the analytics events,
// and whether the app asked to quit.
#include <string>

#include <nlohmann/json.hpp>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "app/StateDump.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/ConsentSdk.h"
#include "platform/sdk/PushMessaging.h"

namespace app {
namespace {
sdk::ConsentStatus StatusFromScenario(const std::string& word) {
  if (word == "unknown") return sdk::ConsentStatus::Unknown;
  if (word == "not-required") return sdk::ConsentStatus::NotRequired;
  if (word == "required") return sdk::ConsentStatus::Required;
  return sdk::ConsentStatus::Obtained;
}

void ScriptConsent() {
  sdk::ConsentScript script;
  for (const auto& cmd : HeadlessSetupCommands()) {
    const auto& a = cmd.args;
    if (cmd.name == "consent") {
      script.initial = StatusFromScenario(a[0]);
      script.formAvailable = !(a.size() > 1 && a[1] == "noform");
    } else if (cmd.name == "consent-answer") {
      script.answer = StatusFromScenario(a[0]);
    } else if (cmd.name == "consent-fail") {
      (a[0] == "update" ? script.failUpdate : a[0] == "load" ? script.failLoad : script.failShow) = a[1];
    }
  }
  sdk::ConsentInformation::Get().Script(script);
}
}  // namespace

void InstallShellHeadless() {
  ScriptConsent();

  RegisterHeadlessCommand("push", [](const ScenarioCommand& cmd) {
    std::string error;
    std::optional<sdk::FirebaseMessage> message = sdk::ParseMessage(cmd.rest, error);
    if (!message) FailScenario(cmd, "push: " + error);
    // Delivered inside the next frame, on the main thread, as the client does.
    engine::Engine::Get().Post([m = *message] { sdk::Messaging::Get().Deliver(m); });
  });
  RegisterHeadlessCommand("token", [](const ScenarioCommand& cmd) {
    engine::Engine::Get().Post([token = cmd.args[0]] { sdk::Messaging::Get().DeliverToken(token); });
  });

  AddDumpExtension([](nlohmann::ordered_json& state) {
    nlohmann::ordered_json& world = state["world"];
    world["pushTopics"] = sdk::Messaging::Get().subscribedTopics();
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (const auto& e : sdk::Analytics::Get().events()) {
      nlohmann::ordered_json params = nlohmann::ordered_json::object();
      for (const auto& [key, value] : e.params) params[key] = value;
      events.push_back({{"event", e.name}, {"params", params}});
    }
    world["analytics"] = events;
    world["movedToBack"] = engine::Engine::Get().device().movedToBack;
    world["quitRequested"] = engine::Engine::Get().device().quitRequested;
  });
}

}  // namespace app
