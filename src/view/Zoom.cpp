#include "view/Zoom.h"

#include <charconv>
#include <string>

#include "base/AppData.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "shell/Utils.h"

namespace OV {
namespace {
// The shortest text that reads back as the same float.
std::string ShortestText(float value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}
}  // namespace

void Zoom::Start() {
  int n = Utils::userPref().GetInt(AppData::KEY_ZOOM_LEVEL, 0);
  logger.Log("ZoomLevel: " + std::to_string(n));
  if (n < 1) return;  // the content keeps the scale the scene gives it
  if (n > LastLevel()) {
    // Never written by us; the narrowest keyboard is the nearest we have. The store is
    // left alone: start-up never writes it, and the next step replaces it.
    logger.Error("ZoomLevel " + std::to_string(n) + " is beyond the last level; using " +
                 std::to_string(LastLevel()));
    n = LastLevel();
  }
  currentZoomLevel = n;
  // The start-up nudge moves the bar for the layout only: what stays stored is the place
  // the player left, or the keyboard would creep 0.01 to the left at every launch.
  nudgeQuietly_ = true;
  SetScaleAndPosition();
  nudgeQuietly_ = false;
}

void Zoom::OnZoomIn() {
  if (currentZoomLevel <= 0) return;
  --currentZoomLevel;
  logger.Log("ZoomLevel: " + std::to_string(currentZoomLevel));
  Utils::userPref().SetInt(AppData::KEY_ZOOM_LEVEL, currentZoomLevel);
  SetScaleAndPosition();
}

void Zoom::OnZoomOut() {
  if (currentZoomLevel >= LastLevel()) return;
  ++currentZoomLevel;
  logger.Log("ZoomLevel: " + std::to_string(currentZoomLevel));
  Utils::userPref().SetInt(AppData::KEY_ZOOM_LEVEL, currentZoomLevel);
  SetScaleAndPosition();
}

void Zoom::SetScaleAndPosition() {
  if (!zoomableGameObject) {
    logger.Error("No content to zoom");
    return;
  }
  // Only the width changes; the keys keep their height.
  zoomableGameObject->localScale.x = scaleLevels[static_cast<size_t>(currentZoomLevel)];
  engine::LayoutRebuilder::MarkLayoutForRebuild(zoomableGameObject);
  RepositionScrollbar();
}

void Zoom::RepositionScrollbar() {
  if (!scrollbar || !(scrollbar->value() > 0.5f)) return;
  const float nudged = scrollbar->value() + -0.01f;
  if (nudgeQuietly_) {
    scrollbar->SetValueWithoutNotify(nudged);
  } else {
    scrollbar->SetValue(nudged);
  }
  logger.Log("Reposition Scroll level: " + ShortestText(scrollbar->value()));
}

}  // namespace OV
