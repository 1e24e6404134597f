// The UI pieces: images, world sprites, text labels, 3D text, buttons, scroll bars,
// scroll views and animators. They hold what is shown; the desktop renderer draws them
// and the headless dump reports them, both from each widget's one description.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/ui/Sprite.h"

namespace engine {

class GameObject;

enum class TextAlign { Center, Left, Right };

// What a widget shows, told by the widget itself: the desktop layout draws and finds
// pointer targets from it and the headless dump reports it, so a new widget is one
// class with one Describe. The views point into the widget and live as long as it.
struct WidgetLook {
  enum class Kind {
    Picture,       // a UI picture over the object's rect (a Button's face)
    WorldPicture,  // a picture in the world, drawn above the UI, never a pointer target
    Label,         // a UI text
    WorldLabel,    // a text in the world
    Button,        // a pressable control (the widget is a Button)
    Scrollbar,     // a draggable value 0 to 1 (the widget is a Scrollbar); picture: its handle's
    Animation,     // plays named states
  };
  Kind kind = Kind::Picture;
  std::string_view picture{};  // Picture, WorldPicture, Scrollbar: a picture's name, empty for none
  const Texture* texture = nullptr;  // Picture, WorldPicture: pixels of a downloaded picture, drawn whole
  std::string_view text{};     // Label, WorldLabel
  float fontSize = 0;          // Label, WorldLabel: design pixels
  TextAlign align = TextAlign::Center;
  Color color{};               // Picture, WorldPicture, Label, WorldLabel
  float value = 0;             // Scrollbar
  std::string_view state{};    // Animation: the last state played, empty before any
  bool dimmed = false;         // Button: shown dimmed
};

// A component that shows something.
class Widget : public Component {
 public:
  virtual WidgetLook Describe() const = 0;
};

// A UI image showing a named picture over the object's rect.
class Image : public Widget {
  SONARIS_COMPONENT(Image)
 public:
  Sprite sprite;
  Color color;
  WidgetLook Describe() const override;
};

// A sprite placed in the world (drawn above the UI images of the same canvas).
class SpriteRenderer : public Widget {
  SONARIS_COMPONENT(SpriteRenderer)
 public:
  Sprite sprite;
  Color color;
  int sortingOrder = 0;
  WidgetLook Describe() const override;
};

// A UI text label.
class Text : public Widget {
  SONARIS_COMPONENT(Text)
 public:
  std::string text;
  float fontSize = 20;
  Color color{0, 0, 0, 1};
  TextAlign align = TextAlign::Center;
  WidgetLook Describe() const override;
};

// A 3D text mesh (the labels of the black keys).
class TextMesh : public Widget {
  SONARIS_COMPONENT(TextMesh)
 public:
  std::string text;
  float fontSize = 16;
  Color color{1, 1, 1, 1};
  WidgetLook Describe() const override;
};

// A pressable control; its picture is the Image on the same object.
class Button : public Widget {
  SONARIS_COMPONENT(Button)
 public:
  Event<> onClick;
  bool interactable = true;
  // Shown dimmed but still pressable: a control at the end of its range, whose press
  // changes nothing there.
  bool dimmed = false;
  // Shown by the desktop when the mouse rests on the button: what it does and its key.
  std::string tooltip;
  // What a user's press does: select the button's object, then its listeners.
  void Press();
  WidgetLook Describe() const override;
};

enum class ScrollbarDirection { LeftToRight, BottomToTop };

// A scroll bar, value 0 to 1. Every change of the value notifies the listeners.
class Scrollbar : public Widget {
  SONARIS_COMPONENT(Scrollbar)
 public:
  WidgetLook Describe() const override;
  float value() const { return value_; }
  void SetValue(float v);
  // Sets it without notifying (the scroll view keeping itself in step).
  void SetValueWithoutNotify(float v);
  float handleSize = 0.2f;   // part of the track the handle covers
  Sprite handle;             // the picture of its handle; none: the neutral plate
  Event<float> onValueChanged;
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;

 private:
  float value_ = 0;
};

// A horizontal scroll view: `content` (child of `viewport`) slides so that the scroll
// bar's value 0 shows its left end and 1 its right end. The content follows every change
// of the value (and of its scale, through LayoutRebuilder) at once, so what a scene's
// start-up steps restore stands before the first key pass reads it.
class ScrollRect : public Component {
  SONARIS_COMPONENT(ScrollRect)
 public:
  GameObject* viewport = nullptr;
  GameObject* content = nullptr;
  Scrollbar* horizontalScrollbar = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  // Places the content for the scroll bar's value (done every frame).
  void Apply();
  // Content width in viewport units beyond the viewport, 0 when it fits.
  float Overflow() const;

 private:
  Scrollbar* heard_ = nullptr;
  size_t listener_ = 0;
};

// One state an animator can play: where the object slides to (offset from its rest
// position, in local units) and how opaque it ends, over `duration` seconds. A hidden
// panel stays active, only moved out of sight or faded out, as on the phones.
struct AnimState {
  Vec2 offset;
  float alpha = 1;
  float duration = 0.25f;
};

// Plays named states. The last state played is what the dump reports; the desktop
// renderer eases the object toward the state's offset and alpha.
class Animator : public Widget {
  SONARIS_COMPONENT(Animator)
 public:
  WidgetLook Describe() const override;
  std::map<std::string, AnimState> states;
  void Play(const std::string& state);
  const std::string& lastState() const { return lastState_; }
  double playedAt() const { return playedAt_; }
  // Current look, for drawing: eased from the previous state to the last one.
  Vec2 CurrentOffset() const;
  float CurrentAlpha() const;

 private:
  std::string lastState_;
  double playedAt_ = 0;
  Vec2 fromOffset_;
  float fromAlpha_ = 1;
};

// Asks the layout to follow a changed rect at its next pass (the scroll views recompute
// their content every frame, so this only marks the rect).
class LayoutRebuilder {
 public:
  static void MarkLayoutForRebuild(GameObject* rect);
};

}  // namespace engine

namespace engine {
// A component that wants to know when the user begins to drag on its object.
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag() = 0;
};
}  // namespace engine
