// The captioned button the scene's bars, panels and dialogs are made of (a row of the
// settings bar, a control of the sound panel, an answer of the exit dialog): a button
// showing its plate with its caption written on it, the child "Label", and an icon
// before the caption, the child "Icon", where it has one.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/Build.h"
#include "platform/ui/Widgets.h"

namespace scenes {

// What the buttons of one piece share.
struct ButtonLook {
  std::string plate;           // the button's picture
  engine::LabelStyle caption;  // how its caption writes
  float iconSize = 0;          // the icon's square at the left edge; 0: no icon, the caption fills the button
};

// The caption may change later: it is the button's one Text. `onClick` may be empty.
engine::Button* AddCaptionedButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                                   engine::Rect at, const ButtonLook& look, const std::string& caption,
                                   std::function<void()> onClick = {}, const std::string& icon = {});

}  // namespace scenes
