// The log file: lines with their time, a rotation that keeps it small, and no link
// followed.
#include "platform/core/LogFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("sonaris-logfile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(LogFileTest, LinesCarryTheirTimeAndTheFileRotatesAtItsCap) {
  const fs::path path = dir / "app.log";
  engine::LogFile log;
  std::string why;
  ASSERT_TRUE(log.Open(path.string(), 1000, why)) << why;
  log.Write("OV_LOG: <Zoom> ZoomLevel: 0");
  // The log is still open here, so the line must have reached the file by the time Write returns.
  const std::string first = Read(path);
  // "YYYY-MM-DD HH:MM:SS.mmm " then the line.
  ASSERT_GT(first.size(), 24u);
  EXPECT_EQ(first.substr(24), "OV_LOG: <Zoom> ZoomLevel: 0\n");
  // The stamp takes 10 + 1 + 12 + 1 = 24 characters; index 4 follows the year, 19 the seconds.
  EXPECT_EQ(first[4], '-');
  EXPECT_EQ(first[19], '.');
  // Each line is 24 + 40 + 1 = 65 bytes, so 200 make 13000, enough to pass the 1000-byte cap many
  // times.
  for (int i = 0; i < 200; ++i) log.Write("a line of some forty bytes, more or less");
  EXPECT_TRUE(fs::exists(dir / "app.log.1"));
  // The slack of 100 leaves room for one 65-byte line across the cap.
  EXPECT_LE(fs::file_size(path), 1000u + 100u);
  EXPECT_LE(fs::file_size(dir / "app.log.1"), 1000u + 100u);
  EXPECT_FALSE(fs::exists(dir / "app.log.2"));  // one old file, never more
}

TEST_F(LogFileTest, ALinkOrAFolderInItsPlaceIsRefused) {
  std::ofstream(dir / "elsewhere.txt") << "keep";
  fs::create_symlink(dir / "elsewhere.txt", dir / "link.log");
  fs::create_directories(dir / "folder.log");
  for (const char* name : {"link.log", "folder.log"}) {
    engine::LogFile log;
    std::string why;
    EXPECT_FALSE(log.Open((dir / name).string(), 1000, why)) << name;
    EXPECT_FALSE(why.empty());
    // Writing after a refused Open must do no harm, and the link's target is read below to show
    // it.
    log.Write("nothing");
  }
  EXPECT_EQ(Read(dir / "elsewhere.txt"), "keep");
}

}  // namespace
