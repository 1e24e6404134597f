// Dims the buttons whose press would change nothing because their value is at the end
// of its range (zoom in at the widest level, pitch up at 2.0, ...). The press itself is
// left alone; only the look follows the value, once a frame before drawing.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Component.h"

namespace engine {
class Button;
}

namespace scenes {

class DimAtLimits : public engine::Component {
  SONARIS_COMPONENT(DimAtLimits)
 public:
  struct Rule {
    engine::Button* button = nullptr;
    std::function<bool()> atLimit;
  };
  std::vector<Rule> rules;
  void LateUpdate() override;
};

}  // namespace scenes
