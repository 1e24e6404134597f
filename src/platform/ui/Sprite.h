// A picture by name. Pictures are drawn by the desktop renderer from their names; a
// sprite made from a downloaded picture also carries its pixels, drawn whole.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Texture.h"

namespace engine {

struct Sprite {
  std::string name;
  std::shared_ptr<const Texture> texture = nullptr;
  bool empty() const { return name.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

}  // namespace engine
