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
#include "platform/ui/Widgets.h"
#include "platform/input/CloseOnBack.h"
#include "scenes/DimAtLimits.h"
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

engine::GameObject* Label(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                          const std::string& text, float x, float y, float w, float h, int size,
                          engine::TextAlign align = engine::TextAlign::Left) {
  engine::GameObject* obj = scene.CreateObject(name, parent);
  obj->localPosition = {x, y, 0};
  obj->size = {w, h};
  auto* t = obj->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = kCaptionInk;
  t->align = align;
  return obj;
}

// A plate with a word on it; `text` may change later (its label is the first child).
engine::GameObject* Control(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                            const std::string& text, float x, float y, float w, std::function<void()> onClick) {
  engine::GameObject* obj = scene.CreateObject(name, parent);
  obj->localPosition = {x, y, 0};
  obj->size = {w, kControlH};
  obj->AddComponent<engine::Image>()->sprite = {"soundControl"};
  obj->AddComponent<engine::Button>()->onClick.AddListener(std::move(onClick));
  Label(scene, obj, "Label", text, 0, 0, w, kControlH, 20, engine::TextAlign::Center)->GetComponent<engine::Text>()->color =
      kFaceInk;
  return obj;
}

engine::GameObject* ChildNamed(engine::GameObject* parent, const std::string& name) {
  if (!parent) return nullptr;
  for (const auto& child : parent->children())
    if (child->name == name) return child.get();
  return nullptr;
}

float RowY(int row) { return kRowY + static_cast<float>(row) * kRowH; }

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
}  // namespace

void BuildSoundPanel(engine::Scene& scene, engine::GameObject* canvas, engine::GameObject* keyboard) {
  engine::GameObject* panelObject = scene.CreateObject("SoundPanel", canvas);
  panelObject->AddComponent<engine::Image>()->sprite = {"soundPanel"};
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

  Label(scene, panelObject, "SoundTitle", "Sound", kMargin + 4, 16, 300, 48, 30);
  engine::GameObject* close = scene.CreateObject("SoundCloseButton", panelObject);
  close->localPosition = {kPanelW - kMargin - 56, 12, 0};
  close->size = {56, 56};
  close->AddComponent<engine::Image>()->sprite = {"closeButton"};
  close->AddComponent<engine::Button>()->onClick.AddListener(hide);
  auto* back = panelObject->AddComponent<engine::CloseOnBack>();
  back->isOpen = [animator] { return animator->lastState() == "SoundPanelShow"; };
  back->close = hide;

  auto* view = panelObject->AddComponent<SoundPanelView>();
  auto text = [](engine::GameObject* o) {
    engine::Text* t = o->GetComponent<engine::Text>();
    return t ? t : o->GetComponentInChildren<engine::Text>();
  };
  const float x0 = kMargin + kCaptionW;
  using OV::AppData;
  using OV::SoundController;

  int row = 0;
  Label(scene, panelObject, "ScaleCaption", "Scale", kMargin, RowY(row), kCaptionW, kControlH, 22);
  Control(scene, panelObject, "TransposeDownButton", "-", x0, RowY(row), 64, [sound] { sound->OnTransposeDown(); });
  view->readouts.push_back({text(Label(scene, panelObject, "TransposeText", "", x0 + 72, RowY(row), 200, kControlH, 24,
                                       engine::TextAlign::Center)),
                            [] { return SoundController::TransposeText(); }});
  Control(scene, panelObject, "TransposeUpButton", "+", x0 + 280, RowY(row), 64, [sound] { sound->OnTransposeUp(); });

  ++row;
  Label(scene, panelObject, "StopsCaption", "Reeds", kMargin, RowY(row), kCaptionW, kControlH, 22);
  const char* stopNames[] = {"StopBassButton", "StopMiddleButton", "StopUpperButton"};
  const char* stopWords[] = {"Bass", "Middle", "Upper"};
  const int stopBits[] = {AppData::STOP_BASS, AppData::STOP_MIDDLE, AppData::STOP_UPPER};
  for (int b = 0; b < 3; ++b) {
    engine::GameObject* stop = Control(scene, panelObject, stopNames[b], stopWords[b], x0 + 152.0f * static_cast<float>(b),
                                       RowY(row), 140, [sound, b] { sound->OnStop(b); });
    const int bit = stopBits[b];
    view->lit.push_back({stop->GetComponent<engine::Image>(), [bit] { return (AppData::STOPS & bit) != 0; }});
  }

  ++row;
  Label(scene, panelObject, "PlayCaption", "Play", kMargin, RowY(row), kCaptionW, kControlH, 22);
  engine::GameObject* lower = Control(scene, panelObject, "LowerCouplerButton", "Octave below", x0, RowY(row), 200, {});
  auto* lowerCoupler = lower->AddComponent<OV::LowerCouplerController>();
  lowerCoupler->whiteKey = {"whiteKey"};
  lowerCoupler->whiteKeyPressed = {"whiteKeyPressed"};
  lowerCoupler->blackKey = {"blackKey"};
  lowerCoupler->blackKeyPressed = {"blackKeyPressed"};
  lowerCoupler->coupleBtnOff = {"soundControl"};
  lowerCoupler->coupleBtnOn = {"soundControlOn"};
  lower->GetComponent<engine::Button>()->onClick.AddListener([lowerCoupler] { lowerCoupler->OnCoupler(); });
  engine::GameObject* drone = Control(scene, panelObject, "DroneButton", "Drone", x0 + 212, RowY(row), 140,
                                      [sound] { sound->OnDrone(); });
  view->lit.push_back({drone->GetComponent<engine::Image>(), [] { return AppData::IS_DRONE_ENABLED; }});

  ++row;
  Label(scene, panelObject, "VolumeCaption", "Volume", kMargin, RowY(row), kCaptionW, kControlH, 22);
  Control(scene, panelObject, "VolumeDownButton", "-", x0, RowY(row), 64, [sound] { sound->OnVolumeDown(); });
  view->readouts.push_back({text(Label(scene, panelObject, "VolumeText", "", x0 + 72, RowY(row), 200, kControlH, 24,
                                       engine::TextAlign::Center)),
                            [] { return std::to_string(AppData::VOLUME) + " %"; }});
  Control(scene, panelObject, "VolumeUpButton", "+", x0 + 280, RowY(row), 64, [sound] { sound->OnVolumeUp(); });

  ++row;
  Label(scene, panelObject, "ReverbCaption", "Reverb", kMargin, RowY(row), kCaptionW, kControlH, 22);
  engine::GameObject* reverb = Control(scene, panelObject, "ReverbButton", "", x0, RowY(row), 140, [sound] { sound->OnReverb(); });
  view->readouts.push_back({text(reverb), [] {
                              const char* kinds[] = {"Off", "Room", "Hall"};
                              return std::string(kinds[AppData::REVERB % 3]);
                            }});
  view->lit.push_back({reverb->GetComponent<engine::Image>(), [] { return AppData::REVERB != AppData::REVERB_OFF; }});
  Control(scene, panelObject, "ReverbWetDownButton", "-", x0 + 152, RowY(row), 64, [sound] { sound->OnReverbWetDown(); });
  view->readouts.push_back({text(Label(scene, panelObject, "ReverbWetText", "", x0 + 224, RowY(row), 120, kControlH, 22,
                                       engine::TextAlign::Center)),
                            [] { return "wet " + std::to_string(AppData::REVERB_WET) + " %"; }});
  Control(scene, panelObject, "ReverbWetUpButton", "+", x0 + 352, RowY(row), 64, [sound] { sound->OnReverbWetUp(); });

  ++row;
  Label(scene, panelObject, "RagaCaption", "Raga", kMargin, RowY(row), kCaptionW, kControlH, 22);
  Control(scene, panelObject, "RagaPreviousButton", "<", x0, RowY(row), 64, [sound] { sound->OnRagaPrevious(); });
  view->readouts.push_back({text(Label(scene, panelObject, "RagaText", "", x0 + 72, RowY(row), 160, kControlH, 22,
                                       engine::TextAlign::Center)),
                            [] { return SoundController::RagaText(); }});
  Control(scene, panelObject, "RagaNextButton", ">", x0 + 240, RowY(row), 64, [sound] { sound->OnRagaNext(); });
  engine::GameObject* silent = Control(scene, panelObject, "RagaSilentButton", "Others silent", x0 + 316, RowY(row), 150,
                                       [sound] { sound->SetRagaSilent(!AppData::IS_RAGA_SILENT); });
  view->lit.push_back({silent->GetComponent<engine::Image>(), [] { return AppData::IS_RAGA_SILENT; }});

  ++row;
  Label(scene, panelObject, "RecordCaption", "Record", kMargin, RowY(row), kCaptionW, kControlH, 22);
  engine::GameObject* source = Control(scene, panelObject, "RecSourceButton", "", x0, RowY(row), 340,
                                       [sound] { sound->OnRecSource(); });
  view->readouts.push_back({text(source), [] { return SoundController::RecSourceText(); }});

  view->content = ChildNamed(keyboard, "Content");

  auto button = [panelObject](const char* name) {
    engine::GameObject* obj = ChildNamed(panelObject, name);
    return obj ? obj->GetComponent<engine::Button>() : nullptr;
  };
  panelObject->AddComponent<DimAtLimits>()->rules = {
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

  if (engine::GameObject* open = scene.Find("SoundButton"))
    if (auto* b = open->GetComponent<engine::Button>()) b->onClick.AddListener(show);
}

}  // namespace scenes
