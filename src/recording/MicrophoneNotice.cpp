/*
 * Fills in the notice's words, plays its show and hide animations, and uses the engine clock to
 * end it.
 */
#include "recording/MicrophoneNotice.h"

#include "platform/core/Engine.h"
#include "platform/ui/Widgets.h"

namespace OV {

void MicrophoneNotice::Show(Reason reason) {
  const bool refused = reason == Reason::Refused;
  if (message) message->text = refused ? kRefusedMessage : kOffMessage;
  if (hint) hint->text = refused ? kRefusedHint : kOffHint;
  // Set at each call, while the animation starts only from hidden: shown at 10 and again at 12, it
  // leaves at 16.
  hideAt_ = engine::Engine::Get().clock().time + kShowSeconds;
  if (!shown_)
    if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("MicrophoneNoticeShow");
  shown_ = true;
}

void MicrophoneNotice::Hide() {
  if (!shown_) return;
  shown_ = false;
  if (auto* animator = gameObject()->GetComponent<engine::Animator>()) animator->Play("MicrophoneNoticeHide");
}

void MicrophoneNotice::Update() {
  if (shown_ && engine::Engine::Get().clock().time >= hideAt_) Hide();
}

}  // namespace OV
