// The top bar's and panels' controls: coupler, record button, note-label plate, the advert
// mark, and the icon faces of buttons without a picture.
#include "scenes/art/Art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace art {
using namespace desktop;

namespace {

// IconFor picks a value from a name and DrawIcon hands it to the family that draws it. A new value
// needs a rule in the first, a case in the second and a drawing in its family; None draws nothing.
enum class Icon {
  None, Close, Check, Menu, Gear, Power, ZoomIn, ZoomOut, Up, Down, List, Record, Play, Stop, Share, Trash,
  Mail, Star, Video, Shield, Document, Grid, Advert
};

// Looks for words anywhere in the lower-cased name and returns at the first hit, so the order of
// the tests is part of the rules. "mailIcon" passes every test down to "mail" and gives Mail.
Icon IconFor(std::string name) {
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char above 127 can be.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  // Closing comes first, so a name such as "closeSettings" gets the cross and not the gear.
  if (has("close") || has("cancel")) return Icon::Close;
  if (has("confirm") || has("ok") || has("yes")) return Icon::Check;
  if (has("advert") || has("adbutton")) return Icon::Advert;
  if (has("exit") || has("quit")) return Icon::Power;
  if (has("setting")) return Icon::Gear;
  if (has("zoomin")) return Icon::ZoomIn;
  if (has("zoomout")) return Icon::ZoomOut;
  // "popup" contains "up", so it is excluded here and such a name goes on to the later tests.
  if (has("up") && !has("popup")) return Icon::Up;
  if (has("down")) return Icon::Down;
  // Must stay ahead of the "record" test: "recordings" contains that word too and would otherwise
  // get the record sign instead of the list.
  if (has("recordings") || has("list")) return Icon::List;
  if (has("record")) return Icon::Record;
  if (has("play")) return Icon::Play;
  if (has("stop")) return Icon::Stop;
  if (has("share")) return Icon::Share;
  if (has("delete") || has("trash")) return Icon::Trash;
  if (has("mail")) return Icon::Mail;
  if (has("rate") || has("star")) return Icon::Star;
  if (has("channel") || has("youtube") || has("video")) return Icon::Video;
  if (has("privacy")) return Icon::Shield;
  if (has("eula") || has("terms") || has("folder")) return Icon::Document;
  if (has("otherapp") || has("apps")) return Icon::Grid;
  // These general words come last so that a more telling one wins: "openSettings" has already
  // returned Gear.
  if (has("open") || has("menu")) return Icon::Menu;
  return Icon::None;
}

// Each family below draws its icons centred on (cx, cy) in a square of half side h,
// lines lw wide, in colour c.

// The plain marks: close, check, menu, the arrows, the list.
void DrawMark(Raster& r, Icon icon, float cx, float cy, float h, float lw, RGBA c) {
  switch (icon) {
    case Icon::Close:
      r.Line({cx - h * 0.6f, cy - h * 0.6f}, {cx + h * 0.6f, cy + h * 0.6f}, lw, c);
      r.Line({cx + h * 0.6f, cy - h * 0.6f}, {cx - h * 0.6f, cy + h * 0.6f}, lw, c);
      break;
    case Icon::Check:
      r.Line({cx - h * 0.65f, cy}, {cx - h * 0.15f, cy + h * 0.5f}, lw, c);
      r.Line({cx - h * 0.15f, cy + h * 0.5f}, {cx + h * 0.7f, cy - h * 0.55f}, lw, c);
      break;
    case Icon::Menu:
      // The steps -1, 0 and 1 put the bars at 0.45h above the centre, on it and 0.45h below.
      for (int i = -1; i <= 1; ++i) r.Line({cx - h * 0.6f, cy + i * h * 0.45f}, {cx + h * 0.6f, cy + i * h * 0.45f}, lw, c);
      break;
    case Icon::Up:
      // Raster y grows downwards, so the tip of the upward arrow lies at cy minus an offset.
      r.Polygon({{cx, cy - h * 0.6f}, {cx + h * 0.65f, cy + h * 0.45f}, {cx - h * 0.65f, cy + h * 0.45f}}, c);
      break;
    case Icon::Down:
      r.Polygon({{cx - h * 0.65f, cy - h * 0.45f}, {cx + h * 0.65f, cy - h * 0.45f}, {cx, cy + h * 0.6f}}, c);
      break;
    case Icon::List:
      for (int i = -1; i <= 1; ++i) {
        float y = cy + i * h * 0.45f;
        r.Circle(cx - h * 0.55f, y, lw * 1.1f, c);
        r.Line({cx - h * 0.25f, y}, {cx + h * 0.65f, y}, lw, c);
      }
      break;
    default:
      break;
  }
}

// The tools of the bar: the gear, the power sign, the two magnifiers.
void DrawTool(Raster& r, Icon icon, float cx, float cy, float h, float lw, RGBA c) {
  switch (icon) {
    case Icon::Gear: {
      // Eight teeth, one every 45 degrees. For each, (ca, sa) points outwards along the tooth and
      // (-sa, ca) across it, so the four corners need no separate rotation.
      for (int i = 0; i < 8; ++i) {
        // Square teeth, slightly narrower at the tip.
        float a = i * kPi / 4, ca = std::cos(a), sa = std::sin(a);
        // The teeth start at 0.45h, inside the disc of radius 0.55h drawn below, so no gap shows
        // where they meet it.
        float inner = h * 0.45f, outer = h * 0.78f, wIn = h * 0.17f, wOut = h * 0.13f;
        r.Polygon({{cx + ca * inner - sa * wIn, cy + sa * inner + ca * wIn},
                   {cx + ca * outer - sa * wOut, cy + sa * outer + ca * wOut},
                   {cx + ca * outer + sa * wOut, cy + sa * outer - ca * wOut},
                   {cx + ca * inner + sa * wIn, cy + sa * inner - ca * wIn}},
                  c);
      }
      r.Circle(cx, cy, h * 0.55f, c);
      // The hole is not cut out but painted over the disc in the plate's middle colour, so it must
      // come after the disc and blends in only on a ground like PaintPlate's.
      r.Circle(cx, cy, h * 0.22f, Mix(kPlateTop, kPlateBottom, 0.5f));
      break;
    }
    case Icon::Power:
      r.Fill(cx - h, cy - h, cx + h, cy + h,
             [&](P2 p) {
               // Taking the absolute distance to the circle and subtracting lw leaves a band 2 *
               // lw thick, centred on radius 0.6h.
               float ring = std::fabs(sdf::Circle(p, cx, cy, h * 0.6f)) - lw;
               // A gap at the top for the stem.
               float gap = -(std::fabs(p.x - cx) - h * 0.28f);
               // max keeps only what lies in both shapes. Straight above the centre gap is +0.28h,
               // so the ring vanishes there; 0.4h to the side it is -0.12h and the ring stays. The
               // test on p.y keeps the lower half whole.
               return p.y < cy ? std::max(ring, gap) : ring;
             },
             [&](P2) { return c; });
      r.Line({cx, cy - h * 0.8f}, {cx, cy - h * 0.1f}, lw, c);
      break;
    case Icon::ZoomIn:
    case Icon::ZoomOut: {
      // The lens sits up and to the left of the centre to leave room for the handle at the lower
      // right.
      float mx = cx - h * 0.15f, my = cy - h * 0.15f, mr = h * 0.5f;
      r.Ring(mx, my, mr, lw * 0.6f, c);
      // An offset of 0.75 radii on both axes is about 1.06 radii along the diagonal, so the handle
      // begins just outside the lens's circle.
      r.Line({mx + mr * 0.75f, my + mr * 0.75f}, {cx + h * 0.75f, cy + h * 0.75f}, lw * 1.2f, c);
      r.Line({mx - mr * 0.48f, my}, {mx + mr * 0.48f, my}, lw * 0.6f, c);
      // Both magnifiers share the horizontal stroke; this vertical one turns the minus into a
      // plus.
      if (icon == Icon::ZoomIn) r.Line({mx, my - mr * 0.48f}, {mx, my + mr * 0.48f}, lw * 0.6f, c);
      break;
    }
    default:
      break;
  }
}

// A take's controls: record, play, stop, share, delete.
void DrawTake(Raster& r, Icon icon, float cx, float cy, float h, float lw, RGBA c) {
  switch (icon) {
    case Icon::Record:
      // The dot keeps its red whatever colour is asked for; only the ring around it follows c.
      r.Circle(cx, cy, h * 0.5f, Hex(0xE53935));
      r.Ring(cx, cy, h * 0.68f, lw * 0.6f, c);
      break;
    case Icon::Play:
      // The tip reaches further out than the back edge, which keeps the triangle's centre of mass
      // near cx: (-0.4 - 0.4 + 0.62) / 3 is -0.06h.
      r.Polygon({{cx - h * 0.4f, cy - h * 0.6f}, {cx + h * 0.62f, cy}, {cx - h * 0.4f, cy + h * 0.6f}}, c);
      break;
    case Icon::Stop:
      // As h is half the icon's side, a block h wide starting at cx - h / 2 is centred.
      r.RoundRect(cx - h * 0.5f, cy - h * 0.5f, h, h, lw, c);
      break;
    case Icon::Share: {
      // The middle point b is joined to the other two. The third is called d because c is already
      // the colour.
      P2 a{cx + h * 0.5f, cy - h * 0.5f}, b{cx - h * 0.5f, cy}, d{cx + h * 0.5f, cy + h * 0.5f};
      r.Line(a, b, lw * 0.8f, c);
      r.Line(b, d, lw * 0.8f, c);
      // Drawn after the lines so that the dots cover their ends.
      for (P2 q : {a, b, d}) r.Circle(q.x, q.y, h * 0.2f, c);
      break;
    }
    case Icon::Trash:
      r.Line({cx - h * 0.6f, cy - h * 0.45f}, {cx + h * 0.6f, cy - h * 0.45f}, lw, c);
      r.Line({cx - h * 0.18f, cy - h * 0.62f}, {cx + h * 0.18f, cy - h * 0.62f}, lw, c);
      r.Polygon({{cx - h * 0.45f, cy - h * 0.3f}, {cx + h * 0.45f, cy - h * 0.3f}, {cx + h * 0.35f, cy + h * 0.68f},
                 {cx - h * 0.35f, cy + h * 0.68f}},
                c);
      // The can is filled with c, so its slots take the plate's dark colour to show up, and must
      // follow the polygon. They close in from 0.2h to 0.17h towards the foot, as the can's sides
      // do.
      for (int i = -1; i <= 1; ++i)
        r.Line({cx + i * h * 0.2f, cy - h * 0.12f}, {cx + i * h * 0.17f, cy + h * 0.5f}, lw * 0.5f, kPlateBottom);
      break;
    default:
      break;
  }
}

// The settings bar's links: mail, rating, video, privacy, licence, other apps, advert.
void DrawLink(Raster& r, Fonts& fonts, Icon icon, float cx, float cy, float h, float lw, RGBA c) {
  switch (icon) {
    case Icon::Mail:
      // The absolute distance turns the filled box into an outline 1.2 * lw thick that straddles
      // the box's edge.
      r.Fill(cx - h, cy - h, cx + h, cy + h,
             [&](P2 p) { return std::fabs(sdf::Box(p, cx - h * 0.7f, cy - h * 0.48f, h * 1.4f, h * 0.96f, lw)) - lw * 0.6f; },
             [&](P2) { return c; });
      r.Line({cx - h * 0.62f, cy - h * 0.38f}, {cx, cy + h * 0.1f}, lw * 0.7f, c);
      r.Line({cx + h * 0.62f, cy - h * 0.38f}, {cx, cy + h * 0.1f}, lw * 0.7f, c);
      break;
    case Icon::Star: {
      std::vector<P2> pts;
      // Ten points 36 degrees apart, with even ones on the outer radius and odd ones on the inner.
      // The start at -90 degrees puts the first tip at the top.
      for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + i * kPi / 5;
        float rr = (i % 2 == 0) ? h * 0.75f : h * 0.32f;
        // A star reaches higher than it does low, from -0.75h to about +0.61h, so the shift of
        // 0.06h brings it nearly to the middle.
        pts.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr + h * 0.06f});
      }
      r.Polygon(pts, c);
      break;
    }
    case Icon::Video:
      // The red is fixed; c colours only the triangle, which has to come second to lie on top.
      r.RoundRect(cx - h * 0.75f, cy - h * 0.5f, h * 1.5f, h, h * 0.25f, Hex(0xD8382E));
      r.Polygon({{cx - h * 0.2f, cy - h * 0.28f}, {cx + h * 0.32f, cy}, {cx - h * 0.2f, cy + h * 0.28f}}, c);
      break;
    case Icon::Shield:
      r.Polygon({{cx, cy - h * 0.7f}, {cx + h * 0.6f, cy - h * 0.45f}, {cx + h * 0.5f, cy + h * 0.2f}, {cx, cy + h * 0.72f},
                 {cx - h * 0.5f, cy + h * 0.2f}, {cx - h * 0.6f, cy - h * 0.45f}},
                c);
      break;
    case Icon::Document:
      r.Fill(cx - h, cy - h, cx + h, cy + h,
             [&](P2 p) { return std::fabs(sdf::Box(p, cx - h * 0.5f, cy - h * 0.68f, h, h * 1.36f, lw)) - lw * 0.6f; },
             [&](P2) { return c; });
      for (int i = 0; i < 3; ++i)
        r.Line({cx - h * 0.28f, cy - h * 0.3f + i * h * 0.3f}, {cx + h * 0.28f, cy - h * 0.3f + i * h * 0.3f}, lw * 0.55f, c);
      break;
    case Icon::Grid:
      // Tiles of 0.54h at steps of 0.7h leave gaps of 0.16h and span -0.62h to +0.62h, so the
      // group is centred.
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          r.RoundRect(cx - h * 0.62f + i * h * 0.7f, cy - h * 0.62f + j * h * 0.7f, h * 0.54f, h * 0.54f, lw, c);
      break;
    case Icon::Advert:
      // This sign has its own brass and brown and ignores c.
      r.RoundRect(cx - h * 0.8f, cy - h * 0.5f, h * 1.6f, h, h * 0.2f, kBrassLit);
      WriteText(r, fonts, "AD", cx, cy, h * 0.75f, true, kPlateBottom, h * 1.4f);
      break;
    default:
      break;
  }
}

// Draws the icon in the square of side s centred on (cx, cy).
void DrawIcon(Raster& r, Fonts& fonts, Icon icon, float cx, float cy, float s, RGBA c) {
  // Line width follows the size but stays at least one pixel, so small icons keep visible strokes:
  // s = 40 gives 3, s = 10 would give 0.75 and gets 1.
  const float h = s / 2, lw = std::max(1.0f, s * 0.075f);
  // Each value is listed and there is no default, so a compiler that checks enum switches can
  // point out a new icon with no family. The families themselves ignore values that are not
  // theirs.
  switch (icon) {
    case Icon::Close:
    case Icon::Check:
    case Icon::Menu:
    case Icon::Up:
    case Icon::Down:
    case Icon::List:
      return DrawMark(r, icon, cx, cy, h, lw, c);
    case Icon::Gear:
    case Icon::Power:
    case Icon::ZoomIn:
    case Icon::ZoomOut:
      return DrawTool(r, icon, cx, cy, h, lw, c);
    case Icon::Record:
    case Icon::Play:
    case Icon::Stop:
    case Icon::Share:
    case Icon::Trash:
      return DrawTake(r, icon, cx, cy, h, lw, c);
    case Icon::Mail:
    case Icon::Star:
    case Icon::Video:
    case Icon::Shield:
    case Icon::Document:
    case Icon::Grid:
    case Icon::Advert:
      return DrawLink(r, fonts, icon, cx, cy, h, lw, c);
    case Icon::None:
      return;
  }
}
}  // namespace

void PaintIcon(Raster& r, Fonts& f, const std::string& name, RGBA color) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  // No ground is painted here, and the icon takes 80% of the shorter side.
  DrawIcon(r, f, IconFor(name), w / 2, h / 2, std::min(w, h) * 0.8f, color);
}

// The octave coupler: a key tied to its octave by an arc, and a lamp that is lit while
// the coupler is on.
void PaintCoupler(Raster& r, Fonts& f, float u, bool on) {
  const float w = static_cast<float>(r.width());
  // While off, the sign and the word share this dimmed cream; while on, the sign switches to lit
  // brass.
  RGBA ink = on ? kCream : Shade(kCream, 0.68f);
  // "8va", the score's mark for an octave up, is what the coupler adds.
  PaintControl(r, f, u, on ? PlateEdge{kBrassLit, 1.6f} : kOffEdge, [&](float cx, float cy, float s) {
    WriteText(r, f, "8va", cx, cy, s * 0.62f, true, on ? kBrassLit : ink, s * 1.5f);
  }, "Coupler", ink);
  // The lamp, in the plate's top right corner.
  float lx = w - 13 * u, ly = 13 * u;
  // The lamp comes after PaintControl, whose plate would cover it, and the faint halo comes before
  // the bulb so that the bulb stays bright.
  if (on) {
    r.Circle(lx, ly, 8 * u, WithAlpha(Hex(0xFFB020), 0.3f));
    r.Circle(lx, ly, 4.5f * u, Hex(0xFFD060));
  } else {
    r.Circle(lx, ly, 4.5f * u, Hex(0x3A2A1C));
    r.Ring(lx, ly, 4.5f * u, 0.6f * u, WithAlpha(kBrass, 0.6f));
  }
}

void PaintSoundButton(Raster& r, Fonts& f, float u) {
  // Three stop knobs in a row: the harmonium's own sign for its reeds.
  PaintControl(r, f, u, kButtonEdge, [&](float cx, float cy, float s) {
    // Squaring i lowers both outer knobs alike by 0.08s. With s = 100 the knobs sit 32 apart, the
    // outer ones 3 below the centre and the middle one 5 above it.
    for (int i = -1; i <= 1; ++i) {
      const float x = cx + static_cast<float>(i) * s * 0.32f;
      r.Line({x, cy + s * 0.1f}, {x, cy + s * 0.42f}, std::max(1.0f, s * 0.05f), kCream);
      r.Circle(x, cy - s * 0.05f + static_cast<float>(i * i) * s * 0.08f, s * 0.13f, kBrassLit);
    }
  }, "Sound", kCream);
}

void PaintSoundControl(Raster& r, float u, bool on) {
  // Only the plate and its edge are painted, with no sign or word, hence no fonts among the
  // parameters.
  PaintPlate(r, u, on ? PlateEdge{kBrassLit, 1.8f} : kOffEdge);
}

void PaintRecordButton(Raster& r, Fonts& f, float u, bool on) {
  // The two states differ in edge, sign and word, so each makes its own PaintControl call; the lit
  // one lays a translucent halo under the dot.
  if (on) {
    PaintControl(r, f, u, {Hex(0xFF5A4E), 1.6f}, [&](float cx, float cy, float s) {
      r.Circle(cx, cy, s * 0.42f, WithAlpha(Hex(0xFF3B30), 0.3f));
      r.Circle(cx, cy, s * 0.3f, Hex(0xFF3B30));
    }, "REC", Hex(0xFFD9D4));
  } else {
    PaintControl(r, f, u, kOffEdge, [&](float cx, float cy, float s) {
      r.Circle(cx, cy, s * 0.3f, Hex(0xA3362B));
      r.Ring(cx, cy, s * 0.38f, s * 0.03f, Shade(kCream, 0.8f));
    }, "Rec", Shade(kCream, 0.8f));
  }
}

void PaintNoteMode(Raster& r, Fonts& f, float u, NoteMode mode) {
  // The word passed at the end is empty, so PaintControl takes its last layout and centres the
  // sign whatever the plate's shape.
  PaintControl(r, f, u, kButtonEdge, [&](float cx, float cy, float s) {
    if (mode == NoteMode::Western) return WriteText(r, f, "C D E", cx, cy, s * 0.42f, true, kCream, s * 1.1f);
    if (mode == NoteMode::Indian) return WriteText(r, f, "Sa Re", cx, cy, s * 0.42f, true, kCream, s * 1.1f);
    // A quaver, struck through.
    float h = s / 2;
    RGBA ink = Shade(kCream, 0.85f);
    // The head's right side reaches cx + 0.02h (-0.22h + 0.24h), so it touches the stem drawn at
    // cx.
    r.Circle(cx - h * 0.22f, cy + h * 0.38f, h * 0.24f, ink);
    r.Line({cx, cy + h * 0.36f}, {cx, cy - h * 0.62f}, s * 0.045f, ink);
    r.Line({cx, cy - h * 0.62f}, {cx + h * 0.38f, cy - h * 0.22f}, s * 0.05f, ink);
    // Last, so that the stroke crosses over the note.
    r.Line({cx - s * 0.4f, cy + s * 0.4f}, {cx + s * 0.4f, cy - s * 0.4f}, s * 0.05f, Hex(0xE26A4A));
  }, "", kCream);
}

void PaintAdvert(Raster& r, Fonts& f, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, std::min(w, h) * 0.12f); };
  // The blend averages both axes and so runs diagonally: 0 at the top left corner, 1 at the bottom
  // right.
  r.Fill(0, 0, w, h, box, [&](P2 p) { return Mix(Hex(0x2E5E4E), Hex(0x173A30), (p.x / w + p.y / h) / 2); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + u) - u; }, [&](P2) { return kBrassLit; });
  DrawIcon(r, f, Icon::Advert, w / 2, h / 2, std::min(w, h) * 0.7f, kCream);
}

void PaintButtonFace(Raster& r, Fonts& fonts, float unit, const ButtonFace& face) {
  const int width = r.width(), height = r.height();
  Icon icon = Icon::None;
  // The picture's name is tried first, and the object's name only if that gives no icon. Without
  // withIcon neither is tried, and the button ends as a bare plate.
  if (face.withIcon) icon = IconFor(face.picture);
  if (face.withIcon && icon == Icon::None) icon = IconFor(face.object);
  if (icon != Icon::None) {
    PaintControl(r, fonts, unit, kButtonEdge,
                 [&](float cx, float cy, float s) { DrawIcon(r, fonts, icon, cx, cy, s, kCream); }, "", kCream);
    return;
  }
  PaintPlate(r, unit, kButtonEdge);
  if (face.withIcon) {
    // No icon fits the name: say what it is.
    std::string caption = Caption(face.object);
    const std::string suffix = " Button";
    // The strict size test keeps a caption that is nothing but the suffix from becoming empty.
    // "Help Button" is cut to "Help".
    if (caption.size() > suffix.size() && caption.compare(caption.size() - suffix.size(), suffix.size(), suffix) == 0)
      caption.resize(caption.size() - suffix.size());
    WriteText(r, fonts, caption, width / 2.0f, height / 2.0f, std::min(height * 0.34f, 18 * unit), true, kCream,
              width * 0.86f);
  }
}

}  // namespace art
