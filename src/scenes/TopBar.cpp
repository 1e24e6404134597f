// The bar above the keyboard: pitch down, the pitch label, pitch up, the octave coupler,
// the note-label mode, the two zoom buttons, the settings button and the close tab,
// placed by the bar's rule (TopBarLayout.h). The bar carries the pitch control, the
// label-mode and scroll-position keeper and the zoom, in that order of start-up; the
// keyboard (built before it) has bound its voices by then.
#include <functional>
#include <string>

#include "base/AppData.h"
#include "keyboard/CouplerController.h"
#include "keyboard/PitchController.h"
#include "platform/core/Engine.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "scenes/DimAtLimits.h"
#include "scenes/KeyPictures.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "view/ScrollViewController.h"
#include "view/TopBarController.h"
#include "view/Zoom.h"

namespace scenes {
using namespace layout;

namespace {
// A button of the bar; the bar's placing rule gives it its place.
engine::Button* AddBarButton(engine::Scene& scene, engine::GameObject* bar, const std::string& name,
                             const std::string& picture, std::function<void()> onClick) {
  engine::Button* button = engine::AddButton(scene, bar, name, picture, {});
  button->onClick.AddListener(std::move(onClick));
  return button;
}

// The bar itself: its plate, resting in view; hidden, it slides up out of the screen.
engine::GameObject* AddBar(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* bar = engine::AddPicture(scene, canvas, "TopBar", "topBar", {})->gameObject();
  auto* barAnimator = bar->AddComponent<engine::Animator>();
  barAnimator->states["TopBarShow"] = {{0, 0}, 1, 0.25f};
  barAnimator->states["TopBarHide"] = {{0, -(kTopBarY + kTopBarH)}, 1, 0.25f};
  return bar;
}

// The pitch control's row: down, the label, up; the label is returned.
engine::Text* AddPitchControls(engine::Scene& scene, engine::GameObject* bar, OV::PitchController* pitch) {
  AddBarButton(scene, bar, "PitchDownButton", "pitchDown", [pitch] { pitch->OnPitchDecrease(); });
  engine::Text* pitchText = engine::AddLabel(scene, bar, "PitchText", "Pitch:", {}, {26, {1, 1, 1, 1}});
  AddBarButton(scene, bar, "PitchUpButton", "pitchUp", [pitch] { pitch->OnPitchIncrease(); });
  return pitchText;
}

// The octave coupler's button, with the key pictures it shows while coupling.
void AddCoupler(engine::Scene& scene, engine::GameObject* bar) {
  engine::GameObject* couplerObject = scene.CreateObject("CouplerButton", bar);
  auto* coupler = couplerObject->AddComponent<OV::CouplerController>();
  SetKeyPictures(*coupler);
  coupler->coupleBtnOff = {"coupleBtnOff"};
  coupler->coupleBtnOn = {"coupleBtnOn"};
  // The code sets the picture only when toggling, so the scene starts it as off.
  couplerObject->AddComponent<engine::Image>()->sprite = coupler->coupleBtnOff;
  couplerObject->AddComponent<engine::Button>()->onClick.AddListener([coupler] { coupler->OnCoupler(); });
}

// The bar spans the view with as many rows as its controls need; its own controls
// stand where the bar's placing rule puts them.
void PlaceBar(engine::GameObject* canvas, engine::GameObject* bar, engine::GameObject* openObject) {
  auto* barAnimator = bar->GetComponent<engine::Animator>();
  AddPlacing(canvas, [bar, barAnimator, openObject](const ScreenPlan& plan) {
    PlaceAt(bar, {0, plan.topBarY, plan.view.x, plan.topBarH});
    barAnimator->states["TopBarHide"].offset = {0, -(plan.topBarY + plan.topBarH)};
    for (const auto& child : bar->children())
      if (engine::Rect r = plan.SlotInBar(child->name); r.w > 0) PlaceAt(child.get(), r);
    PlaceAt(openObject, plan.SlotOnCanvas("TopBarCloseButton"));
  });
}

// The pitch and zoom buttons look dimmed where their press would change nothing.
void AddDimRules(engine::GameObject* bar, OV::Zoom* zoom) {
  auto button = [bar](const char* name) {
    engine::GameObject* obj = bar->FindChild(name);
    return obj ? obj->GetComponent<engine::Button>() : nullptr;
  };
  bar->AddComponent<DimAtLimits>()->rules = {
      {button("PitchDownButton"), [] { return OV::AppData::CURRENT_PITCH <= OV::PitchController::MIN; }},
      {button("PitchUpButton"), [] { return OV::AppData::CURRENT_PITCH >= OV::PitchController::MAX; }},
      {button("ZoomInButton"), [zoom] { return zoom->currentZoomLevel <= 0; }},
      {button("ZoomOutButton"), [zoom] { return zoom->currentZoomLevel >= static_cast<int>(zoom->scaleLevels.size()) - 1; }},
  };
}
}  // namespace

engine::GameObject* BuildTopBar(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* keyboard) {
  engine::GameObject* scrollbarObject = canvas->FindChild("KeyboardScrollbar");
  engine::Scrollbar* scrollbar = scrollbarObject ? scrollbarObject->GetComponent<engine::Scrollbar>() : nullptr;
  engine::GameObject* content = keyboard->FindChild("Content");

  // The open button lies under the bar, where the close button is: it shows (and takes
  // the pointer) once the bar has slid away.
  engine::Button* openButton = engine::AddButton(scene, canvas, "TopBarOpenButton", "topBarOpen", {});

  engine::GameObject* bar = AddBar(scene, canvas);
  auto* pitch = bar->AddComponent<OV::PitchController>();
  auto* topBar = bar->AddComponent<OV::TopBarController>();
  auto* zoom = bar->AddComponent<OV::Zoom>();

  engine::Text* pitchText = AddPitchControls(scene, bar, pitch);
  AddBarButton(scene, bar, "SoundButton", "soundButton", {});  // bound by the sound panel
  AddCoupler(scene, bar);
  engine::Button* musicNote =
      AddBarButton(scene, bar, "MusicNoteButton", "westernNote", [topBar] { topBar->OnChangeMusicNotes(); });
  AddBarButton(scene, bar, "ZoomOutButton", "zoomOut", [zoom] { zoom->OnZoomOut(); });
  AddBarButton(scene, bar, "ZoomInButton", "zoomIn", [zoom] { zoom->OnZoomIn(); });
  openButton->onClick.AddListener([topBar] { topBar->OpenTopBar(); });
  AddBarButton(scene, bar, "TopBarCloseButton", "topBarClose", [topBar] { topBar->CloseTopBar(); });
  AddBarButton(scene, bar, "SettingsButton", "settingsButton", {});  // bound by the settings bar
  PlaceBar(canvas, bar, openButton->gameObject());

  pitch->pitchText = pitchText;
  pitch->keyControllerObject = keyboard;

  topBar->scrollbar = scrollbar;
  topBar->musicNote = musicNote;
  topBar->westernNote = {"westernNote"};
  topBar->indianNote = {"indianNote"};
  topBar->noMusicNote = {"noMusicNote"};

  // Sharing the scroll bar with the bar's keeper means every zoom nudge is stored.
  zoom->zoomableGameObject = content;
  zoom->scrollbar = scrollbar;

  AddDimRules(bar, zoom);

  // Dragging the keyboard's scroll bar is what the scroll view reports.
  if (scrollbarObject) scrollbarObject->AddComponent<OV::ScrollViewController>();
  return bar;
}

}  // namespace scenes
