// Shares the app's store link through the native share sheet, one frame after it is
// asked to. One instance, the shared `social` of OV::Utils.
#pragma once

#include "platform/core/Routine.h"

namespace OV {

class Social {
 public:
  // The sharing routine; the caller starts it on a component (the settings bar).
  engine::Routine Share();
};

}  // namespace OV
