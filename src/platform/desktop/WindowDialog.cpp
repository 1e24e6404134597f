#include "platform/desktop/WindowDialog.h"

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/input/Camera.h"
#include "platform/input/CloseOnBack.h"
#include "platform/ui/Build.h"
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

// Keeps the shade over the whole view and the panel in its middle, scaled down where the
// view is narrower than the panel (a phone held upright), also when the view changes
// while the dialog is open.
class FitToView : public engine::Component {
  SONARIS_COMPONENT(FitToView)
 public:
  engine::GameObject* panel = nullptr;
  void Fit() {
    view_ = engine::Camera::ViewSize();
    engine::GameObject* root = gameObject();
    root->size = view_;
    if (!panel) return;
    const engine::Vec2 size = panel->size;
    const float scale = std::min({1.0f, (view_.x - 2 * kEdge) / size.x, (view_.y - 2 * kEdge) / size.y});
    panel->localScale = {scale, scale, 1};
    panel->localPosition = {(view_.x - size.x * scale) / 2, std::max(0.0f, (view_.y - size.y * scale) / 2), 0};
  }
  void Update() override {
    if (!(engine::Camera::ViewSize() == view_)) Fit();
  }

 private:
  static constexpr float kEdge = 20;
  engine::Vec2 view_;
};
}  // namespace

engine::GameObject* ShowWindowDialog(const DialogContent& content) {
  engine::Scene* scene = engine::Engine::Get().activeScene();
  if (!scene) return nullptr;
  // The shade is a button with nothing to do: a pointer on it presses nothing else.
  engine::GameObject* root = engine::AddButton(*scene, nullptr, "WindowDialog", "dialogShade", {})->gameObject();

  const float panelH = kPad + kTitleH + content.lines.size() * kLineH + kPad + kChoiceH + kPad;
  engine::GameObject* panel = engine::AddPicture(*scene, root, "DialogPanel", "dialogPanel", {0, 0, kPanelW, panelH})->gameObject();
  auto* fit = root->AddComponent<FitToView>();
  fit->panel = panel;
  fit->Fit();

  engine::AddLabel(*scene, panel, "DialogTitle", content.title, {kPad, kPad, kPanelW - 2 * kPad, kTitleH}, {34, kInk});
  float y = kPad + kTitleH;
  for (size_t i = 0; i < content.lines.size(); ++i, y += kLineH)
    engine::AddLabel(*scene, panel, "DialogLine", content.lines[i], {kPad, y, kPanelW - 2 * kPad, kLineH}, {21, kInkSoft});

  y += kPad;
  auto closed = std::make_shared<bool>(false);  // two choices pressed in one frame: the first counts
  const float count = static_cast<float>(content.choices.size());
  const float gap = count > 0 ? (kPanelW - count * kChoiceW) / (count + 1) : 0;
  // Esc goes to the topmost thing open: this dialog, above every bar and panel.
  auto* back = root->AddComponent<engine::CloseOnBack>();
  for (size_t i = 0; i < content.choices.size(); ++i) {
    const DialogChoice& choice = content.choices[i];
    engine::Button* pressed = engine::AddButton(*scene, panel, choice.name,
                                                choice.strong ? "dialogButtonStrong" : "dialogButton",
                                                {gap + i * (kChoiceW + gap), y, kChoiceW, kChoiceH});
    engine::AddLabel(*scene, pressed->gameObject(), "Label", choice.caption, {0, 0, kChoiceW, kChoiceH}, {26, kInk});
    pressed->onClick.AddListener([root, closed, action = choice.action] {
      if (*closed) return;
      *closed = true;
      // Closed first: the action may open the next dialog.
      if (engine::Scene* s = engine::Engine::Get().activeScene()) s->Destroy(root);
      if (action) action();
    });
    if (choice.name == content.backChoice) back->close = [pressed] { pressed->Press(); };
  }
  return root;
}

}  // namespace desktop
