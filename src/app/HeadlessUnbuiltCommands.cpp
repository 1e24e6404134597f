// Commands of the scenario language whose feature is not in this build yet. Their
// arguments are checked like any other's, and then the file is refused with "NAME is
// not available in this build": a scenario that uses one must not pass by checking
// nothing. When a feature lands, its entry moves from here into the feature's own file
// and gains an action.
//
// Every command the language names has its feature in this build; a command added to
// the language before its feature is built gets its entry here, without an action:
//
//   t.Add({"vibrate", ScenarioStage::Running, [](const ScenarioArgs& c) { return c.Count(0, 0, "no arguments"); }, {}});
#include "app/HeadlessFeatures.h"

namespace app {

void AddUnbuiltCommands(ScenarioCommandTable&) {}

}  // namespace app
