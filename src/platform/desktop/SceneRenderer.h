// Draws a scene with an SDL renderer: the window's, or the software renderer of a
// headless screenshot. It lays the scene out (engine::SceneLayout), maps the view of
// design space the camera shows onto the output (banded only beyond the longest view),
// and draws each item with a texture painted for its exact pixel size (pictures from
// Pictures, texts with SDL2_ttf), so edges stay crisp at every window size and zoom
// level. Textures not used for a while are dropped.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/desktop/Fonts.h"
#include "platform/ui/SceneLayout.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace desktop {

// Looks the pointer gives controls: the button held down, the one under the mouse.
struct Highlight {
  const engine::GameObject* pressed = nullptr;
  const engine::GameObject* hovered = nullptr;
  bool tooltip = false;  // the mouse has rested on `hovered` long enough for its tooltip
};

class SceneRenderer {
 public:
  using Highlight = desktop::Highlight;

  explicit SceneRenderer(SDL_Renderer* renderer);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Lays out `scene` and draws it over the whole output (nothing but the background when
  // there is no scene). Does not present.
  void Draw(engine::Scene* scene, const Highlight& highlight = {});
  // The same, unless the scene would look exactly as at the last Draw (the same items,
  // highlight and output size): then the output is left alone and the answer is false.
  // A window whose picture did not change need not be painted and presented again.
  bool DrawIfChanged(engine::Scene* scene, const Highlight& highlight = {});

  // The layout of the last Draw, for the pointer.
  const engine::SceneLayout& layout() const { return layout_; }
  Fonts& fonts() { return fonts_; }

  // The pixels the textures of every renderer's cache hold now, in bytes: memory that
  // comes and goes with what was drawn lately (a zoom level's keys, a panel's texts),
  // which a check for leaks leaves out.
  static std::size_t CachedBytes() { return cachedBytes_; }

 private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    long long lastUsed = 0;
    std::size_t bytes = 0;
  };
  void Forget(const Cached& entry);
  SDL_Texture* PictureTexture(const engine::DrawItem& item, int w, int h, float unit);
  SDL_Texture* PixelsTexture(const engine::Texture& pixels);
  SDL_Texture* TextTexture(const std::string& text, int pixels, engine::TextAlign align, int* w, int* h);
  SDL_Texture* Remember(const std::string& key, SDL_Surface* surface);
  SDL_Texture* Lookup(const std::string& key);
  void Evict();
  void DrawText(const engine::DrawItem& item, float scale, engine::Vec2 offset);
  // The hovered button's tooltip, below it (above it at the screen's bottom).
  void DrawTooltip(const engine::GameObject* hovered, float scale, engine::Vec2 offset);
  void Paint(const Highlight& highlight);
  // What the last Draw showed, to tell whether the next one would differ.
  struct Look {
    std::vector<engine::DrawItem> items;
    std::vector<bool> interactable;  // of each item's button, read when painting
    Highlight highlight;
    int w = -1, h = -1;
  };
  Look TakeLook(const Highlight& highlight) const;
  static bool SameLook(const Look& a, const Look& b);

  SDL_Renderer* renderer_;
  Fonts fonts_;
  engine::SceneLayout layout_;
  std::map<std::string, Cached> cache_;
  long long frame_ = 0;
  Look last_;
  static inline std::size_t cachedBytes_ = 0;  // drawing is the main thread's alone
};

}  // namespace desktop
