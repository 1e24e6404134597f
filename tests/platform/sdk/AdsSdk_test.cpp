// The test ad network: when its answers come, which answer counts, what covers the
// screen, and the app-state notifier.
#include "platform/sdk/AdsSdk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "support/EngineFixture.h"

namespace {

// Drives the ad network by scripting its answers, running frames and checking what listeners
// recorded. Time here is the engine's frame count: a load is answered a scripted number of frames
// later, so each check depends on how many frames ran before it. The network is one shared service
// that keeps its script, its request list and the advert now covering the screen. Device state
// changes reach the notifier without any frame being run.
class AdsSdkTest : public test_support::EngineFixture {
 protected:
  long long frame() const { return engine::Engine::Get().clock().frameCount; }
};

TEST_F(AdsSdkTest, LoadsAnswerAfterTheirFramesAndOnlyTheLatestCounts) {
  struct Case {
    bool ok;
    int frames;
    // Differs from frames only at zero: an answer scripted for 0 frames still comes one frame
    // after the load, not inside LoadAd.
    int answeredAfter;  // frames after the load
  } cases[] = {{true, 30, 30}, {true, 1, 1}, {true, 0, 1}, {false, 5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    // A fresh network for each case, so no script or pending answer carries over from the one
    // before.
    engine::Engine::Get().DropService<sdk::AdNetwork>();
    sdk::AdNetwork::Get().Script(sdk::AdKind::Interstitial, {c.ok, c.frames});
    auto ad = std::make_shared<sdk::InterstitialAd>("unit-i");
    long long loadedIn = -1, failedIn = -1;
    ad->OnAdLoaded.AddListener([&](const void*, const sdk::AdEventArgs&) { loadedIn = frame(); });
    ad->OnAdFailedToLoad.AddListener([&](const void*, const sdk::AdEventArgs& args) {
      failedIn = frame();
      EXPECT_EQ(static_cast<const sdk::AdFailedToLoadEventArgs&>(args).LoadAdError.message, "No fill.");
    });
    const long long asked = frame();
    ad->LoadAd(sdk::AdRequest{});
    Frames(c.answeredAfter + 2);
    // Both counters start at -1, so this pair of checks proves that the expected event came in its
    // exact frame and the other never fired.
    EXPECT_EQ(c.ok ? loadedIn : failedIn, asked + c.answeredAfter);
    EXPECT_EQ(c.ok ? failedIn : loadedIn, -1);
    EXPECT_EQ(ad->IsLoaded(), c.ok);
  }
  // Two loads in a row: the first answer is dropped, the advert is loaded by the second.
  sdk::AdNetwork::Get().Script(sdk::AdKind::Interstitial, {true, 10});
  auto ad = std::make_shared<sdk::InterstitialAd>("unit-i");
  int answers = 0;
  ad->OnAdLoaded.AddListener([&](const void*, const sdk::AdEventArgs&) { ++answers; });
  ad->LoadAd(sdk::AdRequest{});
  Frames(5);
  ad->LoadAd(sdk::AdRequest{});
  // Twelve frames after the first load its 10-frame answer is overdue, but the second load, made
  // at frame 5, is due only at 15. The next five frames reach 17.
  Frames(7);
  EXPECT_EQ(answers, 0);
  EXPECT_FALSE(ad->IsLoaded());
  Frames(5);
  EXPECT_EQ(answers, 1);
  // An advert nobody holds any more hears nothing.
  ad->LoadAd(sdk::AdRequest{});
  // Drops the only owner while a load is pending; the 12 frames that follow outlast its 10-frame
  // answer.
  ad.reset();
  Frames(12);
  EXPECT_EQ(answers, 1);
}

TEST_F(AdsSdkTest, AFullScreenAdvertCoversTheScreenUntilClosedAndIsUsedUp) {
  sdk::AdNetwork& net = sdk::AdNetwork::Get();
  net.Script(sdk::AdKind::Interstitial, {true, 1});
  auto ad = std::make_shared<sdk::InterstitialAd>("unit-i");
  std::vector<std::string> events;
  ad->OnAdOpening.AddListener([&](const void*, const sdk::AdEventArgs&) { events.push_back("opening"); });
  ad->OnAdClosed.AddListener([&](const void*, const sdk::AdEventArgs&) { events.push_back("closed"); });
  ad->Show();  // not loaded: nothing
  EXPECT_FALSE(net.showing());
  ad->LoadAd(sdk::AdRequest{});
  Frames(1);
  ad->Show();
  EXPECT_EQ(net.showing(), sdk::AdKind::Interstitial);
  EXPECT_FALSE(ad->IsLoaded()) << "a shown advert is used up";
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opening"}));

  // An app-open advert cannot cover an interstitial; it reports the failure.
  std::shared_ptr<sdk::AppOpenAd> appOpen;
  sdk::AppOpenAd::Load("unit-a", sdk::ScreenOrientation::LandscapeRight, sdk::AdRequest{},
                       [&](std::shared_ptr<sdk::AppOpenAd> a, std::optional<sdk::AdError>) { appOpen = a; });
  Frames(30);
  ASSERT_TRUE(appOpen);
  std::string failure;
  appOpen->OnAdFullScreenContentFailed = [&](sdk::AdError e) { failure = e.message; };
  appOpen->Show();
  Frames(1);
  EXPECT_FALSE(failure.empty());
  EXPECT_EQ(net.showing(), sdk::AdKind::Interstitial);

  // True means an advert was closed; with the screen already free, the second call returns false.
  EXPECT_TRUE(net.CloseShowing());
  EXPECT_FALSE(net.showing());
  EXPECT_FALSE(net.CloseShowing());
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"opening", "closed"}));
  // One interstitial load and one app-open load; the three Show calls add no request.
  EXPECT_EQ(net.requests().size(), 2u);
}

TEST_F(AdsSdkTest, TheNotifierFollowsTheDeviceUntilRemoved) {
  std::vector<std::string> heard;
  // The id is needed to remove the listener, which holds a reference to the local vector.
  size_t id = sdk::AppStateEventNotifier::AddAppStateChanged(
      [&](sdk::AppState s) { heard.push_back(sdk::AppStateName(s)); });
  engine::Device& device = engine::Device::current();
  device.SetBackground(true);
  device.SetBackground(false);
  sdk::AppStateEventNotifier::RemoveAppStateChanged(id);
  device.SetBackground(true);
  EXPECT_EQ(heard, (std::vector<std::string>{"Background", "Foreground"}));
}

}  // namespace
