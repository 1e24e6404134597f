// A frame drawn without a window: the same SceneRenderer over SDL's software renderer
// into a surface of the given size, saved as PNG with SDL2_image.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {
class Scene;
}

namespace desktop {

// The scene as the window would show it at width x height; the caller frees it. Null,
// with the reason, when SDL cannot make the surface or renderer.
SDL_Surface* DrawSceneToSurface(engine::Scene* scene, int width, int height, std::string& error);
// Writes a surface as PNG. False, with the reason, when the file cannot be written.
bool SavePng(SDL_Surface* surface, const std::string& path, std::string& error);
// Both of the above.
bool SaveSceneScreenshot(engine::Scene* scene, int width, int height, const std::string& path, std::string& error);

}  // namespace desktop
