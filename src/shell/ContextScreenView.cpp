/*
 * Writes a log line only: no dialog opens, and sentTrackingAuthorizationRequest is not raised
 * here.
 */
#include "shell/ContextScreenView.h"

#include "platform/core/AppLog.h"

namespace OV {

void ContextScreenView::RequestAuthorizationTracking() {
  engine::AppLog::Info("WARNING: the tracking permission dialog was requested on a platform other than iOS");
}

}  // namespace OV
