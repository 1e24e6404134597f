// Zoom: twelve fixed widths of the keyboard. Each step stretches the content
// horizontally, asks the layout to follow and nudges the scroll bar; the level is stored
// and applied again at the next start-up.
#pragma once

#include <array>

#include "platform/core/Component.h"
#include "base/Logger.h"

namespace engine {
class GameObject;
class Scrollbar;
}  // namespace engine

namespace OV {

class Zoom : public engine::Component {
  SONARIS_COMPONENT(Zoom)
 public:
  Logger logger{"Zoom"};
  // The keyboard content inside the scroll view; its x scale is what zooms.
  engine::GameObject* zoomableGameObject = nullptr;
  // May be left empty: the nudge is then skipped.
  engine::Scrollbar* scrollbar = nullptr;
  // Level 0 is the widest keyboard, 11 the narrowest.
  std::array<float, 12> scaleLevels{1.3f, 1.25f, 1.2f, 1.15f, 1.1f, 1.05f,
                                    1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f};
  int currentZoomLevel = 0;

  void Start() override;
  void OnZoomIn();
  void OnZoomOut();
  void SetScaleAndPosition();

 private:
  void RepositionScrollbar();
  int LastLevel() const { return static_cast<int>(scaleLevels.size()) - 1; }
  bool nudgeQuietly_ = false;  // true only while Start applies the stored level
};

}  // namespace OV
