// The pictures the desktop renderer can show, by name. The engine paints none of its
// own: the app registers a painter for each of its pictures at start-up, beside its
// scenes, so adding a picture is one line on the app's side:
//
//   desktop::RegisterPicture("whiteKey", [](Raster& r, Fonts&, float u) { PaintWhiteKey(r, u); });
//
// A family painter covers names the app recognises by their shape (every "...Panel"),
// and a button painter gives the face of a button that has no picture of its own. A
// name nobody paints becomes a neutral plate with the name written on it, so a new panel
// shows up before its picture exists. Registering runs on the main thread before
// drawing starts; painting only reads the registry.
#pragma once

#include <functional>
#include <string>

#include "platform/desktop/Raster.h"

struct SDL_Surface;

namespace desktop {

class Fonts;

// Paints into a raster of the drawn size; `unit` is how many pixels one design unit
// covers (line widths and corner radii follow it).
using Painter = std::function<void(Raster& raster, Fonts& fonts, float unit)>;
// True for the names a family painter paints.
using PictureMatch = std::function<bool(const std::string& name)>;

// What a button's face shows when the button has no picture the registry knows:
// `picture` is the picture it names (may be empty), `object` the button's object name,
// `withIcon` false when a text of its own labels the button.
struct ButtonFace {
  const std::string& picture;
  const std::string& object;
  bool withIcon;
};
using ButtonPainter = std::function<void(Raster& raster, Fonts& fonts, float unit, const ButtonFace& face)>;

// Registering a name again replaces its painter.
void RegisterPicture(const std::string& name, Painter painter);
// Asked, in the order first registered, for names without a painter of their own.
// Registering a family name again replaces that family.
void RegisterPictureFamily(const std::string& family, PictureMatch matches, Painter painter);
void SetButtonPainter(ButtonPainter painter);

// True for the names a registered painter or family paints.
bool IsKnownPicture(const std::string& name);

// Picture `name` at width x height pixels. The caller frees the surface; null only when
// SDL cannot allocate one.
SDL_Surface* PaintPicture(const std::string& name, int width, int height, float unit, Fonts& fonts);
// The face of a button (see ButtonFace); the neutral plate when the app set no painter.
SDL_Surface* PaintButtonPlate(const std::string& pictureName, const std::string& objectName, bool withIcon,
                              int width, int height, float unit, Fonts& fonts);

// "recordingsPanelBackground" -> "recordings Panel Background", for the labelled plates.
std::string Caption(const std::string& name);

// Writes `text` centred on (cx, cy) at `pixels` high, shrunk to at most maxWidth wide
// (0: no limit). Nothing is written below 4 pixels or without a font.
void WriteText(Raster& raster, Fonts& fonts, const std::string& text, float cx, float cy, float pixels, bool bold,
               RGBA color, float maxWidth);

}  // namespace desktop
