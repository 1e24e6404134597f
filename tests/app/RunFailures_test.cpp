// What a headless run says and leaves behind when it cannot go on: error lines that cut
// a huge argument short, a full disk at start or while --audio-out is written, and a
// preference store that is locked or on a full disk.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "platform/audio/WavFile.h"
#include "support/SmallDisk.h"

namespace {
namespace fs = std::filesystem;
using test_support::ProcessResult;
using test_support::RunProcess;

std::string Sonaris() { return std::string(SONARIS_BINARY_DIR) + "/sonaris"; }

class RunFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(SONARIS_BINARY_DIR) / "tmp" /
           ("run-failures-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Scenario(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.begin(), {Sonaris(), "--headless"});
    return RunProcess(args, {}, 120);
  }

  fs::path dir_;
};

// A 50 MB button name once wrote a 50 MB line; the parse errors already stopped at 80
// characters, and the errors of a running scenario now do the same.
// A stray folder ".sonaris-write-test" (the probe's fixed name of old) stopped the app
// from starting: "cannot be written: File exists". The probe's name cannot collide now.
TEST_F(RunFailures, NothingLeftInTheDataFolderStopsAStart) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data / ".sonaris-write-test");
  std::ofstream(data / ".sonaris-write-test" / "inside") << "kept";
  std::ofstream(data / ".sonaris-write-test-000000") << "kept";
  const std::string s = Scenario("idle.scenario", "start\nframes 2\n");
  ProcessResult r = Run({s, "--data-dir", data.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(data / ".sonaris-write-test" / "inside"));
  EXPECT_TRUE(fs::exists(data / ".sonaris-write-test-000000"));
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_FALSE(e.path().filename().string().starts_with(".sonaris-write-test-") &&
                 e.path().filename() != ".sonaris-write-test-000000")
        << e.path();
}

TEST_F(RunFailures, ErrorsOfARunningScenarioCutAHugeArgument) {
  const std::string huge(200000, 'x');
  const std::string started = "start\nframes 3\n";
  const struct {
    const char* what;
    std::string scenario;
    int status;
    std::string ProcessResult::*stream;  // where the error goes
    const char* says;
  } cases[] = {
      {"press", started + "press " + huge + "\n", 2, &ProcessResult::err, "scenario line 3: no active button 'xxx"},
      {"drag", started + "drag " + huge + "\n", 2, &ProcessResult::err, "scenario line 3: no active object 'xxx"},
      {"row", started + "row " + huge + ".wav play\n", 2, &ProcessResult::err,
       "scenario line 3: no recordings-list row showing 'xxx"},
      // Said, and the run goes on.
      {"screenshot", started + "screenshot " + huge + "/shot.png\n", 0, &ProcessResult::err,
       "scenario line 3: cannot save the screenshot '"},
      {"microphone file", "mic-source " + huge + ".wav\n" + started + "press RecordButton\nframes 1\n", 0,
       &ProcessResult::out, "OV_ERROR: <AudioRecorder> The microphone is off (cannot open 'Microphone': cannot read '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string s = Scenario("huge.scenario", c.scenario);
    ProcessResult r = Run({s, "--data-dir", (dir_ / "data").string()});
    const std::string& said = r.*c.stream;
    EXPECT_EQ(r.status, c.status) << r.err.substr(0, 400);
    EXPECT_NE(said.find(c.says), std::string::npos) << said.substr(0, 400);
    EXPECT_NE(said.find("...'"), std::string::npos) << said.substr(0, 400);
    EXPECT_LT(r.err.size(), 1000u) << r.err.substr(0, 400);
    EXPECT_LT(r.out.size(), 10000u) << r.out.substr(0, 400);
  }
}

// With no space left the run used to exit with "cannot be written" and no reason, leave
// its write-test file behind, and leave an --audio-out WAV whose header said no data.
TEST_F(RunFailures, AFullDiskIsNamedAndLeavesNoHalfFile) {
  test_support::SmallDisk disk(256 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "mounting a small disk needs root";
  const std::string twoSeconds = Scenario("play.scenario", "start\nframes 3\ntouch 1 down C4\nseconds 2\ntouch 1 up\n");
  const std::string idle = Scenario("idle.scenario", "start\nframes 2\n");
  const std::string before = "an earlier take of the output";
  const struct {
    const char* what;
    bool dataOnDisk;       // the data directory is on the full disk (else the output is)
    bool dataDirExists;
    size_t leave;          // bytes left free
    bool earlierOutput;    // an output file of an earlier run is there
  } cases[] = {
      {"data directory, nothing free", true, true, 0, false},
      {"new data directory, nothing free", true, false, 0, false},
      {"output, nothing free", false, true, 0, false},
      {"output, filled during the run", false, true, 64 * 1024, false},
      {"output over an earlier one, filled during the run", false, true, 64 * 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(disk.path())) fs::remove_all(e.path());
    const fs::path data = (c.dataOnDisk ? disk.path() : dir_) / "data";
    const fs::path out = (c.dataOnDisk ? dir_ : disk.path()) / "out.wav";
    fs::remove_all(dir_ / "data");
    fs::remove(dir_ / "out.wav");
    if (c.dataDirExists) fs::create_directories(data);
    if (c.earlierOutput) std::ofstream(out, std::ios::binary) << before;
    disk.Fill(c.leave);

    ProcessResult r = Run({c.dataOnDisk ? idle : twoSeconds, "--data-dir", data.string(), "--audio-out", out.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    disk.Free();
    if (c.dataOnDisk) {
      EXPECT_NE(r.err.find("cannot be written"), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(data / ".sonaris-write-test"));
      continue;
    }
    EXPECT_FALSE(fs::exists(out.string() + ".partial"));
    if (c.earlierOutput) {
      std::ifstream in(out, std::ios::binary);
      std::stringstream got;
      got << in.rdbuf();
      EXPECT_EQ(got.str(), before) << "the earlier output was changed";
    } else {
      EXPECT_FALSE(fs::exists(out)) << fs::file_size(out) << " bytes left";
    }
  }
}

// Such a store was called damaged and the app ran on defaults: pitch 1.5 and label mode 2
// came back as 1 and 0. Now the settings are used, the start says what is wrong, and a
// change that cannot be stored says so.
TEST_F(RunFailures, AStoreLockedOrOnAFullDiskStillGivesThePlayersSettings) {
  const std::string first = Scenario("first.scenario", "start\nframes 3\npress PitchUpButton\npress MusicNoteButton\n"
                                                       "press MusicNoteButton\nframes 1\n");
  const std::string second = Scenario("second.scenario", "start\nframes 3\ndump\npress PitchUpButton\nframes 1\n");
  const struct {
    const char* what;
    bool fullDisk;
    const char* reason;
  } cases[] = {{"locked", false, "locked by another process"}, {"full disk", true, "no space left on the disk"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::SmallDisk disk(256 * 1024);
    if (c.fullDisk && !disk.ok()) GTEST_SKIP() << "mounting a small disk needs root";
    const fs::path data = (c.fullDisk ? disk.path() : dir_) / "data";
    fs::remove_all(data);
    ProcessResult r = Run({first, "--data-dir", data.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string store = (data / "prefs.db").string();

    sqlite3* other = nullptr;
    if (c.fullDisk) {
      disk.Fill(8 * 1024);
    } else {
      ASSERT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; SELECT count(*) FROM prefs", nullptr, nullptr,
                             nullptr),
                SQLITE_OK);
    }
    r = Run({second, "--data-dir", data.string()});
    sqlite3_close(other);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ENGINE_ERROR: <PrefStore> cannot read preference store '" + store + "': " + c.reason),
              std::string::npos)
        << r.out.substr(0, 2000);
    EXPECT_EQ(r.out.find("damaged"), std::string::npos);
    EXPECT_NE(r.out.find("\"CURRENT_PITCH\":\"1.05\""), std::string::npos) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("\"CURRENT_MUSIC_NOTE\":2"), std::string::npos);
    EXPECT_NE(r.out.find("ENGINE_ERROR: <PrefStore> could not store 'key_pitch_index': "), std::string::npos);
    disk.Free();
  }
}

}  // namespace
