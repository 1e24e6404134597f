// The bar above the keyboard: pitch down, the pitch label, pitch up, the octave coupler,
// the note-label mode and the two zoom buttons. The bar carries the pitch control, the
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
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/TopBarLayout.h"
#include "view/ScrollViewController.h"
#include "view/TopBarController.h"
#include "view/Zoom.h"

namespace scenes {
using namespace layout;

namespace {
engine::GameObject* ChildNamed(engine::GameObject* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (const auto& child : parent->children())
    if (child->name == name) return child.get();
  return nullptr;
}

// A button in the bar's row of buttons.
engine::Button* AddBarButton(engine::Scene& scene, engine::GameObject* bar, const std::string& name, float x, float width,
                             const std::string& picture, std::function<void()> onClick) {
  engine::Button* button = engine::AddButton(scene, bar, name, picture, {x, kBarButtonY, width, kBarButton});
  button->onClick.AddListener(std::move(onClick));
  return button;
}

// The bar itself: its plate, resting in view; hidden, it slides up out of the screen.
engine::GameObject* AddBar(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* bar =
      engine::AddPicture(scene, canvas, "TopBar", "topBar", {0, kTopBarY, kScreenW, kTopBarH})->gameObject();
  auto* barAnimator = bar->AddComponent<engine::Animator>();
  barAnimator->states["TopBarShow"] = {{0, 0}, 1, 0.25f};
  barAnimator->states["TopBarHide"] = {{0, -(kTopBarY + kTopBarH)}, 1, 0.25f};
  return bar;
}

// The pitch control's row: down, the label, up; the label is returned.
engine::Text* AddPitchControls(engine::Scene& scene, engine::GameObject* bar, OV::PitchController* pitch) {
  AddBarButton(scene, bar, "PitchDownButton", kPitchDownX, kBarButton, "pitchDown",
               [pitch] { pitch->OnPitchDecrease(); });
  engine::Text* pitchText = engine::AddLabel(scene, bar, "PitchText", "Pitch:",
                                             {kPitchLabelX, kBarButtonY, kPitchLabelW, kBarButton}, {26, {1, 1, 1, 1}});
  AddBarButton(scene, bar, "PitchUpButton", kPitchUpX, kBarButton, "pitchUp", [pitch] { pitch->OnPitchIncrease(); });
  return pitchText;
}

// The octave coupler's button, with the key pictures it shows while coupling.
void AddCoupler(engine::Scene& scene, engine::GameObject* bar) {
  engine::GameObject* couplerObject = scene.CreateObject("CouplerButton", bar);
  auto* coupler = couplerObject->AddComponent<OV::CouplerController>();
  coupler->whiteKey = {"whiteKey"};
  coupler->whiteKeyPressed = {"whiteKeyPressed"};
  coupler->blackKey = {"blackKey"};
  coupler->blackKeyPressed = {"blackKeyPressed"};
  coupler->coupleBtnOff = {"coupleBtnOff"};
  coupler->coupleBtnOn = {"coupleBtnOn"};
  couplerObject->localPosition = {kCouplerX, kBarButtonY, 0};
  couplerObject->size = {kCouplerW, kBarButton};
  // The code sets the picture only when toggling, so the scene starts it as off.
  couplerObject->AddComponent<engine::Image>()->sprite = coupler->coupleBtnOff;
  couplerObject->AddComponent<engine::Button>()->onClick.AddListener([coupler] { coupler->OnCoupler(); });
}

// The pitch and zoom buttons look dimmed where their press would change nothing.
void AddDimRules(engine::GameObject* bar, OV::Zoom* zoom) {
  auto button = [bar](const char* name) {
    engine::GameObject* obj = ChildNamed(bar, name);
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
  engine::GameObject* scrollbarObject = ChildNamed(canvas, "KeyboardScrollbar");
  engine::Scrollbar* scrollbar = scrollbarObject ? scrollbarObject->GetComponent<engine::Scrollbar>() : nullptr;
  engine::GameObject* content = ChildNamed(keyboard, "Content");

  // The open button lies under the bar, where the close button is: it shows (and takes
  // the pointer) once the bar has slid away.
  engine::Button* openButton = engine::AddButton(scene, canvas, "TopBarOpenButton", "topBarOpen",
                                                 {kTopBarCloseX, kTopBarY + kBarButtonY, kTopBarCloseW, kBarButton});

  engine::GameObject* bar = AddBar(scene, canvas);
  auto* pitch = bar->AddComponent<OV::PitchController>();
  auto* topBar = bar->AddComponent<OV::TopBarController>();
  auto* zoom = bar->AddComponent<OV::Zoom>();

  engine::Text* pitchText = AddPitchControls(scene, bar, pitch);
  AddBarButton(scene, bar, "SoundButton", kSoundX, kBarButton, "soundButton", {});  // bound by the sound panel
  AddCoupler(scene, bar);
  engine::Button* musicNote = AddBarButton(scene, bar, "MusicNoteButton", kMusicNoteX, kBarButton, "westernNote",
                                           [topBar] { topBar->OnChangeMusicNotes(); });
  AddBarButton(scene, bar, "ZoomOutButton", kZoomOutX, kBarButton, "zoomOut", [zoom] { zoom->OnZoomOut(); });
  AddBarButton(scene, bar, "ZoomInButton", kZoomInX, kBarButton, "zoomIn", [zoom] { zoom->OnZoomIn(); });
  openButton->onClick.AddListener([topBar] { topBar->OpenTopBar(); });
  AddBarButton(scene, bar, "TopBarCloseButton", kTopBarCloseX, kTopBarCloseW, "topBarClose",
               [topBar] { topBar->CloseTopBar(); });
  AddBarButton(scene, bar, "SettingsButton", kSettingsX, kBarButton, "settingsButton", {});  // bound by the settings bar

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
