#include "platform/desktop/WindowDialog.h"

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/ui/Build.h"
#include "platform/ui/SceneLayout.h"
#include "platform/ui/Widgets.h"

namespace desktop {
namespace {
constexpr float kPanelW = 760;
constexpr float kTitleH = 64;
constexpr float kLineH = 34;
constexpr float kChoiceW = 240;
constexpr float kChoiceH = 64;
constexpr float kPad = 28;

// Dark ink: the panel is light.
const engine::Color kInk{0.23f, 0.14f, 0.08f, 1};
const engine::Color kInkSoft{0.36f, 0.25f, 0.15f, 1};

}  // namespace

engine::GameObject* ShowWindowDialog(const DialogContent& content) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  if (!scene) return nullptr;
  const engine::Rect screen = engine::SceneLayout::kScreen;

  // The shade is a button with nothing to do: a pointer on it presses nothing else.
  engine::GameObject* root =
      engine::AddButton(*scene, nullptr, "WindowDialog", "dialogShade", {0, 0, screen.w, screen.h})->gameObject();

  const float panelH = kPad + kTitleH + content.lines.size() * kLineH + kPad + kChoiceH + kPad;
  engine::GameObject* panel =
      engine::AddPicture(*scene, root, "DialogPanel", "dialogPanel",
                         {(screen.w - kPanelW) / 2, std::max(0.0f, (screen.h - panelH) / 2), kPanelW, panelH})
          ->gameObject();

  engine::AddLabel(*scene, panel, "DialogTitle", content.title, {kPad, kPad, kPanelW - 2 * kPad, kTitleH}, {34, kInk});
  float y = kPad + kTitleH;
  for (size_t i = 0; i < content.lines.size(); ++i, y += kLineH)
    engine::AddLabel(*scene, panel, "DialogLine", content.lines[i], {kPad, y, kPanelW - 2 * kPad, kLineH}, {21, kInkSoft});

  y += kPad;
  auto closed = std::make_shared<bool>(false);  // two choices pressed in one frame: the first counts
  const float count = static_cast<float>(content.choices.size());
  const float gap = count > 0 ? (kPanelW - count * kChoiceW) / (count + 1) : 0;
  for (size_t i = 0; i < content.choices.size(); ++i) {
    const DialogChoice& choice = content.choices[i];
    engine::Button* button = engine::AddButton(*scene, panel, choice.name,
                                               choice.strong ? "dialogButtonStrong" : "dialogButton",
                                               {gap + i * (kChoiceW + gap), y, kChoiceW, kChoiceH});
    engine::AddLabel(*scene, button->gameObject(), "Label", choice.caption, {0, 0, kChoiceW, kChoiceH}, {26, kInk});
    button->onClick.AddListener([root, closed, action = choice.action] {
      if (*closed) return;
      *closed = true;
      // Closed first: the action may open the next dialog.
      if (engine::Scene* s = engine::Engine::Get().activeScene()) s->Destroy(root);
      if (action) action();
    });
  }
  return root;
}

}  // namespace desktop
