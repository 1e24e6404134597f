/*
 * Sets each complete rule's button dimmed or not from its atLimit answer.
 */
#include "scenes/DimAtLimits.h"

#include "platform/ui/Widgets.h"

namespace scenes {

void DimAtLimits::LateUpdate() {
  for (const Rule& rule : rules)
    if (rule.button && rule.atLimit) rule.button->dimmed = rule.atLimit();
}

}  // namespace scenes
