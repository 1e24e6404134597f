// The window's notice (links, sound, MIDI, push messages): it rests above the top edge
// and slides down over the keyboard's top, like the microphone notice, with an action
// button at its right end that only a push message's link shows.
#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/CloseOnBack.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "shell/DeviceStatus.h"
#include "shell/Notice.h"

namespace scenes {
using namespace layout;

namespace {
constexpr float kNoticeW = 720;
constexpr float kNoticeX = 440;  // right of the settings bar (420 wide)
constexpr float kNoticeH = 96;
constexpr float kHiddenY = -kNoticeH - 24;
constexpr float kActionW = 140;
constexpr float kActionH = 64;
constexpr float kSignW = 200;
}  // namespace

void BuildNotice(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* obj = scene.CreateObject("Notice", canvas);
  // Right of the settings bar, so that the bar stays in reach while a notice shows.
  obj->localPosition = {kNoticeX, kHiddenY, 0};
  obj->size = {kNoticeW, kNoticeH};
  obj->AddComponent<engine::Image>()->sprite = {"noticePanel"};
  auto* pressed = obj->AddComponent<engine::Button>();
  auto* animator = obj->AddComponent<engine::Animator>();
  animator->states["NoticeShow"] = {{0, kKeyboardY + 16 - kHiddenY}, 1, 0.25f};
  animator->states["NoticeHide"] = {{0, 0}, 1, 0.25f};
  auto* notice = obj->AddComponent<OV::Notice>();
  const float textW = kNoticeW - 48 - kActionW - 16;
  notice->message = engine::AddLabel(scene, obj, "NoticeMessage", "", {24, 14, textW, 40}, {.fontSize = 20, .align = engine::TextAlign::Left});
  notice->hint = engine::AddLabel(scene, obj, "NoticeHint", "", {24, 56, textW, 28}, {.fontSize = 16, .align = engine::TextAlign::Left});
  pressed->onClick.AddListener([notice] { notice->Hide(); });
  auto* back = obj->AddComponent<engine::CloseOnBack>();
  back->isOpen = [notice] { return notice->shown(); };
  back->close = [notice] { notice->Hide(); };

  engine::GameObject* action = scene.CreateObject("NoticeActionButton", obj);
  action->localPosition = {kNoticeW - 24 - kActionW, (kNoticeH - kActionH) / 2, 0};
  action->size = {kActionW, kActionH};
  action->AddComponent<engine::Image>()->sprite = {"dialogButtonStrong"};
  action->AddComponent<engine::Button>()->onClick.AddListener([notice] { notice->RunAction(); });
  notice->actionCaption = engine::AddLabel(scene, action, "Label", "", {0, 0, kActionW, kActionH}, {.fontSize = 24, .align = engine::TextAlign::Left});
  notice->actionCaption->align = engine::TextAlign::Center;
  notice->actionCaption->color = {0.2f, 0.12f, 0.06f, 1};
  notice->actionButton = action;

  // Sound and MIDI: a sign in the band above the top bar's right end (it moves with the
  // bar) while sound is off, and the settings bar's MIDI line.
  auto* status = obj->AddComponent<OV::DeviceStatus>();
  engine::GameObject* sign = nullptr;
  engine::GameObject* keys = nullptr;
  if (engine::GameObject* bar = scene.Find("TopBar")) {
    sign = engine::AddLabel(scene, bar, "SoundOffSign", "Sound is off", {0, -kBannerH + 8, kSignW, kBannerH - 16},
                            {20, {1, 0.55f, 0.45f, 1}, engine::TextAlign::Right})
               ->gameObject();
    status->soundOffSign = sign;
    // Which keys the computer keyboard plays, while none of them is in view (the
    // desktop keeps it).
    keys = engine::AddLabel(scene, bar, "KeysRangeText", "",
                            {kScreenW - 32 - 2 * kSignW, -kBannerH + 8, kSignW, kBannerH - 16},
                            {20, {0.96f, 0.91f, 0.79f, 1}, engine::TextAlign::Right})
               ->gameObject();
  }
  if (engine::GameObject* midi = scene.Find("MidiStatus")) status->midiText = midi->GetComponent<engine::Text>();

  // The sign keeps to the right end of the banner's band. The notice stands beside the
  // settings bar where the view has room for both; on a narrower one (a phone held
  // upright) in the middle, and it drops to just above the scroll bar, below the
  // settings bar's rows.
  AddPlacing(canvas, [obj, animator, sign, keys](const ScreenPlan& plan) {
    if (sign) sign->localPosition.x = plan.view.x - 16 - kSignW;
    if (keys) keys->localPosition.x = plan.view.x - 32 - 2 * kSignW;
    const bool beside = kNoticeX + kNoticeW <= plan.view.x;
    obj->localPosition = {beside ? kNoticeX : std::max(0.0f, (plan.view.x - kNoticeW) / 2), kHiddenY, 0};
    const float shownY = beside ? plan.keyboardY + 16 : plan.scrollbarY - 16 - kNoticeH;
    animator->states["NoticeShow"].offset = {0, shownY - kHiddenY};
  });
}

}  // namespace scenes
