// The real window under Xvfb with SDL's dummy sound driver: the app's own self-check
// injects an SDL touch on a key, checks that the key went down and sounds, saves the
// window's frame and quits with status 0. Skipped where Xvfb is not installed.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "support/FixtureVoices.h"
#include "support/Subprocess.h"

namespace desktop_test {
using test_support::ProcessResult;
using test_support::RunProcess;
using test_support::VirtualDisplay;
namespace fs = std::filesystem;

class DesktopSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "desktop-smoke" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    voices = WriteFixtureVoices((dir / "voices").string());
    ASSERT_FALSE(voices.empty());
  }
  // In sanitizer builds the window's process leaks what the X, D-Bus and GL libraries
  // under SDL keep until exit; that is not ours to fix, so leak checks stay with the
  // in-process and headless tests.
  static std::string AsanOptions() {
    const char* base = std::getenv("ASAN_OPTIONS");
    return std::string(base && *base ? std::string(base) + ":" : "") + "detect_leaks=0";
  }
  ProcessResult RunWindow(const std::string& display, const std::string& audioDriver, const std::string& key,
                          const fs::path& png) {
    return RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--data-dir", (dir / "data").string()},
                      {{"ASAN_OPTIONS", AsanOptions()},
                       {"DISPLAY", display},
                       {"SDL_AUDIODRIVER", audioDriver},
                       {"SDL_VIDEODRIVER", "x11"},
                       {"SONARIS_SMOKE_TEST", png.string()},
                       {"SONARIS_SMOKE_KEY", key},
                       {"SONARIS_VOICES_DIR", voices}},
                      120);
  }
  fs::path dir;
  std::string voices;
};

// Distinct colours in a coarse grid of the frame: a drawn keyboard has many.
size_t Colours(SDL_Surface* s) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  std::set<uint32_t> seen;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; y += 7)
    for (int x = 0; x < argb->w; x += 7) seen.insert(static_cast<uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] & 0xF0F0F0);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return seen.size();
}

TEST_F(DesktopSmoke, AnInjectedTouchPlaysAKeyInTheRealWindow) {
  VirtualDisplay x;
  if (x.display().empty()) GTEST_SKIP() << "Xvfb is not available";
  struct Case {
    const char* key;
    const char* audio;  // dummy: a sound card that plays nowhere; bogus: none at all
  };
  const Case cases[] = {{"C4", "dummy"}, {"F4#", "dummy"}, {"E4", "no-such-sound-driver"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " with " + c.audio);
    fs::path png = dir / (std::string(c.key) + ".png");
    ProcessResult run = RunWindow(x.display(), c.audio, c.key, png);
    ASSERT_FALSE(run.timedOut) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("smoke test passed"), std::string::npos) << run.err;
    if (std::string(c.audio) != "dummy") {
      EXPECT_NE(run.err.find("sound is off"), std::string::npos) << "one clear line says so: " << run.err;
    } else {
      EXPECT_EQ(run.err.find("sound is off"), std::string::npos) << run.err;
    }
    // No MIDI sequencer on a test machine: said once, and the window plays on.
    std::error_code noSeq;
    if (!fs::exists("/dev/snd/seq", noSeq)) {
      const std::string off = "sonaris: MIDI is off";
      const size_t first = run.err.find(off);
      EXPECT_NE(first, std::string::npos) << run.err;
      EXPECT_EQ(run.err.find(off, first + 1), std::string::npos) << "said more than once: " << run.err;
    }
    // The app's own log goes to its file in the data directory, not to the terminal.
    EXPECT_EQ(run.out.find("OV_LOG: <"), std::string::npos) << run.out.substr(0, 400);
    std::ifstream logFile(dir / "data" / "sonaris.log");
    const std::string logged((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("OV_LOG: <KeyController> Pitch: "), std::string::npos) << logged.substr(0, 400);
    SDL_Surface* frame = IMG_Load(png.string().c_str());
    ASSERT_NE(frame, nullptr) << IMG_GetError();
    EXPECT_GE(frame->w, 320);
    EXPECT_GE(frame->h, 180);
    EXPECT_GT(Colours(frame), 20u) << "the frame holds a drawn scene, not a blank window";
    SDL_FreeSurface(frame);
  }
}

TEST_F(DesktopSmoke, WithoutADisplayItSaysSoAndFails) {
  fs::path png = dir / "none.png";
  ProcessResult run = RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--data-dir", (dir / "data").string()},
                                 {{"ASAN_OPTIONS", AsanOptions()}, {"DISPLAY", ":9999"}, {"SDL_VIDEODRIVER", "x11"},
                                  {"SONARIS_SMOKE_TEST", png.string()},
                                  {"SONARIS_VOICES_DIR", voices}},
                                 60);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot open a window"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(png));
}

}  // namespace desktop_test
