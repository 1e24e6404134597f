#include "scenes/KeyHints.h"

#include <algorithm>

#include "base/AppData.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Widgets.h"
#include "scenes/KeyTouchPoint.h"

namespace scenes {

namespace {
// Room left beside a revealed key, in design pixels: a neighbour's edge shows too.
constexpr float kRevealMargin = 24;

engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
  for (const auto& child : parent->children())
    if (child->name == name) return child.get();
  return nullptr;
}
}  // namespace

int MarkComputerKeys(const std::vector<std::string>& letters) {
  const auto& names = OV::AppData::ALL_KEY_NAMES;
  int marked = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    engine::GameObject* key = FindKey(names[i]);
    engine::GameObject* mark = key ? Child(key, "KeyLetter") : nullptr;
    if (!mark) continue;
    ++marked;
    const std::string& letter = i < letters.size() ? letters[i] : std::string();
    if (auto* text = mark->GetComponent<engine::Text>()) {
      if (text->text != letter) text->text = letter;
    } else if (auto* mesh = mark->GetComponent<engine::TextMesh>()) {
      if (mesh->text != letter) mesh->text = letter;
    }
  }
  return marked;
}

void RevealKey(const std::string& keyName) {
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
