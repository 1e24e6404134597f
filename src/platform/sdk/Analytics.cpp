#include "platform/sdk/Analytics.h"

#include <memory>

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
  if (sink) sink(events_.back());
}

}  // namespace sdk
