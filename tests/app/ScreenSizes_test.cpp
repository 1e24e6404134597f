// The headless runner at a screen size (`window W H`): every control of the main scene
// is pressed where a finger finds it, on a phone held either way, a tablet either way
// and the smallest screen served. `press` touches the control's visible point and stops
// the run with status 2 when the control is off the screen or covered, so a run that
// ends with status 0 has reached every one of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Subprocess.h"

namespace {
namespace fs = std::filesystem;
using desktop_test::RunProcess;

// Each control in the order a user reaches it; a full-screen advert that comes up is
// closed with its cross.
const char* const kPresses[] = {
    "PitchDownButton", "PitchUpButton", "CouplerButton", "MusicNoteButton", "ZoomOutButton", "ZoomInButton",
    "SoundButton", "TransposeUpButton", "StopMiddleButton", "DroneButton", "DroneButton", "VolumeDownButton",
    "ReverbButton", "RagaNextButton", "RecSourceButton", "SoundCloseButton",
    "RecordingsButton", "RecordButton", "RecordButton", "RecordingsCloseButton",
    "SettingsButton", "MailButton", "RateButton", "OtherAppButton", "PrivacyButton", "EulaButton",
    "ShareAppButton", "ChannelButton", "SettingsAdButton", "AdCloseButton", "ExitButton", "ExitCancelButton",
    "SettingsCloseButton", "TopBarCloseButton", "RecordButton", "RecordButton", "TopBarOpenButton",
    "AdCloseButton", "SettingsButton", "ExitButton", "ExitConfirmButton"};

TEST(ScreenSizes, EveryControlIsPressedAtEveryScreenSize) {
  struct Screen {
    int w, h;
  };
  for (Screen s : {Screen{640, 360}, Screen{360, 740}, Screen{720, 1280}, Screen{1024, 768}, Screen{768, 1024}}) {
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    SCOPED_TRACE(size);
    const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "screen-sizes" / size;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream scenario(dir / "every.scenario");
    scenario << "window " << s.w << " " << s.h << "\nstart\nframes 60\n";
    for (const char* name : kPresses) scenario << "press " << name << "\nframes 20\n";
    scenario << "dump\n";
    scenario.close();
    auto run = RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--headless", (dir / "every.scenario").string(),
                           "--data-dir", (dir / "data").string()},
                          {}, 120);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"quitRequested\":true"), std::string::npos) << "the exit was not confirmed";
    EXPECT_NE(run.out.find("recording-"), std::string::npos) << "no take was saved";
  }
}

}  // namespace
