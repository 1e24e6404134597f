/*
 * Paints a scene into a surface in memory and writes that surface out as PNG. SaveSceneScreenshot
 * chains the two steps: DrawSceneToSurface hands over a surface its caller must free, SavePng only
 * borrows it, and the chain frees it whether or not saving worked. Each step answers failure
 * through its return value with the reason in `error`, which stays untouched on success.
 */
#include "platform/desktop/Screenshot.h"

#include <SDL_image.h>

#include <filesystem>

#include "platform/desktop/SceneRenderer.h"
#include "platform/storage/AtomicFile.h"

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
    // The inner block ends the painter before its renderer is destroyed, since the textures it
    // caches belong to that renderer.
    SceneRenderer painter(renderer);
    painter.Draw(scene);
    // SDL may queue draw calls; presenting flushes them, so the surface holds the finished picture
    // when it is returned.
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyRenderer(renderer);
  return surface;
}

namespace {
// SDL_image writes the PNG through this, straight into the file written aside.
size_t WriteToAtomicFile(SDL_RWops* rw, const void* bytes, size_t size, size_t count) {
  auto* file = static_cast<engine::AtomicFile*>(rw->hidden.unknown.data1);
  // SDL counts objects, not bytes: with size 4 and count 10, 40 bytes go to the file and 10 is the
  // answer. 0 reports the failure.
  return file->Write(bytes, size * count) ? count : 0;
}
Sint64 NoSize(SDL_RWops*) { return -1; }
Sint64 NoSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Frees only SDL's wrapper; the AtomicFile behind it is a local of SavePng.
int CloseRw(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}
}  // namespace

bool SavePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (!surface) {
    error = "nothing to save";
    return false;
  }
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as "shot.png" has no parent and skips this check. With `ec` passed, a failed
  // lookup does not throw but counts as a missing folder.
  if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) {
    error = "its folder does not exist";  // the caller names the path
    return false;
  }
  // Written aside and renamed, so a failed write never leaves half a PNG under the name.
  engine::AtomicFile file;
  if (!file.Open(path)) {
    error = file.error();
    return false;
  }
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = NoSize;
  rw->seek = NoSeek;
  rw->read = NoRead;
  rw->write = WriteToAtomicFile;
  rw->close = CloseRw;
  rw->hidden.unknown.data1 = &file;
  // The final 1 has SDL_image close `rw` through CloseRw, so it is not freed here.
  if (IMG_SavePNG_RW(surface, rw, 1) != 0) {
    // The file's own reason comes first, being closer to the cause than SDL_image's.
    error = file.error().empty() ? IMG_GetError() : file.error();
    return false;
  }
  if (!file.Commit(engine::AtomicFile::Replace::Allowed)) {
    error = file.error();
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
