// icongen OUTDIR: paints the app's icon (the picture "appIcon" of the app's art) as
// OUTDIR/<N>x<N>/apps/sonaris.png for the sizes of the desktop's icon theme (48, 128,
// 192, 256, and 512 for large displays; the browser's manifest takes 192 and 512), laid
// out as share/icons/hicolor expects them.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Pictures.h"
#include "platform/desktop/Screenshot.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen OUTDIR\n");
    return 2;
  }
  scenes::RegisterPictures();
  desktop::Fonts fonts;
  for (int size : {48, 128, 192, 256, 512}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path dir = std::filesystem::path(argv[1]) / dim / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    SDL_Surface* surface = desktop::PaintPicture("appIcon", size, size, size / 256.0f, fonts);
    std::string error;
    const std::string path = (dir / "sonaris.png").string();
    bool ok = surface && desktop::SavePng(surface, path, error);
    if (surface) SDL_FreeSurface(surface);
    if (!ok) {
      std::fprintf(stderr, "icongen: cannot write %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
