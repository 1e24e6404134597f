/*
 * Plays the mute panel's animations on switch changes, after asking the microphone whether a take
 * is running.
 */
#include "recording/MuteSwitchPanelController.h"

#include "platform/core/Engine.h"
#include "platform/device/Microphone.h"
#include "platform/ui/Widgets.h"

namespace OV {

void MuteSwitchPanelController::OnMuteSwitchChanged(bool newState) {
  // Only showing is held back; switching off during a take still plays the hide animation.
  if (newState && IsRecording()) return;
  if (auto* animator = gameObject()->GetComponent<engine::Animator>())
    animator->Play(newState ? "MutePanelShow" : "MutePanelHide");
}

// With no devices listed, this gives false.
bool MuteSwitchPanelController::IsRecording() const {
  const engine::Microphone& mic = engine::Microphone::current();
  for (const std::string& device : mic.devices) {
    logger.Log(device);
    if (mic.IsRecording(device)) return true;
  }
  return false;
}

}  // namespace OV
