// Commands of the scenario language whose feature is not in this build yet. Their
// arguments are checked like any other's, and then the file is refused with "NAME is
// not available in this build": a scenario that uses one must not pass by checking
// nothing. When a feature lands, its entry moves from here into the feature's own file
// and gains an action.
#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/HeadlessFeatures.h"

namespace app {
namespace {

constexpr int64_t kIntMax = std::numeric_limits<int>::max();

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

ScenarioError CheckHttpBase(const ScenarioArgs& c) {
  if (auto e = c.Count(1, 1, "URL")) return e;
  std::string_view url = c.a[0];
  std::string why =
      c.Cmd() + " expects a URL http://HOST[:PORT] or https://HOST[:PORT], got " + QuoteScenarioToken(url);
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return why;
  std::string_view scheme = url.substr(0, schemeEnd);
  if (scheme != "http" && scheme != "https") return why;
  std::string_view hostPort = url.substr(schemeEnd + 3);
  if (!hostPort.empty() && hostPort.back() == '/') hostPort.remove_suffix(1);
  // Only scheme, host and port are replaced; a path would be silently dropped.
  std::string_view host = hostPort;
  std::string_view port;
  bool hasPort = false;
  if (!host.empty() && host.front() == '[') {  // [::1]:8080
    size_t close = host.find(']');
    if (close == std::string_view::npos) return why;
    std::string_view after = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return why;
      port = after.substr(1);
      hasPort = true;
    }
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
    hasPort = true;
  }
  bool bracketed = !host.empty() && host.front() == '[';
  if (host.empty() || host == "[]") return why;
  for (char ch : bracketed ? host.substr(1, host.size() - 2) : host)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_' ||
          (bracketed && ch == ':')))
      return why;
  if (hasPort) {
    int64_t p = 0;
    if (!ParseScenarioInt(port, p) || p < 1 || p > 65535) return why;
  }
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
  t.Add({"installed", S::Setup, [](const ScenarioArgs& c) { return c.Count(0, -1, "PACKAGE..."); }, {}});
  t.Add({"http-base", S::Setup, CheckHttpBase, {}});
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
  t.Add({"ad-load", S::Setup,
         [](const ScenarioArgs& c) -> ScenarioError {
           constexpr auto u = "banner|interstitial|appopen ok|fail [FRAMES]";
           if (auto e = c.Count(2, 3, u)) return e;
           if (auto e = c.Enum(0, {"banner", "interstitial", "appopen"}, u)) return e;
           if (auto e = c.Enum(1, {"ok", "fail"}, u)) return e;
           if (c.a.size() == 3) return c.Int(2, 0, kIntMax, "FRAMES, a non-negative integer");
           return std::nullopt;
         },
         {}});
  t.Add({"push", S::Running, CheckPush, {}});
  t.Add({"token", S::Running, [](const ScenarioArgs& c) { return c.Count(1, 1, "TEXT"); }, {}});
  t.Add({"ad-close", S::Running, [](const ScenarioArgs& c) { return c.Count(0, 0, "no arguments"); }, {}});
}

}  // namespace app
