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
#include "scenes/Layout.h"
#include "scenes/Scenes.h"
#include "scenes/Voices.h"

namespace scenes {
using namespace layout;

namespace {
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
    key->size = {kBlackKeyW, kBlackKeyH};
    auto* sprite = key->AddComponent<engine::SpriteRenderer>();
    sprite->sprite = {"blackKey"};
    sprite->sortingOrder = 1;
    key->AddComponent<engine::BoxCollider2D>()->order = 1;
    label->localPosition = {0, kBlackKeyH - 70, 0};
    label->size = {kBlackKeyW, 60};
    auto* text = label->AddComponent<engine::TextMesh>();
    text->text = west;
    text->fontSize = 15;
    engine::GameObject* letter = scene.CreateObject("KeyLetter", key);
    letter->localPosition = {0, kBlackKeyH - 116, 0};
    letter->size = {kBlackKeyW, 36};
    auto* mark = letter->AddComponent<engine::TextMesh>();
    mark->fontSize = 15;
    mark->color = kLetterOnBlack;
  } else {
    key->localPosition = {whiteIndex * kWhiteKeyW, 0, 0};
    key->size = {kWhiteKeyW - kKeyGap, kWhiteKeyH};
    key->AddComponent<engine::Image>()->sprite = {"whiteKey"};
    key->AddComponent<engine::BoxCollider2D>();
    label->localPosition = {0, kWhiteKeyH - 80, 0};
    label->size = {kWhiteKeyW - kKeyGap, 60};
    auto* text = label->AddComponent<engine::Text>();
    text->text = west;
    text->fontSize = 20;
    engine::GameObject* letter = scene.CreateObject("KeyLetter", key);
    letter->localPosition = {0, kWhiteKeyH - 124, 0};
    letter->size = {kWhiteKeyW - kKeyGap, 40};
    auto* mark = letter->AddComponent<engine::Text>();
    mark->fontSize = 18;
    mark->color = kLetterOnWhite;
  }
  SetUpKeyVoice(*key->AddComponent<engine::AudioSource>(), name);
  return key;
}
}  // namespace

engine::GameObject* BuildKeyboard(engine::Scene& scene, engine::GameObject* canvas) {
  engine::GameObject* keyboard = scene.CreateObject("Keyboard", canvas);
  keyboard->localPosition = {0, kKeyboardY, 0};
  keyboard->size = {kScreenW, kKeyboardH};
  auto* scroll = keyboard->AddComponent<engine::ScrollRect>();

  engine::GameObject* content = scene.CreateObject("Content", keyboard);
  content->localScale = {kContentScale, 1, 1};

  int whiteIndex = 0;
  for (const auto& name : OV::AppData::ALL_KEY_NAMES) {
    MakeKey(scene, content, name, whiteIndex);
    if (!OV::AppData::IsBlackKey(name)) ++whiteIndex;
  }
  content->size = {whiteIndex * kWhiteKeyW, kKeyboardH};

  engine::GameObject* bar = scene.CreateObject("KeyboardScrollbar", canvas);
  bar->localPosition = {0, kScrollbarY, 0};
  bar->size = {kScreenW, kScrollbarH};
  bar->AddComponent<engine::Image>()->sprite = {"scrollbarTrack"};
  auto* scrollbar = bar->AddComponent<engine::Scrollbar>();
  scrollbar->handle = {"scrollbarHandle"};

  scroll->viewport = keyboard;
  scroll->content = content;
  scroll->horizontalScrollbar = scrollbar;

  auto* keys = keyboard->AddComponent<OV::KeyController>();
  keys->whiteKey = {"whiteKey"};
  keys->whiteKeyPressed = {"whiteKeyPressed"};
  keys->blackKey = {"blackKey"};
  keys->blackKeyPressed = {"blackKeyPressed"};
  return keyboard;
}

}  // namespace scenes
