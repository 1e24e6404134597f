/*
 * Keeps each analytics event in memory in call order and, once a log file is set, also appends it
 * there as one line of JSON.
 */
#include "platform/sdk/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"
#include "platform/storage/RegularFile.h"

namespace sdk {

Analytics& Analytics::Get() { return engine::Engine::Get().Service<Analytics>(); }

void Analytics::LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue) {
  events_.push_back({name, {{parameterName, parameterValue}}});
  // The event is already in memory at this point, so trouble with the file costs only its line
  // there.
  if (logFile_.empty()) return;
  // Appended with one write.
  std::string line =
      nlohmann::ordered_json{{"event", name}, {"params", {{parameterName, parameterValue}}}}.dump() + "\n";
  // Never through a link, never waiting on a FIFO planted in its place.
  int fd = -1;
  std::string why;
  if (engine::OpenRegularFile(logFile_, O_WRONLY | O_APPEND | O_CREAT, fd, why) != engine::FileOpen::Opened) {
    engine::EngineError("Analytics", "cannot append to " + logFile_ + ": " + why);
    return;
  }
  // A short write counts as a failure as well; it is reported and the call returns normally.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  if (!written) engine::EngineError("Analytics", "cannot append to " + logFile_);
}

}  // namespace sdk
