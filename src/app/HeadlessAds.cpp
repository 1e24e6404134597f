// The advertising side of a headless run: `http-base` points every configured outside
// host at a test server, `ad-load` scripts how the test ad network answers, `ad-close`
// is the user closing the full-screen advert, and the dump tells what the network was
// asked (`adRequests`) and what covers the screen (`adShowing`).
#include <string>

#include "app/HeadlessFeatures.h"
#include "app/HeadlessRunner.h"
#include "app/StateDump.h"
#include "platform/core/Engine.h"
#include "platform/net/Web.h"
#include "platform/sdk/AdsSdk.h"

namespace app {

void InstallAdsHeadless() {
  engine::Engine& eng = engine::Engine::Get();
  sdk::AdNetwork& network = sdk::AdNetwork::Get();
  for (const auto& cmd : HeadlessSetupCommands()) {
    if (cmd.name == "http-base") {
      std::string base = cmd.args[0];
      while (!base.empty() && base.back() == '/') base.pop_back();
      eng.web().baseOverride = base;
    } else if (cmd.name == "ad-load") {
      sdk::AdNetwork::Answer answer;
      answer.ok = cmd.args[1] == "ok";
      if (cmd.args.size() == 3) answer.frames = std::stoi(cmd.args[2]);
      network.Script(*sdk::AdKindFromName(cmd.args[0]), answer);
    }
  }

  RegisterHeadlessCommand("ad-close", [](const ScenarioCommand& cmd) {
    if (!sdk::AdNetwork::Get().CloseShowing()) FailScenario(cmd, "no full-screen advert is showing");
  });

  AddDumpExtension([](nlohmann::ordered_json& state) {
    const sdk::AdNetwork& net = sdk::AdNetwork::Get();
    nlohmann::ordered_json requests = nlohmann::ordered_json::array();
    for (const auto& r : net.requests()) requests.push_back({{"kind", sdk::AdKindName(r.kind)}, {"unit", r.unit}});
    state["world"]["adRequests"] = requests;
    state["world"]["adShowing"] = net.showing() ? nlohmann::ordered_json(sdk::AdKindName(*net.showing())) : nullptr;
  });
}

}  // namespace app
