// The app-open controller's late answers: the SDK's initialisation and an advert's load
// that arrive after the controller went reach nothing.
#include "ads/AppOpenAdController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/sdk/AdsSdk.h"
#include "support/EngineFixture.h"

namespace {

class AppOpenLateTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    StartSharedServices();
    eng().RegisterScene("s", [this](engine::Scene& s) {
      controller = s.CreateObject("AppOpen")->AddComponent<OV::AppOpenAdController>();
    });
    eng().LoadScene("s");
  }
  void Kill() { controller->gameObject()->scene()->DestroyImmediate(controller->gameObject()); }
  bool Logged(const std::string& part) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  size_t AppOpenLoads() const {
    const auto& r = sdk::AdNetwork::Get().requests();
    return static_cast<size_t>(std::count_if(r.begin(), r.end(), [](const auto& q) { return q.kind == sdk::AdKind::AppOpen; }));
  }
  OV::AppOpenAdController* controller = nullptr;
};

TEST_F(AppOpenLateTest, TheSdksInitialisationAfterTheControllerWentLoadsNothing) {
  Frames(1);  // Start: the SDK is asked to initialise and answers on the next frame
  Kill();
  Frames(3);
  EXPECT_FALSE(Logged("App Open Ad Sdk Initialized"));
  EXPECT_EQ(AppOpenLoads(), 0u);
}

TEST_F(AppOpenLateTest, AnAdvertLoadedAfterTheControllerWentReachesNothing) {
  sdk::AdNetwork::Get().Script(sdk::AdKind::AppOpen, {true, 5});
  Frames(3);  // initialised, the load asked
  ASSERT_TRUE(Logged("Loading the app open ad."));
  ASSERT_EQ(AppOpenLoads(), 1u);
  Kill();
  const size_t before = log.size();
  Frames(10);
  EXPECT_EQ(LinesSince(before), std::vector<std::string>{});
  // Nothing of the answer is left on screen or held: no advert shows when asked.
  EXPECT_EQ(sdk::AdNetwork::Get().showing(), std::nullopt);
}

}  // namespace
