// The wrapper over the store: typed entries survive a reopen, decimals come back as
// seven significant digits without trailing zeros, a refused write is said in one line.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/storage/PrefStore.h"
#include "shell/Utils.h"
#include "support/EngineFixture.h"

namespace {
namespace fs = std::filesystem;

// Writes typed entries through the toolbox's preference wrapper into a real database file and
// reads them back, in one test after closing and reopening the store. The wrapper and the engine's
// own store work on the same entries, so a test may write through one and read through the other.
// Setup must open the database before a test touches either.
class UserPrefsTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // One folder per test name, emptied first, so entries from another test or an earlier run
    // cannot satisfy a read.
    dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "userprefs" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(engine::Engine::Get().prefs().Open((dir / "prefs.db").string()));
  }
  // Closes and reopens the same file, so values read afterwards must have outlasted the connection
  // that wrote them.
  void Reopen() {
    engine::Engine::Get().prefs().Close();
    ASSERT_TRUE(engine::Engine::Get().prefs().Open((dir / "prefs.db").string()));
  }
  fs::path dir;
};

TEST_F(UserPrefsTest, TypedEntriesSurviveAReopen) {
  auto& prefs = OV::Utils::userPref();
  prefs.SetInt("key_zoom_level", 3);
  prefs.SetFloat("key_scroll_pos", 0.79f);
  // 105 with two decimal places is 1.05.
  prefs.SetDecimal("key_pitch_index", OV::Decimal(105, 2));
  engine::Engine::Get().prefs().SetString("name", "Sa Re Ga");
  Reopen();
  EXPECT_EQ(prefs.GetInt("key_zoom_level", 0), 3);
  EXPECT_EQ(prefs.GetFloat("key_scroll_pos", 0.42f), 0.79f);
  EXPECT_EQ(prefs.GetDecimal("key_pitch_index", OV::Decimal(10, 1)).ToString(), "1.05");
  EXPECT_EQ(prefs.GetString("name", ""), "Sa Re Ga");
  EXPECT_TRUE(prefs.HasKey("key_zoom_level"));
  prefs.DeleteKey("key_zoom_level");
  EXPECT_FALSE(prefs.HasKey("key_zoom_level"));
  // Once deleted, the key yields the caller's default of -1, not the 3 stored before.
  EXPECT_EQ(prefs.GetInt("key_zoom_level", -1), -1);
}

TEST_F(UserPrefsTest, DecimalsComeBackWithTheirValueNotTheirScale) {
  auto& prefs = OV::Utils::userPref();
  // The default loses its trailing zero too: 10 with one decimal place is 1.0 and prints as 1.
  EXPECT_EQ(prefs.GetDecimal("never", OV::Decimal(10, 1)).ToString(), "1");
  struct Case {
    OV::Decimal in;
    // For example, 123456789 with eight places is 1.23456789, which rounds to 1.234568 at seven
    // digits.
    const char* out;
  } cases[] = {{OV::Decimal(110, 2), "1.1"}, {OV::Decimal(123456789, 8), "1.234568"},
               {OV::Decimal(200, 2), "2"},   {OV::Decimal(5, 2), "0.05"},
               {OV::Decimal(30, 2), "0.3"},  {OV::Decimal(100, 2), "1"}};
  for (const auto& c : cases) {
    prefs.SetDecimal("d", c.in);
    EXPECT_EQ(prefs.GetDecimal("d", OV::Decimal()).ToString(), c.out) << c.in.ToString();
  }
  prefs.SetDecimal("d", OV::Decimal(105, 2));
  // An entry stored as a decimal can be read as a float. Widening to double exposes the exact
  // value of the float nearest 1.05.
  EXPECT_EQ(static_cast<double>(prefs.GetFloat("d", 0)), 1.0499999523162842);
}

// Another writer holds the store (root is not stopped by file permissions, this stops
// anyone): each refused write is one line naming the key, and the value stays.
TEST_F(UserPrefsTest, ARefusedWriteIsOneLineAndKeepsTheStoredValue) {
  StartSharedServices();
  auto& prefs = OV::Utils::userPref();
  prefs.SetInt("key_zoom_level", 3);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing anything, so the store's
  // next two writes are refused.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  prefs.SetInt("key_zoom_level", 9);
  prefs.DeleteKey("key_zoom_level");
  // The lock is released before the assertions, so a failing one cannot leave it held.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(log.size(), 2u);
  for (const std::string& line : log)
    EXPECT_EQ(line.rfind("ENGINE_ERROR: <PrefStore> could not store 'key_zoom_level': ", 0), 0u) << line;
  // Reading 3 rules out both changes: the write would give 9, the deletion the default 0.
  EXPECT_EQ(prefs.GetInt("key_zoom_level", 0), 3);
}

}  // namespace
