// Commands of the scenario language whose feature is not in this build yet. Their
// arguments are checked like any other's, and then the file is refused with "NAME is
// not available in this build": a scenario that uses one must not pass by checking
// nothing. When a feature lands, its entry moves from here into the feature's own file
// and gains an action.
#include <cctype>

#include <nlohmann/json.hpp>

#include "app/HeadlessFeatures.h"

namespace app {
namespace {

constexpr const char* kConsentStatuses = "unknown|not-required|required|obtained";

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

ScenarioError CheckPush(const ScenarioArgs& c) {
  if (c.cmd.rest.empty()) return c.Cmd() + " expects a JSON object, got nothing";
  std::string why = c.Cmd() + " expects a JSON object, got " + QuoteScenarioToken(c.cmd.rest);
  try {
    nlohmann::json j = nlohmann::json::parse(c.cmd.rest);
    if (!j.is_object()) return why;
  } catch (const nlohmann::json::parse_error& e) {
    return why + " (bad JSON at character " + std::to_string(e.byte) + ")";
  }
  return std::nullopt;
}

}  // namespace

void AddUnbuiltCommands(ScenarioCommandTable& t) {
  using S = ScenarioStage;
  t.Add({"consent", S::Setup, CheckConsent, {}});
  t.Add({"consent-answer", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           if (auto e = c.Count(1, 1, kConsentStatuses)) return e;
           return ConsentStatus(c, 0, kConsentStatuses);
         },
         {}});
  t.Add({"consent-fail", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           constexpr auto u = "update|load|show MESSAGE";
           if (auto e = c.Count(2, 2, u)) return e;
           return c.Enum(0, {"update", "load", "show"}, u);
         },
         {}});
  t.Add({"push", S::Running, CheckPush, {}});
  t.Add({"token", S::Running, [](const ScenarioArgs& c) { return c.Count(1, 1, "TEXT"); }, {}});
}

}  // namespace app
