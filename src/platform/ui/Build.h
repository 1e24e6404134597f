// The few ways a scene is built, for the app's scenes and the engine's own dialogs alike:
// an object at a rect of its parent, a picture, a label, a button with its picture.
// Rects are in the parent's space, in design pixels.
#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace engine {

// How a label writes; the defaults are a Text's own.
struct LabelStyle {
  float fontSize = 20;
  Color color{0, 0, 0, 1};
  TextAlign align = TextAlign::Center;
};

// A plain object at `at` under `parent` (a root when parent is null).
GameObject* AddObject(Scene& scene, GameObject* parent, const std::string& name, Rect at);
// An object showing `picture`.
Image* AddPicture(Scene& scene, GameObject* parent, const std::string& name, const std::string& picture, Rect at);
// An object writing `text`.
Text* AddLabel(Scene& scene, GameObject* parent, const std::string& name, const std::string& text, Rect at,
               const LabelStyle& style = {});
// A button whose picture is `picture`.
Button* AddButton(Scene& scene, GameObject* parent, const std::string& name, const std::string& picture, Rect at);

}  // namespace engine
