// The sound panel: the scale changer, the reed stops, the lower coupler and the drone,
// the volume, the reverb, the raga highlighting and what a take records. It slides in
// from the right under the top bar's SoundButton, one press from the keyboard, and
// closes with its close button or the back key. Its labels follow the values once a
// frame; the keys outside the chosen raga are shown dimmed.
#include <functional>
#include <string>

#include "base/AppData.h"
#include "keyboard/CouplerController.h"
#include "keyboard/Ragas.h"
#include "keyboard/SoundController.h"
#include "platform/core/Engine.h"
#include "platform/device/Microphone.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "platform/input/CloseOnBack.h"
#include "scenes/CaptionedButton.h"
#include "scenes/DimAtLimits.h"
#include "scenes/KeyPictures.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "scenes/TopBarLayout.h"
#include "scenes/Voices.h"

namespace scenes {
using namespace layout;

namespace {
constexpr float kPanelW = 620;
constexpr float kMargin = 20;
constexpr float kRowY = 76;
constexpr float kRowH = 62;
constexpr float kCaptionW = 120;
constexpr float kControlH = 52;
constexpr engine::Color kCaptionInk{0.23f, 0.14f, 0.08f, 1};  // dark ink on the panel's parchment
constexpr engine::Color kFaceInk{0.96f, 0.91f, 0.79f, 1};
constexpr engine::Color kDimmedKey{0.62f, 0.6f, 0.58f, 1};
// A black key cannot darken: it fades towards the keyboard's bed instead.
constexpr engine::Color kDimmedBlackKey{1, 1, 1, 0.45f};

// A caption or a readout in the panel's ink.
engine::LabelStyle Ink(float size, engine::TextAlign align) { return {size, kCaptionInk, align}; }

float RowY(int row) { return kRowY + static_cast<float>(row) * kRowH; }

// The caption at the left of a row.
void AddCaption(engine::Scene& scene, engine::GameObject* panel, const std::string& name, const std::string& text,
                int row) {
  engine::AddLabel(scene, panel, name, text, {kMargin, RowY(row), kCaptionW, kControlH},
                   Ink(22, engine::TextAlign::Left));
}

// A plate with a word on it; `text` may change later.
engine::GameObject* Control(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                            const std::string& text, float x, int row, float w, std::function<void()> onClick) {
  const ButtonLook look{"soundControl", {20, kFaceInk, engine::TextAlign::Center}};
  return AddCaptionedButton(scene, parent, name, {x, RowY(row), w, kControlH}, look, text, std::move(onClick))
      ->gameObject();
}

// Keeps the panel's words and lit plates in step with the values, and dims the keys
// outside the raga; only what changed is touched.
class SoundPanelView : public engine::Component {
  SONARIS_COMPONENT(SoundPanelView)
 public:
  struct Readout {
    engine::Text* text = nullptr;
    std::function<std::string()> value;
  };
  struct Lit {
    engine::Image* image = nullptr;
    std::function<bool()> on;
  };
  std::vector<Readout> readouts;
  std::vector<Lit> lit;
  engine::GameObject* content = nullptr;  // the keyboard's keys

  void LateUpdate() override {
    for (Readout& r : readouts) {
      if (!r.text) continue;
      std::string v = r.value();
      if (r.text->text != v) r.text->text = std::move(v);
    }
    for (Lit& l : lit) {
      if (!l.image) continue;
      const char* want = l.on() ? "soundControlOn" : "soundControl";
      if (l.image->sprite.name != want) l.image->sprite = {want};
    }
    if (shownRaga_ != OV::AppData::RAGA) {
      shownRaga_ = OV::AppData::RAGA;
      DimKeys();
    }
  }

 private:
  void DimKeys() {
    if (!content) return;
    const OV::Raga* raga = OV::FindRaga(shownRaga_);
    for (const auto& child : content->children()) {
      const bool in = OV::KeyInRaga(raga, child->name);
      if (auto* image = child->GetComponent<engine::Image>()) image->color = in ? engine::Color{} : kDimmedKey;
      if (auto* sprite = child->GetComponent<engine::SpriteRenderer>())
        sprite->color = in ? engine::Color{} : kDimmedBlackKey;
    }
  }
  std::string shownRaga_;
};
// The pieces of the panel, top to bottom; each row adds its controls, and what they show
// to the view.
struct PanelParts {
  engine::Scene& scene;
  engine::GameObject* panel;
  OV::SoundController* sound;
  SoundPanelView* view;

  // A readout in the middle of a row, kept to `value` by the view.
  void Readout(const std::string& name, float x, int row, float w, float size, std::function<std::string()> value) {
    engine::Text* t = engine::AddLabel(scene, panel, name, "", {x, RowY(row), w, kControlH},
                                       Ink(size, engine::TextAlign::Center));
    view->readouts.push_back({t, std::move(value)});
  }
  // A control's words kept to `value`.
  void Words(engine::GameObject* control, std::function<std::string()> value) {
    view->readouts.push_back({control->GetComponentInChildren<engine::Text>(), std::move(value)});
  }
  // A control's plate lit while `on`.
  void Lit(engine::GameObject* control, std::function<bool()> on) {
    view->lit.push_back({control->GetComponent<engine::Image>(), std::move(on)});
  }
};

constexpr float kX0 = kMargin + kCaptionW;
using OV::AppData;
using OV::SoundController;

void AddScaleRow(PanelParts& p, int row) {
  OV::SoundController* sound = p.sound;
  AddCaption(p.scene, p.panel, "ScaleCaption", "Scale", row);
  Control(p.scene, p.panel, "TransposeDownButton", "-", kX0, row, 64, [sound] { sound->OnTransposeDown(); });
  p.Readout("TransposeText", kX0 + 72, row, 200, 24, [] { return SoundController::TransposeText(); });
  Control(p.scene, p.panel, "TransposeUpButton", "+", kX0 + 280, row, 64, [sound] { sound->OnTransposeUp(); });
}

void AddStopsRow(PanelParts& p, int row) {
  OV::SoundController* sound = p.sound;
  AddCaption(p.scene, p.panel, "StopsCaption", "Reeds", row);
  const char* stopNames[] = {"StopBassButton", "StopMiddleButton", "StopUpperButton"};
  const char* stopWords[] = {"Bass", "Middle", "Upper"};
  const int stopBits[] = {AppData::STOP_BASS, AppData::STOP_MIDDLE, AppData::STOP_UPPER};
  for (int b = 0; b < 3; ++b) {
    engine::GameObject* stop = Control(p.scene, p.panel, stopNames[b], stopWords[b],
                                       kX0 + 152.0f * static_cast<float>(b), row, 140, [sound, b] { sound->OnStop(b); });
    const int bit = stopBits[b];
    p.Lit(stop, [bit] { return (AppData::STOPS & bit) != 0; });
  }
}

void AddPlayRow(PanelParts& p, int row) {
  OV::SoundController* sound = p.sound;
  AddCaption(p.scene, p.panel, "PlayCaption", "Play", row);
  engine::GameObject* lower = Control(p.scene, p.panel, "LowerCouplerButton", "Octave below", kX0, row, 200, {});
  auto* lowerCoupler = lower->AddComponent<OV::LowerCouplerController>();
  SetKeyPictures(*lowerCoupler);
  lowerCoupler->coupleBtnOff = {"soundControl"};
  lowerCoupler->coupleBtnOn = {"soundControlOn"};
  lower->GetComponent<engine::Button>()->onClick.AddListener([lowerCoupler] { lowerCoupler->OnCoupler(); });
  engine::GameObject* drone =
      Control(p.scene, p.panel, "DroneButton", "Drone", kX0 + 212, row, 140, [sound] { sound->OnDrone(); });
  p.Lit(drone, [] { return AppData::IS_DRONE_ENABLED; });
}

void AddVolumeRow(PanelParts& p, int row) {
  OV::SoundController* sound = p.sound;
  AddCaption(p.scene, p.panel, "VolumeCaption", "Volume", row);
  Control(p.scene, p.panel, "VolumeDownButton", "-", kX0, row, 64, [sound] { sound->OnVolumeDown(); });
  p.Readout("VolumeText", kX0 + 72, row, 200, 24, [] { return std::to_string(AppData::VOLUME) + " %"; });
  Control(p.scene, p.panel, "VolumeUpButton", "+", kX0 + 280, row, 64, [sound] { sound->OnVolumeUp(); });
}

void AddReverbRow(PanelParts& p, int row) {
  OV::SoundController* sound = p.sound;
  AddCaption(p.scene, p.panel, "ReverbCaption", "Reverb", row);
  engine::GameObject* reverb =
      Control(p.scene, p.panel, "ReverbButton", "", kX0, row, 140, [sound] { sound->OnReverb(); });
  p.Words(reverb, [] {
    const char* kinds[] = {"Off", "Room", "Hall"};
    return std::string(kinds[AppData::REVERB % 3]);
  });
  p.Lit(reverb, [] { return AppData::REVERB != AppData::REVERB_OFF; });
  Control(p.scene, p.panel, "ReverbWetDownButton", "-", kX0 + 152, row, 64, [sound] { sound->OnReverbWetDown(); });
  p.Readout("ReverbWetText", kX0 + 224, row, 120, 22,
            [] { return "wet " + std::to_string(AppData::REVERB_WET) + " %"; });
  Control(p.scene, p.panel, "ReverbWetUpButton", "+", kX0 + 352, row, 64, [sound] { sound->OnReverbWetUp(); });
}

void AddRagaRow(PanelParts& p, int row) {
  OV::SoundController* sound = p.sound;
  AddCaption(p.scene, p.panel, "RagaCaption", "Raga", row);
  Control(p.scene, p.panel, "RagaPreviousButton", "<", kX0, row, 64, [sound] { sound->OnRagaPrevious(); });
  p.Readout("RagaText", kX0 + 72, row, 160, 22, [] { return SoundController::RagaText(); });
  Control(p.scene, p.panel, "RagaNextButton", ">", kX0 + 240, row, 64, [sound] { sound->OnRagaNext(); });
  engine::GameObject* silent = Control(p.scene, p.panel, "RagaSilentButton", "Others silent", kX0 + 316, row, 150,
                                       [sound] { sound->SetRagaSilent(!AppData::IS_RAGA_SILENT); });
  p.Lit(silent, [] { return AppData::IS_RAGA_SILENT; });
}

void AddRecordRow(PanelParts& p, int row) {
  OV::SoundController* sound = p.sound;
  AddCaption(p.scene, p.panel, "RecordCaption", "Record", row);
  engine::GameObject* source =
      Control(p.scene, p.panel, "RecSourceButton", "", kX0, row, 340, [sound] { sound->OnRecSource(); });
  p.Words(source, [] { return SoundController::RecSourceText(); });
}

// The buttons that would step past a limit look spent.
void AddLimits(engine::GameObject* panel) {
  auto button = [panel](const char* name) {
    engine::GameObject* obj = panel->FindChild(name);
    return obj ? obj->GetComponent<engine::Button>() : nullptr;
  };
  panel->AddComponent<DimAtLimits>()->rules = {
      {button("TransposeDownButton"), [] { return AppData::TRANSPOSE <= AppData::TRANSPOSE_MIN; }},
      {button("TransposeUpButton"), [] { return AppData::TRANSPOSE >= AppData::TRANSPOSE_MAX; }},
      {button("VolumeDownButton"), [] { return AppData::VOLUME <= 0; }},
      {button("VolumeUpButton"), [] { return AppData::VOLUME >= 100; }},
      {button("ReverbWetDownButton"), [] { return AppData::REVERB_WET <= 0; }},
      {button("ReverbWetUpButton"), [] { return AppData::REVERB_WET >= 100; }},
      // The one stop out cannot go in: some reed must sound.
      {button("StopBassButton"), [] { return AppData::STOPS == AppData::STOP_BASS; }},
      {button("StopMiddleButton"), [] { return AppData::STOPS == AppData::STOP_MIDDLE; }},
      {button("StopUpperButton"), [] { return AppData::STOPS == AppData::STOP_UPPER; }},
  };
}
}  // namespace

void BuildSoundPanel(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* keyboard) {
  engine::GameObject* panelObject = engine::AddPicture(scene, canvas, "SoundPanel", "soundPanel", {})->gameObject();
  // It rests beyond the right edge, from under the top bar down to the bottom edge.
  AddPlacing(canvas, [panelObject](const ScreenPlan& plan) {
    const float y = plan.topBarY + plan.topBarH;
    PlaceAt(panelObject, {plan.view.x, y, kPanelW, plan.view.y - y});
  });
  auto* animator = panelObject->AddComponent<engine::Animator>();
  animator->states["SoundPanelShow"] = {{-kPanelW, 0}, 1, 0.25f};
  animator->states["SoundPanelHide"] = {{0, 0}, 1, 0.25f};
  auto* sound = panelObject->AddComponent<OV::SoundController>();
  sound->keyControllerObject = keyboard;
  sound->voices = [](int bank, const std::string& note) { return ReedVoice(bank, note); };
  sound->hasMicrophone = [] { return !engine::Microphone::current().devices.empty(); };
  auto show = [animator] { animator->Play("SoundPanelShow"); };
  auto hide = [animator] { animator->Play("SoundPanelHide"); };

  engine::AddLabel(scene, panelObject, "SoundTitle", "Sound", {kMargin + 4, 16, 300, 48}, Ink(30, engine::TextAlign::Left));
  engine::AddButton(scene, panelObject, "SoundCloseButton", "closeButton", {kPanelW - kMargin - 56, 12, 56, 56})
      ->onClick.AddListener(hide);
  auto* back = panelObject->AddComponent<engine::CloseOnBack>();
  back->isOpen = [animator] { return animator->lastState() == "SoundPanelShow"; };
  back->close = hide;

  PanelParts parts{scene, panelObject, sound, panelObject->AddComponent<SoundPanelView>()};
  int row = 0;
  for (void (*addRow)(PanelParts&, int) :
       {AddScaleRow, AddStopsRow, AddPlayRow, AddVolumeRow, AddReverbRow, AddRagaRow, AddRecordRow})
    addRow(parts, row++);
  parts.view->content = keyboard->FindChild("Content");
  AddLimits(panelObject);

  if (engine::GameObject* open = scene.Find("SoundButton"))
    if (auto* b = open->GetComponent<engine::Button>()) b->onClick.AddListener(show);
}

}  // namespace scenes
