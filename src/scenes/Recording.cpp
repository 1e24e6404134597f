// The record button and the recordings button at the right end of the top bar, the
// recordings panel that slides in from the right edge below the bar (so the record
// button stays in reach while the list is open), the player of takes, and the mute and
// microphone notices that slide down from above the screen.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/sound/AudioSource.h"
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

engine::GameObject* MakeButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                               const std::string& picture, engine::Vec2 at, engine::Vec2 size) {
  engine::GameObject* obj = scene.CreateObject(name, parent);
  obj->localPosition = {at.x, at.y, 0};
  obj->size = size;
  obj->AddComponent<engine::Image>()->sprite = {picture};
  obj->AddComponent<engine::Button>();
  return obj;
}

engine::GameObject* MakeLabel(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                              const std::string& text, engine::Vec2 at, engine::Vec2 size, float fontSize) {
  engine::GameObject* obj = scene.CreateObject(name, parent);
  obj->localPosition = {at.x, at.y, 0};
  obj->size = size;
  auto* label = obj->AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->align = engine::TextAlign::Left;
  return obj;
}

// The row template: label, then play, share and delete at children 1, 2 and 3. Each
// handler reads the pressed button from the selected element, so the listeners copied
// with every row act on that row's own buttons.
engine::GameObject* MakeRowTemplate(engine::Scene& scene, engine::GameObject* list, OV::AudioPlayer* player,
                                    OV::RecordingPanel* panel) {
  engine::GameObject* row = scene.CreateObject("RecordingRow", list);
  row->size = {kRowW, kRowH};
  row->AddComponent<engine::Image>()->sprite = {"recordingRow"};
  MakeLabel(scene, row, "Label", "", {12, 2}, {kRowW - 3 * (kRowButton + 8) - 20, 34}, 18);
  const float buttonY = (kRowH - kRowButton) / 2;
  auto at = [&](int i) { return engine::Vec2{kRowW - (3 - i) * (kRowButton + 8), buttonY}; };
  MakeButton(scene, row, "PlayButton", "playButton", at(0), {kRowButton, kRowButton})
      ->GetComponent<engine::Button>()
      ->onClick.AddListener([player] { player->PlaySound(); });
  MakeButton(scene, row, "ShareButton", "shareButton", at(1), {kRowButton, kRowButton})
      ->GetComponent<engine::Button>()
      ->onClick.AddListener([player] { player->ShareSoundFile(); });
  MakeButton(scene, row, "DeleteButton", "deleteButton", at(2), {kRowButton, kRowButton})
      ->GetComponent<engine::Button>()
      ->onClick.AddListener([panel] { panel->DeleteFile(); });
  // Child 4: when the take was made and its length (or its progress while it plays).
  MakeLabel(scene, row, "Details", "", {12, 34}, {kRowW - 3 * (kRowButton + 8) - 20, 26}, 15)
      ->GetComponent<engine::Text>()
      ->color = {0.36f, 0.25f, 0.15f, 1};
  row->SetActive(false);
  return row;
}
}  // namespace

void BuildRecording(engine::Scene& scene, engine::GameObject* canvas) {
  // The take's recorder on the record button.
  engine::GameObject* record = MakeButton(scene, canvas, "RecordButton", "recordingOff", {}, {});
  auto* takeVoice = record->AddComponent<engine::AudioSource>();
  auto* recorder = record->AddComponent<OV::AudioRecorder>();
  recorder->recordingOn = {"recordingOn"};
  recorder->recordingOff = {"recordingOff"};
  recorder->audioSource = takeVoice;
  record->GetComponent<engine::Button>()->onClick.AddListener([recorder] { recorder->OnRecordingButtonPressed(); });

  engine::GameObject* openList = MakeButton(scene, canvas, "RecordingsButton", "recordingsButton", {}, {});

  // The player of takes, with its own voice.
  engine::GameObject* playerObject = scene.CreateObject("AudioPlayer", canvas);
  playerObject->AddComponent<engine::AudioSource>();
  auto* player = playerObject->AddComponent<OV::AudioPlayer>();

  // The recordings panel rests just beyond the right edge and slides in by its width.
  engine::GameObject* panelObject = scene.CreateObject("RecordingsPanel", canvas);
  panelObject->size.x = kPanelW;
  panelObject->AddComponent<engine::Image>()->sprite = {"recordingsPanel"};
  auto* panelAnimator = panelObject->AddComponent<engine::Animator>();
  panelAnimator->states["RecordingPanelShow"] = {{-kPanelW, 0}, 1, 0.25f};
  panelAnimator->states["RecordingPanelHide"] = {{0, 0}, 1, 0.25f};
  auto* panel = panelObject->AddComponent<OV::RecordingPanel>();

  MakeLabel(scene, panelObject, "RecordingsTitle", "Recordings", {24, 24}, {320, 48}, 28);
  engine::GameObject* close = MakeButton(scene, panelObject, "RecordingsCloseButton", "closeButton",
                                         {kPanelW - 16 - 64, 16}, {64, 64});
  close->GetComponent<engine::Button>()->onClick.AddListener([panel] { panel->HideRecordingsPanel(); });

  engine::GameObject* list = scene.CreateObject("RecordingList", panelObject);
  list->localPosition = {kListX, kListY, 0};
  list->size.x = kRowW;
  list->AddComponent<RowStack>()->spacing = kRowGap;
  panel->row = MakeRowTemplate(scene, list, player, panel);

  // An empty list says why it is empty and how to fill it.
  engine::GameObject* empty = MakeLabel(scene, panelObject, "RecordingsEmpty", "No recordings yet",
                                        {kListX, kListY + 24}, {kRowW, 40}, 24);
  empty->GetComponent<engine::Text>()->align = engine::TextAlign::Center;
  MakeLabel(scene, empty, "RecordingsEmptyHint", "Press the record button to start a take,", {0, 56}, {kRowW, 28}, 18)
      ->GetComponent<engine::Text>()
      ->align = engine::TextAlign::Center;
  MakeLabel(scene, empty, "RecordingsEmptyHint2", "press it again to stop: the take appears here", {0, 88},
            {kRowW, 28}, 18)
      ->GetComponent<engine::Text>()
      ->align = engine::TextAlign::Center;
  auto* watcher = panelObject->AddComponent<ShowWhenEmpty>();
  watcher->list = list;
  watcher->notice = empty;

  auto* back = panelObject->AddComponent<engine::CloseOnBack>();
  back->isOpen = [panelAnimator] { return panelAnimator->lastState() == "RecordingPanelShow"; };
  back->close = [panel] { panel->HideRecordingsPanel(); };

  openList->GetComponent<engine::Button>()->onClick.AddListener([panel] { panel->ShowRecordingsPanel(); });

  // Where the takes are kept, with a button that shows the folder.
  const std::string folder = engine::Device::current().persistentDataPath;
  engine::GameObject* folderLabel =
      MakeLabel(scene, panelObject, "RecordingsFolder", "Kept in " + folder, {kListX, 0}, {kRowW - 64 - 8, 48}, 14);
  engine::GameObject* folderButton =
      MakeButton(scene, panelObject, "RecordingsFolderButton", "folderButton", {kPanelW - kListX - 56, 0}, {56, 56});
  folderButton->GetComponent<engine::Button>()->onClick.AddListener(
      [folder] { engine::Device::current().ShowFolder(folder); });
  auto* progress = panelObject->AddComponent<OV::TakeProgress>();
  progress->player = player;
  progress->panel = panel;

  // While recording, the record button shows the time the take has run and its level.
  auto* meter = record->AddComponent<OV::RecordMeter>();
  meter->recorder = recorder;
  meter->elapsed = MakeLabel(scene, record, "RecordElapsed", "", {0, kBarButton - 28}, {kBarButton, 22}, 16)
                       ->GetComponent<engine::Text>();
  meter->elapsed->align = engine::TextAlign::Center;
  meter->elapsed->color = {1, 0.95f, 0.85f, 1};
  engine::GameObject* level = scene.CreateObject("RecordLevel", record);
  level->localPosition = {6, kBarButton - 7, 0};
  level->size = {kBarButton - 12, 4};
  level->AddComponent<engine::Image>()->color = {0.4f, 0.9f, 0.35f, 1};
  meter->meter = level;

  // The platform side addresses its mute-switch messages to this object by name.
  engine::GameObject* detectorObject = scene.CreateObject("MuteSwitchDetector");
  auto* detector = detectorObject->AddComponent<OV::MuteSwitchDetector>();
  detector->onMuteSwitchChanged = std::make_shared<OV::MuteSwitchDetector::MuteSwitchChangedEvent>();

  // The mute notice rests above the top edge and slides down over the keyboard's top.
  engine::GameObject* mute = scene.CreateObject("MutePanel", canvas);
  mute->size = {kMuteW, kMuteH};
  mute->AddComponent<engine::Image>()->sprite = {"mutePanel"};
  auto* muteAnimator = mute->AddComponent<engine::Animator>();
  muteAnimator->states["MutePanelShow"] = {{0, 0}, 1, 0.25f};
  muteAnimator->states["MutePanelHide"] = {{0, 0}, 1, 0.25f};
  auto* muteController = mute->AddComponent<OV::MuteSwitchPanelController>();
  muteController->MuteSwitchPanel = mute;
  muteController->detector = detector;
  MakeLabel(scene, mute, "MuteMessage", "Your device is muted: switch the sound on to hear the keys", {24, 16},
            {kMuteW - 48, 40}, 20);
  engine::GameObject* stateLabel =
      MakeLabel(scene, mute, "MuteSwitchState", "Mute switch on: ", {24, 56}, {kMuteW - 48, 28}, 16);
  auto* muteText = stateLabel->AddComponent<OV::MuteSwitchText>();
  muteText->detector = detector;

  detector->onMuteSwitchChanged->AddListener([muteController](bool muted) { muteController->OnMuteSwitchChanged(muted); });

  // The microphone notice rests above the top edge like the mute notice and slides down
  // to just below it; a press on it sends it away early.
  engine::GameObject* micObject =
      MakeButton(scene, canvas, "MicrophoneNotice", "microphonePanel", {0, kMuteHiddenY}, {kMuteW, kMuteH});
  auto* micAnimator = micObject->AddComponent<engine::Animator>();
  micAnimator->states["MicrophoneNoticeShow"] = {{0, 0}, 1, 0.25f};
  micAnimator->states["MicrophoneNoticeHide"] = {{0, 0}, 1, 0.25f};
  auto* micNotice = micObject->AddComponent<OV::MicrophoneNotice>();
  micNotice->message =
      MakeLabel(scene, micObject, "MicrophoneMessage", "", {24, 16}, {kMuteW - 48, 40}, 20)->GetComponent<engine::Text>();
  micNotice->hint =
      MakeLabel(scene, micObject, "MicrophoneHint", "", {24, 56}, {kMuteW - 48, 28}, 16)->GetComponent<engine::Text>();
  micObject->GetComponent<engine::Button>()->onClick.AddListener([micNotice] { micNotice->Hide(); });
  recorder->notice = micNotice;
  detector->onMuteSwitchChanged->AddListener([muteText](bool muted) { muteText->OnMuteSwitchChanged(muted); });

  // The two buttons stand in the top bar's row (and stay when the bar slides away); the
  // panel reaches from under the bar to the bottom edge; the notices drop to the keys'
  // top edge, in the middle.
  AddPlacing(canvas, [=](const ScreenPlan& plan) {
    PlaceAt(record, plan.SlotOnCanvas("RecordButton"));
    PlaceAt(openList, plan.SlotOnCanvas("RecordingsButton"));
    const float panelY = plan.topBarY + plan.topBarH;
    PlaceAt(panelObject, {plan.view.x, panelY, kPanelW, plan.view.y - panelY});
    list->size.y = plan.view.y - panelY - kListY - 16 - 64;
    folderLabel->localPosition.y = plan.view.y - panelY - 60;
    folderButton->localPosition.y = plan.view.y - panelY - 64;
    const float middle = (plan.view.x - kMuteW) / 2;
    mute->localPosition = {middle, kMuteHiddenY, 0};
    muteAnimator->states["MutePanelShow"].offset = {0, plan.keyboardY - kMuteHiddenY};
    micObject->localPosition = {middle, kMuteHiddenY, 0};
    micAnimator->states["MicrophoneNoticeShow"].offset = {0, plan.keyboardY + 16 - kMuteHiddenY};
  });
}

}  // namespace scenes
