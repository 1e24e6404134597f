// The settings bar, which slides in from the left edge under the top bar's settings
// button: the version text and a column of buttons that lead away from the keyboard
// (mail, rating, the maker's other app, privacy policy, licence, an advert, sharing the
// app, the maker's channel, leaving the app). Also the scene's analytics component.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "platform/input/CloseOnBack.h"
#include "scenes/CaptionedButton.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "shell/FirebaseController.h"
#include "shell/HideOnPlatform.h"
#include "view/SettingsController.h"
#include "shell/YoutubeController.h"

namespace scenes {
using namespace layout;

namespace {
constexpr float kBarW = 420;
constexpr float kMargin = 20;
constexpr float kRowH = 56;
constexpr float kRowGap = 6;
constexpr float kFirstRowY = 128;
constexpr float kIcon = 40;
constexpr engine::Color kIvory{0.96f, 0.91f, 0.79f, 1};  // the words on the bar's dark wood

// A row of the bar: a plate with its icon and its caption.
engine::GameObject* AddRow(engine::Scene& scene, engine::GameObject* bar, int index, const std::string& name,
                           const std::string& icon, const std::string& caption, std::function<void()> onClick) {
  const ButtonLook row{"settingsRow", {24, {0.23f, 0.14f, 0.08f, 1}, engine::TextAlign::Left}, kIcon};
  const engine::Rect at{kMargin, kFirstRowY + index * (kRowH + kRowGap), kBarW - 2 * kMargin, kRowH};
  return AddCaptionedButton(scene, bar, name, at, row, caption, std::move(onClick), icon)->gameObject();
}
}  // namespace

void BuildSettings(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* bar = scene.CreateObject("SettingsBar", canvas);
  bar->localPosition = {-kBarW, 0, 0};
  bar->size.x = kBarW;
  bar->AddComponent<engine::Image>()->sprite = {"settingsBar"};
  auto* animator = bar->AddComponent<engine::Animator>();
  animator->states["SettingsBarShow"] = {{kBarW, 0}, 1, 0.25f};
  animator->states["SettingsBarHide"] = {{0, 0}, 1, 0.25f};
  auto* settings = bar->AddComponent<OV::SettingsController>();

  engine::AddLabel(scene, bar, "SettingsTitle", "Settings", {kMargin + 4, 20, 260, 48},
                   {32, kIvory, engine::TextAlign::Left});
  settings->ReleaseText = engine::AddLabel(scene, bar, "ReleaseText", "", {kMargin + 4, 70, kBarW - 2 * kMargin, 32},
                                           {18, {0.79f, 0.63f, 0.35f, 1}, engine::TextAlign::Left});
  engine::AddButton(scene, bar, "SettingsCloseButton", "closeButton", {kBarW - kMargin - 64, 16, 64, 64})
      ->onClick.AddListener([settings] { settings->CloseSettingsBar(); });
  auto* back = bar->AddComponent<engine::CloseOnBack>();
  back->isOpen = [animator] { return animator->lastState() == "SettingsBarShow"; };
  back->close = [settings] { settings->CloseSettingsBar(); };

  int row = 0;
  AddRow(scene, bar, row++, "MailButton", "mailIcon", "Write to us", [settings] { settings->SendEmail(); });
  AddRow(scene, bar, row++, "RateButton", "rateIcon", "Rate Sonaris", [settings] { settings->RateApp(); });
  AddRow(scene, bar, row++, "OtherAppButton", "otherAppIcon", "Try Sorvanta",
         [settings] { settings->DownloadSorvanta(); });
  AddRow(scene, bar, row++, "PrivacyButton", "privacyIcon", "Privacy policy", [settings] { settings->VisitPublisher(); });
  AddRow(scene, bar, row++, "EulaButton", "eulaIcon", "Licence agreement", [settings] { settings->OpenEula(); });
  AddRow(scene, bar, row++, "SettingsAdButton", "advertIcon", "Support us: an advert",
         [settings] { settings->ShowInterstitialAds(); });
  AddRow(scene, bar, row++, "ShareAppButton", "shareIcon", "Share Sonaris", [settings] { settings->ShareApp(); });
  engine::GameObject* channel = AddRow(scene, bar, row++, "ChannelButton", "channelIcon", "Our video channel", {});
  auto* youtube = channel->AddComponent<OV::YoutubeController>();
  channel->GetComponent<engine::Button>()->onClick.AddListener([youtube] { youtube->OpenYouTube(); });
  // The exit dialog (built above everything) binds this one. An iPhone app never quits itself.
  AddRow(scene, bar, row++, "ExitButton", "exitIcon", "Exit", {})->AddComponent<OV::HideOnIOS>();

  // The state of MIDI (the window's device status keeps it), below the last row.
  const float midiY = kFirstRowY + row * (kRowH + kRowGap);
  engine::AddLabel(scene, bar, "MidiStatus", "", {kMargin + 4, midiY - 2, kBarW - 2 * kMargin, kScreenH - midiY},
                   {16, kIvory, engine::TextAlign::Left});

  // The top bar's settings button opens the bar.
  if (engine::GameObject* open = scene.Find("SettingsButton"))
    if (auto* button = open->GetComponent<engine::Button>())
      button->onClick.AddListener([settings] { settings->OpenSettingsBar(); });

  // The bar reaches from the top edge to the bottom one. On a view so narrow that the
  // banner in the middle of the top edge reaches over the open bar, the bar's contents
  // move below the banner's band.
  std::vector<std::pair<engine::GameObject*, float>> contents;
  for (const auto& child : bar->children()) contents.emplace_back(child.get(), child->localPosition.y);
  AddPlacing(canvas, [bar, contents](const ScreenPlan& plan) {
    bar->size.y = plan.view.y;
    const float inset = (plan.view.x - kBannerW) / 2 < kBarW ? kBannerH : 0;
    for (const auto& [child, y] : contents) child->localPosition.y = y + inset;
  });

  scene.CreateObject("FirebaseController")->AddComponent<OV::FirebaseController>();
}

}  // namespace scenes
