// Drawing the fixture scene through the software renderer: what lands on which pixel.
#include "platform/desktop/SceneRenderer.h"

#include <SDL.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "support/DesktopFixture.h"
#include "platform/desktop/Screenshot.h"
#include "platform/sdk/AdsSdk.h"
#include "platform/ui/Texture.h"

namespace desktop_test {

struct Px {
  int r, g, b;
  int sum() const { return r + g + b; }
};

class SceneRendererTest : public DesktopScene {
 protected:
  void TearDown() override {
    if (shot) SDL_FreeSurface(shot);
    if (renderer) SDL_DestroyRenderer(renderer);
    DesktopScene::TearDown();
  }
  // Draws the current scene; `highlight` as the window would pass it.
  void Draw(int w = 1280, int h = 720, desktop::Highlight highlight = {}) {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (shot) SDL_FreeSurface(shot);
    shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(shot);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    desktop::SceneRenderer painter(renderer);
    painter.Draw(engine::Engine::Get().activeScene(), highlight);
    SDL_RenderPresent(renderer);
  }
  Px At(int x, int y) const {
    uint32_t v = static_cast<uint32_t*>(shot->pixels)[y * shot->pitch / 4 + x];
    return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)};
  }
  SDL_Surface* shot = nullptr;
  SDL_Renderer* renderer = nullptr;
};

TEST_F(SceneRendererTest, KeysAreCutAtTheViewportsEdge) {
  Get<engine::Scrollbar>("Bar")->SetValue(0.3f);
  Frames();
  Draw();
  // K1 now spans x 80..178; the viewport starts at 100.
  EXPECT_GT(At(140, 250).sum(), 600) << "ivory inside the viewport";
  EXPECT_LT(At(90, 250).sum(), 450) << "wood, not ivory, left of the viewport";
  // Black keys are drawn over the white ones.
  EXPECT_LT(At(200, 50 + 100).sum(), 150) << "K1# lies at 150..210 now";
}

TEST_F(SceneRendererTest, PlainImagesAreRectsOfTheirColour) {
  Draw();
  Px before = At(1000, 650);
  Px beside = At(940, 650);
  engine::GameObject* dimmer = engine::Engine::Get().activeScene()->CreateObject("Dimmer", Obj("Canvas"));
  dimmer->localPosition = {950, 600, 0};
  dimmer->size = {100, 100};
  dimmer->AddComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
  Draw();
  Px after = At(1000, 650);
  EXPECT_NEAR(after.r, before.r / 2, 3);
  EXPECT_NEAR(after.g, before.g / 2, 3);
  EXPECT_EQ(At(940, 650).sum(), beside.sum()) << "nothing changes beside it";
}

TEST_F(SceneRendererTest, AnimatorAlphaFadesAndPressedButtonsDarken) {
  Draw();
  Px panel = At(1050, 480);
  Px button = At(640, 175);  // the plate of IconButton, below its icon
  Get<engine::Animator>("Panel")->Play("Show");
  Frames(30);
  desktop::Highlight held;
  held.pressed = Obj("IconButton");
  Draw(1280, 720, held);
  // The panel moved away from here (wood shows) and its new place is half transparent.
  EXPECT_NE(At(1050, 480).sum(), panel.sum());
  EXPECT_LT(At(640, 175).sum(), button.sum() - 20) << "a held button looks pressed";
}

// The view takes the screen's shape: a screen of another shape shows more of the scene,
// never a stretched one, and bands appear only beyond the longest view (2.4 : 1).
TEST_F(SceneRendererTest, TheViewFillsTheScreenUnstretchedBandedOnlyBeyondItsLongestShape) {
  auto DrawScreen = [this](int w, int h) {
    engine::Input::current().screenSize = {static_cast<float>(w), static_cast<float>(h)};
    Draw(w, h);
  };
  const int band = 0x14 + 0x0B + 0x06;
  DrawScreen(1280, 720);
  const Px plate = At(640, 175);  // IconButton's plate, below its icon
  const Px wood = At(640, 20);
  ASSERT_NE(wood.sum(), band);
  DrawScreen(2560, 1440);  // the same picture at twice the size
  EXPECT_NEAR(At(1280, 350).sum(), plate.sum(), 12);
  DrawScreen(1280, 1000);  // taller: the scene starts at the top edge, as large as before
  EXPECT_NEAR(At(640, 20).sum(), wood.sum(), 12);
  EXPECT_NEAR(At(640, 175).sum(), plate.sum(), 12);
  EXPECT_EQ(At(640, 900).sum(), band) << "below the fixture's 720-high canvas nothing is drawn";
  DrawScreen(3600, 720);  // longer than 2.4 : 1: a 1728-wide view in the middle
  EXPECT_EQ(At(50, 360).sum(), band);
  EXPECT_EQ(At(3550, 360).sum(), band);
  EXPECT_NEAR(At(936 + 640, 175).sum(), plate.sum(), 12);
}

// SDL's sound threads read hints while they run; a hint set after the devices opened
// (the renderer set one each time it was made, also after a device reset) was a data
// race. Drawing leaves every hint as it found it and still scales smoothly.
TEST_F(SceneRendererTest, DrawingSetsNoHint) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  Draw();
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "nearest");
  SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
}

TEST_F(SceneRendererTest, ADownloadedPictureAndTheAdvertsAreDrawn) {
  // A sprite carrying its own pixels shows them, scaled to its rect.
  auto pixels = std::make_shared<engine::Texture>();
  pixels->width = 2;
  pixels->height = 1;
  pixels->rgba = {250, 10, 10, 255, 10, 10, 250, 255};
  engine::GameObject* advert = engine::Engine::Get().activeScene()->CreateObject("Advert", Obj("Canvas"));
  advert->localPosition = {900, 560, 0};
  advert->size = {200, 100};
  advert->AddComponent<engine::Image>()->sprite = {"advert", pixels};
  Draw();
  Px left = At(920, 610), right = At(1080, 610);
  EXPECT_GT(left.r, 200);
  EXPECT_LT(left.b, 60);
  EXPECT_GT(right.b, 200);
  EXPECT_LT(right.r, 60);

  // A loaded banner sits in the middle of the top edge; a full-screen advert covers all.
  engine::Engine::Get().DropService<sdk::AdNetwork>();
  auto banner = std::make_shared<sdk::BannerView>("unit", sdk::AdSize::Banner(), sdk::AdPosition::Top);
  banner->LoadAd(sdk::AdRequest{});
  auto full = std::make_shared<sdk::InterstitialAd>("unit");
  full->LoadAd(sdk::AdRequest{});
  Frames(30);
  Draw();
  EXPECT_GT(At(790, 45).sum(), 690) << "the banner's light strip, 480..800 x 0..50";
  EXPECT_GT(At(490, 45).sum(), 690);
  EXPECT_LT(At(470, 45).sum(), 690) << "only 320 wide";
  EXPECT_LT(At(640, 60).sum(), 690) << "only 50 high";
  full->Show();
  Draw();
  EXPECT_LT(At(1000, 610).sum(), 200) << "the advert's dark page covers the picture";
  engine::Engine::Get().DropService<sdk::AdNetwork>();
}

// The window paints again only what would look different: a picture swapped, a button
// greyed out, the held button, an advert above the scene, another output size; never
// an unchanged frame.
TEST_F(SceneRendererTest, AnUnchangedFrameIsNotPaintedAgain) {
  shot = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer = SDL_CreateSoftwareRenderer(shot);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  desktop::SceneRenderer painter(renderer);
  engine::Scene* scene = engine::Engine::Get().activeScene();
  desktop::Highlight none, held;
  held.pressed = Obj("IconButton");
  engine::Engine::Get().DropService<sdk::AdNetwork>();
  auto banner = std::make_shared<sdk::BannerView>("unit", sdk::AdSize::Banner(), sdk::AdPosition::Top);
  struct Case {
    const char* change;
    std::function<void()> make;
    desktop::Highlight highlight;
  };
  const Case cases[] = {
      {"nothing", [] {}, none},
      {"a key's picture", [&] { Obj("K1")->GetComponent<engine::Image>()->sprite = {"whiteKeyPressed"}; }, none},
      {"a button greyed out", [&] { Get<engine::Button>("IconButton")->interactable = false; }, none},
      {"the held button", [] {}, held},
      {"a banner above the scene", [&] {
         banner->LoadAd(sdk::AdRequest{});
         Frames(30);
       }, held},
  };
  EXPECT_TRUE(painter.DrawIfChanged(scene, none)) << "the first frame is always painted";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    Frames();
    EXPECT_EQ(painter.DrawIfChanged(scene, c.highlight), std::string(c.change) != "nothing");
    EXPECT_FALSE(painter.DrawIfChanged(scene, c.highlight)) << "and then not again";
  }
  // The same scene on a bigger output.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(shot);
  shot = SDL_CreateRGBSurfaceWithFormat(0, 1600, 900, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer = SDL_CreateSoftwareRenderer(shot);
  desktop::SceneRenderer resized(renderer);
  EXPECT_TRUE(resized.DrawIfChanged(scene, held));
  engine::Engine::Get().DropService<sdk::AdNetwork>();
}

// The cache's byte count follows its textures: a picture drawn adds its pixels, one
// unused for long enough is dropped with them, and a renderer gone takes all of its own.
// (A count that drifted would show the browser's soak a leak that is not there, or hide
// one that is.)
TEST_F(SceneRendererTest, TheCachesBytesFollowItsTextures) {
  shot = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  renderer = SDL_CreateSoftwareRenderer(shot);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  engine::Scene* scene = engine::Engine::Get().activeScene();
  auto* key = Obj("K1")->GetComponent<engine::Image>();
  const std::size_t before = desktop::SceneRenderer::CachedBytes();
  {
    desktop::SceneRenderer painter(renderer);
    painter.Draw(scene);
    const std::size_t drawn = desktop::SceneRenderer::CachedBytes();
    EXPECT_GT(drawn, before);
    painter.Draw(scene);
    EXPECT_EQ(desktop::SceneRenderer::CachedBytes(), drawn) << "the same pictures again take nothing more";
    const auto plain = key->sprite;
    key->sprite = {"whiteKeyPressed"};
    painter.Draw(scene);
    EXPECT_GT(desktop::SceneRenderer::CachedBytes(), drawn) << "a pressed key's picture is painted";
    key->sprite = plain;
    for (int i = 0; i < 300; ++i) painter.Draw(scene);
    EXPECT_EQ(desktop::SceneRenderer::CachedBytes(), drawn) << "the pressed picture, unused, aged out";
  }
  EXPECT_EQ(desktop::SceneRenderer::CachedBytes(), before);
}

}  // namespace desktop_test

namespace desktop_test {

// A tooltip stays inside the view, also on an upright one narrower than the design
// screen: one that would cross the right edge is moved left of it.
TEST_F(SceneRendererTest, ATooltipStaysInsideAnUprightView) {
  engine::Input::current().screenSize = {720, 1280};
  Get<engine::Button>("IconButton")->tooltip = std::string(50, 'x');  // about 490 wide, under a button at 600
  Draw(720, 1280);
  const Px bare = At(260, 200);
  desktop::Highlight hover;
  hover.hovered = Obj("IconButton");
  hover.tooltip = true;
  Draw(720, 1280, hover);
  EXPECT_LT(At(260, 200).sum(), bare.sum() - 200) << "the tooltip's box ends at the view's right edge";
}

}  // namespace desktop_test
