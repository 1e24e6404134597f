// Lays a scene out for the view the screen shows (engine::Camera::ViewSize): the bands
// of the main scene worked out from the view's size (ScreenPlan), and the component
// that places every piece of a scene again whenever the view changes, a window resized
// or a phone turned. Each piece of a scene adds the placing of its own objects
// (AddPlacing); a piece built without a ScreenFit on its canvas is placed once, for the
// view at the time.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "scenes/TopBarLayout.h"

namespace engine {
class GameObject;
}

namespace scenes {

// The main scene's bands on a view: from the top, the banner's band, the top bar (as
// many rows as its controls need), the keyboard, and the scroll bar at the bottom edge.
struct ScreenPlan {
  engine::Vec2 view;
  layout::BarPlan bar;
  float topBarY = 0, topBarH = 0;
  float keyboardY = 0, keyboardH = 0;
  float scrollbarY = 0;
  float whiteKeyH = 0, blackKeyH = 0;

  // A top-bar control's place in the bar's own space (a child of the bar) and on the
  // canvas (a child of the canvas, where the bar rests in view).
  engine::Rect SlotInBar(const std::string& name) const { return bar.Slot(name); }
  engine::Rect SlotOnCanvas(const std::string& name) const;
};

ScreenPlan PlanFor(engine::Vec2 view);

class ScreenFit : public engine::Component {
  SONARIS_COMPONENT(ScreenFit)
 public:
  using Placing = std::function<void(const ScreenPlan&)>;
  void Add(Placing placing) { placings_.push_back(std::move(placing)); }
  // Places everything for the current view; the scene's builder calls it once all is built.
  void Fit();
  // Again in the first frame the view differs, before the pieces' own Update.
  void Update() override;

 private:
  std::vector<Placing> placings_;
  engine::Vec2 fitted_;
};

// Runs `placing` now for the current view, and again on every change when `canvas`
// carries a ScreenFit.
void AddPlacing(engine::GameObject* canvas, ScreenFit::Placing placing);

// Puts `object` at `rect` (position and size; z and scale stay).
void PlaceAt(engine::GameObject* object, engine::Rect rect);

}  // namespace scenes
