/*
 * Sends log entries to a replaceable sink or, while none is set, to stdout, and console lines to
 * stderr. The sink and the program name are function-local statics built on first use, so another
 * file's static initialiser can log too.
 */
#include "platform/core/AppLog.h"

#include <cstdio>
#include <string>

namespace engine {
namespace {
AppLog::Sink& CurrentSink() {
  static AppLog::Sink sink;
  return sink;
}
}  // namespace

void AppLog::Info(std::string_view entry) {
  auto& sink = CurrentSink();
  if (sink) {
    sink(entry);
    return;
  }
  // Written by length, since a string_view need not end in a zero byte.
  std::fwrite(entry.data(), 1, entry.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string& ProgramName() {
  static std::string name;
  return name;
}

void AppLog::Say(std::string_view line) {
  const std::string& program = ProgramName();
  if (program.empty())
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  else
    std::fprintf(stderr, "%s: %.*s\n", program.c_str(), static_cast<int>(line.size()), line.data());
}

void AppLog::SetProgramName(std::string name) { ProgramName() = std::move(name); }

AppLog::Sink AppLog::SetSink(Sink sink) {
  auto previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void EngineError(std::string_view where, std::string_view what) {
  std::string line = "ENGINE_ERROR: <";
  line.append(where).append("> ").append(what);
  AppLog::Info(line);
}

}  // namespace engine
