/*
 * Settles the font paths once at construction, then opens fonts on demand and keeps them in open_
 * until destruction. Get depends on the constructor's outcome: a failed SDL_ttf start or a missing
 * regular face makes it return null. The destructor closes the fonts before TTF_Quit, which must
 * come last.
 */
#include "platform/desktop/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/AppLog.h"

namespace desktop {
namespace {
// Null (an unset environment variable) and empty paths are skipped; with ec, a path that cannot be
// examined counts as missing instead of throwing.
std::string FirstExisting(std::initializer_list<const char*> paths) {
  std::error_code ec;
  for (const char* p : paths)
    if (p && *p && std::filesystem::is_regular_file(p, ec)) return p;
  return "";
}
}  // namespace

Fonts::Fonts() {
  if (TTF_Init() != 0) {
    engine::AppLog::Say(std::string("texts are off: SDL_ttf failed to start (") + TTF_GetError() + ")");
    return;
  }
  ttfReady_ = true;
  regularPath_ = FirstExisting({std::getenv("SONARIS_FONT"), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"});
  boldPath_ = FirstExisting({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"});
  if (boldPath_.empty()) boldPath_ = regularPath_;
  if (regularPath_.empty())
    engine::AppLog::Say("texts are off: DejaVu Sans not found (install fonts-dejavu-core)");
}

Fonts::~Fonts() {
  for (auto& [key, font] : open_)
    if (font) TTF_CloseFont(font);
  open_.clear();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* Fonts::Get(int pixels, bool bold) {
  if (!ttfReady_ || regularPath_.empty()) return nullptr;
  // Clamped before the lookup, so sizes 1 and 4 share one entry.
  pixels = std::clamp(pixels, 4, 400);
  auto key = std::make_pair(pixels, bold);
  auto it = open_.find(key);
  if (it != open_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(bold ? boldPath_.c_str() : regularPath_.c_str(), pixels);
  if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  // A null is stored too, so a font that failed to open is not tried again at the next call.
  open_[key] = font;
  return font;
}

}  // namespace desktop
