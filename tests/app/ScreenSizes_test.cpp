// The headless runner at a screen size (`window W H`): every control of the main scene
// is pressed where a finger finds it, on a phone held either way, a tablet either way
// and the smallest screen served. `press` touches the control's visible point and stops
// the run with status 2 when the control is off the screen or covered, so a run that
// ends with status 0 has reached every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/AdsFixture.h"
#include "support/TestPng.h"

namespace {

// Each control in the order a user reaches it; a full-screen advert that comes up is
// closed with its cross, and the house advert comes with the bar's opening.
const char* const kPresses[] = {
    "PitchDownButton", "PitchUpButton", "CouplerButton", "MusicNoteButton", "ZoomOutButton", "ZoomInButton",
    "SoundButton", "TransposeUpButton", "StopMiddleButton", "DroneButton", "DroneButton", "VolumeDownButton",
    "ReverbButton", "RagaNextButton", "RecSourceButton", "SoundCloseButton",
    "RecordingsButton", "RecordButton", "RecordButton", "RecordingsCloseButton",
    "SettingsButton", "MailButton", "RateButton", "OtherAppButton", "PrivacyButton", "EulaButton",
    "ShareAppButton", "ChannelButton", "SettingsAdButton", "AdCloseButton", "ExitButton", "ExitCancelButton",
    "SettingsCloseButton", "TopBarCloseButton", "RecordButton", "RecordButton", "TopBarOpenButton",
    "AdCloseButton", "AdvertButton", "SettingsButton", "ExitButton", "ExitConfirmButton"};

class ScreenSizes : public ads_test::AdsFixture {};

TEST_F(ScreenSizes, EveryControlIsPressedAtEveryScreenSize) {
  const std::string link = "https://velmora.example/organ";
  server.Route("/r/velmora/ads_config.json",
               {200, R"({"isInterstitialAdEnabled":true,"isBannerAdEnabled":true,"isAppOpenAdEnabled":true,)"
                         R"("isHomeScreenAdEnabled":true,"homeScreenAdInfo":{"link":")" + link + R"(","imgUrl":")" +
                         server.base() + R"(/ad.png"}})"});
  server.Route("/ad.png", {200, test_support::PngBytes(60, 30), "image/png"});
  struct Screen {
    int w, h;
  };
  for (Screen s : {Screen{640, 360}, Screen{360, 740}, Screen{720, 1280}, Screen{1024, 768}, Screen{768, 1024}}) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    std::string scenario = "window " + std::to_string(s.w) + " " + std::to_string(s.h) + "\nstart\nframes 60\n";
    for (const char* name : kPresses) scenario += std::string("press ") + name + "\nframes 20\n";
    ads_test::AppRun run = Run(scenario + "dump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.states.size(), 1u);
    const nlohmann::json& world = run.states[0]["world"];
    EXPECT_EQ(world["quitRequested"], true);
    EXPECT_EQ(world["shares"].size(), 1u);
    EXPECT_NE(std::find(world["openedUrls"].begin(), world["openedUrls"].end(), link), world["openedUrls"].end())
        << "the house advert's link was not opened";
    EXPECT_EQ(run.Count("OV_LOG: <AudioRecorder> Recording OFF"), 2) << "two takes, with and without the bar";
  }
}

}  // namespace
