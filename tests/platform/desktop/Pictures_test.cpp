// The renderer's picture registry: what the app registers is what gets painted, a name
// registered again replaces the old painter (start-up may run more than once in a
// process), and a name nobody paints still shows as a labelled plate.
#include "platform/desktop/Pictures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/Fonts.h"
#include "platform/desktop/Raster.h"

namespace {
using desktop::Raster;
using desktop::RGBA;

// Reads a packed 32-bit pixel. The pitch counts bytes, so it is divided by 4 to step in pixels:
// with a pitch of 80, (10, 5) is index 5 * 80 / 4 + 10 = 110. Nothing checks the range, so x and y
// must lie on the surface.
uint32_t Pixel(SDL_Surface* s, int x, int y) {
  return static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
}

// The colour at the surface's centre, then frees it.
uint32_t CentreOf(SDL_Surface* s) {
  EXPECT_NE(s, nullptr);
  // EXPECT_NE records a failure but carries on, so this return keeps a null surface from being
  // read. The opaque colours expected below never equal 0.
  if (!s) return 0;
  uint32_t v = Pixel(s, s->w / 2, s->h / 2);
  SDL_FreeSurface(s);
  return v;
}

// The colour is captured by value because the registry keeps the painter after this call returns.
desktop::Painter Solid(uint32_t rgb) {
  return [rgb](Raster& r, desktop::Fonts&, float) { r.Clear(desktop::Hex(rgb)); };
}

class PictureRegistry : public ::testing::Test {
 protected:
  uint32_t Paint(const std::string& name) { return CentreOf(desktop::PaintPicture(name, 20, 10, 1, fonts)); }
  desktop::Fonts fonts;
};

// The registry is reached through free functions and outlives the fixture, so the first check
// needs a name that nothing else registers.
TEST_F(PictureRegistry, PaintsWhatWasRegisteredAndTheLastRegistrationWins) {
  EXPECT_FALSE(desktop::IsKnownPicture("registryProbe"));
  desktop::RegisterPicture("registryProbe", Solid(0xFF0000));
  EXPECT_TRUE(desktop::IsKnownPicture("registryProbe"));
  EXPECT_EQ(Paint("registryProbe"), 0xFFFF0000u);
  desktop::RegisterPicture("registryProbe", Solid(0x0000FF));
  EXPECT_EQ(Paint("registryProbe"), 0xFF0000FFu);
}

TEST_F(PictureRegistry, FamiliesCoverTheNamesTheyMatchAfterTheExactNames) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  auto probeFamily = [](const std::string& name) { return name.rfind("familyProbe", 0) == 0; };
  desktop::RegisterPictureFamily("probes", probeFamily, Solid(0x00FF00));
  // Registered after the family and matched by it too, so the red below shows that order of
  // registration does not decide.
  desktop::RegisterPicture("familyProbeSpecial", Solid(0xFF0000));
  EXPECT_EQ(Paint("familyProbeAny"), 0xFF00FF00u);
  EXPECT_EQ(Paint("familyProbeSpecial"), 0xFFFF0000u) << "an exact name comes before its family";
  // The same family registered again replaces it rather than stacking a second one.
  desktop::RegisterPictureFamily("probes", probeFamily, Solid(0x0000FF));
  EXPECT_EQ(Paint("familyProbeAny"), 0xFF0000FFu);
  // A matcher that accepts nothing takes the family's place, which leaves its names unknown again.
  desktop::RegisterPictureFamily("probes", [](const std::string&) { return false; }, Solid(0));
  EXPECT_FALSE(desktop::IsKnownPicture("familyProbeAny"));
}

TEST_F(PictureRegistry, UnknownNamesAndButtonsWithoutAPainterShowAPlate) {
  desktop::SetButtonPainter(nullptr);
  // Both surfaces exist before the first pass of the loop, and each pass frees its own.
  for (SDL_Surface* s : {desktop::PaintPicture("unheardOfPicture", 60, 40, 1, fonts),
                         desktop::PaintButtonPlate("", "SomeButton", true, 60, 40, 1, fonts)}) {
    ASSERT_NE(s, nullptr);
    EXPECT_GT(Pixel(s, 30, 20) >> 24, 200u) << "the plate covers the picture";
    SDL_FreeSurface(s);
  }
}

TEST_F(PictureRegistry, TheButtonPainterGetsTheFace) {
  std::string picture, object;
  bool withIcon = false;
  // The lambda writes to this test's locals by reference, so the painter must be unset before they
  // go out of scope.
  desktop::SetButtonPainter([&](Raster& r, desktop::Fonts&, float, const desktop::ButtonFace& face) {
    picture = face.picture;
    object = face.object;
    withIcon = face.withIcon;
    r.Clear(desktop::Hex(0x00FF00));
  });
  EXPECT_EQ(CentreOf(desktop::PaintButtonPlate("closeIcon", "CloseButton", true, 30, 30, 1, fonts)), 0xFF00FF00u);
  EXPECT_EQ(picture, "closeIcon");
  EXPECT_EQ(object, "CloseButton");
  EXPECT_TRUE(withIcon);
  desktop::SetButtonPainter(nullptr);
}

TEST(Caption, SplitsNames) {
  // A space goes in where a capital follows a small letter, and an underscore becomes one; a run
  // of capitals or a digit causes no break.
  const std::pair<const char*, const char*> cases[] = {
      {"recordingsPanelBackground", "recordings Panel Background"},
      {"mute_panel", "mute panel"},
      {"ABC", "ABC"},
      {"", ""},
      {"topBar2", "top Bar2"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(desktop::Caption(in), out) << in;
}

TEST(Raster, DistancesAndCoverage) {
  using desktop::P2;
  // Distances are signed, negative inside the shape. For the circle, (3, 4) is 5 from the centre,
  // less the radius 1, giving 4; the segment gives 3 - 1 = 2.
  EXPECT_LT(desktop::sdf::Box({5, 5}, 0, 0, 10, 10, 0), 0);
  EXPECT_NEAR(desktop::sdf::Box({15, 5}, 0, 0, 10, 10, 0), 5, 1e-4);
  EXPECT_NEAR(desktop::sdf::Circle({3, 4}, 0, 0, 1), 4, 1e-4);
  EXPECT_NEAR(desktop::sdf::Segment({5, 3}, {0, 0}, {10, 0}, 1), 2, 1e-4);
  std::vector<P2> triangle = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_LT(desktop::sdf::Polygon({2, 2}, triangle), 0);
  // Inside the triangle's bounding box but past its slanted side, where x + y = 10.
  EXPECT_GT(desktop::sdf::Polygon({8, 8}, triangle), 0);

  desktop::Raster r(4, 2);
  r.Clear({0, 0, 0, 0});
  r.Blend(1, 0, {1, 0, 0, 1}, 1);
  r.Blend(2, 0, {0, 0, 1, 1}, 0.5f);
  r.Blend(9, 9, {1, 1, 1, 1}, 1);  // off the canvas: ignored
  EXPECT_NEAR(r.At(1, 0).r, 1, 1e-6);
  EXPECT_NEAR(r.At(2, 0).a, 0.5, 1e-6);
  EXPECT_NEAR(r.At(2, 0).b, 1, 1e-6) << "straight colour comes back from premultiplied";
  SDL_Surface* s = r.ToSurface();
  ASSERT_NE(s, nullptr);
  uint32_t px = static_cast<uint32_t*>(s->pixels)[1];
  EXPECT_EQ(px, 0xFFFF0000u);
  uint32_t half = static_cast<uint32_t*>(s->pixels)[2];
  // Half coverage is 127.5 of 255, rounded up to 128, while blue stays at 255 because the surface
  // holds straight colour too.
  EXPECT_EQ(half >> 24, 128u);
  EXPECT_EQ(half & 0xff, 255u);
  SDL_FreeSurface(s);
}

}  // namespace
