// The app's pictures, as registered with the renderer: every one paints at any size,
// pressed looks differ clearly from the normal ones, and button faces carry their icon.
#include "platform/desktop/Pictures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Raster.h"
#include "scenes/Scenes.h"

namespace {
using desktop::RGBA;

// Measure weights each pixel's colour by its alpha, so a half transparent pixel counts half
// towards the mean. Channels run from 0 to 255. A null or wholly transparent surface leaves
// everything at 0.
struct Stats {
  double r = 0, g = 0, b = 0;  // mean colour of the opaque pixels
  double coverage = 0;         // share of pixels with any alpha
  double luma() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};

// Reads the surface as 32-bit pixels with alpha in the top byte, then red, green and blue. The
// surface stays the caller's to free.
Stats Measure(SDL_Surface* s) {
  Stats st;
  if (!s) return st;
  SDL_LockSurface(s);
  double weight = 0;
  long covered = 0;
  for (int y = 0; y < s->h; ++y) {
    // The pitch is in bytes and may exceed four times the width, so the row is found on a byte
    // pointer before the cast.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      uint32_t v = row[x];
      // Alpha becomes a weight from 0 to 1. Pure red at alpha 128 adds 128 to the red sum and
      // 0.502 to the weight, and the division below brings it back to 255.
      double a = ((v >> 24) & 0xff) / 255.0;
      if (a > 0) ++covered;
      st.r += a * ((v >> 16) & 0xff);
      st.g += a * ((v >> 8) & 0xff);
      st.b += a * (v & 0xff);
      weight += a;
    }
  }
  SDL_UnlockSurface(s);
  // Without any visible pixel the weight is 0, and dividing would turn the means into NaN.
  if (weight > 0) {
    st.r /= weight;
    st.g /= weight;
    st.b /= weight;
  }
  st.coverage = static_cast<double>(covered) / (s->w * s->h);
  return st;
}

// Straight-line distance between the mean colours, from 0 to about 441. A difference of 15 in
// every channel gives about 26.
double Distance(const Stats& a, const Stats& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override { scenes::RegisterPictures(); }
  // Paints one picture, checks its size, measures it and frees it, so only the numbers outlive the
  // call. The checks are EXPECTs because an ASSERT cannot be used in a function that returns a
  // value.
  Stats Paint(const std::string& name, int w, int h, float unit) {
    SDL_Surface* s = desktop::PaintPicture(name, w, h, unit, fonts);
    EXPECT_NE(s, nullptr) << name;
    if (!s) return {};
    // A size of 0 still has to give a surface of one pixel.
    EXPECT_EQ(s->w, std::max(1, w));
    EXPECT_EQ(s->h, std::max(1, h));
    Stats st = Measure(s);
    SDL_FreeSurface(s);
    return st;
  }
  desktop::Fonts fonts;
};

TEST_F(PicturesTest, EveryPicturePaintsAtAnySize) {
  const char* names[] = {"woodFrame",   "whiteKey",     "whiteKeyPressed", "blackKey",    "blackKeyPressed",
                         "scrollbarTrack", "scrollbarHandle", "coupleBtnOn", "coupleBtnOff", "recordingOn",
                         "recordingOff", "westernNote",  "indianNote",      "noMusicNote", "advert",
                         "topBar",      "recordingsPanel", "recordingRow", "startupPlate", "dialogShade",
                         "dialogButton", "dialogButtonStrong", "dialogPanel", "exitDialog", "settingsBar",
                         "settingsRow", "unheardOfPicture"};
  const struct {
    int w, h;
    float unit;
  } sizes[] = {{101, 520, 1}, {34, 173, 0.33f}, {260, 1040, 2}, {1, 1, 1}, {0, 0, 1}, {400, 24, 1}};
  for (const char* name : names) {
    // The made-up name is the one exception: it is unknown, yet must paint and cover its area like
    // the others.
    EXPECT_TRUE(desktop::IsKnownPicture(name) || std::string(name) == "unheardOfPicture") << name;
    for (const auto& size : sizes) {
      SCOPED_TRACE(testing::Message() << name << " at " << size.w << "x" << size.h);
      Stats st = Paint(name, size.w, size.h, size.unit);
      // The 1x1 and 0x0 sizes are only checked for a surface of the right size; coverage is asked
      // of the other four.
      if (size.w >= 24 && size.h >= 24) {
        EXPECT_GT(st.coverage, 0.5) << "the picture is mostly drawn";
      }
    }
  }
  EXPECT_FALSE(desktop::IsKnownPicture("unheardOfPicture"));
}

TEST_F(PicturesTest, SettingsIconsDrawTheirSign) {
  for (const char* name : {"mailIcon", "rateIcon", "otherAppIcon", "privacyIcon", "eulaIcon", "advertIcon", "shareIcon",
                           "channelIcon", "exitIcon"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(desktop::IsKnownPicture(name));
    Stats st = Paint(name, 40, 40, 1);
    // Of the 1600 pixels, more than 128 and fewer than 1440 must be touched.
    EXPECT_GT(st.coverage, 0.08) << "an icon, not an empty square";
    EXPECT_LT(st.coverage, 0.9) << "an icon, not a filled square";
  }
}

TEST_F(PicturesTest, PressedKeysLookClearlyDifferent) {
  struct Case {
    const char* normal;
    const char* pressed;
    int w, h;
  };
  const Case cases[] = {{"whiteKey", "whiteKeyPressed", 101, 520}, {"blackKey", "blackKeyPressed", 65, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normal);
    Stats normal = Paint(c.normal, c.w, c.h, 1);
    Stats pressed = Paint(c.pressed, c.w, c.h, 1);
    EXPECT_GT(Distance(normal, pressed), 25) << "mean colours too close to tell apart";
  }
  // Ivory keys are light, black keys dark, whichever look they show.
  EXPECT_GT(Paint("whiteKey", 101, 520, 1).luma(), 200);
  // The pressed looks get looser limits, but a pressed white key (above 150) still stays lighter
  // than a pressed black one (below 120).
  EXPECT_GT(Paint("whiteKeyPressed", 101, 520, 1).luma(), 150);
  EXPECT_LT(Paint("blackKey", 65, 320, 1).luma(), 60);
  EXPECT_LT(Paint("blackKeyPressed", 65, 320, 1).luma(), 120);
}

TEST_F(PicturesTest, OnAndOffLooksDiffer) {
  const std::pair<const char*, const char*> pairs[] = {{"coupleBtnOn", "coupleBtnOff"}, {"recordingOn", "recordingOff"}};
  for (const auto& [on, off] : pairs) {
    SCOPED_TRACE(on);
    // Both looks are painted at the same size, because the loops below use the first surface's
    // width and height for both.
    SDL_Surface* a = desktop::PaintPicture(on, 136, 80, 1, fonts);
    SDL_Surface* b = desktop::PaintPicture(off, 136, 80, 1, fonts);
    ASSERT_TRUE(a && b);
    // Count pixels that differ noticeably.
    long differing = 0;
    SDL_LockSurface(a);
    SDL_LockSurface(b);
    for (int y = 0; y < a->h; ++y)
      for (int x = 0; x < a->w; ++x) {
        // Each surface uses its own pitch, divided by 4 to count in pixels instead of bytes.
        uint32_t p = static_cast<uint32_t*>(a->pixels)[y * a->pitch / 4 + x];
        uint32_t q = static_cast<uint32_t*>(b->pixels)[y * b->pitch / 4 + x];
        int d = 0;
        // Adds up the differences of all four channels, alpha included. The casts to int come
        // before the subtraction, which would wrap round in unsigned arithmetic. Three channels
        // off by 20 make 60, which does not count yet.
        for (int k = 0; k < 32; k += 8) d += std::abs(static_cast<int>((p >> k) & 0xff) - static_cast<int>((q >> k) & 0xff));
        if (d > 60) ++differing;
      }
    SDL_UnlockSurface(a);
    SDL_UnlockSurface(b);
    // That is under 2 percent of the 10880 pixels, so a small changed sign is enough.
    EXPECT_GT(differing, 200);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
}

TEST_F(PicturesTest, ButtonPlatesWithAndWithoutIcons) {
  // An icon plate has more ink than a bare one; a name without an icon is written out.
  auto ink = [&](const std::string& picture, const std::string& object, bool icon) {
    // Ink is measured as mean brightness, so a plate with more on it must come out lighter than
    // the bare one.
    SDL_Surface* s = desktop::PaintButtonPlate(picture, object, icon, 80, 80, 1, fonts);
    EXPECT_NE(s, nullptr);
    Stats st = Measure(s);
    SDL_FreeSurface(s);
    return st.luma();
  };
  double bare = ink("", "ZoomInButton", false);
  EXPECT_GT(ink("", "ZoomInButton", true), bare + 3);
  EXPECT_GT(ink("closeButton", "Whatever", true), bare + 3);
  // Writing the name out needs a font, so this check is left out where none could be had.
  if (fonts.available()) {
    EXPECT_GT(ink("", "FrobnicateButton", true), bare + 1) << "its name is written on it";
  }
}

}  // namespace
