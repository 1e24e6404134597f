// An image held in memory: width x height pixels of 8-bit RGBA, rows top to bottom.
// Downloaded pictures arrive as one of these (the net layer decodes them); the desktop
// renderer draws it wherever a sprite carries it.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

}  // namespace engine
