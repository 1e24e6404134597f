// What a frame shows, worked out from the scene without drawing anything: every image,
// world sprite, text and scroll-bar handle with its place in design space (animator
// offsets applied), its clip (the scroll views' viewports) and its opacity, in the order
// they are drawn. The pointer tests use the same list, so a click lands on what the
// user sees. Depends on the engine's core and UI, and on the camera for the view.
//
// Draw order: scene order, the roots on the top layer (TopLayer) after all others;
// within one parent, its children that are UI (no world sprite) first, in scene order,
// then the children carrying a world sprite, by sortingOrder (ties keep scene order). An object's own pictures come before its
// children; a scroll bar's handle right after its track.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Widgets.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace engine {

enum class ItemKind {
  Picture,  // an image or a world sprite showing a named picture
  Plate,    // a button without a picture of its own: drawn as a plain or icon plate
  Handle,   // a scroll bar's handle
  Text,     // a text label or a 3D text
};

struct DrawItem {
  ItemKind kind = ItemKind::Picture;
  engine::GameObject* object = nullptr;
  engine::Rect rect;   // design space
  engine::Rect clip;   // design space; the item is cut to it
  float alpha = 1;     // all animator alphas above it times its own colour's alpha
  engine::Color color;
  std::string picture;            // Picture: the picture's name; empty: a plain rect in `color`
  const engine::Texture* texture = nullptr;  // Picture: its own pixels, drawn instead of a painting
  engine::Button* button = nullptr;  // the button this picture is the face of
  bool hasCaption = false;        // Plate: a text child labels it, so no icon
  bool vertical = false;          // Handle: a bottom-to-top scroll bar
  // Text
  std::string text;
  float fontSize = 0;  // design pixels, with the object's vertical scale applied
  engine::TextAlign align = engine::TextAlign::Center;
};

// Marks a root object as the scene's top layer: it is laid out, drawn and hit above
// every other root, whenever it was added (the ad network's adverts live there).
class TopLayer : public Component {
  SONARIS_COMPONENT(TopLayer)
};

// What a pointer put down at a point would operate.
struct PointerTarget {
  engine::Button* button = nullptr;
  engine::Scrollbar* scrollbar = nullptr;
  engine::GameObject* object = nullptr;  // the topmost UI element under the point
};

class SceneLayout {
 public:
  // The whole screen in design space, the view the camera shows of it: nothing is
  // drawn outside it.
  static engine::Rect Screen();

  void Build(engine::Scene* scene);
  const std::vector<DrawItem>& items() const { return items_; }

  // The topmost UI element (image, text, button face, handle) under `p`, and the button
  // or scroll bar it belongs to (itself or its nearest ancestor that has one). World
  // sprites and 3D texts are not UI and never catch a pointer.
  PointerTarget TargetAt(engine::Vec2 p) const;
  // The scroll bar's track and handle as last laid out; false when it was not drawn.
  bool ScrollbarRects(const engine::Scrollbar* bar, engine::Rect* track, engine::Rect* handle) const;
  // The scroll view whose viewport is under `p`, else the first one with a scroll bar.
  engine::ScrollRect* ScrollViewAt(engine::Vec2 p) const;

  // Where the handle lies on a track for the bar's value and handle size.
  static engine::Rect HandleRect(const engine::Scrollbar& bar, engine::Rect track);
  // The value that puts the handle's start at `handleStart` (design units along the bar).
  static float ValueForHandleStart(const engine::Scrollbar& bar, engine::Rect track, float handleStart);

 private:
  struct Frame {
    engine::Vec2 origin;
    engine::Vec2 scale{1, 1};
    float alpha = 1;
    engine::Rect clip;
  };
  void Visit(engine::GameObject& object, const Frame& parent);
  void AddOwn(engine::GameObject& object, const Frame& self, engine::Rect rect);

  struct Bar {
    const engine::Scrollbar* bar;
    engine::Rect track, handle;
  };
  struct View {
    engine::ScrollRect* view;
    engine::Rect viewport;
  };
  std::vector<DrawItem> items_;
  std::vector<size_t> targets_;  // indices into items_ of UI elements, in draw order
  std::vector<Bar> bars_;
  std::vector<View> views_;
  std::vector<const engine::GameObject*> viewports_;
  // The scene's scroll views, found again only when its tree changed (a scene and its
  // tree version): a frame's layout then walks the tree once, not twice.
  std::vector<engine::ScrollRect*> scrollViews_;
  uint64_t viewsSerial_ = 0;
  uint64_t viewsVersion_ = 0;
};

engine::Rect Intersect(engine::Rect a, engine::Rect b);

}  // namespace engine
