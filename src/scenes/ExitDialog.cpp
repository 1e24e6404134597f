// The exit confirmation dialog: a brass-trimmed panel that drops in from above the
// screen to its middle, with the question and the two answers.
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "platform/input/CloseOnBack.h"
#include "scenes/CaptionedButton.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "shell/ExitDialogController.h"

namespace scenes {
using namespace layout;

namespace {
constexpr float kDialogW = 600;
constexpr float kDialogH = 300;
constexpr float kHiddenY = -kDialogH - 40;
constexpr float kAnswerW = 220;
constexpr float kAnswerH = 72;

// An answer of the dialog: a button with its caption.
engine::Button* AddAnswer(engine::Scene& scene, engine::GameObject* dialog, const std::string& name,
                          const std::string& picture, const std::string& caption, float x) {
  return AddCaptionedButton(scene, dialog, name, {x, kDialogH - kAnswerH - 32, kAnswerW, kAnswerH},
                            {picture, {28, {0.2f, 0.12f, 0.06f, 1}}}, caption);
}
}  // namespace

void BuildExitDialog(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* dialog =
      engine::AddPicture(scene, canvas, "ExitDialog", "exitDialog", {0, 0, kDialogW, kDialogH})->gameObject();
  auto* animator = dialog->AddComponent<engine::Animator>();
  animator->states["ExitDialogShow"] = {{0, 0}, 1, 0.2f};
  animator->states["ExitDialogHide"] = {{0, 0}, 1, 0.2f};
  auto* controller = dialog->AddComponent<OV::ExitDialogController>();

  engine::AddLabel(scene, dialog, "ExitQuestion", "Leave Sonaris?", {24, 40, kDialogW - 48, 96},
                   {40, {0.23f, 0.14f, 0.08f, 1}});

  AddAnswer(scene, dialog, "ExitCancelButton", "dialogButton", "Stay", 48)
      ->onClick.AddListener([controller] { controller->OnExitCancel(); });
  AddAnswer(scene, dialog, "ExitConfirmButton", "dialogButtonStrong", "Exit", kDialogW - 48 - kAnswerW)
      ->onClick.AddListener([controller] { controller->OnExitConfirm(); });

  // It rests above the top edge, in the middle, and drops to the middle of the view.
  AddPlacing(canvas, [dialog, animator](const ScreenPlan& plan) {
    dialog->localPosition = {(plan.view.x - kDialogW) / 2, kHiddenY, 0};
    animator->states["ExitDialogShow"].offset = {0, (plan.view.y - kDialogH) / 2 - kHiddenY};
  });

  // The back key answers "Stay".
  auto* back = dialog->AddComponent<engine::CloseOnBack>();
  back->isOpen = [animator] { return animator->lastState() == "ExitDialogShow"; };
  back->close = [controller] { controller->OnExitCancel(); };

  // The app's exit button (in the settings bar) asks the question.
  if (engine::GameObject* exit = scene.Find("ExitButton"))
    if (auto* button = exit->GetComponent<engine::Button>())
      button->onClick.AddListener([controller] { controller->OnExitApp(); });
}

}  // namespace scenes
