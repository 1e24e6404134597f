/*
 * Turns picture names into painted SDL surfaces. An exact name wins over the families, which are
 * tried in order, and the painter found draws on a fresh Raster that is then copied into a
 * surface. What has no painter gets a grey plate with a caption. Registration and painting meet
 * only in one registry kept as an engine service.
 */
#include "platform/desktop/Pictures.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/desktop/Fonts.h"

namespace desktop {
namespace {

struct Family {
  std::string name;
  PictureMatch matches;
  Painter painter;
};

struct Registry {
  std::map<std::string, Painter> pictures;
  std::vector<Family> families;
  ButtonPainter button;
};

// Per engine: a reset engine paints nothing the last run registered.
Registry& TheRegistry() { return engine::Engine::Get().Service<Registry>(); }

// The pointer leads into the registry, so use it before the next registration: replacing an entry
// changes the painter behind it, and a new family can move the whole vector.
const Painter* PainterFor(const std::string& name) {
  Registry& registry = TheRegistry();
  if (auto it = registry.pictures.find(name); it != registry.pictures.end()) return &it->second;
  for (const Family& family : registry.families)
    if (family.matches(name)) return &family.painter;
  return nullptr;
}

// The neutral plate: grey, thin light border, the caption in the middle (a big panel
// carries it small in its corner instead).
void PaintLabelledPlate(Raster& r, Fonts& fonts, float u, const std::string& caption) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  // Takes 30% of the shortest of width, height and 24 units: at u = 1 a 200 x 100 plate gets 7.2
  // pixels, one 10 high gets 3.
  const float radius = std::min({w, h, 24 * u}) * 0.3f;
  auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, box, [&](P2 p) { return WithAlpha(Mix(Hex(0x6F645A), Hex(0x574D44), p.y / h), 0.92f); });
  // |d + u| - u is negative for d between -2u and 0, so this paints a band 2u wide just inside the
  // edge.
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + u) - u; }, [&](P2) { return Hex(0xA89A8A); });
  if (w > 320 * u && h > 160 * u) {
    float px = 16 * u;
    TTF_Font* font = fonts.Get(static_cast<int>(px));
    int tw = 0, th = 0;
    // WriteText centres its text, so the size is measured first to place the caption's corner 12
    // and 10 units in.
    if (font && TTF_SizeUTF8(font, caption.c_str(), &tw, &th) == 0)
      WriteText(r, fonts, caption, 12 * u + tw / 2.0f, 10 * u + th / 2.0f, px, false, Hex(0xEFE6DA), w - 24 * u);
  } else {
    WriteText(r, fonts, caption, w / 2, h / 2, std::min(h * 0.4f, 18 * u), false, Hex(0xEFE6DA), w * 0.9f);
  }
}

}  // namespace

void RegisterPicture(const std::string& name, Painter painter) { TheRegistry().pictures[name] = std::move(painter); }

void RegisterPictureFamily(const std::string& family, PictureMatch matches, Painter painter) {
  auto& families = TheRegistry().families;
  auto it = std::find_if(families.begin(), families.end(), [&](const Family& f) { return f.name == family; });
  if (it != families.end()) {
    // Replacing in place keeps the family's turn in the lookup order.
    it->matches = std::move(matches);
    it->painter = std::move(painter);
  } else {
    families.push_back({family, std::move(matches), std::move(painter)});
  }
}

void SetButtonPainter(ButtonPainter painter) { TheRegistry().button = std::move(painter); }

bool IsKnownPicture(const std::string& name) { return PainterFor(name) != nullptr; }

std::string Caption(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '_' || c == '-') {
      out += ' ';
      continue;
    }
    // Only a capital after a lower-case letter opens a word, so "MIDIPanel" stays whole. The casts
    // keep bytes above 127 from reaching isupper and islower as negative values, which is
    // undefined.
    if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(name[i - 1])))
      out += ' ';
    out += c;
  }
  return out;
}

void WriteText(Raster& r, Fonts& fonts, const std::string& text, float cx, float cy, float pixels, bool bold,
               RGBA color, float maxWidth) {
  if (text.empty() || pixels < 4) return;
  TTF_Font* font = fonts.Get(static_cast<int>(std::lround(pixels)), bold);
  if (!font) return;
  int tw = 0, th = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &tw, &th) != 0) return;
  if (tw > maxWidth && maxWidth > 0) {
    // Width is taken as proportional to size: 20-pixel text 200 wide under a limit of 150 becomes
    // 15. Rounding down afterwards keeps it on the narrow side.
    float shrunk = pixels * maxWidth / static_cast<float>(tw);
    if (shrunk < 4) return;
    font = fonts.Get(static_cast<int>(std::floor(shrunk)), bold);
    if (!font) return;
  }
  // Rendered white, so that the tint in Stamp alone decides the colour.
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return;
  r.Stamp(s, static_cast<int>(std::lround(cx - s->w / 2.0f)), static_cast<int>(std::lround(cy - s->h / 2.0f)), color);
  SDL_FreeSurface(s);
}

SDL_Surface* PaintPicture(const std::string& name, int width, int height, float unit, Fonts& fonts) {
  Raster r(width, height);
  unit = std::max(unit, 0.05f);
  if (const Painter* painter = PainterFor(name))
    (*painter)(r, fonts, unit);
  else
    PaintLabelledPlate(r, fonts, unit, Caption(name.empty() ? std::string("picture") : name));
  return r.ToSurface();
}

SDL_Surface* PaintButtonPlate(const std::string& pictureName, const std::string& objectName, bool withIcon,
                              int width, int height, float unit, Fonts& fonts) {
  Raster r(width, height);
  unit = std::max(unit, 0.05f);
  // ButtonFace holds references to this call's arguments, so a painter must not keep it.
  if (const ButtonPainter& painter = TheRegistry().button)
    painter(r, fonts, unit, ButtonFace{pictureName, objectName, withIcon});
  else
    PaintLabelledPlate(r, fonts, unit, withIcon ? Caption(objectName) : std::string());
  return r.ToSurface();
}

}  // namespace desktop
