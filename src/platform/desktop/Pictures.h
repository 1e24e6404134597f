// Every picture the app shows, painted by our own code from its name at the size it is
// drawn: the wooden frame, ivory and black keys with their pressed looks, the scroll
// bar, the top bar's icons. A name we have no painting for becomes a neutral plate with
// the name written on it, so a new panel shows up before its pictures exist.
#pragma once

#include <string>

struct SDL_Surface;

namespace desktop {

class Fonts;

// Paints picture `name` at width x height pixels; `unit` is how many pixels one design
// unit covers (line widths and corner radii follow it). The caller frees the surface;
// null only when SDL cannot allocate one.
SDL_Surface* PaintPicture(const std::string& name, int width, int height, float unit, Fonts& fonts);

// The face of a button whose picture we have no painting of (or that has none): a
// plate with an icon chosen from the picture's name, else the object's name (or that
// name written out), unless withIcon is false because a text of its own labels it.
SDL_Surface* PaintButtonPlate(const std::string& pictureName, const std::string& objectName, bool withIcon,
                              int width, int height, float unit, Fonts& fonts);

// True for the names PaintPicture has a painting of.
bool IsKnownPicture(const std::string& name);

// "recordingsPanelBackground" -> "recordings Panel Background", for the labelled plates.
std::string Caption(const std::string& name);

}  // namespace desktop
