/*
 * Compares the screen's width-to-height ratio each frame with the last one acted on, and on a
 * change turns one layout object on and the other off.
 */
#include "shell/AutoSwitchLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace OV {
namespace {
bool Approximately(float a, float b) {
  // The tolerance grows with the values: near 1.5 it is 0.0000015, so rounding noise is no change.
  float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::max(0.000001f * scale, std::numeric_limits<float>::denorm_min() * 8);
}
}  // namespace

void AutoSwitchLayout::Update() {
  engine::Vec2 screen = engine::Input::current().screenSize;
  float aspect = screen.x / screen.y;
  // The remembered ratio starts at 0, so the first frame with a real screen size lays out too.
  if (Approximately(aspect, m_PreviousAspectRatio)) return;
  // Returns before the ratio is stored, so the change stays pending until both layouts are set.
  if (!portraitModeLayoutTransform || !landscapeModeLayoutTransform) return;
  m_PreviousAspectRatio = aspect;
  if (aspect > 1) {
    landscapeModeLayoutTransform->SetActive(true);
    portraitModeLayoutTransform->SetActive(false);
  } else {
    portraitModeLayoutTransform->SetActive(true);
    landscapeModeLayoutTransform->SetActive(false);
  }
}

}  // namespace OV
