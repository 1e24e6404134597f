// An app-open advert is fresh for less than four hours after it loaded: exactly four
// hours old it is stale, a millisecond before it still shows.
#include <gtest/gtest.h>

#include "ads/AppOpenAdController.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "support/EngineFixture.h"

namespace {

class AppOpenFreshness : public test_support::EngineFixture {};

TEST_F(AppOpenFreshness, AnAdvertExactlyFourHoursOldIsStale) {
  PrefsInMemory();
  constexpr int64_t kLoadedAt = 1767225600000;
  engine::Device::current().SetClock(kLoadedAt);  // the clock stands still while it loads
  OV::AppOpenAdController* controller = nullptr;
  eng().RegisterScene("ads", [&](engine::Scene& s) {
    controller = s.CreateObject("AppOpen")->AddComponent<OV::AppOpenAdController>();
  });
  eng().LoadScene("ads");
  for (int i = 0; i < 120 && !(controller->appOpenAd && controller->appOpenAd->IsLoaded()); ++i) Frames();
  ASSERT_TRUE(controller->appOpenAd && controller->appOpenAd->IsLoaded());
  const struct {
    int64_t age;
    bool available;
  } cases[] = {{0, true}, {OV::AppOpenAdController::kFreshForMs - 1, true},
               {OV::AppOpenAdController::kFreshForMs, false}, {OV::AppOpenAdController::kFreshForMs + 1, false}};
  EXPECT_EQ(OV::AppOpenAdController::kFreshForMs, 4 * 3600 * 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age);
    engine::Device::current().SetClock(kLoadedAt + c.age);
    EXPECT_EQ(controller->IsAdAvailable(), c.available);
  }
}

}  // namespace
