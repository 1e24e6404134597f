// Says when the user begins to drag the object that carries it (the keyboard's scroll
// view); nothing more.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"
#include "base/Logger.h"

namespace OV {

class ScrollViewController : public engine::Component, public engine::BeginDragHandler {
  SONARIS_COMPONENT(ScrollViewController)
 public:
  Logger logger{"ScrollViewController"};

  void OnBeginDrag() override;
};

}  // namespace OV
