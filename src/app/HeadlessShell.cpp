// The app shell in a headless run: the scenario plays the consent SDK (`consent`,
// `consent-answer`, `consent-fail`) and the push-messaging service (`push`, `token`),
// and the dump reports what the push client was asked to join, the analytics events,
// how often the app sent itself to the background and whether it asked to quit.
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
constexpr const char* kConsentStatuses = "unknown|not-required|required|obtained";

// What the scenario makes the consent SDK answer; by default consent was obtained before.
struct ScriptedConsent {
  sdk::ConsentScript script;
};
sdk::ConsentScript& Script() { return engine::Engine::Get().Service<ScriptedConsent>().script; }

sdk::ConsentStatus StatusFromScenario(const std::string& word) {
  if (word == "unknown") return sdk::ConsentStatus::Unknown;
  if (word == "not-required") return sdk::ConsentStatus::NotRequired;
  if (word == "required") return sdk::ConsentStatus::Required;
  return sdk::ConsentStatus::Obtained;
}

ScenarioError ConsentStatus(const ScenarioArgs& c, size_t i, std::string_view usage) {
  return c.Enum(i, {"unknown", "not-required", "required", "obtained"}, usage);
}

ScenarioError CheckConsent(const ScenarioArgs& c) {
  std::string usage = std::string(kConsentStatuses) + " [noform]";
  if (auto e = c.Count(1, 2, usage)) return e;
  if (auto e = ConsentStatus(c, 0, usage)) return e;
  if (c.a.size() == 2) return c.Enum(1, {"noform"}, usage);
  return std::nullopt;
}

// The client holds what arrives before the app listens (the first scene) and hands it
// over in the first frame after the app registered its handlers.
void DeliverMessage(sdk::FirebaseMessage message) {
  engine::Engine::Get().Post([m = std::move(message)] {
    if (sdk::Messaging::Get().MessageReceived.listenerCount() == 0) return DeliverMessage(m);
    sdk::Messaging::Get().Deliver(m);
  });
}
void DeliverToken(std::string token) {
  engine::Engine::Get().Post([t = std::move(token)] {
    if (sdk::Messaging::Get().TokenReceived.listenerCount() == 0) return DeliverToken(t);
    sdk::Messaging::Get().DeliverToken(t);
  });
}

ScenarioError CheckPush(const ScenarioArgs& c) {
  if (c.cmd.rest.empty()) return c.Cmd() + " expects a JSON object, got nothing";
  std::string why = c.Cmd() + " expects a JSON object, got " + QuoteScenarioToken(c.cmd.rest);
  try {
    nlohmann::json j = nlohmann::json::parse(c.cmd.rest);
    if (!j.is_object()) return why;
  } catch (const nlohmann::json::parse_error& e) {
    return why + " (bad JSON at character " + std::to_string(e.byte) + ")";
  } catch (const nlohmann::json::exception&) {
    return why;  // a number beyond a double's range
  }
  // An object, but one the client would not deliver ("data" that is no object, ...).
  std::string error;
  if (!sdk::ParseMessage(c.cmd.rest, error)) return why + " (" + error + ")";
  return std::nullopt;
}
}  // namespace

void AddShellCommands(ScenarioCommandTable& t) {
  using S = ScenarioStage;
  t.Add({"consent", S::Setup, CheckConsent, [](const ScenarioCommand& cmd) {
           Script().initial = StatusFromScenario(cmd.args[0]);
           Script().formAvailable = cmd.args.size() < 2;
         }});
  t.Add({"consent-answer", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, kConsentStatuses)) return e;
           return ConsentStatus(c, 0, kConsentStatuses);
         },
         [](const ScenarioCommand& cmd) { Script().answer = StatusFromScenario(cmd.args[0]); }});
  t.Add({"consent-fail", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           constexpr auto u = "update|load|show MESSAGE";
           if (auto e = c.Count(2, 2, u)) return e;
           return c.Enum(0, {"update", "load", "show"}, u);
         },
         [](const ScenarioCommand& cmd) {
           const std::string& step = cmd.args[0];
           (step == "update" ? Script().failUpdate : step == "load" ? Script().failLoad : Script().failShow) =
               cmd.args[1];
         }});

  // Delivered inside the next frame (or the first one the app listens in), on the main
  // thread, as the client does.
  t.Add({"push", S::Running, CheckPush, [](const ScenarioCommand& cmd) {
           std::string error;
           DeliverMessage(*sdk::ParseMessage(cmd.rest, error));
         }});
  t.Add({"token", S::Running, [](const ScenarioArgs& c) { return c.Count(1, 1, "TEXT"); },
         [](const ScenarioCommand& cmd) { DeliverToken(cmd.args[0]); }});
}

void InstallShellHeadless() {
  sdk::ConsentInformation::Get().Script(Script());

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
    world["movedToBack"] = engine::Device::current().movedToBack;
    world["quitRequested"] = engine::Device::current().quitRequested;
  });
}

}  // namespace app
