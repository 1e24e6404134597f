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
  engine::GameObject* canvas = BuildCanvas(scene);

  engine::GameObject* keyboard = BuildKeyboard(scene, canvas);
  engine::GameObject* bar = BuildTopBar(scene, canvas, keyboard);
  BuildRecording(scene, canvas);
  engine::GameObject* adsPanel = BuildAds(scene, canvas);
  if (auto* topBar = bar->GetComponent<OV::TopBarController>()) topBar->AdsPanel = adsPanel;
  BuildSoundPanel(scene, canvas, keyboard);
  BuildSettings(scene, canvas);
  BuildNotice(scene, canvas);
  BuildExitDialog(scene, canvas);
  canvas->GetComponent<ScreenFit>()->Fit();

  // Icon buttons say what they do, and their key, when the mouse rests on them.
  scene.ForEach([](engine::GameObject& o) {
    if (auto* button = o.GetComponent<engine::Button>()) button->tooltip = ButtonTooltip(o.name);
  });
}

}  // namespace scenes
