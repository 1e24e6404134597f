// Scenario files: the text that plays the device, the user and the outside services in a
// headless run. The whole file is checked here, before anything runs, so that a typo is
// reported with its line instead of surfacing halfway through a run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScenarioCommand {
  int line = 0;                   // 1-based line in the file
  std::string name;               // "touch", "frames", ...
  std::vector<std::string> args;  // arguments after the name, quotes removed, \" and \\ unescaped
  std::string rest;               // the raw rest of the line after the name (trimmed, comment
                                  // removed), for JSON arguments (push)
};

struct Scenario {
  std::vector<ScenarioCommand> setup;  // setup commands (before start), in order
  bool hasStart = false;
  std::vector<ScenarioCommand> run;    // the running commands after start, in order
};

class ScenarioCommandTable;  // ScenarioCommands.h

struct ScenarioParseResult {
  std::optional<Scenario> scenario;
  std::string error;  // "scenario line 7: unknown key 'C7'" when scenario is empty
};

// Checks every command against the table: its name, where it stands relative to
// `start`, its arguments, and that this build can carry it out. keyNames are the valid
// keys of `touch ID down|move KEY`. Numeric arguments that pass are safe for
// std::stoi/stoll/stof/stod as the actions read them: finger ids, rates, frame counts and
// window sizes fit an int, milliseconds and frame counts an int64, points and scroll
// values a float.
ScenarioParseResult ParseScenario(std::string_view text, const std::vector<std::string>& keyNames,
                                  const ScenarioCommandTable& commands);

// Reads and parses a file; a file that cannot be read gives an error naming it.
ScenarioParseResult ParseScenarioFile(const std::string& path, const std::vector<std::string>& keyNames,
                                      const ScenarioCommandTable& commands);

// Limits the parser enforces beyond the type of an argument.
inline constexpr int kScenarioMaxWindowSide = 8192;  // `window W H`: a screenshot stays allocatable

}  // namespace app
