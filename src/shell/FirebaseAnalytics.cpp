/*
 * Hands the caller's event name unchanged to the shared analytics client, adding the same group id
 * whatever the event is.
 */
#include "shell/FirebaseAnalytics.h"

#include "platform/sdk/Analytics.h"

namespace OV {

const std::string FirebaseAnalytics::APP_OPEN = sdk::Analytics::kEventAppOpen;
const std::string FirebaseAnalytics::SELECT_CONTENT = sdk::Analytics::kEventSelectContent;

void FirebaseAnalytics::LogEvent(const std::string& evtType) {
  sdk::Analytics::Get().LogEvent(evtType, sdk::Analytics::kParameterGroupId, "app_open");
}

}  // namespace OV
