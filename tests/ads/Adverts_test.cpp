// Banner, interstitial and app-open adverts end to end, through the test ad network:
// which unit ids are asked for, when an interstitial shows and reloads, and when an
// app-open advert shows on the return to the foreground.
#include <string>
#include <vector>

#include "support/AdsFixture.h"

namespace {

using ads_test::AdsFixture;
using nlohmann::json;

const char* kTestBanner = "ca-app-pub-3940256099942544/6300978111";
const char* kTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
const char* kTestAppOpen = "ca-app-pub-3940256099942544/3419835294";

std::vector<std::string> Units(const json& state) {
  std::vector<std::string> units;
  for (const auto& r : state["world"]["adRequests"]) units.push_back(r["kind"].get<std::string>() + " " + r["unit"].get<std::string>());
  return units;
}

class AdvertsTest : public AdsFixture {};

TEST_F(AdvertsTest, UnitIdsFollowTheBuildAndThePlatform) {
  struct Case {
    const char* setup;
    const char* banner;
    const char* interstitial;
    const char* appOpen;
    bool realLines;  // the three "Sending real ad unit id" lines at the error level
  } cases[] = {
      {"build debug\nplatform android\n", kTestBanner, kTestInterstitial, kTestAppOpen, false},
      {"build debug\nplatform ios\n", kTestBanner, kTestInterstitial, kTestAppOpen, false},
      // A desktop run is no device: test ids even in a release build.
      {"build release\nplatform desktop\n", kTestBanner, kTestInterstitial, kTestAppOpen, false},
      {"build release\nplatform android\n", "ca-app-pub-0000000000000000/0000000001",
       "ca-app-pub-0000000000000000/0000000003", "ca-app-pub-0000000000000000/0000000005", true},
      {"build release\nplatform ios\n", "ca-app-pub-0000000000000000/0000000002",
       "ca-app-pub-0000000000000000/0000000004", "ca-app-pub-0000000000000000/0000000006", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    // Two frames of the consent flow, then three of the main scene.
    ads_test::AppRun run = Run(std::string(c.setup) + "start\nframes 5\ndump\n");
    ASSERT_EQ(run.status, 0) << run.Dump();
    EXPECT_EQ(Units(run.states[0]), (std::vector<std::string>{std::string("banner ") + c.banner,
                                                               std::string("interstitial ") + c.interstitial,
                                                               std::string("appopen ") + c.appOpen}));
    const int real = c.realLines ? 1 : 0;
    EXPECT_EQ(run.Count("OV_ERROR: <AppData> ########### Banner: Sending real ad unit id ################"), real);
    EXPECT_EQ(run.Count("OV_ERROR: <AppData> ########### Interstitial: Sending real ad unit id ################"),
              real);
    EXPECT_EQ(run.Count("OV_ERROR: <AppData> ########### AppOpenAdvert: Sending real ad unit id ################"),
              real);
  }
}

TEST_F(AdvertsTest, AnInterstitialShowsAtEveryOpeningWhileOneIsLoadedAndReloadsAfterClosing) {
  ads_test::AppRun run = Run(
      // The bar starts open, its close tab over the open control: each opening closes it
      // first and waits for it to slide away.
      "ad-load interstitial ok 40\nstart\n"
      "frames 2\npress TopBarCloseButton\nseconds 0.25\npress TopBarOpenButton\nframes 1\ndump\n"  // not loaded yet
      "frames 10\npress TopBarCloseButton\nseconds 0.25\npress TopBarOpenButton\nframes 1\ndump\n"  // loaded: shown
      "ad-close\ndump\nframes 1\ndump\n"  // closed: the next one is asked for
      "frames 30\npress TopBarCloseButton\nseconds 0.25\npress TopBarOpenButton\nframes 1\ndump\n");  // and shown
  ASSERT_EQ(run.status, 0) << run.Dump();
  ASSERT_EQ(run.states.size(), 5u);
  EXPECT_EQ(run.states[0]["world"]["adShowing"], nullptr);
  EXPECT_EQ(run.states[1]["world"]["adShowing"], "interstitial");
  EXPECT_EQ(run.states[2]["world"]["adShowing"], nullptr);
  auto interstitials = [&](size_t i) {
    int n = 0;
    for (const auto& r : run.states[i]["world"]["adRequests"]) n += r["kind"] == "interstitial" && r["unit"] == kTestInterstitial;
    return n;
  };
  EXPECT_EQ(interstitials(2), 1);
  EXPECT_EQ(interstitials(3), 2);  // reloaded in the frame after the close, with the same unit
  EXPECT_EQ(run.states[4]["world"]["adShowing"], "interstitial");

  int notShown = run.Find("OV_LOG: <InterstitialAds> Not showing interstitial ads");
  int loaded = run.Find("OV_LOG: <InterstitialAds> Interstital: HandleOnAdLoaded event received.");
  int shown = run.Find("OV_LOG: <InterstitialAds> Showing interstitial ads");
  int opened = run.Find("OV_LOG: <InterstitialAds> Interstital: HandleOnAdOpened event received.");
  ASSERT_GE(notShown, 0);
  EXPECT_LT(notShown, loaded);
  EXPECT_LT(loaded, shown);
  EXPECT_LT(shown, opened);
  EXPECT_EQ(run.Count("OV_LOG: <InterstitialAds> Showing interstitial ads"), 2);
  EXPECT_EQ(run.Count("OV_LOG: <TopBarController> Show interstitial Ads"), 3);
}

TEST_F(AdvertsTest, SwitchedOffAnInterstitialIsNeverShownAndAFailedLoadIsNotRetried) {
  server.Route("/r/velmora/ads_config.json", {200, R"({"isInterstitialAdEnabled":false,"isBannerAdEnabled":true})"});
  ads_test::AppRun run = Run("ad-load interstitial ok 1\nstart\nframes 10\npress TopBarCloseButton\nseconds 0.25\n"
                             "press TopBarOpenButton\nframes 1\ndump\n");
  ASSERT_EQ(run.status, 0) << run.Dump();
  // Loaded at start (the switch was still on), never shown once the file turned it off.
  EXPECT_TRUE(run.Has("OV_LOG: <InterstitialAds> Interstital: HandleOnAdLoaded event received."));
  EXPECT_EQ(run.states[0]["world"]["adShowing"], nullptr);
  EXPECT_TRUE(run.Has("OV_LOG: <InterstitialAds> Not showing interstitial ads"));

  run = Run("ad-load interstitial fail 1\nad-load banner fail 1\nstart\nframes 40\n"
            "press TopBarCloseButton\nseconds 0.25\npress TopBarOpenButton\nframes 1\ndump\n");
  ASSERT_EQ(run.status, 0) << run.Dump();
  EXPECT_TRUE(run.Has("OV_ERROR: <InterstitialAds> Interstital: HandleOnAdFailedToLoad event received."));
  EXPECT_TRUE(run.Has("OV_ERROR: <BannerAds> HandleOnAdFailedToLoad event received."));
  EXPECT_TRUE(run.Has("OV_LOG: <InterstitialAds> Not showing interstitial ads"));
  EXPECT_EQ(Units(run.states[0]).size(), 3u);  // one of each kind, no retry
}

TEST_F(AdvertsTest, ClosingWhenNothingCoversTheScreenStopsTheScenario) {
  ads_test::AppRun run = Run("start\nframes 2\nad-close\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("scenario line 4: no full-screen advert is showing"), std::string::npos) << run.err;
}

TEST_F(AdvertsTest, AnAppOpenAdvertShowsOnTheReturnAfterItsLoadCompleted) {
  ads_test::AppRun run = Run(
      "ad-load appopen ok 20\nstart\nframes 30\n"
      "background\nframes 5\nforeground\nframes 1\ndump\n"     // still loading: nothing shown
      "background\nframes 30\nforeground\nframes 1\ndump\n"    // loaded: shown
      "ad-close\nframes 2\ndump\n");
  ASSERT_EQ(run.status, 0) << run.Dump();
  EXPECT_EQ(run.states[0]["world"]["adShowing"], nullptr);
  EXPECT_EQ(run.states[1]["world"]["adShowing"], "appopen");
  EXPECT_EQ(run.states[2]["world"]["adShowing"], nullptr);
  // One load at start and one at each change to the background; closing loads none.
  int appOpenLoads = 0;
  for (const auto& r : run.states[2]["world"]["adRequests"]) appOpenLoads += r["kind"] == "appopen";
  EXPECT_EQ(appOpenLoads, 3);
  for (const char* line : {"OV_LOG: <AppOpenAdController> App Open Ad Sdk Initialized",
                           "OV_LOG: <AppOpenAdController> App State changed to : Background",
                           "OV_LOG: <AppOpenAdController> App State changed to : Foreground",
                           "OV_LOG: <AppOpenAdController> appOpenAd: ",
                           "OV_LOG: <AppOpenAdController> appOpenAd: AppOpenAd(ca-app-pub-3940256099942544/3419835294)",
                           "OV_LOG: <AppOpenAdController> appOpenAd.IsLoaded(): True",
                           "OV_LOG: <AppOpenAdController> Showing app open ad.",
                           "OV_LOG: <AppOpenAdController> App open ad full screen content opened.",
                           "OV_LOG: <AppOpenAdController> App open ad recorded an impression.",
                           "OV_LOG: <AppOpenAdController> App open ad full screen content closed."})
    EXPECT_TRUE(run.Has(line)) << line << "\n" << run.Dump();
  EXPECT_EQ(run.Count("OV_LOG: <AppOpenAdController> Showing app open ad."), 1);
}

TEST_F(AdvertsTest, AnAppOpenAdvertOlderThanFourHoursOrSwitchedOffIsNotShown) {
  const char* late = "start\nframes 5\nbackground\nframes 40\nclock-advance 14400001\nforeground\nframes 1\ndump\n";
  ads_test::AppRun run = Run(late);
  ASSERT_EQ(run.status, 0) << run.Dump();
  EXPECT_EQ(run.states[0]["world"]["adShowing"], nullptr);
  EXPECT_TRUE(run.Has("OV_LOG: <AppOpenAdController> DateTime.Now < _expireTime: False"));
  EXPECT_FALSE(run.Has("OV_LOG: <AppOpenAdController> Showing app open ad."));

  // Just under four hours it still counts as fresh.
  run = Run("start\nframes 5\nbackground\nframes 40\nclock-advance 14300000\nforeground\nframes 1\ndump\n");
  EXPECT_EQ(run.states[0]["world"]["adShowing"], "appopen");

  server.Route("/r/velmora/ads_config.json", {200, R"({"isAppOpenAdEnabled":false})"});
  run = Run("start\nframes 5\nbackground\nframes 40\nforeground\nframes 1\nbackground\nframes 40\nforeground\nframes 1\ndump\n");
  ASSERT_EQ(run.status, 0) << run.Dump();
  EXPECT_EQ(run.states[0]["world"]["adShowing"], nullptr);
  // Still loaded at every change to the background, and the three lines at every return.
  int appOpenLoads = 0;
  for (const auto& r : run.states[0]["world"]["adRequests"]) appOpenLoads += r["kind"] == "appopen";
  EXPECT_EQ(appOpenLoads, 3);
  EXPECT_EQ(run.Count("OV_LOG: <AppOpenAdController> appOpenAd: AppOpenAd(ca-app-pub-3940256099942544/3419835294)"), 2);
  EXPECT_EQ(run.Count("OV_LOG: <AppOpenAdController> appOpenAd.IsLoaded(): True"), 2);
  EXPECT_EQ(run.Count("OV_LOG: <AppOpenAdController> DateTime.Now < _expireTime: True"), 2);
  EXPECT_FALSE(run.Has("OV_LOG: <AppOpenAdController> Showing app open ad."));
}

TEST_F(AdvertsTest, OnlyTheAdvertAskedForAtTheLastBackgroundCanShow) {
  // The load of the first trip to the background answers during the second trip: it is
  // from before the last change to the background, so it is not held.
  ads_test::AppRun run = Run(
      "ad-load appopen ok 30\nstart\nframes 40\n"
      "background\nframes 5\nforeground\nbackground\nframes 27\nforeground\nframes 1\ndump\n"
      "frames 10\nbackground\nframes 31\nforeground\nframes 1\ndump\n");
  ASSERT_EQ(run.status, 0) << run.Dump();
  EXPECT_EQ(run.states[0]["world"]["adShowing"], nullptr);
  EXPECT_EQ(run.states[1]["world"]["adShowing"], "appopen");
  EXPECT_EQ(run.Count("OV_LOG: <AppOpenAdController> Showing app open ad."), 1);
}

TEST_F(AdvertsTest, AFailedAppOpenLoadHoldsNothingUntilTheNextBackground) {
  // Two frames of the consent flow, then five of the main scene.
  ads_test::AppRun run = Run("ad-load appopen fail 2\nstart\nframes 7\nbackground\nframes 5\nforeground\nframes 1\ndump\n");
  ASSERT_EQ(run.status, 0) << run.Dump();
  EXPECT_EQ(run.Count("OV_ERROR: <AppOpenAdController> app open ad failed to load an ad with error : Code: 3, "
                      "Message: No fill., Domain: com.google.android.gms.ads"),
            2);
  EXPECT_TRUE(run.Has("OV_LOG: <AppOpenAdController> appOpenAd: "));
  EXPECT_FALSE(run.Has("OV_LOG: <AppOpenAdController> appOpenAd.IsLoaded(): True"));
  EXPECT_EQ(run.states[0]["world"]["adShowing"], nullptr);
}

}  // namespace
