// The advertising side of a headless run: `http-base` points every configured outside
// host at a test server, `installed` lists the packages the simulated device has, `ad-load`
// scripts how the test ad network answers, `ad-close` is the user closing the
// full-screen advert, and the dump tells what the network was asked (`adRequests`) and
// what covers the screen (`adShowing`).
#include <cctype>
#include <limits>
#include <string>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "app/StateDump.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/net/Web.h"
#include "platform/sdk/AdsSdk.h"

namespace app {
namespace {

// The largest frame count `ad-load` accepts, so that std::stoi in its action cannot overflow.
constexpr int64_t kIntMax = std::numeric_limits<int>::max();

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
  // Takes off one slash only; a second one stays in the host or port and is refused below.
  if (!hostPort.empty() && hostPort.back() == '/') hostPort.remove_suffix(1);
  // Only scheme, host and port are replaced; a path would be silently dropped.
  std::string_view host = hostPort;
  std::string_view port;
  bool hasPort = false;
  if (!host.empty() && host.front() == '[') {  // [::1]:8080
    size_t close = host.find(']');
    if (close == std::string_view::npos) return why;
    // What follows the bracket must be empty or begin with a colon, so "[::1]80" is refused.
    std::string_view after = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return why;
      port = after.substr(1);
      hasPort = true;
    }
  } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    // Splits at the last colon. An IPv6 address without brackets therefore keeps colons in its
    // host, which the character test refuses.
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
    hasPort = true;
  }
  bool bracketed = !host.empty() && host.front() == '[';
  if (host.empty() || host == "[]") return why;
  // Also what refuses a path, a query or a user name, since '/', '?' and '@' are not in the set.
  // Brackets are cut off before the test, and a colon passes only between them. The cast matters
  // because std::isalnum is undefined for negative values.
  for (char ch : bracketed ? host.substr(1, host.size() - 2) : host)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_' ||
          (bracketed && ch == ':')))
      return why;
  // hasPort is kept apart from the port text so that "host:" with nothing after the colon is
  // refused, not read as a URL without a port.
  if (hasPort) {
    int64_t p = 0;
    if (!ParseScenarioInt(port, p) || p < 1 || p > 65535) return why;
  }
  return std::nullopt;
}

ScenarioError CheckAdLoad(const ScenarioArgs& c) {
  constexpr auto u = "banner|interstitial|appopen ok|fail [FRAMES]";
  // The count comes first, since the tests after it read arguments 0 and 1 by index.
  if (auto e = c.Count(2, 3, u)) return e;
  if (auto e = c.Enum(0, {"banner", "interstitial", "appopen"}, u)) return e;
  if (auto e = c.Enum(1, {"ok", "fail"}, u)) return e;
  if (c.a.size() == 3) return c.Int(2, 0, kIntMax, "FRAMES, a non-negative integer");
  return std::nullopt;
}

}  // namespace

// Registers each command with the stage it belongs to, a check of its arguments and an action. The
// actions index and convert arguments without testing them again, so a change that loosens a check
// must be matched in its action.
void AddAdsCommands(ScenarioCommandTable& commands) {
  using S = ScenarioStage;
  commands.Add({"installed", S::Setup, [](const ScenarioArgs& c) { return c.Count(0, -1, "PACKAGE..."); },
                [](const ScenarioCommand& cmd) {
                  auto& installed = engine::Device::current().installedPackages;
                  // Appends, so several `installed` lines add up; a line without packages changes
                  // nothing.
                  installed.insert(installed.end(), cmd.args.begin(), cmd.args.end());
                }});
  commands.Add({"http-base", S::Setup, CheckHttpBase, [](const ScenarioCommand& cmd) {
                  std::string base = cmd.args[0];
                  while (!base.empty() && base.back() == '/') base.pop_back();
                  engine::Web::current().baseOverride = base;
                }});
  commands.Add({"ad-load", S::Setup, CheckAdLoad, [](const ScenarioCommand& cmd) {
                  sdk::AdNetwork::Answer answer;
                  answer.ok = cmd.args[1] == "ok";
                  // Without FRAMES the answer keeps the default number of frames it was
                  // constructed with.
                  if (cmd.args.size() == 3) answer.frames = std::stoi(cmd.args[2]);
                  // The dereference relies on AdKindFromName knowing all three names that
                  // CheckAdLoad lets through; a kind added there has to be known here too.
                  sdk::AdNetwork::Get().Script(*sdk::AdKindFromName(cmd.args[0]), answer);
                }});
  commands.Add({"ad-close", S::Running, [](const ScenarioArgs& c) { return c.Count(0, 0, "no arguments"); },
                [](const ScenarioCommand& cmd) {
                  // Closing with no advert up fails the scenario, so a script cannot pass over an
                  // advert that never appeared.
                  if (!sdk::AdNetwork::Get().CloseShowing()) FailScenario(cmd, "no full-screen advert is showing");
                }});
}

void InstallAdsHeadless() {
  AddDumpExtension([](nlohmann::ordered_json& state) {
    const sdk::AdNetwork& net = sdk::AdNetwork::Get();
    // Made an array from the start, so that a run without requests dumps [] and not null.
    nlohmann::ordered_json requests = nlohmann::ordered_json::array();
    for (const auto& r : net.requests()) requests.push_back({{"kind", sdk::AdKindName(r.kind)}, {"unit", r.unit}});
    state["world"]["adRequests"] = requests;
    // Null when nothing covers the screen, so the field is present in the dump either way.
    state["world"]["adShowing"] = net.showing() ? nlohmann::ordered_json(sdk::AdKindName(*net.showing())) : nullptr;
  });
}

}  // namespace app
