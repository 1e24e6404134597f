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
  std::fwrite(entry.data(), 1, entry.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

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
