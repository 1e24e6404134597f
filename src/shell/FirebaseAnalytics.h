// The app's wrapper over the analytics client: the two events the app sends, each
// logged with the one parameter every event of the app carries (group id "app_open").
#pragma once

#include <string>

namespace OV {

class FirebaseAnalytics {
 public:
  // The client's own names of the app-open and select-content events.
  static const std::string APP_OPEN;
  static const std::string SELECT_CONTENT;

  void LogEvent(const std::string& evtType);
};

}  // namespace OV
