// The four line forms, the level switches of the toolbox, and the scene lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "base/Logger.h"
#include "shell/Utils.h"
#include "support/EngineFixture.h"

namespace {

// Exercises the logger directly and through the toolbox functions, then compares the complete list
// of captured lines, so text, count and order all matter. The fixture starts the shared services
// once the base setup is done, and tests read the result through `lines`. The level switches are
// static and outlive a test, so teardown turns them back on before the base fixture is torn down.
class LogCapture : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    StartSharedServices();
  }
  void TearDown() override {
    OV::Logger::LOG_LEVEL_DEBUG = OV::Logger::LOG_LEVEL_INFO = OV::Logger::LOG_LEVEL_ERROR = true;
    EngineFixture::TearDown();
  }
  // A reference to the base fixture's `log`, not a copy, so it shows lines written after
  // construction.
  std::vector<std::string>& lines = log;
};

TEST_F(LogCapture, LineForms) {
  OV::Logger zoom("Zoom");
  OV::Logger empty("");
  // A null tag must print like the empty one, as bare `<>`.
  OV::Logger nullTag(nullptr);
  zoom.Log("ZoomLevel: 3");
  zoom.Info("hello");
  zoom.Error("bad");
  zoom.Log("Other", "tagged");
  empty.Log("x");
  nullTag.Log("y");
  // A null message keeps the logger's own tag and leaves the text empty, so the expected line ends
  // in a space.
  zoom.Log(nullptr);
  // With two arguments the first replaces the logger's tag for that line, so null here gives `<>`
  // and not `<Zoom>`.
  zoom.Log(nullptr, nullptr);
  zoom.Log("two\nlines");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "OV_LOG: <Zoom> ZoomLevel: 3",
                       "OV_INFO: <Zoom> hello",
                       "OV_ERROR: <Zoom> bad",
                       "OV_LOG: <Other> tagged",
                       "OV_LOG: <> x",
                       "OV_LOG: <> y",
                       "OV_LOG: <Zoom> ",
                       "OV_LOG: <> ",
                       "OV_LOG: <Zoom> two\nlines",  // one entry, unchanged
                   }));
}

TEST_F(LogCapture, LevelSwitchesGateOnlyTheToolbox) {
  OV::Utils::Log("a");
  OV::Utils::Log("T", "b");
  OV::Utils::Info("c");
  OV::Utils::Error("d");
  OV::Logger::LOG_LEVEL_DEBUG = false;
  OV::Logger::LOG_LEVEL_INFO = false;
  OV::Logger::LOG_LEVEL_ERROR = false;
  OV::Utils::Log("silenced");
  OV::Utils::Log("T", "silenced");
  OV::Utils::Info("silenced");
  OV::Utils::Error("silenced");
  // The switches are tested in the toolbox functions and not in the logger itself, so this line
  // appears with all three off. Nine calls therefore leave five lines.
  OV::Logger("Own").Log("still written");
  EXPECT_EQ(lines, (std::vector<std::string>{"OV_LOG: <Utils> a", "OV_LOG: <T> b", "OV_INFO: <Utils> c",
                                             "OV_ERROR: <Utils> d", "OV_LOG: <Own> still written"}));
}

TEST_F(LogCapture, LookupsReturnEmptyAndSayWhatIsMissingWhateverTheSwitch) {
  engine::Engine::Get().RegisterScene("s", [](engine::Scene& s) {
    s.CreateObject("C4")->tag = "Key";
    // An inactive object counts as missing: looking up Hidden gives null and the same error line
    // as C7, which was never created.
    s.CreateObject("Hidden")->SetActive(false);
  });
  engine::Engine::Get().LoadScene("s");
  // Turned off before the lookups to show that their error lines bypass the switch that silences
  // `Utils::Error`.
  OV::Logger::LOG_LEVEL_ERROR = false;
  EXPECT_NE(OV::Utils::GetGameObjectByName("C4"), nullptr);
  EXPECT_NE(OV::Utils::GetGameObjectByTag("Key"), nullptr);
  EXPECT_EQ(OV::Utils::GetGameObjectByName("C7"), nullptr);
  EXPECT_EQ(OV::Utils::GetGameObjectByName("Hidden"), nullptr);
  EXPECT_EQ(OV::Utils::GetGameObjectByTag("Nope"), nullptr);
  // The two successful lookups write nothing; the three misses write one line each, in call order.
  EXPECT_EQ(lines, (std::vector<std::string>{"OV_ERROR: <Utils> Object with Name C7 is NOT found",
                                             "OV_ERROR: <Utils> Object with Name Hidden is NOT found",
                                             "OV_ERROR: <Utils> Object with Tag Nope is NOT found"}));
}

TEST_F(LogCapture, PlatformTestsFollowTheDevice) {
  struct Case {
    engine::Platform platform;
    bool android, iphone, editor;
  };
  for (auto c : {Case{engine::Platform::Desktop, false, false, true}, Case{engine::Platform::Android, true, false, false},
                 Case{engine::Platform::IOS, false, true, false}}) {
    // Changes the current device in place, so the three answers must be worked out afresh on each
    // pass.
    engine::Device::current().platform = c.platform;
    EXPECT_EQ(OV::Utils::IsAndroid(), c.android);
    EXPECT_EQ(OV::Utils::IsIPhone(), c.iphone);
    EXPECT_EQ(OV::Utils::IsEditor(), c.editor);
  }
}

}  // namespace
