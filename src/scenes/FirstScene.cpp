// The first scene: the app's name on the wooden frame while the consent flow runs,
// laid out for landscape or portrait screens, and the controller that settles consent
// and moves on to the instrument.
#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "shell/AutoSwitchLayout.h"
#include "shell/ContextScreenManager.h"
#include "shell/ContextScreenView.h"

namespace scenes {
using namespace layout;

namespace {
constexpr float kPlateMargin = 40;

// The consent form (a window dialog) has a gold frame of its own: while one shows, the
// name plate under it, framed alike and a little offset, is hidden, so that one frame
// shows, not two.
class PlateUnderDialog : public engine::Component {
  SONARIS_COMPONENT(PlateUnderDialog)
 public:
  engine::GameObject* plate = nullptr;
  void Update() override {
    engine::Scene* scene = gameObject()->scene();
    if (!plate || !scene) return;
    const bool dialog = scene->Find("WindowDialog") != nullptr;
    if (plate->activeSelf() == dialog) plate->SetActive(!dialog);
  }
};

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
  engine::GameObject* canvas = BuildCanvas(scene);
  engine::GameObject* screen = scene.CreateObject("ContextScreen", canvas);
  screen->AddComponent<OV::ContextScreenView>();
  auto* switcher = screen->AddComponent<OV::AutoSwitchLayout>();
  engine::GameObject* landscape = AddLayout(scene, screen, "LandscapeLayout", {0, 0, 720, 300}, 120);
  engine::GameObject* portrait = AddLayout(scene, screen, "PortraitLayout", {0, 0, 960, 600}, 220);
  switcher->landscapeModeLayoutTransform = landscape;
  switcher->portraitModeLayoutTransform = portrait;

  // The screen spans the view; the name plates stand in its middle, the portrait one
  // scaled down to leave a margin on a narrow view.
  AddPlacing(canvas, [screen, landscape, portrait](const ScreenPlan& plan) {
    const engine::Vec2 view = plan.view;
    screen->size = view;
    for (engine::GameObject* plate : {landscape, portrait}) {
      const float scale = std::min(1.0f, (view.x - 2 * kPlateMargin) / plate->size.x);
      plate->localScale = {scale, scale, 1};
      plate->localPosition = {(view.x - plate->size.x * scale) / 2, (view.y - plate->size.y * scale) / 2, 0};
    }
  });
  canvas->GetComponent<ScreenFit>()->Fit();
  canvas->AddComponent<PlateUnderDialog>()->plate = screen;

  engine::GameObject* manager = scene.CreateObject("ContextScreenManager");
  manager->AddComponent<OV::ContextScreenManager>();
}

}  // namespace scenes
