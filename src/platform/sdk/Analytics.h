// Stand-in for the analytics client: its predefined event and parameter names, and
// logging an event with one text parameter. Every event is recorded in order (the
// headless dump reads them); on the desktop each is also appended to a JSON-lines file,
// {"event": NAME, "params": {...}}.
//
//   sdk::Analytics::Get().LogEvent(sdk::Analytics::kEventAppOpen, sdk::Analytics::kParameterGroupId, "home");
//
// Depends on nlohmann/json for the file's lines.
#pragma once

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

  void LogEvent(const std::string& name, const std::string& parameterName, const std::string& parameterValue);

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  // Appends every event from now on as one JSON line to this file (empty: none).
  void SetLogFile(std::string path) { logFile_ = std::move(path); }

 private:
  std::vector<AnalyticsEvent> events_;
  std::string logFile_;
};

}  // namespace sdk
