#include "scenes/KeyHints.h"

#include <algorithm>

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"

namespace scenes {

namespace {
// Room left beside a revealed key, in design pixels: a neighbour's edge shows too.
constexpr float kRevealMargin = 24;

}  // namespace

int MarkComputerKeys(const std::vector<std::string>& letters) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  int marked = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    engine::GameObject* key = FindKey(names[i]);
    engine::GameObject* mark = key ? key->FindChild("KeyLetter") : nullptr;
    if (!mark) continue;
    ++marked;
    const std::string& letter = i < letters.size() ? letters[i] : std::string();
    if (engine::GameObject* cap = mark->FindChild("KeyCap"); cap && cap->activeSelf() != !letter.empty())
      cap->SetActive(!letter.empty());
    if (auto* text = mark->GetComponent<engine::Text>()) {
      if (text->text != letter) text->text = letter;
    } else if (auto* mesh = mark->GetComponent<engine::TextMesh>()) {
      if (mesh->text != letter) mesh->text = letter;
    }
  }
  return marked;
}

void ShowComputerKeysRange(const std::vector<std::string>& letters) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  engine::GameObject* label = scene ? scene->Find("KeysRangeText") : nullptr;
  if (!label) return;
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  std::string first, last;
  bool seen = false;
  for (size_t i = 0; i < names.size() && i < letters.size(); ++i) {
    if (letters[i].empty()) continue;
    if (first.empty()) first = names[i];
    last = names[i];
    engine::GameObject* key = FindKey(names[i]);
    engine::GameObject* viewport = key && key->parent() ? key->parent()->parent() : nullptr;
    auto* collider = key ? key->GetComponent<engine::BoxCollider2D>() : nullptr;
    if (!viewport || !collider) continue;
    const engine::Rect view = viewport->WorldRect();
    const engine::Rect r = collider->WorldBounds();
    seen = seen || (r.x + r.w > view.x && r.x < view.x + view.w);
  }
  // The label stays active (so it is found by name); hidden, it is empty.
  const bool show = !first.empty() && !seen;
  auto* text = label->GetComponent<engine::Text>();
  if (!text) return;
  if (!show) {
    if (!text->text.empty()) text->text.clear();
  } else if (text->text.size() != 6 + first.size() + 1 + last.size() || text->text.compare(6, first.size(), first) != 0) {
    text->text = "Keys: " + first + "-" + last;
  }
}

void RevealKey(const std::string& keyName) {
  // Behind a full-screen advert a key press reaches nothing, the scroll included.
  if (engine::PointerRouter::current().SceneCovered()) return;
  engine::GameObject* key = FindKey(keyName);
  engine::GameObject* content = key ? key->parent() : nullptr;
  engine::GameObject* viewport = content ? content->parent() : nullptr;
  auto* scroll = viewport ? viewport->GetComponent<engine::ScrollRect>() : nullptr;
  auto* collider = key ? key->GetComponent<engine::BoxCollider2D>() : nullptr;
  if (!scroll || !scroll->horizontalScrollbar || !collider) return;
  const float overflow = scroll->Overflow();
  if (overflow <= 0) return;
  const engine::Rect view = viewport->WorldRect();
  const engine::Rect r = collider->WorldBounds();
  float shift = 0;  // how far the content must move right
  if (r.x < view.x) shift = view.x + kRevealMargin - r.x;
  else if (r.x + r.w > view.x + view.w) shift = view.x + view.w - kRevealMargin - (r.x + r.w);
  if (shift == 0) return;
  // The content's x is -value * overflow (in the viewport's units).
  const float scale = viewport->WorldScale().x;
  const float value = scroll->horizontalScrollbar->value() - shift / scale / overflow;
  scroll->horizontalScrollbar->SetValue(std::clamp(value, 0.0f, 1.0f));
  scroll->Apply();  // so that the finger put on the key now finds it where it is shown
}

}  // namespace scenes
