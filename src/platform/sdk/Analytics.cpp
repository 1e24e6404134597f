#include "platform/sdk/Analytics.h"

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/core/AppLog.h"

namespace sdk {
namespace {
std::unique_ptr<Analytics>& Instance() {
  static std::unique_ptr<Analytics> instance;
  return instance;
}
}  // namespace

Analytics& Analytics::Get() {
  if (!Instance()) Instance() = std::make_unique<Analytics>();
  return *Instance();
}

void Analytics::Reset() { Instance().reset(); }

void Analytics::LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue) {
  events_.push_back({name, {{parameterName, parameterValue}}});
  if (logFile_.empty()) return;
  std::ofstream out(logFile_, std::ios::app);
  out << nlohmann::ordered_json{{"event", name}, {"params", {{parameterName, parameterValue}}}}.dump() << "\n";
  if (!out.flush()) engine::EngineError("Analytics", "cannot append to " + logFile_);
}

}  // namespace sdk
