// A data directory on a full disk, with the app running: a take that cannot be saved and
// a preference that cannot be stored each give one clear line naming the cause, the run
// goes on (later presses still work), and what was saved before stays as it was: the
// earlier take byte for byte, the store with every earlier value. The disk is a small
// tmpfs; mounting it needs root, without which the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/Subprocess.h"
#include "platform/storage/PrefStore.h"
#include "support/SmallDisk.h"

namespace {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("STATE ", 0) != 0) lines.push_back(line);
  return lines;
}

std::vector<std::string> Containing(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> found;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
               [&](const std::string& l) { return l.find(part) != std::string::npos; });
  return found;
}

TEST(FullDisk, ATakeAndAPreferenceThatCannotBeSavedAreNamedAndTheAppGoesOn) {
  test_support::SmallDisk disk(512 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "mounting a small disk needs root";
  const fs::path work = fs::path(SONARIS_BINARY_DIR) / "tmp" / "full_disk";
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path data = disk.path() / "data";
  const auto run = [&](const std::string& name, const std::string& text) {
    const fs::path file = work / name;
    std::ofstream(file) << text;
    return test_support::RunProcess({std::string(SONARIS_BINARY_DIR) + "/sonaris", "--headless", file.string(),
                                     "--data-dir", data.string()},
                                    {}, 120);
  };

  // With room: a half-second take and the pitch one step up.
  test_support::ProcessResult r = run("room.scenario",
                                      "clock 1767225600000\nmic-source silence\nstart\nframes 3\n"
                                      "press PitchUpButton\nframes 1\npress RecordButton\nseconds 0.5\n"
                                      "press RecordButton\nframes 2\n");
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<fs::path> takes;
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().extension() == ".wav") takes.push_back(e.path());
  ASSERT_EQ(takes.size(), 1u);
  const std::string take = ReadFile(takes[0]);
  ASSERT_GT(take.size(), 44u);
  const auto storeEntries = [&] {
    engine::PrefStore store;
    std::string all;
    if (!store.Open((data / "prefs.db").string())) return "cannot open: " + store.error();
    for (const auto& e : store.All())
      all += e.key + "=" + std::to_string(e.intValue) + "/" + std::to_string(e.floatValue) + "/" + e.stringValue + "\n";
    return all;
  };
  const std::string stored = storeEntries();
  ASSERT_NE(stored.find("key_pitch_index=0/1.050000/"), std::string::npos) << stored;

  // Full, but for a few pages: a two-second take (some 190 KB) cannot be written, nor
  // can the store take a change.
  disk.Fill(8 * 1024);
  r = run("full.scenario",
          "clock 1767225700000\nmic-source silence\nstart\nframes 3\npress RecordButton\nseconds 2\n"
          "press RecordButton\nframes 2\npress PitchUpButton\nframes 1\npress MusicNoteButton\nframes 1\ndump\n");
  const std::vector<std::string> lines = Lines(r.out);
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  EXPECT_EQ(r.status, 0) << r.err << all;
  // One error line for the take, naming the full disk, after the line naming its file.
  const std::string takeName = "recording-1767225702050.wav";
  EXPECT_EQ(Containing(lines, "Wav file path: " + (data / takeName).string()).size(), 1u) << all;
  const auto takeLines = Containing(lines, "OV_ERROR: <AudioRecorder>");
  ASSERT_EQ(takeLines.size(), 1u) << all;
  EXPECT_NE(takeLines[0].find("o space left"), std::string::npos) << takeLines[0];
  // One line for each change that could not be stored, naming its key and the cause.
  const auto pitchLines = Containing(lines, "could not store 'key_pitch_index'");
  const auto labelLines = Containing(lines, "could not store 'key_music_note'");
  EXPECT_EQ(pitchLines.size(), 1u) << all;
  EXPECT_EQ(labelLines.size(), 1u) << all;
  for (const auto* l : {&pitchLines, &labelLines}) {
    if (!l->empty()) {
      EXPECT_NE(l->front().find("o space left"), std::string::npos) << l->front();
    }
  }
  // The app went on: the presses after the failures took effect, and the recorder is
  // idle, ready for the next take.
  EXPECT_NE(r.out.find("\"CURRENT_PITCH\":\"1.10\""), std::string::npos) << all;
  EXPECT_NE(r.out.find("\"CURRENT_MUSIC_NOTE\":1"), std::string::npos) << all;
  EXPECT_NE(r.out.find("\"microphoneRecording\":false"), std::string::npos) << all;

  // Nothing saved before was damaged, and nothing half-written stayed.
  disk.Free();
  EXPECT_EQ(ReadFile(takes[0]), take) << "the earlier take changed";
  EXPECT_FALSE(fs::exists(data / takeName));
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_TRUE(e.path() == takes[0] || e.path().filename().string().rfind("prefs.db", 0) == 0) << e.path();
  EXPECT_EQ(storeEntries(), stored) << "the store changed";
}

}  // namespace
