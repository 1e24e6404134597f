// The scenario parser over any file: it either refuses the file with one line naming
// the line at fault, or gives commands every one of which its own check accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/HeadlessFeatures.h"
#include "app/Scenario.h"
#include "base/AppData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const app::ScenarioCommandTable commands = app::HeadlessCommandTable();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  app::ScenarioParseResult r = app::ParseScenario(text, OV::AppData::ALL_KEY_NAMES, commands);
  if (!r.scenario) {
    if (r.error.rfind("scenario line ", 0) != 0) std::abort();
    if (r.error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  for (const auto* list : {&r.scenario->setup, &r.scenario->run}) {
    for (const auto& cmd : *list) {
      const auto* entry = commands.Find(cmd.name);
      if (!entry || !entry->action) std::abort();
      if (entry->check(app::ScenarioArgs{cmd, OV::AppData::ALL_KEY_NAMES})) std::abort();
    }
  }
  return 0;
}
