// The record button and the recordings button at the right end of the top bar, the
// recordings panel that slides in from the right edge below the bar (so the record
// button stays in reach while the list is open), the player of takes, and the mute and
// microphone notices that slide down from above the screen.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "recording/AudioPlayer.h"
#include "recording/AudioRecorder.h"
#include "recording/MicrophoneNotice.h"
#include "recording/MuteSwitchDetector.h"
#include "recording/MuteSwitchPanelController.h"
#include "recording/MuteSwitchText.h"
#include "recording/RecordingPanel.h"
#include "recording/TakeProgress.h"
#include "platform/device/Device.h"
#include "platform/input/CloseOnBack.h"
#include "scenes/Layout.h"
#include "scenes/TopBarLayout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"

namespace scenes {
using namespace layout;

namespace {
constexpr float kPanelW = 480;
constexpr float kListX = 16;
constexpr float kListY = 96;
constexpr float kRowW = kPanelW - 2 * kListX;
constexpr float kRowH = 64;
constexpr float kRowGap = 8;
constexpr float kRowButton = 52;

constexpr float kMuteW = 560;
constexpr float kMuteH = 96;
constexpr float kMuteHiddenY = -kMuteH - 24;

// Shows `notice` while `list` holds no row. It sits on an object that stays active, so
// it goes on watching while the notice is hidden.
class ShowWhenEmpty : public engine::Component {
  SONARIS_COMPONENT(ShowWhenEmpty)
 public:
  engine::GameObject* list = nullptr;
  engine::GameObject* notice = nullptr;
  void LateUpdate() override {
    if (!list || !notice) return;
    bool empty = true;
    for (const auto& child : list->children()) empty = empty && !child->activeSelf();
    if (notice->activeSelf() != empty) notice->SetActive(empty);
  }
};

// Stacks the container's active children top to bottom (the list's vertical layout).
class RowStack : public engine::Component {
  SONARIS_COMPONENT(RowStack)
 public:
  float spacing = 0;
  void LateUpdate() override {
    float y = 0;
    for (const auto& child : gameObject()->children()) {
      if (!child->activeSelf()) continue;
      child->localPosition.y = y;
      y += child->size.y * child->localScale.y + spacing;
    }
  }
};

// The row template: label, then play, share and delete at children 1, 2 and 3, and the
// details at child 4. Each handler reads the pressed button from the selected element,
// so the listeners copied with every row act on that row's own buttons.
engine::GameObject* MakeRowTemplate(engine::Scene& scene, engine::GameObject* list, OV::AudioPlayer* player,
                                    OV::RecordingPanel* panel) {
  engine::GameObject* row =
      engine::AddPicture(scene, list, "RecordingRow", "recordingRow", {0, 0, kRowW, kRowH})->gameObject();
  engine::AddLabel(scene, row, "Label", "", {12, 2, kRowW - 3 * (kRowButton + 8) - 20, 34}, {.fontSize = 18, .align = engine::TextAlign::Left});
  const float buttonY = (kRowH - kRowButton) / 2;
  auto at = [&](int i) { return engine::Rect{kRowW - (3 - i) * (kRowButton + 8), buttonY, kRowButton, kRowButton}; };
  engine::AddButton(scene, row, "PlayButton", "playButton", at(0))->onClick.AddListener([player] { player->PlaySound(); });
  engine::AddButton(scene, row, "ShareButton", "shareButton", at(1))->onClick.AddListener([player] {
    player->ShareSoundFile();
  });
  engine::AddButton(scene, row, "DeleteButton", "deleteButton", at(2))->onClick.AddListener([panel] {
    panel->DeleteFile();
  });
  // When the take was made and its length (or its progress while it plays).
  engine::AddLabel(scene, row, "Details", "", {12, 34, kRowW - 3 * (kRowButton + 8) - 20, 26},
                   {.fontSize = 15, .color = {0.36f, 0.25f, 0.15f, 1}, .align = engine::TextAlign::Left});
  row->SetActive(false);
  return row;
}

// The take's recorder on the record button, with the voice that plays the take back;
// while recording, the button shows the time the take has run and its level.
OV::AudioRecorder* AddRecordButton(engine::Scene& scene, engine::GameObject* canvas) {
  engine::Button* button = engine::AddButton(scene, canvas, "RecordButton", "recordingOff", {});
  engine::GameObject* record = button->gameObject();
  auto* takeVoice = record->AddComponent<engine::AudioSource>();
  auto* recorder = record->AddComponent<OV::AudioRecorder>();
  recorder->recordingOn = {"recordingOn"};
  recorder->recordingOff = {"recordingOff"};
  recorder->audioSource = takeVoice;
  button->onClick.AddListener([recorder] { recorder->OnRecordingButtonPressed(); });

  auto* meter = record->AddComponent<OV::RecordMeter>();
  meter->recorder = recorder;
  meter->elapsed = engine::AddLabel(scene, record, "RecordElapsed", "", {0, kBarButton - 28, kBarButton, 22},
                                    {16, {1, 0.95f, 0.85f, 1}});
  engine::GameObject* level = engine::AddObject(scene, record, "RecordLevel", {6, kBarButton - 7, kBarButton - 12, 4});
  level->AddComponent<engine::Image>()->color = {0.4f, 0.9f, 0.35f, 1};
  meter->meter = level;
  return recorder;
}

// The recordings panel rests just beyond the right edge and slides in by its width,
// reaching from under the bar to the bottom edge, where it says where the takes are kept
// (with a button that shows the folder); the recordings button opens it.
void AddRecordingsPanel(engine::Scene& scene, engine::GameObject* canvas, OV::AudioPlayer* player,
                        engine::Button* openList) {
  engine::GameObject* panelObject =
      engine::AddPicture(scene, canvas, "RecordingsPanel", "recordingsPanel", {0, 0, kPanelW, 0})->gameObject();
  auto* panelAnimator = panelObject->AddComponent<engine::Animator>();
  panelAnimator->states["RecordingPanelShow"] = {{-kPanelW, 0}, 1, 0.25f};
  panelAnimator->states["RecordingPanelHide"] = {{0, 0}, 1, 0.25f};
  auto* panel = panelObject->AddComponent<OV::RecordingPanel>();

  engine::AddLabel(scene, panelObject, "RecordingsTitle", "Recordings", {24, 24, 320, 48}, {.fontSize = 28, .align = engine::TextAlign::Left});
  engine::AddButton(scene, panelObject, "RecordingsCloseButton", "closeButton", {kPanelW - 16 - 64, 16, 64, 64})
      ->onClick.AddListener([panel] { panel->HideRecordingsPanel(); });

  engine::GameObject* list = engine::AddObject(scene, panelObject, "RecordingList", {kListX, kListY, kRowW, 0});
  list->AddComponent<RowStack>()->spacing = kRowGap;
  panel->row = MakeRowTemplate(scene, list, player, panel);

  // An empty list says why it is empty and how to fill it.
  engine::GameObject* empty =
      engine::AddLabel(scene, panelObject, "RecordingsEmpty", "No recordings yet", {kListX, kListY + 24, kRowW, 40}, {24})
          ->gameObject();
  engine::AddLabel(scene, empty, "RecordingsEmptyHint", "Press the record button to start a take,", {0, 56, kRowW, 28},
                   {18});
  engine::AddLabel(scene, empty, "RecordingsEmptyHint2", "press it again to stop: the take appears here",
                   {0, 88, kRowW, 28}, {18});
  auto* watcher = panelObject->AddComponent<ShowWhenEmpty>();
  watcher->list = list;
  watcher->notice = empty;

  auto* back = panelObject->AddComponent<engine::CloseOnBack>();
  back->isOpen = [panelAnimator] { return panelAnimator->lastState() == "RecordingPanelShow"; };
  back->close = [panel] { panel->HideRecordingsPanel(); };

  openList->onClick.AddListener([panel] { panel->ShowRecordingsPanel(); });

  const std::string folder = engine::Device::current().persistentDataPath;
  engine::GameObject* folderLabel =
      engine::AddLabel(scene, panelObject, "RecordingsFolder", "Kept in " + folder, {kListX, 0, kRowW - 64 - 8, 48}, {.fontSize = 14, .align = engine::TextAlign::Left})
          ->gameObject();
  engine::Button* folderButton =
      engine::AddButton(scene, panelObject, "RecordingsFolderButton", "folderButton", {kPanelW - kListX - 56, 0, 56, 56});
  folderButton->onClick.AddListener([folder] { engine::Device::current().ShowFolder(folder); });
  auto* progress = panelObject->AddComponent<OV::TakeProgress>();
  progress->player = player;
  progress->panel = panel;

  AddPlacing(canvas, [panelObject, list, folderLabel, folderButton = folderButton->gameObject()](const ScreenPlan& plan) {
    const float panelY = plan.topBarY + plan.topBarH;
    PlaceAt(panelObject, {plan.view.x, panelY, kPanelW, plan.view.y - panelY});
    list->size.y = plan.view.y - panelY - kListY - 16 - 64;
    folderLabel->localPosition.y = plan.view.y - panelY - 60;
    folderButton->localPosition.y = plan.view.y - panelY - 64;
  });
}

// The mute notice rests above the top edge and drops to the keys' top edge, in the
// middle; the platform side addresses its mute-switch messages to the detector by name.
void AddMuteNotice(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* detectorObject = scene.CreateObject("MuteSwitchDetector");
  auto* detector = detectorObject->AddComponent<OV::MuteSwitchDetector>();
  detector->onMuteSwitchChanged = std::make_shared<OV::MuteSwitchDetector::MuteSwitchChangedEvent>();

  engine::GameObject* mute = engine::AddPicture(scene, canvas, "MutePanel", "mutePanel", {0, 0, kMuteW, kMuteH})->gameObject();
  auto* muteAnimator = mute->AddComponent<engine::Animator>();
  muteAnimator->states["MutePanelShow"] = {{0, 0}, 1, 0.25f};
  muteAnimator->states["MutePanelHide"] = {{0, 0}, 1, 0.25f};
  auto* muteController = mute->AddComponent<OV::MuteSwitchPanelController>();
  muteController->MuteSwitchPanel = mute;
  muteController->detector = detector;
  engine::AddLabel(scene, mute, "MuteMessage", "Your device is muted: switch the sound on to hear the keys",
                   {24, 16, kMuteW - 48, 40}, {.fontSize = 20, .align = engine::TextAlign::Left});
  engine::GameObject* stateLabel =
      engine::AddLabel(scene, mute, "MuteSwitchState", "Mute switch on: ", {24, 56, kMuteW - 48, 28}, {.fontSize = 16, .align = engine::TextAlign::Left})
          ->gameObject();
  auto* muteText = stateLabel->AddComponent<OV::MuteSwitchText>();
  muteText->detector = detector;

  detector->onMuteSwitchChanged->AddListener([muteController](bool muted) { muteController->OnMuteSwitchChanged(muted); });
  detector->onMuteSwitchChanged->AddListener([muteText](bool muted) { muteText->OnMuteSwitchChanged(muted); });

  AddPlacing(canvas, [mute, muteAnimator](const ScreenPlan& plan) {
    mute->localPosition = {(plan.view.x - kMuteW) / 2, kMuteHiddenY, 0};
    muteAnimator->states["MutePanelShow"].offset = {0, plan.keyboardY - kMuteHiddenY};
  });
}

// The microphone notice rests above the top edge like the mute notice and drops to just
// below it; a press on it sends it away early.
OV::MicrophoneNotice* AddMicrophoneNotice(engine::Scene& scene, engine::GameObject* canvas) {
  engine::Button* button =
      engine::AddButton(scene, canvas, "MicrophoneNotice", "microphonePanel", {0, kMuteHiddenY, kMuteW, kMuteH});
  engine::GameObject* micObject = button->gameObject();
  auto* micAnimator = micObject->AddComponent<engine::Animator>();
  micAnimator->states["MicrophoneNoticeShow"] = {{0, 0}, 1, 0.25f};
  micAnimator->states["MicrophoneNoticeHide"] = {{0, 0}, 1, 0.25f};
  auto* micNotice = micObject->AddComponent<OV::MicrophoneNotice>();
  micNotice->message = engine::AddLabel(scene, micObject, "MicrophoneMessage", "", {24, 16, kMuteW - 48, 40}, {.fontSize = 20, .align = engine::TextAlign::Left});
  micNotice->hint = engine::AddLabel(scene, micObject, "MicrophoneHint", "", {24, 56, kMuteW - 48, 28}, {.fontSize = 16, .align = engine::TextAlign::Left});
  button->onClick.AddListener([micNotice] { micNotice->Hide(); });

  AddPlacing(canvas, [micObject, micAnimator](const ScreenPlan& plan) {
    micObject->localPosition = {(plan.view.x - kMuteW) / 2, kMuteHiddenY, 0};
    micAnimator->states["MicrophoneNoticeShow"].offset = {0, plan.keyboardY + 16 - kMuteHiddenY};
  });
  return micNotice;
}
}  // namespace

void BuildRecording(engine::Scene& scene, engine::GameObject* canvas) {
  OV::AudioRecorder* recorder = AddRecordButton(scene, canvas);
  engine::Button* openList = engine::AddButton(scene, canvas, "RecordingsButton", "recordingsButton", {});

  // The player of takes, with its own voice.
  engine::GameObject* playerObject = scene.CreateObject("AudioPlayer", canvas);
  playerObject->AddComponent<engine::AudioSource>();
  auto* player = playerObject->AddComponent<OV::AudioPlayer>();

  AddRecordingsPanel(scene, canvas, player, openList);
  AddMuteNotice(scene, canvas);
  recorder->notice = AddMicrophoneNotice(scene, canvas);

  // The two buttons stand in the top bar's row (and stay when the bar slides away).
  AddPlacing(canvas, [record = recorder->gameObject(), openList = openList->gameObject()](const ScreenPlan& plan) {
    PlaceAt(record, plan.SlotOnCanvas("RecordButton"));
    PlaceAt(openList, plan.SlotOnCanvas("RecordingsButton"));
  });
}

}  // namespace scenes
