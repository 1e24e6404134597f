// Sends the app-open event when the main scene starts.
#pragma once

#include "platform/core/Component.h"

namespace OV {

class FirebaseController : public engine::Component {
  SONARIS_COMPONENT(FirebaseController)
 public:
  void Start() override;
};

}  // namespace OV
