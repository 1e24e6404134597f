/*
 * Reports through the shared analytics object, which is created on first use.
 */
#include "shell/FirebaseController.h"

#include "shell/FirebaseAnalytics.h"
#include "shell/Utils.h"

namespace OV {

void FirebaseController::Start() { Utils::firebaseAnalytics().LogEvent(FirebaseAnalytics::APP_OPEN); }

}  // namespace OV
