/*
 * Draws a scene by building its flat list of items, turning each into a cached texture and copying
 * that to the SDL renderer. Draw paints unconditionally, while DrawIfChanged first compares a
 * snapshot of the list with the last one painted. Textures are keyed by what shapes their pixels;
 * colour, fading and button states are applied at copy time, so one texture serves many looks. The
 * frame counter, which moves only when something is painted, stamps each use and lets Evict drop
 * textures long unused.
 */
#include "platform/desktop/SceneRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/input/Camera.h"
#include "platform/desktop/Pictures.h"

namespace desktop {
namespace {

// Pictures bigger than this many pixels are painted on a coarser grid and scaled, so
// that resizing the window does not repaint the wooden frame for every pixel of width.
constexpr int kLargePicture = 400 * 1000;
constexpr int kLargeGrid = 32;
// A texture unused for this many frames is dropped.
constexpr long long kKeepFrames = 240;

// Rounds the edges, not the size, so rects that touch in design units also touch in pixels. At
// scale 1 a rect from 10.4 to 20.8 becomes 10 to 21, and a neighbour starting at 20.8 starts at
// 21, with no gap or overlap.
SDL_Rect PixelRect(const engine::Rect& r, float s, engine::Vec2 o) {
  int x0 = static_cast<int>(std::lround(r.x * s + o.x));
  int y0 = static_cast<int>(std::lround(r.y * s + o.y));
  int x1 = static_cast<int>(std::lround((r.x + r.w) * s + o.x));
  int y1 = static_cast<int>(std::lround((r.y + r.h) * s + o.y));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Empty lines in the middle are kept, because the count sets the text's height. A newline at the
// very end adds no line, and an empty text still counts as one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  if (lines.empty()) lines.push_back("");
  return lines;
}
}  // namespace

// No hint is set here: SDL's sound threads read hints while they run, and a renderer is
// made again after a device reset with the sound open. Each texture gets its scaling
// itself (Remember).
SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

// The SDL renderer is not destroyed here. It must outlive this object, since SDL frees a
// renderer's textures along with it.
SceneRenderer::~SceneRenderer() {
  for (auto& [key, entry] : cache_) Forget(entry);
}

// Leaves the map entry in place, with a pointer that is no longer valid, so the caller must erase
// it or be discarding the whole cache.
void SceneRenderer::Forget(const Cached& entry) {
  if (entry.texture) SDL_DestroyTexture(entry.texture);
  cachedBytes_ -= entry.bytes;
}

// Null means either that the key is unknown or that making its texture failed earlier; callers
// tell the two apart with cache_.count. A remembered failure is stamped as used too, so it is not
// evicted and retried while still being asked for.
SDL_Texture* SceneRenderer::Lookup(const std::string& key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  it->second.lastUsed = frame_;
  return it->second.texture;
}

// Takes over the surface and frees it in every case. A null surface or a failed upload is stored
// as a null texture, which is how failures are remembered.
SDL_Texture* SceneRenderer::Remember(const std::string& key, SDL_Surface* surface) {
  SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
  if (surface) SDL_FreeSurface(surface);
  std::size_t bytes = 0;
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Uint32 format = 0;
    int w = 0, h = 0;
    // Counted from the texture's own format, as SDL may choose another than the surface's. At 4
    // bytes a pixel, 1024 x 512 makes 2,097,152 bytes.
    if (SDL_QueryTexture(texture, &format, nullptr, &w, &h) == 0)
      bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * SDL_BYTESPERPIXEL(format);
  }
  // Overwrites without releasing, so call this only for a key that is not in the cache; otherwise
  // the old texture and its byte count would be left behind.
  cache_[key] = {texture, frame_, bytes};
  cachedBytes_ += bytes;
  return texture;
}

void SceneRenderer::Evict() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    // Age is counted in painted frames, not in time: while the picture stands still, nothing grows
    // old.
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      Forget(it->second);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Texture* SceneRenderer::PictureTexture(const engine::DrawItem& item, int w, int h, float unit) {
  if (w * h > kLargePicture) {
    // Rounds both sides up to the next multiple of 32: 1000 x 500 is over the limit and becomes
    // 1024 x 512. Window widths from 993 to 1024 then share one texture, which the copy scales to
    // the exact size.
    w = (w + kLargeGrid - 1) / kLargeGrid * kLargeGrid;
    h = (h + kLargeGrid - 1) / kLargeGrid * kLargeGrid;
  }
  if (item.texture) return PixelsTexture(*item.texture);
  const bool known = IsKnownPicture(item.picture);
  // Plates, and buttons whose picture nobody paints, go to the button painter. Other unknown
  // pictures get the labelled plate from PaintPicture.
  const bool plate = item.kind == engine::ItemKind::Plate || (item.button && !known);
  // The key must name everything the painting depends on, or one item would show another's
  // picture. For plates that includes the object's name and whether a caption exists, as the
  // button painter is given both. The unit is kept in hundredths, so 1.254 and 1.25 share a
  // texture.
  std::string key = (plate ? "plate:" + item.picture + "|" + item.object->name + (item.hasCaption ? "|c" : "")
                           : "pic:" + item.picture) +
                    "|" + std::to_string(w) + "x" + std::to_string(h) + "@" +
                    std::to_string(static_cast<int>(std::lround(unit * 100)));
  if (SDL_Texture* t = Lookup(key)) return t;
  if (cache_.count(key)) return nullptr;  // painting failed before; do not retry every frame
  SDL_Surface* surface = nullptr;
  if (item.kind == engine::ItemKind::Plate) {
    surface = PaintButtonPlate("", item.object->name, !item.hasCaption, w, h, unit, fonts_);
  } else if (plate) {
    surface = PaintButtonPlate(item.picture, item.object->name, !item.hasCaption, w, h, unit, fonts_);
  } else {
    surface = PaintPicture(item.picture, w, h, unit, fonts_);
  }
  return Remember(key, surface);
}

SDL_Texture* SceneRenderer::PixelsTexture(const engine::Texture& pixels) {
  // One texture per picture, scaled when drawn: a downloaded picture is not repainted.
  std::string key = "pixels:" + std::to_string(reinterpret_cast<uintptr_t>(&pixels)) + "|" +
                    std::to_string(pixels.width) + "x" + std::to_string(pixels.height);
  if (SDL_Texture* t = Lookup(key)) return t;
  if (cache_.count(key)) return nullptr;
  // The view only borrows the pixel memory and reads from it, hence the const_cast; freeing the
  // view leaves the pixels alone. The conversion makes the copy that Remember takes over.
  SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels.rgba.data()), pixels.width,
                                                         pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* copy = view ? SDL_ConvertSurfaceFormat(view, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (view) SDL_FreeSurface(view);
  return Remember(key, copy);
}

// Text is rendered white and coloured when drawn, so its colour is not part of the key. On failure
// w and h are left as the caller set them.
SDL_Texture* SceneRenderer::TextTexture(const std::string& text, int pixels, engine::TextAlign align, int* w,
                                        int* h) {
  std::string key = "text:" + std::to_string(pixels) + "|" + std::to_string(static_cast<int>(align)) + "|" + text;
  SDL_Texture* t = Lookup(key);
  if (!t && !cache_.count(key)) {
    TTF_Font* font = fonts_.Get(pixels);
    SDL_Surface* s = nullptr;
    if (font) {
      // Alignment is a setting that stays on the font, so it has to be set before each rendering.
      TTF_SetFontWrappedAlign(font, align == engine::TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                    : align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                        : TTF_WRAPPED_ALIGN_CENTER);
      // Wrap length 0: break at the text's own newlines only.
      s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    }
    t = Remember(key, s);
  }
  if (t) SDL_QueryTexture(t, nullptr, nullptr, w, h);
  return t;
}

// Measures the text at its wished size, picks a smaller size if it does not fit, and only then
// asks TextTexture for it, so no texture is made for the size that was too big. Text under 5
// pixels is left out, whether it starts that small or is shrunk to it.
void SceneRenderer::DrawText(const engine::DrawItem& item, float s, engine::Vec2 o) {
  SDL_Rect box = PixelRect(item.rect, s, o);
  if (box.w <= 0 || box.h <= 0) return;
  int pixels = static_cast<int>(std::lround(item.fontSize * s));
  if (pixels < 5) return;
  TTF_Font* font = fonts_.Get(pixels);
  if (!font) return;
  // Shrink to fit the label's rect rather than spill over the next key.
  auto lines = Lines(item.text);
  int widest = 0;
  for (const auto& line : lines) {
    int lw = 0, lh = 0;
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &lw, &lh) == 0) widest = std::max(widest, lw);
  }
  int height = TTF_FontLineSkip(font) * static_cast<int>(lines.size());
  float fit = 1;
  if (widest > box.w * 0.94f) fit = std::min(fit, box.w * 0.94f / static_cast<float>(widest));
  if (height > box.h) fit = std::min(fit, box.h / static_cast<float>(height));
  if (fit < 1) pixels = static_cast<int>(std::floor(pixels * fit));
  if (pixels < 5) return;
  int tw = 0, th = 0;
  SDL_Texture* t = TextTexture(item.text, pixels, item.align, &tw, &th);
  if (!t) return;
  const int pad = static_cast<int>(std::lround(4 * s));
  int x = box.x + (box.w - tw) / 2;
  if (item.align == engine::TextAlign::Left) x = box.x + pad;
  if (item.align == engine::TextAlign::Right) x = box.x + box.w - pad - tw;
  SDL_Rect dst{x, box.y + (box.h - th) / 2, tw, th};
  // Colour and alpha stay set on the cached texture, so they are given anew for each item that
  // shares it.
  SDL_SetTextureColorMod(t, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b));
  SDL_SetTextureAlphaMod(t, Byte(item.alpha));
  SDL_RenderCopy(renderer_, t, nullptr, &dst);
}

// The items are copied, so the snapshot is unaffected by the next layout. Interactable is recorded
// apart because an item holds only a pointer to its button: the pointer stays equal when the flag
// behind it changes. The output size is included so that a resize counts as a change.
SceneRenderer::Look SceneRenderer::TakeLook(const Highlight& highlight) const {
  Look look;
  look.items = layout_.items();
  look.interactable.reserve(look.items.size());
  for (const engine::DrawItem& item : look.items) look.interactable.push_back(item.button && item.button->interactable);
  look.highlight = highlight;
  SDL_GetRendererOutputSize(renderer_, &look.w, &look.h);
  return look;
}

// Floats are compared exactly, so the slightest movement repaints. The order of the items matters
// as well, since it decides what lies on top, and lists of different length are unequal.
bool SceneRenderer::SameLook(const Look& a, const Look& b) {
  auto sameRect = [](const engine::Rect& p, const engine::Rect& q) {
    return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
  };
  auto sameItem = [&](const engine::DrawItem& p, const engine::DrawItem& q) {
    return p.kind == q.kind && p.object == q.object && sameRect(p.rect, q.rect) && sameRect(p.clip, q.clip) &&
           p.alpha == q.alpha && p.color.r == q.color.r && p.color.g == q.color.g && p.color.b == q.color.b &&
           p.color.a == q.color.a && p.picture == q.picture && p.texture == q.texture && p.button == q.button &&
           p.hasCaption == q.hasCaption &&
           p.vertical == q.vertical && p.text == q.text && p.fontSize == q.fontSize && p.align == q.align;
  };
  return a.w == b.w && a.h == b.h && a.highlight.pressed == b.highlight.pressed &&
         a.highlight.hovered == b.highlight.hovered && a.highlight.tooltip == b.highlight.tooltip &&
         a.interactable == b.interactable &&
         std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), sameItem);
}

void SceneRenderer::Draw(engine::Scene* scene, const Highlight& highlight) {
  layout_.Build(scene);
  // Recorded here too, so that a later DrawIfChanged compares with what is really on the screen.
  last_ = TakeLook(highlight);
  Paint(highlight);
}

bool SceneRenderer::DrawIfChanged(engine::Scene* scene, const Highlight& highlight) {
  layout_.Build(scene);
  Look look = TakeLook(highlight);
  // Returning false means the renderer was not touched, so there is no new picture to present.
  if (SameLook(look, last_)) return false;
  last_ = std::move(look);
  Paint(highlight);
  return true;
}

void SceneRenderer::Paint(const Highlight& highlight) {
  // Advanced before any texture is looked up, so that everything used below carries this frame's
  // number.
  ++frame_;
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const engine::Vec2 out{static_cast<float>(outW), static_cast<float>(outH)};
  const float s = engine::Camera::ScaleFor(out);
  const engine::Vec2 o = engine::Camera::OffsetFor(out);

  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0x14, 0x0B, 0x06, 0xFF);
  SDL_RenderClear(renderer_);

  for (const engine::DrawItem& item : layout_.items()) {
    // 0.004 is about one step in 255, too faint to see.
    if (item.alpha <= 0.004f) continue;
    SDL_Rect clip = PixelRect(item.clip, s, o);
    if (clip.w <= 0 || clip.h <= 0) continue;
    SDL_RenderSetClipRect(renderer_, &clip);
    if (item.kind == engine::ItemKind::Text) {
      DrawText(item, s, o);
      continue;
    }
    SDL_Rect dst = PixelRect(item.rect, s, o);
    if (dst.w <= 0 || dst.h <= 0) continue;
    SDL_Rect visible;
    // An item scrolled wholly out of its clip is skipped before its texture is looked up, which
    // spares painting it.
    if (!SDL_IntersectRect(&dst, &clip, &visible)) continue;
    if (item.kind == engine::ItemKind::Picture && item.picture.empty()) {
      // An image without a picture is a plain rect of its colour (dimmers, plain panels).
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      // Opacity comes from item.alpha; the alpha inside the colour is not used.
      SDL_SetRenderDrawColor(renderer_, Byte(item.color.r), Byte(item.color.g), Byte(item.color.b), Byte(item.alpha));
      SDL_RenderFillRect(renderer_, &dst);
      continue;
    }
    SDL_Texture* t = PictureTexture(item, dst.w, dst.h, s);
    if (!t) continue;
    float tint = 1;
    float alpha = item.alpha;
    const engine::Button* button = item.button;
    // The factors multiply with the pressed one below: a pressed button that is also dimmed ends
    // at 0.55 * 0.72, about 0.4 of its brightness.
    if (button && (!button->interactable || button->dimmed)) {
      tint = 0.55f;
      alpha *= 0.7f;
    }
    if (item.object == highlight.pressed && (button || item.kind == engine::ItemKind::Handle)) tint *= 0.72f;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, Byte(item.color.r * tint), Byte(item.color.g * tint), Byte(item.color.b * tint));
    SDL_SetTextureAlphaMod(t, Byte(alpha));
    SDL_RenderCopy(renderer_, t, nullptr, &dst);
    if (item.object == highlight.hovered && item.object != highlight.pressed && button && button->interactable) {
      // Hover: the same shape added on top, faintly, brightens it without a box.
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
      // At full alpha this is 46 of 255, so an opaque channel of 200 gains about 36 and shows as
      // 236.
      SDL_SetTextureAlphaMod(t, Byte(alpha * 0.18f));
      SDL_RenderCopy(renderer_, t, nullptr, &dst);
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (highlight.tooltip) DrawTooltip(highlight.hovered, s, o);
  // With a sweep each 60 frames, an unused texture goes 241 to 300 painted frames after its last
  // use.
  if (frame_ % 60 == 0) Evict();
}

void SceneRenderer::DrawTooltip(const engine::GameObject* hovered, float s, engine::Vec2 o) {
  const engine::DrawItem* face = nullptr;
  // The search runs to the end, so the last match, drawn on top of the others, is the one kept.
  for (const engine::DrawItem& item : layout_.items())
    if (item.object == hovered && item.button) face = &item;
  if (!face || face->button->tooltip.empty()) return;
  constexpr float kFont = 18, kPad = 8, kCharW = 9.5f;
  engine::DrawItem tip;
  tip.kind = engine::ItemKind::Text;
  tip.text = face->button->tooltip;
  tip.fontSize = kFont;
  tip.color = {1, 0.97f, 0.9f, 1};
  const engine::Rect screen = engine::SceneLayout::Screen();  // the view, whatever its shape
  // An estimate from the byte count: 20 letters give 20 * 9.5 + 16 = 206 units. If the real text
  // is wider, DrawText shrinks it into the box.
  const float w = std::min(screen.w, kCharW * static_cast<float>(tip.text.size()) + 2 * kPad);
  const float h = kFont + 2 * kPad;
  // Centred under the button but kept on the screen. Since w is at most screen.w, the upper bound
  // is not below 0, as std::clamp requires.
  float x = std::clamp(face->rect.x + face->rect.w / 2 - w / 2, 0.0f, screen.w - w);
  float y = face->rect.y + face->rect.h + 6;
  // With no room below, the tooltip goes above the button, at the same 6 units' distance.
  if (y + h > screen.h) y = face->rect.y - 6 - h;
  tip.rect = tip.clip = {x, y, w, h};
  SDL_Rect box = PixelRect(tip.rect, s, o);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0x1C, 0x12, 0x0A, 0xE6);
  SDL_RenderFillRect(renderer_, &box);
  SDL_SetRenderDrawColor(renderer_, 0xC9, 0xA0, 0x59, 0xFF);
  SDL_RenderDrawRect(renderer_, &box);
  DrawText(tip, s, o);
}

}  // namespace desktop
