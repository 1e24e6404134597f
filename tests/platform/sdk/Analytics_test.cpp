// The analytics stand-in's event log file: one JSON line per event, appended.
#include "platform/sdk/Analytics.h"

#include "platform/core/AppLog.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

// Logs events to a file in the temp directory and reads it back with a separate stream. Analytics
// is one shared service, so each test sets its own log file before logging. The events kept in
// memory are counted apart from the lines on disk.
class AnalyticsLog : public test_support::EngineFixture {};

TEST_F(AnalyticsLog, EachEventIsOneJsonLineAppended) {
  fs::path file = fs::temp_directory_path() / ("sonaris-analytics-" + std::to_string(::getpid()) + ".jsonl");
  // The temporary stream closes at the end of this statement, so the earlier line is on disk
  // before logging starts.
  std::ofstream(file) << "{\"event\":\"earlier\",\"params\":{}}\n";
  sdk::Analytics& analytics = sdk::Analytics::Get();
  analytics.SetLogFile(file.string());
  analytics.LogEvent(sdk::Analytics::kEventAppOpen, sdk::Analytics::kParameterGroupId, "app_open");
  analytics.LogEvent(sdk::Analytics::kEventSelectContent, sdk::Analytics::kParameterGroupId, "app_open");
  std::ifstream in(file);
  std::string a, b, c, d;
  std::getline(in, a);
  std::getline(in, b);
  std::getline(in, c);
  // A fourth read must fail, which shows that each event added exactly one line.
  EXPECT_FALSE(std::getline(in, d));
  EXPECT_EQ(a, "{\"event\":\"earlier\",\"params\":{}}");
  EXPECT_EQ(b, "{\"event\":\"app_open\",\"params\":{\"group_id\":\"app_open\"}}");
  EXPECT_EQ(c, "{\"event\":\"select_content\",\"params\":{\"group_id\":\"app_open\"}}");
  // Only the two events logged here count; the line already in the file is not read in.
  EXPECT_EQ(analytics.events().size(), 2u);
  fs::remove(file);
}

TEST_F(AnalyticsLog, APlantedLinkIsNeverWrittenThrough) {
  fs::path dir = fs::temp_directory_path() / ("sonaris-analytics-link-" + std::to_string(::getpid()));
  // Clears leftovers first, since create_symlink throws if the link already exists.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "other.txt") << "keep";
  fs::create_symlink(dir / "other.txt", dir / "analytics.jsonl");
  sdk::Analytics::Get().SetLogFile((dir / "analytics.jsonl").string());
  sdk::Analytics::Get().LogEvent("app_open", "group_id", "app_open");
  std::ifstream in(dir / "other.txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(sdk::Analytics::Get().events().size(), 1u);  // the event itself is still counted
  fs::remove_all(dir);
}

}  // namespace
