// The tracking-permission screen of the first scene. The system's tracking dialog
// exists on iPhone only; elsewhere a request is only noted in the engine's log.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace OV {

class ContextScreenView : public engine::Component {
  SONARIS_COMPONENT(ContextScreenView)
 public:
  engine::Event<> sentTrackingAuthorizationRequest;
  void RequestAuthorizationTracking();
};

}  // namespace OV
