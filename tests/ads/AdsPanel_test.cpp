// The remote configuration and the house advert, end to end: the app fetches its
// configuration from a server on 127.0.0.1, sets its switches by the file's rules,
// loads the advert's picture (or not), and shows the panel when the top bar opens.
#include <string>
#include <vector>

#include "support/AdsFixture.h"
#include "support/TestPng.h"

namespace {

using ads_test::AdsFixture;
using test_support::HttpAnswer;

const char* kConfig = "/r/velmora/ads_config.json";
const char* kConfigIos = "/r/velmora/ios/ads_config.json";

// Opens the top bar once the configuration and the picture have had their frames.
// The bar starts open, its close tab over the open control: it is closed first.
const char* kOpenBar = "start\nframes 10\npress TopBarCloseButton\nseconds 0.25\npress TopBarOpenButton\nframes 2\ndump\n";

struct ConfigCase {
  const char* name;
  HttpAnswer config;
  std::string setup;        // lines before start
  bool interstitial, banner, appOpen;
  bool pictureAsked;        // the server was asked for /ad.png
  bool panelShown;          // the top bar's opening brought the panel in
  std::vector<std::string> lines;  // log lines that must appear
};

std::string HomeAd(const std::string& link, const std::string& img = "/ad.png") {
  return R"("isHomeScreenAdEnabled":true,"homeScreenAdInfo":{"link":")" + link + R"(","imgUrl":")" + img + R"("})";
}

class AdsConfigTest : public AdsFixture {};

TEST_F(AdsConfigTest, TheFileSetsTheSwitchesAndTheHouseAdvert) {
  const std::string base = server.base();
  const std::string store = "https://play.google.com/store/apps/details?id=com.velmora.other";
  const ConfigCase cases[] = {
      {"all on with a web link",
       {200, R"({"isInterstitialAdEnabled":true,"isBannerAdEnabled":true,"isAppOpenAdEnabled":true,)" +
                 HomeAd("https://velmora.example/organ", base + "/ad.png") + "}"},
       "", true, true, true, true, true,
       {"OV_LOG: <AdsPanel> isInterstitialAdEnabledTrue", "OV_LOG: <AdsPanel> isBannerAdEnabledTrue",
        "OV_LOG: <AdsPanel> Checking home screen adverts", "OV_LOG: <AdsPanel> Loading home screen ads image",
        "OV_LOG: <AdsPanel> Link: https://velmora.example/organ", "OV_LOG: <AdsPanel> imgUrl: " + base + "/ad.png",
        "OV_LOG: <AdsPanel> Downloading Ad Image: " + base + "/ad.png", "OV_LOG: <AdsPanel> Created sprite from imgURL",
        "OV_LOG: <AdsPanel> Show ads bar"}},
      {"all off",
       {200, R"({"isInterstitialAdEnabled":false,"isBannerAdEnabled":false,"isAppOpenAdEnabled":false,)"
             R"("isHomeScreenAdEnabled":false,"homeScreenAdInfo":{"link":"https://x.example","imgUrl":"/ad.png"}})"},
       "", false, false, false, false, false,
       {"OV_LOG: <AdsPanel> isAppOpenAdEnabledFalse", "OV_LOG: <AdsPanel> Advert texture is null"}},
      {"an empty object", {200, "{}"}, "", false, false, false, false, false,
       {"OV_LOG: <AdsPanel> isInterstitialAdEnabled", "OV_LOG: <AdsPanel> isAppOpenAdEnabled"}},
      {"text booleans", {200, R"({"isInterstitialAdEnabled":"TRUE","isBannerAdEnabled":"false","isAppOpenAdEnabled":"yes"})"},
       "", true, false, true, false, false,
       {"OV_LOG: <AdsPanel> isInterstitialAdEnabledTRUE", "OV_LOG: <AdsPanel> isBannerAdEnabledfalse",
        "OV_LOG: <AdsPanel> isAppOpenAdEnabledyes"}},
      {"missing keys", {200, R"({"isBannerAdEnabled":true,"somethingElse":[1,2]})"}, "", false, true, false, false,
       false, {"OV_LOG: <AdsPanel> isInterstitialAdEnabled", "OV_LOG: <AdsPanel> isBannerAdEnabledTrue"}},
      // A picture on the configured host is fetched from the test server as well.
      {"a picture on the configured host", {200, "{" + HomeAd("https://velmora.example", "https://velmora.github.io/ad.png") + "}"},
       "", false, false, false, true, true, {"OV_LOG: <AdsPanel> Downloading Ad Image: https://velmora.github.io/ad.png"}},
      {"a store link to an installed app", {200, "{" + HomeAd(store) + "}"},
       "platform android\ninstalled com.velmora.other\n", false, false, false, false, false,
       {"OV_LOG: <AdsPanel> Bundle ID: com.velmora.other", "OV_LOG: <AdsPanel> Asking package manager",
        "OV_LOG: <AdsPanel> Advert App Already installed", "OV_LOG: <AdsPanel> Advert texture is null"}},
      {"a store link to a missing app", {200, "{" + HomeAd(store, base + "/ad.png") + "}"},
       "platform android\ninstalled com.velmora.sonaris\n", false, false, false, true, true,
       {"OV_LOG: <AdsPanel> Advert App not installed", "OV_LOG: <AdsPanel> Show ads bar"}},
      // Off Android the package manager is not asked; the picture is loaded.
      {"a store link on the desktop", {200, "{" + HomeAd(store, base + "/ad.png") + "}"},
       "installed com.velmora.other\n", false, false, false, true, true,
       {"OV_LOG: <AdsPanel> Bundle ID: com.velmora.other"}},
      // The store host right at the start, with no scheme, is no store link.
      {"a link beginning with the store host", {200, "{" + HomeAd("play.google.com/x?id=com.velmora.other", base + "/ad.png") + "}"},
       "platform android\ninstalled com.velmora.other\n", false, false, false, true, true, {}},
      // Its picture is one the server has: only the missing link keeps it from being loaded.
      {"an advert without a link",
       {200, R"({"isHomeScreenAdEnabled":true,"homeScreenAdInfo":{"imgUrl":")" + base + R"(/ad.png"}})"},
       "", false, false, false, false, false, {"OV_LOG: <AdsPanel> Link: ", "OV_LOG: <AdsPanel> Advert texture is null"}},
      {"a picture that is not there", {200, "{" + HomeAd("https://x.example", base + "/gone.png") + "}"}, "", false,
       false, false, false, false, {"OV_LOG: <AdsPanel> HTTP/1.1 404 Not Found", "OV_LOG: <AdsPanel> Advert texture is null"}},
      {"a 404", {404, "no such file", "text/plain"}, "", true, true, true, false, false,
       {"OV_ERROR: <AdsPanel> HTTP/1.1 404 Not Found"}},
      {"a body that is not JSON", {200, "<html>maintenance</html>", "text/html"}, "", true, true, true, false, false,
       {"OV_LOG: <AdsPanel> Received ads config from Github<html>maintenance</html>"}},
      {"JSON that is no object", {200, R"(["isBannerAdEnabled",false])"}, "", true, true, true, false, false,
       {"OV_ERROR: <AdsPanel> Ads config is not a JSON object"}},
      {"nesting without end", {200, std::string(5000, '[') + std::string(5000, ']')}, "", true, true, true, false,
       false, {}},
      {"a file too large", {200, std::string(2 << 20, ' ') + "{}"}, "", true, true, true, false, false,
       {"OV_ERROR: <AdsPanel> response is larger than 1048576 bytes"}},
      {"the advert of the wrong type", {200, R"({"isBannerAdEnabled":1,"isHomeScreenAdEnabled":"on","homeScreenAdInfo":"x"})"},
       "", false, true, false, false, false, {"OV_LOG: <AdsPanel> isBannerAdEnabled1", "OV_LOG: <AdsPanel> Link: "}},
  };
  server.Route("/ad.png", {200, test_support::PngBytes(60, 30), "image/png"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.Route(kConfig, c.config);
    size_t asked = server.requests().size();
    ads_test::AppRun run = Run(c.setup + kOpenBar);
    ASSERT_EQ(run.status, 0) << run.Dump();
    ASSERT_EQ(run.states.size(), 1u);
    const auto& sw = run.states[0]["switches"];
    EXPECT_EQ(sw["SHOW_INTERSTITIAL_ADS"], c.interstitial);
    EXPECT_EQ(sw["SHOW_BANNER_ADS"], c.banner);
    EXPECT_EQ(sw["SHOW_APP_OPEN_ADS"], c.appOpen);
    std::vector<std::string> requests = server.requests();
    requests.erase(requests.begin(), requests.begin() + static_cast<long>(asked));
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0], kConfig);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/ad.png"), c.pictureAsked ? 1 : 0);
    EXPECT_EQ(run.Object(0, "AdvertButton")["sprite"], c.panelShown ? "advert" : "");
    EXPECT_EQ(run.Object(0, "AdsPanel")["animation"],
              c.panelShown ? nlohmann::json("adsPanelShow") : nlohmann::json(nullptr));
    for (const auto& line : c.lines) EXPECT_TRUE(run.Has(line)) << line << "\n" << run.Dump();
    // A failure is one line, the configuration's or the picture's, never more.
    EXPECT_LE(run.CountPrefix("OV_ERROR: <AdsPanel>"), 1) << run.Dump();
    EXPECT_EQ(run.CountPrefix("ENGINE_ERROR"), 0) << run.Dump();
  }
}

TEST_F(AdsConfigTest, EachPlatformFetchesItsOwnFile) {
  server.Route(kConfig, {200, R"({"isBannerAdEnabled":true})"});
  server.Route(kConfigIos, {200, R"({"isAppOpenAdEnabled":true})"});
  struct Case {
    const char* platform;
    const char* path;
  } cases[] = {{"android", kConfig}, {"desktop", kConfig}, {"ios", kConfigIos}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    size_t asked = server.requests().size();
    ads_test::AppRun run = Run(std::string("platform ") + c.platform + "\nstart\nframes 5\n");
    ASSERT_EQ(run.status, 0) << run.Dump();
    ASSERT_GT(server.requests().size(), asked);
    EXPECT_EQ(server.requests()[asked], c.path);
  }
}

TEST_F(AdsConfigTest, WithoutAServerTheFailureIsOneLineAndTheSwitchesStayOn) {
  ads_test::AppRun run = Run("start\nframes 5\ndump\n", /*withServer=*/false);
  ASSERT_EQ(run.status, 0) << run.Dump();
  EXPECT_EQ(run.CountPrefix("OV_ERROR: <AdsPanel>"), 1) << run.Dump();
  const auto& sw = run.states[0]["switches"];
  EXPECT_EQ(sw["SHOW_INTERSTITIAL_ADS"], true);
  EXPECT_EQ(sw["SHOW_BANNER_ADS"], true);
  EXPECT_EQ(sw["SHOW_APP_OPEN_ADS"], true);
}

TEST_F(AdsConfigTest, PressingTheAdvertOpensOnlyWebAndStoreLinks) {
  server.Route("/ad.png", {200, test_support::PngBytes(8, 8), "image/png"});
  struct Case {
    const char* platform;
    const char* link;
    bool opened;
  } cases[] = {
      {"desktop", "https://velmora.example/organ", true},
      {"desktop", "http://velmora.example/organ", true},
      {"android", "market://details?id=com.velmora.other", true},
      {"desktop", "market://details?id=com.velmora.other", false},  // no store app on a desktop
      {"ios", "itms-apps://itunes.apple.com/app/other/id1", true},  // once refused on iPhone
      {"desktop", "HTTPS://velmora.example/", true},
      {"android", "javascript:alert(1)", false},
      {"android", "file:///data/data/com.velmora.sonaris/prefs.db", false},
      {"android", "intent://scan/#Intent;scheme=zxing;end", false},
      {"ios", "tel:+15550100", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    server.Route(std::string(c.platform) == "ios" ? kConfigIos : kConfig,
                 {200, "{" + HomeAd(c.link, server.base() + "/ad.png") + "}"});
    // The house advert shows once the bar opens (it starts open: closed first).
    ads_test::AppRun run = Run(std::string("platform ") + c.platform +
                               "\nstart\nframes 10\npress TopBarCloseButton\nseconds 0.25\npress TopBarOpenButton\n"
                               "seconds 0.25\npress AdvertButton\nframes 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.Dump();
    nlohmann::json opened = run.states[0]["world"]["openedUrls"];
    if (c.opened) {
      EXPECT_EQ(opened, nlohmann::json::array({c.link}));
    } else {
      EXPECT_EQ(opened, nlohmann::json::array());
      EXPECT_EQ(run.CountPrefix("OV_ERROR: <AdsPanel> Not opening the advert link"), 1) << run.Dump();
    }
  }
}

TEST_F(AdsConfigTest, ThePanelFollowsTheBarAndSaysWhyWhenItCannotShow) {
  server.Route("/ad.png", {200, test_support::PngBytes(8, 8), "image/png"});
  server.Route(kConfig, {200, "{" + HomeAd("https://x.example", server.base() + "/ad.png") + "}"});
  ads_test::AppRun run = Run(
      // The bar starts open: closed first. Two taps land before the bar moves.
      "start\nframes 10\npress TopBarCloseButton\nseconds 0.25\n"
      "press TopBarOpenButton\npress TopBarOpenButton\nframes 1\ndump\n"
      "seconds 0.25\npress TopBarCloseButton\npress TopBarCloseButton\nframes 1\ndump\n");
  ASSERT_EQ(run.status, 0) << run.Dump();
  // Shown once for two openings, hidden once for two closings.
  EXPECT_EQ(run.Count("OV_LOG: <AdsPanel> Show ads bar"), 1);
  EXPECT_EQ(run.Count("OV_LOG: <AdsPanel> Hide ads bar"), 1);
  EXPECT_EQ(run.Object(0, "AdsPanel")["animation"], "adsPanelShow");
  EXPECT_EQ(run.Object(0, "TopBar")["animation"], "TopBarShow");
  EXPECT_EQ(run.Object(1, "AdsPanel")["animation"], "adsPanelHide");
  EXPECT_EQ(run.Object(1, "TopBar")["animation"], "TopBarHide");
  // Every opening asks for an interstitial.
  EXPECT_EQ(run.Count("OV_LOG: <TopBarController> Show interstitial Ads"), 2);

  // No advert: each opening and closing says so, and the panel never moves.
  server.Route(kConfig, {200, R"({"isHomeScreenAdEnabled":false})"});
  run = Run("start\nframes 10\npress TopBarCloseButton\nseconds 0.25\npress TopBarOpenButton\nseconds 0.25\n"
            "press TopBarCloseButton\nframes 1\ndump\n");
  EXPECT_EQ(run.Count("OV_LOG: <AdsPanel> Advert texture is null"), 3);
  EXPECT_EQ(run.Object(0, "AdsPanel")["animation"], nullptr);
}

}  // namespace
