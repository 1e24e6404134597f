// The remote advertising configuration as the app reads it: the text is parsed as the
// download is, and a JSON object goes through AdsPanel::ProcessAdInfo, which sets the
// three switches and may start loading the house advert. No request leaves the
// process: the web service answers every address with a failure, as in a headless run
// without a server, and a frame after each input lets those routines end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "ads/AdsPanel.h"
#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/json/Json.h"
#include "platform/net/Web.h"

namespace {
OV::AdsPanel* Panel() {
  static OV::AdsPanel* panel = [] {
    engine::AppLog::SetSink([](std::string_view) {});
    engine::Engine& eng = engine::Engine::Get();
    engine::Web::current().onlyOverride = true;
    eng.RegisterScene("fuzz", [](engine::Scene& scene) {
      scene.CreateObject("AdsPanel")->AddComponent<OV::AdsPanel>();
    });
    eng.LoadScene("fuzz");
    eng.RunFrame(1.0 / 60);  // Start: its own fetch fails at once
    OV::AdsPanel* found = nullptr;
    eng.activeScene()->ForEach([&](engine::GameObject& o) {
      if (auto* p = o.GetComponent<OV::AdsPanel>()) found = p;
    });
    return found;
  }();
  return panel;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OV::AdsPanel* panel = Panel();
  if (!panel) std::abort();
  std::string why;
  const std::optional<engine::JsonNode> config =
      engine::JsonNode::Parse(std::string_view(reinterpret_cast<const char*>(data), size), why);
  if (!config) {
    if (why.empty()) std::abort();  // a refusal says why
    return 0;
  }
  if (!config->IsObject()) return 0;
  panel->ProcessAdInfo(*config);
  engine::Engine::Get().RunFrame(1.0 / 60);
  // A routine must not outlive its failed request by more than a frame or two.
  if (panel->routineCount() > 4) std::abort();
  return 0;
}
