// DejaVu Sans through SDL2_ttf, opened once per pixel size and weight. Without the font
// file the app still runs; texts are then left out, with one log line saying so.
#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace desktop {

class Fonts {
 public:
  Fonts();
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The font at about `pixels` pixels of line height (clamped to a sane range); null
  // when no font could be loaded.
  TTF_Font* Get(int pixels, bool bold = false);
  bool available() const { return !regularPath_.empty(); }

 private:
  bool ttfReady_ = false;
  std::string regularPath_, boldPath_;
  std::map<std::pair<int, bool>, TTF_Font*> open_;
};

}  // namespace desktop
