// The application log: one entry per line at information level. The desktop and
// headless drivers print to stdout; tests can capture the entries instead. Apart from
// it, Say writes a line for the person at the console (stderr): what stops or limits a
// run (a missing font, a refused address, a damaged push file), the one way to do so.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class AppLog {
 public:
  using Sink = std::function<void(std::string_view)>;
  // Writes one entry at information level.
  static void Info(std::string_view entry);
  // Replaces the sink; an empty sink restores stdout. Returns the previous sink.
  static Sink SetSink(Sink sink);
  // "<program>: line" on stderr, the program's name as the app set it (the line alone
  // before that).
  static void Say(std::string_view line);
  // Set once, first thing, by the app's main().
  static void SetProgramName(std::string name);
};

// Engine diagnostics about a component (an exception it threw, a broken asset): one
// application log line "ENGINE_ERROR: <where> what".
void EngineError(std::string_view where, std::string_view what);

}  // namespace engine
