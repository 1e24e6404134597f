// The exit confirmation dialog: shown by the app's exit button, hidden by cancel;
// confirming hides it and leaves the app.
#pragma once

#include "platform/core/Component.h"

namespace OV {

class ExitDialogController : public engine::Component {
  SONARIS_COMPONENT(ExitDialogController)
 public:
  void OnExitApp();
  void OnExitCancel();
  void OnExitConfirm();
};

}  // namespace OV
