#include "platform/desktop/Screenshot.h"

#include <SDL_image.h>

#include <filesystem>

#include "platform/desktop/SceneRenderer.h"

namespace desktop {

SDL_Surface* DrawSceneToSurface(engine::Scene* scene, int width, int height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "empty picture size";
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    error = SDL_GetError();
    SDL_FreeSurface(surface);
    return nullptr;
  }
  {
    SceneRenderer painter(renderer);
    painter.Draw(scene);
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyRenderer(renderer);
  return surface;
}

bool SavePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (!surface) {
    error = "nothing to save";
    return false;
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
    error = "its folder does not exist";  // the caller names the path
    return false;
  }
  // Written beside the target and renamed, so a failed write never leaves half a PNG
  // under the name.
  std::string partial = path + ".partial";
  if (IMG_SavePNG(surface, partial.c_str()) != 0) {
    error = IMG_GetError();
    std::filesystem::remove(partial, ec);
    return false;
  }
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    error = ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

bool SaveSceneScreenshot(engine::Scene* scene, int width, int height, const std::string& path, std::string& error) {
  SDL_Surface* surface = DrawSceneToSurface(scene, width, height, error);
  if (!surface) return false;
  bool ok = SavePng(surface, path, error);
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace desktop
