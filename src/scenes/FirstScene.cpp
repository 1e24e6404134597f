// The first scene: the app's name on the wooden frame while the consent flow runs,
// laid out for landscape or portrait screens, and the controller that settles consent
// and moves on to the instrument.
#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "shell/AutoSwitchLayout.h"
#include "shell/ContextScreenManager.h"
#include "shell/ContextScreenView.h"

namespace scenes {
using namespace layout;

namespace {
// One layout of the name plate: where the plate sits and how large the name is.
engine::GameObject* AddLayout(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                              engine::Rect plate, float titleSize) {
  engine::GameObject* layoutObject = engine::AddPicture(scene, parent, name, "startupPlate", plate)->gameObject();
  const engine::Color ivory{0.96f, 0.91f, 0.79f, 1};
  const engine::Color brass{0.79f, 0.63f, 0.35f, 1};
  engine::AddLabel(scene, layoutObject, "AppName", "Sonaris", {0, plate.h * 0.18f, plate.w, plate.h * 0.42f},
                   {titleSize, ivory});
  engine::AddLabel(scene, layoutObject, "AppSubtitle", "Harmonium", {0, plate.h * 0.62f, plate.w, plate.h * 0.2f},
                   {titleSize * 0.36f, brass});
  layoutObject->SetActive(false);  // the switcher shows the one the screen's shape calls for
  return layoutObject;
}
}  // namespace

void BuildFirstScene(engine::Scene& scene) {
  engine::GameObject* camera = scene.CreateObject("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<engine::Camera>();

  engine::GameObject* canvas = scene.CreateObject("Canvas");
  canvas->size = {kScreenW, kScreenH};
  engine::GameObject* frame = scene.CreateObject("Frame", canvas);
  frame->size = {kScreenW, kScreenH};
  frame->AddComponent<engine::Image>()->sprite = {"woodFrame"};

  engine::GameObject* screen = scene.CreateObject("ContextScreen", canvas);
  screen->size = {kScreenW, kScreenH};
  screen->AddComponent<OV::ContextScreenView>();
  auto* switcher = screen->AddComponent<OV::AutoSwitchLayout>();
  switcher->landscapeModeLayoutTransform =
      AddLayout(scene, screen, "LandscapeLayout", {kScreenW / 2 - 360, kScreenH / 2 - 150, 720, 300}, 120);
  switcher->portraitModeLayoutTransform =
      AddLayout(scene, screen, "PortraitLayout", {kScreenW / 2 - 480, kScreenH / 2 - 300, 960, 600}, 220);

  engine::GameObject* manager = scene.CreateObject("ContextScreenManager");
  manager->AddComponent<OV::ContextScreenManager>();
}

}  // namespace scenes
