// The toolbox's links, version text, first-run test and leaving the app, per platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "support/ShellFixture.h"
#include "shell/Utils.h"

namespace {
using shell_test::ShellFixture;

// Checks the static helpers of OV::Utils by their effects on the fixture's device and in the
// engine's preference store. Each test sets the device fields first, because the helpers read them
// when called. StartOver separates rounds that must not share state, and also stands in for a
// relaunch, where only the store file on disk carries over.
class UtilsTest : public ShellFixture {};

TEST_F(UtilsTest, MailSubjectIsEscapedWithBlanksAsPercent20AndAnEmptyBody) {
  // For "1+1 = 2" the typed plus becomes %2B, each blank %20 and the equals sign %3D, so a plus in
  // the subject can't be mistaken for a blank.
  struct Case {
    const char* subject;
    const char* url;
  } cases[] = {
      {"Velmora[Android]", "mailto:a@example.com?subject=Velmora%5BAndroid%5D&body="},
      {"two words here", "mailto:a@example.com?subject=two%20words%20here&body="},
      {"1+1 = 2", "mailto:a@example.com?subject=1%2B1%20%3D%202&body="},  // only blanks end as %20
      {"", "mailto:a@example.com?subject=&body="},
  };
  for (const auto& c : cases) {
    device().openedUrls.clear();
    OV::Utils::SendEMail("a@example.com", c.subject);
    EXPECT_EQ(device().openedUrls, std::vector<std::string>{c.url}) << c.subject;
  }
}

TEST_F(UtilsTest, VersionTextNamesTheBuild) {
  device().version = "1.2";
  device().developmentBuild = false;
  EXPECT_EQ(OV::Utils::GetAppVersion(), "1.2 - (release)");
  device().developmentBuild = true;
  EXPECT_EQ(OV::Utils::GetAppVersion(), "1.2 - (debug)");
}

TEST_F(UtilsTest, FirstRunIsTrueOnceAlsoAcrossARelaunch) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs going on at the same time off each other's store.
  fs::path store = fs::temp_directory_path() / ("sonaris-firstrun-" + std::to_string(::getpid()) + ".db");
  fs::remove(store);
  engine::PrefStore& prefs = engine::Engine::Get().prefs();
  prefs.Close();
  ASSERT_TRUE(prefs.Open(store.string()));
  EXPECT_TRUE(OV::Utils::IsFirstRun());
  // The first call records the run in the store, so the second already answers false.
  EXPECT_FALSE(OV::Utils::IsFirstRun());
  prefs.Close();
  StartOver();  // the relaunch: a fresh engine opens the same store
  // The store is fetched from the engine again, as `prefs` refers to the one from before the
  // restart.
  ASSERT_TRUE(engine::Engine::Get().prefs().Open(store.string()));
  EXPECT_FALSE(OV::Utils::IsFirstRun());
  // The default of 7 tells a stored 0 from a missing key.
  EXPECT_EQ(OV::Utils::userPref().GetInt("FIRST_RUN", 7), 0);
  engine::Engine::Get().prefs().Close();
  fs::remove(store);
}

TEST_F(UtilsTest, RatingAndLeavingPerPlatform) {
  struct Case {
    engine::Platform platform;
    std::vector<std::string> rated;
    int movedToBack;
    bool quit;
  } cases[] = {
      {engine::Platform::Android, {"market://details?id=com.example.running"}, 1, false},
      {engine::Platform::IOS, {std::string("itms-apps:") + settings::kAppStoreRating}, 0, false},
      // A press answers on the desktop too: the store's web page.
      {engine::Platform::Desktop, {std::string(settings::kPlayStorePage) + "com.example.running"}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    StartOver();
    device().platform = c.platform;
    device().packageId = "com.example.running";  // the running app's own, as the platform reports it
    bool background = false;
    device().onApplicationPause.AddListener([&](bool paused) { background = paused; });
    OV::Utils::Rate();
    EXPECT_EQ(device().openedUrls, c.rated);
    // Android moves the task to the back without quitting, iOS does neither, and the desktop asks
    // to quit.
    OV::Utils::ExitApp();
    EXPECT_EQ(device().movedToBack, c.movedToBack);
    EXPECT_EQ(background, c.movedToBack > 0);  // Android: the task goes to the background
    EXPECT_EQ(device().quitRequested, c.quit);
  }
}

}  // namespace
