/*
 * Drives the dialog through animator states on its own object; showing and hiding are nothing more
 * than playing a state.
 */
#include "shell/ExitDialogController.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {
namespace {
// Without an animator nothing plays, but the caller carries on, so a confirmed exit still goes
// through.
void Play(engine::Component* c, const char* state) {
  if (auto* animator = c->gameObject()->GetComponent<engine::Animator>()) animator->Play(state);
}
}  // namespace

void ExitDialogController::OnExitApp() { Play(this, "ExitDialogShow"); }
void ExitDialogController::OnExitCancel() { Play(this, "ExitDialogHide"); }

void ExitDialogController::OnExitConfirm() {
  Play(this, "ExitDialogHide");
  Utils::ExitApp();
}

}  // namespace OV
