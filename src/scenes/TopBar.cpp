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

engine::Button* MakeButton(engine::Scene& scene, engine::GameObject* bar, const std::string& name, float x,
                           float width, const std::string& picture, std::function<void()> onClick) {
  engine::GameObject* obj = scene.CreateObject(name, bar);
  obj->localPosition = {x, kBarButtonY, 0};
  obj->size = {width, kBarButton};
  obj->AddComponent<engine::Image>()->sprite = {picture};
  auto* button = obj->AddComponent<engine::Button>();
  button->onClick.AddListener(std::move(onClick));
  return button;
}
}  // namespace

engine::GameObject* BuildTopBar(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* keyboard) {
  engine::GameObject* scrollbarObject = ChildNamed(canvas, "KeyboardScrollbar");
  engine::Scrollbar* scrollbar = scrollbarObject ? scrollbarObject->GetComponent<engine::Scrollbar>() : nullptr;
  engine::GameObject* content = ChildNamed(keyboard, "Content");

  // The open button lies under the bar, where the close button is: it shows (and takes
  // the pointer) once the bar has slid away.
  engine::GameObject* openObject = scene.CreateObject("TopBarOpenButton", canvas);
  openObject->localPosition = {kTopBarCloseX, kTopBarY + kBarButtonY, 0};
  openObject->size = {kTopBarCloseW, kBarButton};
  openObject->AddComponent<engine::Image>()->sprite = {"topBarOpen"};
  auto* openButton = openObject->AddComponent<engine::Button>();

  engine::GameObject* bar = scene.CreateObject("TopBar", canvas);
  bar->localPosition = {0, kTopBarY, 0};
  bar->size = {kScreenW, kTopBarH};
  bar->AddComponent<engine::Image>()->sprite = {"topBar"};
  // The bar rests in view; hidden, it slides up out of the screen.
  auto* barAnimator = bar->AddComponent<engine::Animator>();
  barAnimator->states["TopBarShow"] = {{0, 0}, 1, 0.25f};
  barAnimator->states["TopBarHide"] = {{0, -(kTopBarY + kTopBarH)}, 1, 0.25f};

  auto* pitch = bar->AddComponent<OV::PitchController>();
  auto* topBar = bar->AddComponent<OV::TopBarController>();
  auto* zoom = bar->AddComponent<OV::Zoom>();

  MakeButton(scene, bar, "PitchDownButton", kPitchDownX, kBarButton, "pitchDown",
             [pitch] { pitch->OnPitchDecrease(); });
  engine::GameObject* label = scene.CreateObject("PitchText", bar);
  label->localPosition = {kPitchLabelX, kBarButtonY, 0};
  label->size = {kPitchLabelW, kBarButton};
  auto* pitchText = label->AddComponent<engine::Text>();
  pitchText->text = "Pitch:";
  pitchText->fontSize = 26;
  pitchText->color = {1, 1, 1, 1};
  MakeButton(scene, bar, "PitchUpButton", kPitchUpX, kBarButton, "pitchUp", [pitch] { pitch->OnPitchIncrease(); });
  MakeButton(scene, bar, "SoundButton", kSoundX, kBarButton, "soundButton", {});  // bound by the sound panel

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

  engine::Button* musicNote = MakeButton(scene, bar, "MusicNoteButton", kMusicNoteX, kBarButton, "westernNote",
                                         [topBar] { topBar->OnChangeMusicNotes(); });
  MakeButton(scene, bar, "ZoomOutButton", kZoomOutX, kBarButton, "zoomOut", [zoom] { zoom->OnZoomOut(); });
  MakeButton(scene, bar, "ZoomInButton", kZoomInX, kBarButton, "zoomIn", [zoom] { zoom->OnZoomIn(); });
  openButton->onClick.AddListener([topBar] { topBar->OpenTopBar(); });
  MakeButton(scene, bar, "TopBarCloseButton", kTopBarCloseX, kTopBarCloseW, "topBarClose",
             [topBar] { topBar->CloseTopBar(); });
  MakeButton(scene, bar, "SettingsButton", kSettingsX, kBarButton, "settingsButton", {});  // bound by the settings bar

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

  // The pitch and zoom buttons look dimmed where their press would change nothing.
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

  // Dragging the keyboard's scroll bar is what the scroll view reports.
  if (scrollbarObject) scrollbarObject->AddComponent<OV::ScrollViewController>();
  return bar;
}

}  // namespace scenes
