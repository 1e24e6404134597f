// The coupler's table and its one-instance rule.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/AppData.h"
#include "keyboard/CouplerController.h"
#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

namespace {

class CouplerControllerTest : public test_support::EngineFixture {};
using OV::AppData;
using OV::CouplerController;

// C3 up to D5 each couple to the name twelve places further up the catalogue, in
// catalogue order; D5# and everything above couple nothing.
TEST_F(CouplerControllerTest, EveryKeyUpToD5CouplesToTheKeyAnOctaveUp) {
  const auto& table = CouplerController::COUPLE_KEYS;
  ASSERT_EQ(table.size(), 27u);
  size_t i = 0;
  std::set<std::string> coupled;
  for (const auto& [key, upper] : table) {
    EXPECT_EQ(key, AppData::ALL_KEY_NAMES[i]) << "entry " << i;
    EXPECT_EQ(upper, AppData::ALL_KEY_NAMES[i + 12]) << key;
    coupled.insert(upper);
    ++i;
  }
  EXPECT_EQ(coupled.size(), 27u);
  for (const char* key : {"D5#", "E5", "B5", "C6", "C6#", "D6"}) EXPECT_FALSE(table.Contains(key)) << key;
  EXPECT_EQ(CouplerController::STOP_DELAY, 0.1f);
}

TEST_F(CouplerControllerTest, ASecondCouplerRemovesItsOwnObject) {
  CouplerController* first = nullptr;
  engine::Engine::Get().RegisterScene("two", [&](engine::Scene& s) {
    first = s.CreateObject("CouplerButton")->AddComponent<CouplerController>();
    s.CreateObject("SecondCoupler")->AddComponent<CouplerController>();
  });
  engine::Engine::Get().LoadScene("two");
  engine::Engine::Get().RunFrame(1.0 / 60);
  EXPECT_EQ(CouplerController::instance, first);
  EXPECT_NE(engine::Engine::Get().activeScene()->Find("CouplerButton"), nullptr);
  EXPECT_EQ(engine::Engine::Get().activeScene()->Find("SecondCoupler"), nullptr);
  engine::Engine::Reset();
  // Torn down with its scene: no coupler is left to reach.
  EXPECT_EQ(CouplerController::instance, nullptr);
}

}  // namespace
