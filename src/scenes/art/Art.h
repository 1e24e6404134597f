// The app's own art, painted by code at the size it is drawn: the palette of dark
// lacquered wood, brass trim and ivory, and the pieces several pictures share. Every
// picture is registered by name in RegisterPictures (Pictures.cpp); the desktop
// renderer asks that registry. Depends on the desktop raster and fonts only.
#pragma once

#include <functional>
#include <string>

#include "platform/desktop/Pictures.h"
#include "platform/desktop/Raster.h"

namespace desktop {
class Fonts;
}

namespace art {

using desktop::Fonts;
using desktop::P2;
using desktop::Raster;
using desktop::RGBA;

inline constexpr float kPi = 3.14159265f;

inline const RGBA kCream = desktop::Hex(0xF4E7C9);
inline const RGBA kBrass = desktop::Hex(0xC9A15A);
inline const RGBA kBrassLit = desktop::Hex(0xF2C35E);
inline const RGBA kPlateTop = desktop::Hex(0x5E3D25);
inline const RGBA kPlateBottom = desktop::Hex(0x33200F);
// Dark brown ink for texts and icons on parchment and ivory.
inline const RGBA kInk = desktop::Hex(0x3B2414);

float Smoothstep(float a, float b, float x);
// The wood's colour at a point in design units: long grain, slow rings, fine fibres.
RGBA WoodAt(float X, float Y);
// The brass edge of a control's plate: its colour and its width in design units.
struct PlateEdge {
  RGBA color;
  float width;
};
// A button's edge, and a switch's while it is off.
inline const PlateEdge kButtonEdge{kBrass, 1.2f};
inline const PlateEdge kOffEdge{desktop::WithAlpha(kBrass, 0.7f), 1.0f};
// A rounded brass-edged plate filling the raster: the ground of the top bar's buttons.
void PaintPlate(Raster& r, float u, PlateEdge edge);
// Draws a control's sign in the square of side s centred on (cx, cy).
using IconPainter = std::function<void(float cx, float cy, float s)>;
// A control: its plate, its sign and an optional word on it. The two stand side by side
// when the plate is wide, stacked when it is tall enough; a small plate shows the sign alone.
void PaintControl(Raster& r, Fonts& fonts, float u, PlateEdge edge, const IconPainter& icon, const std::string& word,
                  RGBA wordColor);

// The keyboard (Keys.cpp).
void PaintWoodFrame(Raster& r, float unit);
void PaintWhiteKey(Raster& r, float u, bool pressed);
void PaintBlackKey(Raster& r, float u, bool pressed);
void PaintScrollbarTrack(Raster& r, float u);
void PaintScrollbarHandle(Raster& r, float u);

// The controls (Controls.cpp).
void PaintCoupler(Raster& r, Fonts& f, float u, bool on);
void PaintRecordButton(Raster& r, Fonts& f, float u, bool on);
// The top bar's plate that opens the sound panel, and the panel's plates (lit when on).
void PaintSoundButton(Raster& r, Fonts& f, float u);
void PaintSoundControl(Raster& r, float u, bool on);
// The note-label plate: "C D E", "Sa Re", or a struck-through quaver for none.
enum class NoteMode { Western, Indian, None };
void PaintNoteMode(Raster& r, Fonts& f, float u, NoteMode mode);
void PaintAdvert(Raster& r, Fonts& f, float u);
// The icon a name calls for ("mailIcon": an envelope), centred, in `color`; nothing for
// a name no icon fits.
void PaintIcon(Raster& r, Fonts& f, const std::string& name, RGBA color);
// The face of a button without a picture: an icon chosen from its names, else its name.
void PaintButtonFace(Raster& r, Fonts& f, float u, const desktop::ButtonFace& face);

// The shell's pictures (Shell.cpp): the start-up name plate, the dialogs' shade and
// their answer buttons (plain and the one the dialog leads to).
void PaintStartupPlate(Raster& r, float u);
void PaintDialogShade(Raster& r);
void PaintDialogButton(Raster& r, float u, bool strong);
// The test ad network's adverts (Adverts.cpp): the banner, a full-screen advert of a
// kind ("Interstitial", "App open") and the close button over it.
void PaintTestBanner(Raster& r, Fonts& f, float u);
void PaintTestFullScreenAd(Raster& r, Fonts& f, float u, const std::string& kind);
void PaintTestAdClose(Raster& r, Fonts& f, float u);

// The app's icon on a square raster (AppIcon.cpp): the desktop's menu, the window.
void PaintAppIcon(Raster& r);

// Panels, bars and rows, known by the end of their name (Backdrops.cpp).
enum class Backdrop { None, Bar, Panel, Row };
Backdrop BackdropFor(std::string name);
void PaintBackdrop(Raster& r, float u, Backdrop backdrop);

}  // namespace art
