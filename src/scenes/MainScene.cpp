// The main scene: camera, canvas, the keyboard in its scroll view, and the bars and
// panels around it.
#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/ui/Widgets.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "view/TopBarController.h"

namespace scenes {

void BuildMainScene(engine::Scene& scene) {
  engine::GameObject* camera = scene.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();

  engine::GameObject* canvas = scene.CreateObject("Canvas");
  canvas->size = {layout::kScreenW, layout::kScreenH};

  engine::GameObject* frame = scene.CreateObject("Frame", canvas);
  frame->size = {layout::kScreenW, layout::kScreenH};
  frame->AddComponent<engine::Image>()->sprite = {"woodFrame"};

  engine::GameObject* keyboard = BuildKeyboard(scene, canvas);
  engine::GameObject* bar = BuildTopBar(scene, canvas, keyboard);
  BuildRecording(scene, canvas);
  engine::GameObject* adsPanel = BuildAds(scene, canvas);
  if (auto* topBar = bar->GetComponent<OV::TopBarController>()) topBar->AdsPanel = adsPanel;
  BuildSoundPanel(scene, canvas, keyboard);
  BuildSettings(scene, canvas);
  BuildNotice(scene, canvas);
  BuildExitDialog(scene, canvas);
}

}  // namespace scenes
