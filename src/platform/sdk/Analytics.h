// Stand-in for the analytics client: its predefined event and parameter names, and
// logging an event with one text parameter. Every event is recorded in order (the
// headless dump reads them); a sink set by the desktop driver also writes them out.
//
//   sdk::Analytics::Get().LogEvent(sdk::Analytics::kEventAppOpen, sdk::Analytics::kParameterGroupId, "home");
//
// Depends on nothing but the standard library.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sdk {

struct AnalyticsEvent {
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;
};

class Analytics {
 public:
  static constexpr const char* kEventAppOpen = "app_open";
  static constexpr const char* kEventSelectContent = "select_content";
  static constexpr const char* kParameterGroupId = "group_id";

  static Analytics& Get();
  static void Reset();  // tests

  void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  // Gets every event as it is logged (the desktop's event log file).
  std::function<void(const AnalyticsEvent&)> sink;

 private:
  std::vector<AnalyticsEvent> events_;
};

}  // namespace sdk
