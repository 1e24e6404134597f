// The scenario command table: one entry per command says whether it is a setup command
// (before `start`) or a running one (after it), how its arguments are checked, and what
// it does. The parser checks a file against the table before anything runs; the headless
// runner carries each line out through the same entry. Depends on nothing but Scenario.h.
//
// A feature adds its commands from its own file, and one line in HeadlessFeatures.cpp
// calls that function:
//
//   void AddConsentCommands(ScenarioCommandTable& commands) {
//     commands.Add({"consent-answer", ScenarioStage::Setup,
//                   [](const ScenarioArgs& a) -> ScenarioError {
//                     if (auto e = a.Count(1, 1, "STATUS")) return e;
//                     return a.Enum(0, {"obtained", "required"}, "obtained|required");
//                   },
//                   [](const ScenarioCommand& cmd) { TestConsent().answer = cmd.args[0]; }});
//   }
//
// An entry without an action names a command of the language whose feature is not in
// this build: its arguments are still checked, then the file is refused with
// "scenario line N: NAME is not available in this build", so that a scenario never
// passes by checking nothing. Those entries live in HeadlessUnbuiltCommands.cpp; a
// feature that lands moves its entry from there into its own file and gives it an
// action (a name added twice is a programming error and throws).
//
// Setup actions run in file order before the app starts; running actions run in file
// order between frames. An action reads its arguments as the check let them through
// (std::stoi and friends are safe on them) and reports a step it cannot carry out with
// FailScenario (HeadlessRunner.h).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Scenario.h"

namespace app {

enum class ScenarioStage { Setup, Running };

// What a check returns: empty when the arguments are good, else the reason
// ("'frames' expects N, a non-negative integer, got 'x'"); the parser adds the line.
using ScenarioError = std::optional<std::string>;

// A command's arguments as its check sees them, with the checks most commands are made of.
struct ScenarioArgs {
  const ScenarioCommand& cmd;
  const std::vector<std::string>& keyNames;  // the valid keys of `touch ID down|move KEY`
  const std::vector<std::string>& a = cmd.args;

  std::string Cmd() const;  // the command's name, quoted for a message

  // Between min and max arguments (max < 0: no limit); usage is the expected form.
  ScenarioError Count(size_t min, long max, std::string_view usage) const;
  // Argument i is one of options.
  ScenarioError Enum(size_t i, std::initializer_list<std::string_view> options, std::string_view usage) const;
  // Argument i is a whole number in [min, max]; `what` says what was expected.
  ScenarioError Int(size_t i, int64_t min, int64_t max, std::string_view what) const;
  // Argument i is a plain decimal number (no inf, nan or hex); toFloat: it must fit a float.
  ScenarioError Number(size_t i, bool nonNegative, bool toFloat, std::string_view what, double* out = nullptr) const;
  // Argument i ends in `suffix` (".png"), in any case, after a non-empty name.
  ScenarioError FileName(size_t i, std::string_view suffix, std::string_view usage) const;
};

// A token as it appears in a message: in single quotes, control bytes made visible and
// very long text cut, so that a binary file gives a readable error.
std::string QuoteScenarioToken(std::string_view s);

// A whole number in plain decimal notation (an optional '-', digits) that fits an int64.
bool ParseScenarioInt(std::string_view s, int64_t& out);

// Plain decimal notation with an optional exponent, finite.
bool ParseScenarioDecimal(std::string_view s, double& out);

using ScenarioCheck = std::function<ScenarioError(const ScenarioArgs&)>;
using ScenarioAction = std::function<void(const ScenarioCommand&)>;

struct ScenarioCommandEntry {
  std::string name;
  ScenarioStage stage = ScenarioStage::Running;
  ScenarioCheck check;
  ScenarioAction action;  // empty: the command's feature is not in this build
};

class ScenarioCommandTable {
 public:
  // Throws std::logic_error for a name already in the table, an empty name, `start`
  // (the parser's own) or an entry without a check.
  void Add(ScenarioCommandEntry entry);
  const ScenarioCommandEntry* Find(std::string_view name) const;  // null when unknown
  std::vector<std::string> Names() const;                         // sorted

 private:
  std::map<std::string, ScenarioCommandEntry, std::less<>> entries_;
};

}  // namespace app
