#include "scenes/CaptionedButton.h"

#include <utility>

namespace scenes {

engine::Button* AddCaptionedButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                   engine::Rect at, const ButtonLook& look, const std::string& caption,
                                   std::function<void()> onClick, const std::string& icon) {
  // The icon keeps a margin of 12 to the edge and 16 to the caption, which keeps 12 to the other edge.
  constexpr float kEdge = 12, kIconGap = 16;
  engine::Button* button = engine::AddButton(scene, parent, name, look.plate, at);
  if (onClick) button->onClick.AddListener(std::move(onClick));
  engine::GameObject* obj = button->gameObject();
  engine::Rect captionAt{0, 0, at.w, at.h};
  if (look.iconSize > 0) {
    const float s = look.iconSize;
    engine::AddPicture(scene, obj, "Icon", icon, {kEdge, (at.h - s) / 2, s, s});
    captionAt = {kEdge + s + kIconGap, 0, at.w - s - (kEdge + kIconGap + kEdge), at.h};
  }
  engine::AddLabel(scene, obj, "Label", caption, captionAt, look.caption);
  return button;
}

}  // namespace scenes
