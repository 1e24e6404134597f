#include "platform/sdk/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/AppLog.h"
#include "platform/core/Engine.h"

namespace sdk {

Analytics& Analytics::Get() { return engine::Engine::Get().Service<Analytics>(); }

void Analytics::LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue) {
  events_.push_back({name, {{parameterName, parameterValue}}});
  if (logFile_.empty()) return;
  // Appended with one write, never through a link planted in its place.
  std::string line =
      nlohmann::ordered_json{{"event", name}, {"params", {{parameterName, parameterValue}}}}.dump() + "\n";
  int fd = ::open(logFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (fd >= 0) ::close(fd);
  if (!written) engine::EngineError("Analytics", "cannot append to " + logFile_);
}

}  // namespace sdk
