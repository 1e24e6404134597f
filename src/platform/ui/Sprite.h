// A picture by name. Pictures are drawn by the desktop renderer from their names.
#pragma once

#include <string>

namespace engine {

struct Sprite {
  std::string name;
  bool empty() const { return name.empty(); }
  friend bool operator==(const Sprite&, const Sprite&) = default;
};

}  // namespace engine
