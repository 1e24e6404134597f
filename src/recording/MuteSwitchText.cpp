/*
 * Keeps the label's starting text and rebuilds the whole label from it at each change.
 */
#include "recording/MuteSwitchText.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"

namespace OV {

void MuteSwitchText::Start() {
  textUI = gameObject()->GetComponent<engine::Text>();
  if (textUI) initialText = textUI->text;
  gameObject()->SetActive(false);
}

void MuteSwitchText::OnMuteSwitchChanged(bool newState) { DisplayMuteSwitchState(newState); }

void MuteSwitchText::DisplayMuteSwitchState(bool state) {
  if (!textUI) return;
  // Built from initialText, so states replace each other: "Mute: True" becomes "Mute: False".
  textUI->text = initialText + (state ? "True" : "False");
}

}  // namespace OV
