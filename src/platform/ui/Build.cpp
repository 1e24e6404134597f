/*
 * Each helper makes its object through AddObject, so placing and parenting happen in one spot, and
 * then attaches its component to it.
 */
#include "platform/ui/Build.h"

namespace engine {

GameObject* AddObject(Scene& scene, GameObject* parent, const std::string& name, Rect at) {
  GameObject* obj = scene.CreateObject(name, parent);
  obj->localPosition = {at.x, at.y, 0};
  obj->size = {at.w, at.h};
  return obj;
}

Image* AddPicture(Scene& scene, GameObject* parent, const std::string& name, const std::string& picture, Rect at) {
  Image* image = AddObject(scene, parent, name, at)->AddComponent<Image>();
  image->sprite = {picture};
  return image;
}

Text* AddLabel(Scene& scene, GameObject* parent, const std::string& name, const std::string& text, Rect at,
               const LabelStyle& style) {
  Text* label = AddObject(scene, parent, name, at)->AddComponent<Text>();
  label->text = text;
  label->fontSize = style.fontSize;
  label->color = style.color;
  label->align = style.align;
  return label;
}

Button* AddButton(Scene& scene, GameObject* parent, const std::string& name, const std::string& picture, Rect at) {
  // The button joins the Image on the same object rather than on a child, so SceneLayout records
  // one item that both shows the picture and leads to the button.
  GameObject* obj = AddPicture(scene, parent, name, picture, at)->gameObject();
  return obj->AddComponent<Button>();
}

}  // namespace engine
