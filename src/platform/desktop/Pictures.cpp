#include "platform/desktop/Pictures.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Raster.h"

namespace desktop {
namespace {

constexpr float kPi = 3.14159265f;

// The palette: dark lacquered wood, brass trim, ivory.
const RGBA kCream = Hex(0xF4E7C9);
const RGBA kBrass = Hex(0xC9A15A);
const RGBA kBrassLit = Hex(0xF2C35E);
const RGBA kPlateTop = Hex(0x5E3D25);
const RGBA kPlateBottom = Hex(0x33200F);

float Smoothstep(float a, float b, float x) {
  float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Writes `text` centred on (cx, cy), at most maxWidth wide (it shrinks to fit).
void Write(Raster& r, Fonts& fonts, const std::string& text, float cx, float cy, float pixels, bool bold,
           RGBA color, float maxWidth) {
  if (text.empty() || pixels < 4) return;
  TTF_Font* font = fonts.Get(static_cast<int>(std::lround(pixels)), bold);
  if (!font) return;
  int tw = 0, th = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &tw, &th) != 0) return;
  if (tw > maxWidth && maxWidth > 0) {
    float shrunk = pixels * maxWidth / static_cast<float>(tw);
    if (shrunk < 4) return;
    font = fonts.Get(static_cast<int>(std::floor(shrunk)), bold);
    if (!font) return;
  }
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return;
  r.Stamp(s, static_cast<int>(std::lround(cx - s->w / 2.0f)), static_cast<int>(std::lround(cy - s->h / 2.0f)), color);
  SDL_FreeSurface(s);
}

// ---- wood -------------------------------------------------------------------------

RGBA WoodAt(float X, float Y) {
  // X, Y in design units. Long horizontal grain with slow rings and fine fibres.
  float warp = Noise(X * 0.004f, Y * 0.02f, 7) * 5.0f + Noise(X * 0.0015f, Y * 0.008f, 3) * 3.0f;
  float rings = std::sin((Y * 0.035f + warp) * 2 * kPi);
  float fibre = Noise(X * 0.015f, Y * 0.6f, 11);
  float pores = Noise(X * 0.08f, Y * 1.7f, 5);
  RGBA dark = Hex(0x3A1D0E), light = Hex(0x70401F);
  RGBA c = Mix(dark, light, 0.5f + 0.32f * rings);
  return Shade(c, 0.86f + 0.18f * fibre - 0.05f * Smoothstep(0.75f, 0.95f, pores));
}

void PaintWoodFrame(Raster& r, float unit) {
  const int w = r.width(), h = r.height();
  const float bevel = 10 * unit;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBA c = WoodAt(x / unit, y / unit);
      float dx = (x + 0.5f) / w * 2 - 1, dy = (y + 0.5f) / h * 2 - 1;
      float vignette = 1 - 0.28f * (dx * dx * 0.6f + dy * dy);
      c = Shade(c, vignette);
      // Raised edge: light from the top left.
      float edge = std::min({static_cast<float>(x), static_cast<float>(y), static_cast<float>(w - 1 - x),
                             static_cast<float>(h - 1 - y)});
      if (edge < bevel) {
        float t = 1 - edge / bevel;
        bool lit = (x < bevel && x <= y && x <= h - 1 - y) || (y < bevel && y <= x && y <= w - 1 - x);
        c = lit ? Mix(c, Hex(0xB07A48), 0.35f * t) : Shade(c, 1 - 0.45f * t);
      }
      r.Blend(x, y, c, 1);
    }
  }
}

// ---- keys -------------------------------------------------------------------------

void PaintWhiteKey(Raster& r, float u, bool pressed) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = 6 * u;
  const float lip = (pressed ? 8 : 16) * u;
  RGBA top = pressed ? Hex(0xD6AE6A) : Hex(0xEADFC6);
  RGBA mid = pressed ? Hex(0xF1CD8C) : Hex(0xFFFAEE);
  RGBA low = pressed ? Hex(0xEBC27C) : Hex(0xF7EFDC);
  auto body = [&](P2 p) { return sdf::Box(p, 0, -radius * 2, w, h + radius * 2, radius); };
  r.Fill(0, 0, w, h, body, [&](P2 p) {
    float t = p.y / h;
    RGBA c = t < 0.25f ? Mix(top, mid, t / 0.25f) : Mix(mid, low, (t - 0.25f) / 0.75f);
    float grain = Noise(p.x / u * 0.08f, p.y / u * 0.9f, 21) - 0.5f;
    c = Shade(c, 1 + grain * 0.035f);
    // The pushed-in key lies in the shadow of the felt rail above it.
    float shadowDepth = (pressed ? 40 : 22) * u;
    if (p.y < shadowDepth) {
      float s = 1 - p.y / shadowDepth;
      c = Shade(c, 1 - (pressed ? 0.38f : 0.26f) * s * s);
    }
    // Rounded sides catch the light on the left and fall off on the right.
    float fromLeft = p.x / u, fromRight = (w - p.x) / u;
    if (fromLeft < 3) c = Mix(c, Hex(0xFFFFFF), 0.45f * (1 - fromLeft / 3));
    if (fromRight < 4) c = Shade(c, 1 - 0.16f * (1 - fromRight / 4));
    return c;
  });
  // The key's front face.
  float lipTop = h - lip;
  r.Fill(0, lipTop, w, h, [&](P2 p) { return std::max(body(p), lipTop - p.y); }, [&](P2 p) {
    float t = (p.y - lipTop) / lip;
    return Mix(pressed ? Hex(0xD9AE68) : Hex(0xE6D8BA), pressed ? Hex(0xB98C4C) : Hex(0xC9B996), t);
  });
  r.Fill(0, lipTop - u, w, lipTop + u, [&](P2 p) { return std::max(body(p), std::fabs(p.y - lipTop) - 0.6f * u); },
         [&](P2) { return WithAlpha(Hex(0x8C7A58), 0.55f); });
  if (pressed) {
    // A warm glow along the key: clearly lit while it sounds.
    r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(body(p) + 2.5f * u) - 1.6f * u; },
           [&](P2) { return WithAlpha(Hex(0xE08A1E), 0.55f); });
  }
}

void PaintBlackKey(Raster& r, float u, bool pressed) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float front = (pressed ? 12 : 26) * u;
  auto body = [&](P2 p) { return sdf::Box(p, 0, -8 * u, w, h + 8 * u, 4 * u); };
  r.Fill(0, 0, w, h, body, [&](P2 p) {
    // Side bevels: lit on the left, in shadow on the right.
    float t = p.x / w;
    if (t < 0.12f) return Mix(Hex(0x4A4038), Hex(0x221C17), t / 0.12f);
    if (t > 0.88f) return Mix(Hex(0x15110E), Hex(0x050403), (t - 0.88f) / 0.12f);
    return Hex(0x16120F);
  });
  const float sx = w * 0.12f, sw = w * 0.76f, surfaceBottom = h - front;
  auto surface = [&](P2 p) { return sdf::Box(p, sx, -6 * u, sw, surfaceBottom + 6 * u, 3 * u); };
  RGBA a = pressed ? Hex(0x8A5E2E) : Hex(0x342C26);
  RGBA b = pressed ? Hex(0x4A3016) : Hex(0x141010);
  r.Fill(sx, 0, sx + sw, surfaceBottom, surface, [&](P2 p) {
    float t = p.y / surfaceBottom;
    RGBA c = Mix(a, b, std::sqrt(t));
    // A gloss band near the top, as on lacquered keys.
    float gloss = Smoothstep(0.02f, 0.10f, t) * (1 - Smoothstep(0.16f, 0.34f, t));
    return Mix(c, Hex(0xFFFFFF), 0.10f * gloss);
  });
  // Highlight stroke along the left of the surface.
  r.Line({sx + sw * 0.18f, 10 * u}, {sx + sw * 0.18f, surfaceBottom - 14 * u}, 0.9f * u,
         WithAlpha(Hex(0xFFFFFF), pressed ? 0.10f : 0.13f));
  // Front face, slanting down to the white keys.
  r.Fill(0, surfaceBottom, w, h, [&](P2 p) { return std::max(body(p), surfaceBottom - p.y); }, [&](P2 p) {
    float t = (p.y - surfaceBottom) / front;
    return Mix(pressed ? Hex(0x6A4828) : Hex(0x3A322B), pressed ? Hex(0x3A2614) : Hex(0x1C1713), t);
  });
  if (pressed)
    r.Fill(sx - u, 0, sx + sw + u, surfaceBottom + u, [&](P2 p) { return std::fabs(surface(p)) - 1.1f * u; },
           [&](P2) { return WithAlpha(Hex(0xF0A040), 0.7f); });
}

// ---- scroll bar -------------------------------------------------------------------

// 23 white keys from C3 to D6, as the scroll bar's overview of the keyboard.
constexpr int kOverviewWhiteKeys = 23;
bool BlackAfterWhite(int i) {
  int inOctave = i % 7;  // C D E F G A B
  return i < kOverviewWhiteKeys - 1 && inOctave != 2 && inOctave != 6;
}

void PaintScrollbarTrack(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(h * 0.3f, 14 * u);
  auto groove = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, groove, [&](P2 p) {
    float t = p.y / h;
    return Mix(Hex(0x120A05), Hex(0x2A180C), t);
  });
  const float inset = std::min(6.0f * u, h * 0.12f);
  const float y0 = inset + 2 * u, y1 = h - inset - 2 * u;
  const float kw = w / kOverviewWhiteKeys;
  for (int i = 0; i < kOverviewWhiteKeys; ++i) {
    float x0 = i * kw + 0.5f * u, x1 = (i + 1) * kw - 0.5f * u;
    r.Fill(x0, y0, x1, y1, [&](P2 p) { return std::max(groove(p) + 2 * u, sdf::Box(p, x0, y0, x1 - x0, y1 - y0, 1.5f * u)); },
           [&](P2 p) { return Mix(Hex(0x9C927E), Hex(0x7E7462), (p.y - y0) / (y1 - y0)); });
  }
  const float bh = (y1 - y0) * 0.6f, bw = kw * 0.58f;
  for (int i = 0; i < kOverviewWhiteKeys; ++i) {
    if (!BlackAfterWhite(i)) continue;
    float cx = (i + 1) * kw;
    r.RoundRect(cx - bw / 2, y0 - u, bw, bh + u, 1.2f * u, Hex(0x1A120C));
  }
  // Inner shadow along the top of the groove.
  r.Fill(0, 0, w, h * 0.5f, groove, [&](P2 p) { return WithAlpha(Hex(0x000000), 0.45f * (1 - p.y / (h * 0.5f))); });
}

void PaintScrollbarHandle(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(8 * u, std::min(w, h) / 2);
  auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, box, [&](P2 p) { return WithAlpha(Mix(Hex(0xFFF6DC), Hex(0xF2D9A0), p.y / h), 0.34f); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + 1.6f * u) - 1.6f * u; },
         [&](P2 p) { return Mix(kBrassLit, Hex(0xA8782E), p.y / h); });
  // Grip ridges in the middle, so it reads as something to take hold of.
  float cx = w / 2, cy = h / 2, gh = std::min(h * 0.42f, 22 * u);
  for (int i = -1; i <= 1; ++i) {
    float x = cx + i * 5 * u;
    r.Line({x, cy - gh / 2}, {x, cy + gh / 2}, 1.1f * u, WithAlpha(Hex(0x6B4A1C), 0.9f));
  }
}

// ---- plates and icons ---------------------------------------------------------------

void PaintPlate(Raster& r, float u, RGBA border, float borderWidth) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min(w, h) * 0.22f;
  auto box = [&](P2 p) { return sdf::Box(p, u, u, w - 2 * u, h - 2 * u, radius); };
  r.Fill(0, 0, w, h, box, [&](P2 p) {
    RGBA c = Mix(kPlateTop, kPlateBottom, p.y / h);
    return Shade(c, 0.94f + 0.1f * Noise(p.x / u * 0.03f, p.y / u * 0.5f, 17));
  });
  // A soft highlight on the upper half.
  r.Fill(0, 0, w, h * 0.5f, [&](P2 p) { return box(p) + 2 * u; },
         [&](P2 p) { return WithAlpha(Hex(0xFFFFFF), 0.07f * (1 - p.y / (h * 0.5f))); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + borderWidth) - borderWidth; },
         [&](P2) { return border; });
}

enum class Icon {
  None, Close, Check, Menu, Gear, Power, ZoomIn, ZoomOut, Up, Down, List, Record, Play, Stop, Share, Trash,
  Mail, Star, Video, Shield, Document, Grid, Advert
};

Icon IconFor(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
  if (has("close") || has("cancel")) return Icon::Close;
  if (has("confirm") || has("ok") || has("yes")) return Icon::Check;
  if (has("advert") || has("adbutton")) return Icon::Advert;
  if (has("exit") || has("quit")) return Icon::Power;
  if (has("setting")) return Icon::Gear;
  if (has("zoomin")) return Icon::ZoomIn;
  if (has("zoomout")) return Icon::ZoomOut;
  if (has("up") && !has("popup")) return Icon::Up;
  if (has("down")) return Icon::Down;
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
  if (has("eula") || has("terms")) return Icon::Document;
  if (has("otherapp") || has("apps")) return Icon::Grid;
  if (has("open") || has("menu")) return Icon::Menu;
  return Icon::None;
}

// Draws the icon in the square of side s centred on (cx, cy).
void DrawIcon(Raster& r, Fonts& fonts, Icon icon, float cx, float cy, float s, RGBA c) {
  const float lw = std::max(1.0f, s * 0.075f);
  const float h = s / 2;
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
      for (int i = -1; i <= 1; ++i) r.Line({cx - h * 0.6f, cy + i * h * 0.45f}, {cx + h * 0.6f, cy + i * h * 0.45f}, lw, c);
      break;
    case Icon::Gear: {
      for (int i = 0; i < 8; ++i) {
        // Square teeth, slightly narrower at the tip.
        float a = i * kPi / 4, ca = std::cos(a), sa = std::sin(a);
        float inner = h * 0.45f, outer = h * 0.78f, wIn = h * 0.17f, wOut = h * 0.13f;
        r.Polygon({{cx + ca * inner - sa * wIn, cy + sa * inner + ca * wIn},
                   {cx + ca * outer - sa * wOut, cy + sa * outer + ca * wOut},
                   {cx + ca * outer + sa * wOut, cy + sa * outer - ca * wOut},
                   {cx + ca * inner + sa * wIn, cy + sa * inner - ca * wIn}},
                  c);
      }
      r.Circle(cx, cy, h * 0.55f, c);
      r.Circle(cx, cy, h * 0.22f, Mix(kPlateTop, kPlateBottom, 0.5f));
      break;
    }
    case Icon::Power:
      r.Fill(cx - h, cy - h, cx + h, cy + h,
             [&](P2 p) {
               float ring = std::fabs(sdf::Circle(p, cx, cy, h * 0.6f)) - lw;
               // A gap at the top for the stem.
               float gap = -(std::fabs(p.x - cx) - h * 0.28f);
               return p.y < cy ? std::max(ring, gap) : ring;
             },
             [&](P2) { return c; });
      r.Line({cx, cy - h * 0.8f}, {cx, cy - h * 0.1f}, lw, c);
      break;
    case Icon::ZoomIn:
    case Icon::ZoomOut: {
      float mx = cx - h * 0.15f, my = cy - h * 0.15f, mr = h * 0.5f;
      r.Ring(mx, my, mr, lw * 0.6f, c);
      r.Line({mx + mr * 0.75f, my + mr * 0.75f}, {cx + h * 0.75f, cy + h * 0.75f}, lw * 1.2f, c);
      r.Line({mx - mr * 0.48f, my}, {mx + mr * 0.48f, my}, lw * 0.6f, c);
      if (icon == Icon::ZoomIn) r.Line({mx, my - mr * 0.48f}, {mx, my + mr * 0.48f}, lw * 0.6f, c);
      break;
    }
    case Icon::Up:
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
    case Icon::Record:
      r.Circle(cx, cy, h * 0.5f, Hex(0xE53935));
      r.Ring(cx, cy, h * 0.68f, lw * 0.6f, c);
      break;
    case Icon::Play:
      r.Polygon({{cx - h * 0.4f, cy - h * 0.6f}, {cx + h * 0.62f, cy}, {cx - h * 0.4f, cy + h * 0.6f}}, c);
      break;
    case Icon::Stop:
      r.RoundRect(cx - h * 0.5f, cy - h * 0.5f, h, h, lw, c);
      break;
    case Icon::Share: {
      P2 a{cx + h * 0.5f, cy - h * 0.5f}, b{cx - h * 0.5f, cy}, d{cx + h * 0.5f, cy + h * 0.5f};
      r.Line(a, b, lw * 0.8f, c);
      r.Line(b, d, lw * 0.8f, c);
      for (P2 q : {a, b, d}) r.Circle(q.x, q.y, h * 0.2f, c);
      break;
    }
    case Icon::Trash:
      r.Line({cx - h * 0.6f, cy - h * 0.45f}, {cx + h * 0.6f, cy - h * 0.45f}, lw, c);
      r.Line({cx - h * 0.18f, cy - h * 0.62f}, {cx + h * 0.18f, cy - h * 0.62f}, lw, c);
      r.Polygon({{cx - h * 0.45f, cy - h * 0.3f}, {cx + h * 0.45f, cy - h * 0.3f}, {cx + h * 0.35f, cy + h * 0.68f},
                 {cx - h * 0.35f, cy + h * 0.68f}},
                c);
      for (int i = -1; i <= 1; ++i)
        r.Line({cx + i * h * 0.2f, cy - h * 0.12f}, {cx + i * h * 0.17f, cy + h * 0.5f}, lw * 0.5f, kPlateBottom);
      break;
    case Icon::Mail:
      r.Fill(cx - h, cy - h, cx + h, cy + h,
             [&](P2 p) { return std::fabs(sdf::Box(p, cx - h * 0.7f, cy - h * 0.48f, h * 1.4f, h * 0.96f, lw)) - lw * 0.6f; },
             [&](P2) { return c; });
      r.Line({cx - h * 0.62f, cy - h * 0.38f}, {cx, cy + h * 0.1f}, lw * 0.7f, c);
      r.Line({cx + h * 0.62f, cy - h * 0.38f}, {cx, cy + h * 0.1f}, lw * 0.7f, c);
      break;
    case Icon::Star: {
      std::vector<P2> pts;
      for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + i * kPi / 5;
        float rr = (i % 2 == 0) ? h * 0.75f : h * 0.32f;
        pts.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr + h * 0.06f});
      }
      r.Polygon(pts, c);
      break;
    }
    case Icon::Video:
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
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          r.RoundRect(cx - h * 0.62f + i * h * 0.7f, cy - h * 0.62f + j * h * 0.7f, h * 0.54f, h * 0.54f, lw, c);
      break;
    case Icon::Advert:
      r.RoundRect(cx - h * 0.8f, cy - h * 0.5f, h * 1.6f, h, h * 0.2f, kBrassLit);
      Write(r, fonts, "AD", cx, cy, h * 0.75f, true, kPlateBottom, h * 1.4f);
      break;
    case Icon::None:
      break;
  }
}

// A plate with an icon and an optional word: side by side when the plate is wide,
// stacked when it is tall enough, the icon alone when small.
void PlateWithIcon(Raster& r, Fonts& fonts, float u, const std::function<void(float, float, float)>& icon,
                   const std::string& word, RGBA wordColor) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float pad = std::min(w, h) * 0.14f;
  if (!word.empty() && w >= h * 2.2f) {
    float s = h - 2 * pad;
    icon(pad + s / 2 + pad * 0.5f, h / 2, s);
    float textLeft = pad * 2 + s;
    Write(r, fonts, word, (textLeft + w - pad) / 2, h / 2, std::min(h * 0.36f, 22 * u), true, wordColor,
          w - textLeft - pad);
  } else if (!word.empty() && h >= 56 * u) {
    float s = (h - 2 * pad) * 0.62f;
    icon(w / 2, pad + s / 2, s);
    Write(r, fonts, word, w / 2, h - pad - (h - 2 * pad) * 0.17f, std::min(h * 0.19f, 16 * u), true, wordColor,
          w - 2 * pad);
  } else {
    float s = std::min(w, h) - 2 * pad;
    icon(w / 2, h / 2, s);
  }
}

void PaintLabelledPlate(Raster& r, Fonts& fonts, float u, const std::string& name) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min({w, h, 24 * u}) * 0.3f;
  auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, box, [&](P2 p) { return WithAlpha(Mix(Hex(0x6F645A), Hex(0x574D44), p.y / h), 0.92f); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + u) - u; }, [&](P2) { return Hex(0xA89A8A); });
  std::string caption = Caption(name.empty() ? std::string("picture") : name);
  // Big panels carry their name small in a corner; small plates in the middle.
  if (w > 320 * u && h > 160 * u) {
    float px = 16 * u;
    TTF_Font* font = fonts.Get(static_cast<int>(px));
    int tw = 0, th = 0;
    if (font && TTF_SizeUTF8(font, caption.c_str(), &tw, &th) == 0)
      Write(r, fonts, caption, 12 * u + tw / 2.0f, 10 * u + th / 2.0f, px, false, Hex(0xEFE6DA), w - 24 * u);
  } else {
    Write(r, fonts, caption, w / 2, h / 2, std::min(h * 0.4f, 18 * u), false, Hex(0xEFE6DA), w * 0.9f);
  }
}

// The octave coupler: a key tied to its octave by an arc, and a lamp that is lit while
// the coupler is on.
void PaintCoupler(Raster& r, Fonts& f, float u, bool on) {
  const float w = static_cast<float>(r.width());
  PaintPlate(r, u, on ? kBrassLit : WithAlpha(kBrass, 0.7f), (on ? 1.6f : 1.0f) * u);
  RGBA ink = on ? kCream : Shade(kCream, 0.68f);
  // "8va", the score's mark for an octave up, is what the coupler adds.
  PlateWithIcon(r, f, u, [&](float cx, float cy, float s) {
    Write(r, f, "8va", cx, cy, s * 0.62f, true, on ? kBrassLit : ink, s * 1.5f);
  }, "Coupler", ink);
  // The lamp, in the plate's top right corner.
  float lx = w - 13 * u, ly = 13 * u;
  if (on) {
    r.Circle(lx, ly, 8 * u, WithAlpha(Hex(0xFFB020), 0.3f));
    r.Circle(lx, ly, 4.5f * u, Hex(0xFFD060));
  } else {
    r.Circle(lx, ly, 4.5f * u, Hex(0x3A2A1C));
    r.Ring(lx, ly, 4.5f * u, 0.6f * u, WithAlpha(kBrass, 0.6f));
  }
}

// The bar along the top: darker lacquered wood with a brass rail along its foot.
void PaintBar(Raster& r, float u) {
  const int w = r.width(), h = r.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      RGBA c = Shade(WoodAt(x / u + 311, y / u + 57), 0.62f);
      float t = (y + 0.5f) / h;
      c = Mix(c, Hex(0xFFFFFF), 0.06f * (1 - t));
      r.Blend(x, y, c, 1);
    }
  }
  float rail = 3 * u;
  r.Fill(0, h - rail, static_cast<float>(w), static_cast<float>(h), [&](P2 p) { return (h - rail) - p.y; },
         [&](P2 p) { return Mix(kBrassLit, Hex(0x8A6128), (p.y - (h - rail)) / rail); });
  r.Fill(0, h - rail - 2 * u, static_cast<float>(w), h - rail, [&](P2 p) { return (h - rail - 2 * u) - p.y; },
         [&](P2) { return WithAlpha(Hex(0x000000), 0.35f); });
}

// Panels, dialogs and notices: parchment in a wooden frame with a brass line, so the
// app's default dark label text reads well on it.
void PaintPanel(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  const float radius = std::min({w, h, 60 * u}) * 0.25f;
  const float frame = std::min(8 * u, std::min(w, h) * 0.1f);
  auto outer = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, radius); };
  r.Fill(0, 0, w, h, outer, [&](P2 p) { return Shade(WoodAt(p.x / u + 97, p.y / u + 13), 0.8f); });
  auto inner = [&](P2 p) { return outer(p) + frame; };
  r.Fill(0, 0, w, h, inner, [&](P2 p) {
    RGBA c = Mix(Hex(0xF6EDD8), Hex(0xEBDDBF), p.y / h);
    return Shade(c, 0.97f + 0.05f * Noise(p.x / u * 0.05f, p.y / u * 0.05f, 29));
  });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(inner(p)) - 0.9f * u; }, [&](P2) { return kBrass; });
}

// A row of a list on a panel.
void PaintRow(Raster& r, float u) {
  const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
  auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, std::min(10 * u, h / 3)); };
  r.Fill(0, 0, w, h, box, [&](P2 p) { return Mix(Hex(0xE9DBBD), Hex(0xDCCCA9), p.y / h); });
  r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + 0.7f * u) - 0.7f * u; },
         [&](P2) { return WithAlpha(Hex(0x9C7A45), 0.7f); });
}

enum class Backdrop { None, Bar, Panel, Row };

Backdrop BackdropFor(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](const char* word) {
    std::string w = word;
    return name.size() >= w.size() && name.compare(name.size() - w.size(), w.size(), w) == 0;
  };
  if (name.find("button") != std::string::npos || name.find("icon") != std::string::npos) return Backdrop::None;
  if (ends("bar") || ends("barbackground")) return Backdrop::Bar;
  if (ends("row")) return Backdrop::Row;
  if (ends("panel") || ends("dialog") || ends("notice") || ends("popup") || ends("background") || ends("window"))
    return Backdrop::Panel;
  return Backdrop::None;
}

using Painter = std::function<void(Raster&, Fonts&, float)>;

const std::map<std::string, Painter>& Painters() {
  static const std::map<std::string, Painter> painters = {
      {"woodFrame", [](Raster& r, Fonts&, float u) { PaintWoodFrame(r, u); }},
      {"whiteKey", [](Raster& r, Fonts&, float u) { PaintWhiteKey(r, u, false); }},
      {"whiteKeyPressed", [](Raster& r, Fonts&, float u) { PaintWhiteKey(r, u, true); }},
      {"blackKey", [](Raster& r, Fonts&, float u) { PaintBlackKey(r, u, false); }},
      {"blackKeyPressed", [](Raster& r, Fonts&, float u) { PaintBlackKey(r, u, true); }},
      {"scrollbarTrack", [](Raster& r, Fonts&, float u) { PaintScrollbarTrack(r, u); }},
      {"scrollbarHandle", [](Raster& r, Fonts&, float u) { PaintScrollbarHandle(r, u); }},
      {"coupleBtnOn", [](Raster& r, Fonts& f, float u) { PaintCoupler(r, f, u, true); }},
      {"coupleBtnOff", [](Raster& r, Fonts& f, float u) { PaintCoupler(r, f, u, false); }},
      {"recordingOn",
       [](Raster& r, Fonts& f, float u) {
         PaintPlate(r, u, Hex(0xFF5A4E), 1.6f * u);
         PlateWithIcon(r, f, u, [&](float cx, float cy, float s) {
           r.Circle(cx, cy, s * 0.42f, WithAlpha(Hex(0xFF3B30), 0.3f));
           r.Circle(cx, cy, s * 0.3f, Hex(0xFF3B30));
         }, "REC", Hex(0xFFD9D4));
       }},
      {"recordingOff",
       [](Raster& r, Fonts& f, float u) {
         PaintPlate(r, u, WithAlpha(kBrass, 0.7f), 1.0f * u);
         PlateWithIcon(r, f, u, [&](float cx, float cy, float s) {
           r.Circle(cx, cy, s * 0.3f, Hex(0xA3362B));
           r.Ring(cx, cy, s * 0.38f, s * 0.03f, Shade(kCream, 0.8f));
         }, "Rec", Shade(kCream, 0.8f));
       }},
      {"westernNote",
       [](Raster& r, Fonts& f, float u) {
         PaintPlate(r, u, kBrass, 1.2f * u);
         PlateWithIcon(r, f, u, [&](float cx, float cy, float s) { Write(r, f, "C D E", cx, cy, s * 0.42f, true, kCream, s * 1.1f); },
                       "", kCream);
       }},
      {"indianNote",
       [](Raster& r, Fonts& f, float u) {
         PaintPlate(r, u, kBrass, 1.2f * u);
         PlateWithIcon(r, f, u, [&](float cx, float cy, float s) { Write(r, f, "Sa Re", cx, cy, s * 0.42f, true, kCream, s * 1.1f); },
                       "", kCream);
       }},
      {"noMusicNote",
       [](Raster& r, Fonts& f, float u) {
         PaintPlate(r, u, kBrass, 1.2f * u);
         PlateWithIcon(r, f, u, [&](float cx, float cy, float s) {
           // A quaver, struck through.
           float h = s / 2;
           RGBA ink = Shade(kCream, 0.85f);
           r.Circle(cx - h * 0.22f, cy + h * 0.38f, h * 0.24f, ink);
           r.Line({cx, cy + h * 0.36f}, {cx, cy - h * 0.62f}, s * 0.045f, ink);
           r.Line({cx, cy - h * 0.62f}, {cx + h * 0.38f, cy - h * 0.22f}, s * 0.05f, ink);
           r.Line({cx - s * 0.4f, cy + s * 0.4f}, {cx + s * 0.4f, cy - s * 0.4f}, s * 0.05f, Hex(0xE26A4A));
         }, "", kCream);
       }},
      {"advert",
       [](Raster& r, Fonts& f, float u) {
         const float w = static_cast<float>(r.width()), h = static_cast<float>(r.height());
         auto box = [&](P2 p) { return sdf::Box(p, 0, 0, w, h, std::min(w, h) * 0.12f); };
         r.Fill(0, 0, w, h, box, [&](P2 p) { return Mix(Hex(0x2E5E4E), Hex(0x173A30), (p.x / w + p.y / h) / 2); });
         r.Fill(0, 0, w, h, [&](P2 p) { return std::fabs(box(p) + u) - u; }, [&](P2) { return kBrassLit; });
         DrawIcon(r, f, Icon::Advert, w / 2, h / 2, std::min(w, h) * 0.7f, kCream);
         (void)u;
       }},
  };
  return painters;
}

SDL_Surface* Finish(const Raster& r) { return r.ToSurface(); }

}  // namespace

std::string Caption(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '_' || c == '-') {
      out += ' ';
      continue;
    }
    if (i > 0 && std::isupper(static_cast<unsigned char>(c)) && std::islower(static_cast<unsigned char>(name[i - 1])))
      out += ' ';
    out += c;
  }
  return out;
}

bool IsKnownPicture(const std::string& name) {
  return Painters().count(name) > 0 || BackdropFor(name) != Backdrop::None;
}

SDL_Surface* PaintPicture(const std::string& name, int width, int height, float unit, Fonts& fonts) {
  Raster r(width, height);
  unit = std::max(unit, 0.05f);
  auto it = Painters().find(name);
  if (it != Painters().end()) {
    it->second(r, fonts, unit);
    return Finish(r);
  }
  switch (BackdropFor(name)) {
    case Backdrop::Bar: PaintBar(r, unit); break;
    case Backdrop::Panel: PaintPanel(r, unit); break;
    case Backdrop::Row: PaintRow(r, unit); break;
    case Backdrop::None: PaintLabelledPlate(r, fonts, unit, name); break;
  }
  return Finish(r);
}

SDL_Surface* PaintButtonPlate(const std::string& pictureName, const std::string& objectName, bool withIcon,
                              int width, int height, float unit, Fonts& fonts) {
  Raster r(width, height);
  unit = std::max(unit, 0.05f);
  PaintPlate(r, unit, kBrass, 1.2f * unit);
  Icon icon = Icon::None;
  if (withIcon) icon = IconFor(pictureName);
  if (withIcon && icon == Icon::None) icon = IconFor(objectName);
  if (icon != Icon::None) {
    PlateWithIcon(r, fonts, unit, [&](float cx, float cy, float s) { DrawIcon(r, fonts, icon, cx, cy, s, kCream); }, "",
                  kCream);
  } else if (withIcon) {
    // No icon fits the name: say what it is.
    std::string caption = Caption(objectName);
    const std::string suffix = " Button";
    if (caption.size() > suffix.size() && caption.compare(caption.size() - suffix.size(), suffix.size(), suffix) == 0)
      caption.resize(caption.size() - suffix.size());
    Write(r, fonts, caption, width / 2.0f, height / 2.0f, std::min(height * 0.34f, 18 * unit), true, kCream,
          width * 0.86f);
  }
  return Finish(r);
}

}  // namespace desktop
