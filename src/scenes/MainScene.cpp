// The main scene: camera, canvas, the keyboard in its scroll view, and the bars and
// panels around it.
#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/ui/Widgets.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "scenes/Shortcuts.h"
#include "view/TopBarController.h"

namespace scenes {

void BuildMainScene(engine::Scene& scene) {
  engine::GameObject* camera = scene.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();

  // The canvas spans the view the screen shows; every piece places itself on it for
  // that view, and again whenever the view changes.
  engine::GameObject* canvas = scene.CreateObject("Canvas");
  auto* fit = canvas->AddComponent<ScreenFit>();

  engine::GameObject* frame = scene.CreateObject("Frame", canvas);
  frame->AddComponent<engine::Image>()->sprite = {"woodFrame"};
  AddPlacing(canvas, [canvas, frame](const ScreenPlan& plan) {
    canvas->size = plan.view;
    frame->size = plan.view;
  });

  engine::GameObject* keyboard = BuildKeyboard(scene, canvas);
  engine::GameObject* bar = BuildTopBar(scene, canvas, keyboard);
  BuildRecording(scene, canvas);
  engine::GameObject* adsPanel = BuildAds(scene, canvas);
  if (auto* topBar = bar->GetComponent<OV::TopBarController>()) topBar->AdsPanel = adsPanel;
  BuildSoundPanel(scene, canvas, keyboard);
  BuildSettings(scene, canvas);
  BuildNotice(scene, canvas);
  BuildExitDialog(scene, canvas);
  fit->Fit();

  // Icon buttons say what they do, and their key, when the mouse rests on them.
  scene.ForEach([](engine::GameObject& o) {
    if (auto* button = o.GetComponent<engine::Button>()) button->tooltip = ButtonTooltip(o.name);
  });
}

}  // namespace scenes
