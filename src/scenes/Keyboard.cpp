// The keyboard: a scroll view "Keyboard" whose content "Content" holds the 39 keys
// (white keys as UI images, black keys as world sprites above them, each with its
// collider, its voice, its label as first child and the computer key's letter as the
// second), and the scroll bar below.
#include "base/AppData.h"
#include "keyboard/KeyController.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics2D.h"
#include "platform/sound/AudioSource.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyPictures.h"
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/ScreenFit.h"
#include "scenes/Voices.h"

namespace scenes {
using namespace layout;

namespace {
// The outlined, rounded square around a computer key's letter (a key cap, not a note
// name); shown only while the key has a letter.
void AddKeyCap(engine::Scene& scene, engine::GameObject* letter, float w, float h, bool onBlack) {
  const float side = onBlack ? 26 : 30;
  engine::GameObject* cap = scene.CreateObject("KeyCap", letter);
  cap->localPosition = {(w - side) / 2, (h - side) / 2, 0};
  cap->size = {side, side};
  if (onBlack)
    cap->AddComponent<engine::SpriteRenderer>()->sprite = {"keyCapOnBlack"};
  else
    cap->AddComponent<engine::Image>()->sprite = {"keyCap"};
  cap->SetActive(false);
}

// The computer key's letter on a key, quieter than the note's name (empty when no
// computer key plays it; the desktop fills it in).
constexpr engine::Color kLetterOnWhite{0.45f, 0.33f, 0.22f, 1};
constexpr engine::Color kLetterOnBlack{0.72f, 0.66f, 0.58f, 1};

engine::GameObject* MakeKey(engine::Scene& scene, engine::GameObject* content, const std::string& name,
                            int whiteIndex) {
  const bool black = OV::AppData::IsBlackKey(name);
  engine::GameObject* key = scene.CreateObject(name, content);
  engine::GameObject* label = scene.CreateObject("Label", key);
  const std::string& west = OV::AppData::MUSIC_NOTE_WEST.at(name);
  if (black) {
    key->localPosition = {whiteIndex * kWhiteKeyW - kBlackKeyW / 2, 0, 0};
    key->size = {kBlackKeyW, 0};  // the heights follow the keyboard's (FitKeys)
    auto* sprite = key->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = {"blackKey"};
    sprite->sortingOrder = 1;
    key->AddComponent<engine::BoxCollider2D>()->order = 1;
    label->size = {kBlackKeyW, 60};
    auto* text = label->AddComponent<engine::TextMesh>();
    text->text = west;
    text->fontSize = 15;
    engine::GameObject* letter = scene.CreateObject("KeyLetter", key);
    letter->size = {kBlackKeyW, 36};
    auto* mark = letter->AddComponent<engine::TextMesh>();
    mark->fontSize = 15;
    mark->color = kLetterOnBlack;
    AddKeyCap(scene, letter, kBlackKeyW, 36, true);
  } else {
    key->localPosition = {whiteIndex * kWhiteKeyW, 0, 0};
    key->size = {kWhiteKeyW - kKeyGap, 0};
    key->AddComponent<engine::Image>()->sprite = {"whiteKey"};
    key->AddComponent<engine::BoxCollider2D>();
    label->size = {kWhiteKeyW - kKeyGap, 60};
    auto* text = label->AddComponent<engine::Text>();
    text->text = west;
    text->fontSize = 20;
    engine::GameObject* letter = scene.CreateObject("KeyLetter", key);
    letter->size = {kWhiteKeyW - kKeyGap, 40};
    auto* mark = letter->AddComponent<engine::Text>();
    mark->fontSize = 18;
    mark->color = kLetterOnWhite;
    AddKeyCap(scene, letter, kWhiteKeyW - kKeyGap, 40, false);
  }
  SetUpKeyVoice(*key->AddComponent<engine::AudioSource>(), name);
  return key;
}

// The keys as tall as the keyboard, black keys their share of it; the note's name and
// the computer key's letter keep their distance from the key's lower end.
void FitKeys(engine::GameObject* content, const ScreenPlan& plan) {
  content->size.y = plan.keyboardH;
  for (const auto& key : content->children()) {
    const bool black = OV::AppData::IsBlackKey(key->name);
    const float h = black ? plan.blackKeyH : plan.whiteKeyH;
    key->size.y = h;
    for (const auto& child : key->children()) {
      if (child->name == "Label") child->localPosition.y = h - (black ? 70 : 80);
      if (child->name == "KeyLetter") child->localPosition.y = h - (black ? 116 : 124);
    }
  }
}
}  // namespace

engine::GameObject* BuildKeyboard(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* keyboard = scene.CreateObject("Keyboard", canvas);
  auto* scroll = keyboard->AddComponent<engine::ScrollRect>();

  engine::GameObject* content = scene.CreateObject("Content", keyboard);
  content->localScale = {kContentScale, 1, 1};

  int whiteIndex = 0;
  for (const auto& name : OV::AppData::ALL_KEY_NAMES) {
    MakeKey(scene, content, name, whiteIndex);
    if (!OV::AppData::IsBlackKey(name)) ++whiteIndex;
  }
  content->size = {whiteIndex * kWhiteKeyW, 0};

  engine::GameObject* bar = scene.CreateObject("KeyboardScrollbar", canvas);
  bar->AddComponent<engine::Image>()->sprite = {"scrollbarTrack"};
  auto* scrollbar = bar->AddComponent<engine::Scrollbar>();
  scrollbar->handle = {"scrollbarHandle"};

  scroll->viewport = keyboard;
  scroll->content = content;
  scroll->horizontalScrollbar = scrollbar;

  auto* keys = keyboard->AddComponent<OV::KeyController>();
  SetKeyPictures(*keys);

  // The keyboard spans the view between the top bar and the scroll bar at the bottom.
  AddPlacing(canvas, [keyboard, content, bar](const ScreenPlan& plan) {
    PlaceAt(keyboard, {0, plan.keyboardY, plan.view.x, plan.keyboardH});
    FitKeys(content, plan);
    PlaceAt(bar, {0, plan.scrollbarY, plan.view.x, kScrollbarH});
  });
  return keyboard;
}

}  // namespace scenes
