// `screenshot FILE.png` in a headless run draws the keyboard: held keys show their
// pressed look, the others their normal one, at the scenario's window size.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "support/EngineFixture.h"
#include "support/FixtureVoices.h"
#include "support/Subprocess.h"
#include "app/AppStartup.h"
#include "platform/core/Engine.h"
#include "platform/desktop/Screenshot.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/PointerRouter.h"
#include "keyboard/SoundController.h"

namespace desktop_test {
using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::VirtualDisplay;
namespace fs = std::filesystem;

struct Mean {
  double r = 0, g = 0, b = 0;
};
double Distance(const Mean& a, const Mean& b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// Mean colour of the picture inside a screen rect.
Mean MeanIn(SDL_Surface* s, engine::Rect r) {
  Mean m;
  long n = 0;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return m;
  SDL_LockSurface(argb);
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) {
      if (x < 0 || y < 0 || x >= argb->w || y >= argb->h) continue;
      uint32_t v = static_cast<uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
      m.r += (v >> 16) & 0xff;
      m.g += (v >> 8) & 0xff;
      m.b += v & 0xff;
      ++n;
    }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  if (n) {
    m.r /= n;
    m.g /= n;
    m.b /= n;
  }
  return m;
}

class ScreenshotTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "desktop-screenshot" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    voices = WriteFixtureVoices((dir / "voices").string());
    ASSERT_FALSE(voices.empty());
  }
  ProcessResult RunScenario(const std::string& text) {
    fs::path scenario = dir / "run.scenario";
    std::ofstream(scenario) << text;
    return RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--headless", scenario.string(), "--data-dir",
                       (dir / "data").string()},
                      {{"SONARIS_VOICES_DIR", voices}}, 120);
  }
  // Where the keys lie on a screen of that size in a fresh app: the same scene, laid
  // out in this process.
  std::map<std::string, engine::Rect> KeyRects(engine::Vec2 screen, const std::vector<std::string>& names) {
    std::map<std::string, engine::Rect> rects;
    engine::Engine::Reset();
    engine::Engine& eng = engine::Engine::Get();
    engine::Input::current().screenSize = screen;
    if (app::PrepareApp((dir / "layout-data").string())) {
      app::LaunchApp();
      for (int i = 0; i < 12; ++i) eng.RunFrame(1.0 / 60);
      for (const auto& name : names) {
        engine::GameObject* key = eng.activeScene()->Find(name);
        auto* collider = key ? key->GetComponent<engine::BoxCollider2D>() : nullptr;
        if (!collider) continue;
        engine::Rect w = collider->WorldBounds();
        engine::Camera* cam = engine::Camera::main();
        engine::Vec3 a = cam->WorldToScreenPoint({w.x, w.y, 0});
        engine::Vec3 b = cam->WorldToScreenPoint({w.x + w.w, w.y + w.h, 0});
        rects[name] = {a.x, a.y, b.x - a.x, b.y - a.y};
      }
      app::StopApp();
    }
    engine::Engine::Reset();
    return rects;
  }
  fs::path dir;
  std::string voices;
};

// A part of a white key below the black keys and above its label; the middle of a black key.
engine::Rect WhiteSample(engine::Rect k) { return {k.x + k.w * 0.3f, k.y + k.h * 0.64f, k.w * 0.4f, k.h * 0.08f}; }
engine::Rect BlackSample(engine::Rect k) { return {k.x + k.w * 0.35f, k.y + k.h * 0.3f, k.w * 0.3f, k.h * 0.3f}; }

TEST_F(ScreenshotTest, HeldKeysShowTheirPressedLook) {
  fs::path png = dir / "held.png";
  ProcessResult run = RunScenario(
      "window 960 540\n"
      "start\n"
      "frames 10\n"
      "touch 1 down C4\n"
      "touch 2 down C4#\n"
      "frames 3\n"
      "screenshot " + png.string() + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  SDL_Surface* shot = IMG_Load(png.string().c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  EXPECT_EQ(shot->w, 960);
  EXPECT_EQ(shot->h, 540);

  auto keys = KeyRects({960, 540}, {"C4", "D4", "E4", "C4#", "D4#", "F4#"});
  ASSERT_EQ(keys.size(), 6u);
  Mean pressedWhite = MeanIn(shot, WhiteSample(keys["C4"]));
  Mean releasedWhite = MeanIn(shot, WhiteSample(keys["D4"]));
  Mean otherWhite = MeanIn(shot, WhiteSample(keys["E4"]));
  Mean pressedBlack = MeanIn(shot, BlackSample(keys["C4#"]));
  Mean releasedBlack = MeanIn(shot, BlackSample(keys["D4#"]));
  Mean otherBlack = MeanIn(shot, BlackSample(keys["F4#"]));
  EXPECT_GT(Distance(pressedWhite, releasedWhite), 25);
  EXPECT_GT(Distance(pressedBlack, releasedBlack), 25);
  // Released keys of one colour look alike, so the difference is the press, not the place.
  EXPECT_LT(Distance(releasedWhite, otherWhite), 8);
  EXPECT_LT(Distance(releasedBlack, otherBlack), 8);
  // And white keys are light, black keys dark.
  EXPECT_GT(releasedWhite.r + releasedWhite.g + releasedWhite.b, 600);
  EXPECT_LT(releasedBlack.r + releasedBlack.g + releasedBlack.b, 150);
  SDL_FreeSurface(shot);
}

// The keys outside the highlighted raga look dimmed (a white key greyed, a black one
// faded towards the keyboard's bed) in every label mode and at every zoom: drawn in
// this process after each press of the label and zoom buttons, every key whose sample
// lies on screen is measured.
TEST_F(ScreenshotTest, KeysOutsideTheRagaLookDimmedInEveryLabelModeAndAtEveryZoom) {
  engine::Engine::Reset();
  engine::Engine& eng = engine::Engine::Get();
  const engine::Vec2 screen{960, 540};
  engine::Input::current().screenSize = screen;
  ASSERT_TRUE(app::PrepareApp((dir / "raga-data").string()));
  app::LaunchApp();
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) eng.RunFrame(1.0 / 60);
  };
  const auto press = [&](const char* name) {
    const engine::PointerRouter::Reach reach = engine::PointerRouter::current().ReachOf(eng.activeScene()->Find(name));
    ASSERT_TRUE(reach.point) << name << " " << reach.why;
    engine::PointerRouter::current().Down(7, *reach.point);
    engine::PointerRouter::current().Up(7);
    frames(30);
  };
  frames(12);
  ASSERT_NE(OV::SoundController::instance, nullptr);
  OV::SoundController::instance->SetRaga("Yaman");  // Sa Re Ga Ma# Pa Dha Ni: the white keys but F, and F#
  frames(2);
  const char* const steps[] = {"MusicNoteButton", "MusicNoteButton", "MusicNoteButton", "ZoomOutButton",
                               "ZoomOutButton",   "ZoomInButton",    "ZoomInButton",    "ZoomInButton"};
  for (const char* step : steps) {
    SCOPED_TRACE(std::string("after ") + step);
    ASSERT_NO_FATAL_FAILURE(press(step));
    std::string error;
    SDL_Surface* shot = desktop::DrawSceneToSurface(eng.activeScene(), static_cast<int>(screen.x),
                                                    static_cast<int>(screen.y), error);
    ASSERT_NE(shot, nullptr) << error;
    int seen[2][2] = {};  // [black][dimmed]
    for (const auto& child : eng.activeScene()->Find("Content")->children()) {
      const std::string& name = child->name;
      auto* collider = child->GetComponent<engine::BoxCollider2D>();
      if (!collider) continue;
      const engine::Rect w = collider->WorldBounds();
      engine::Camera* cam = engine::Camera::main();
      const engine::Vec3 a = cam->WorldToScreenPoint({w.x, w.y, 0});
      const engine::Vec3 b = cam->WorldToScreenPoint({w.x + w.w, w.y + w.h, 0});
      const engine::Rect key{a.x, a.y, b.x - a.x, b.y - a.y};
      const bool black = name.back() == '#';
      const engine::Rect sample = black ? BlackSample(key) : WhiteSample(key);
      if (sample.x < 0 || sample.x + sample.w > screen.x) continue;
      const bool dimmed = black ? name[0] != 'F' : name[0] == 'F';
      const Mean m = MeanIn(shot, sample);
      const double sum = m.r + m.g + m.b;
      ++seen[black][dimmed];
      if (!black) {
        EXPECT_TRUE(dimmed ? sum < 520 : sum > 600) << name << (dimmed ? " should be greyed" : " should be white") << ": " << sum;
      } else {
        EXPECT_TRUE(dimmed ? sum > 300 : sum < 150) << name << (dimmed ? " should be faded" : " should be black") << ": " << sum;
      }
    }
    for (const auto& kind : seen)
      for (const int n : kind) EXPECT_GE(n, 1) << "a key of every kind on screen";
    SDL_FreeSurface(shot);
  }
  app::StopApp();
  engine::Engine::Reset();
}

TEST_F(ScreenshotTest, RelativeNamesLandBesideTheScenario) {
  ProcessResult run = RunScenario("start\nframes 3\nscreenshot beside.png\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / "beside.png"));
}

TEST_F(ScreenshotTest, AnUnwritablePathIsReportedAndTheRunGoesOn) {
  fs::path png = dir / "no-such-dir" / "x.png";
  ProcessResult run = RunScenario(
      "start\n"
      "frames 3\n"
      "screenshot " + png.string() + "\n"
      "dump\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("cannot save the screenshot"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("STATE "), std::string::npos) << "the scenario ran on";
  EXPECT_EQ(run.out.find("cannot save"), std::string::npos) << "stdout holds only the app's lines";
  EXPECT_FALSE(fs::exists(png));
}

TEST_F(ScreenshotTest, DrawsWithoutAScene) {
  // Before anything is loaded there is only the background; drawing must still work.
  std::string error;
  SDL_Surface* s = desktop::DrawSceneToSurface(nullptr, 64, 36, error);
  ASSERT_NE(s, nullptr) << error;
  EXPECT_EQ(s->w, 64);
  SDL_FreeSurface(s);
  EXPECT_EQ(desktop::DrawSceneToSurface(nullptr, 0, 10, error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace desktop_test
