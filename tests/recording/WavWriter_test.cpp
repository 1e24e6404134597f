// The take's file: sample conversion, the 44-byte header, the name's ending, and what a
// failed save leaves behind (never a half-written ".wav", an older take untouched).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/RecordingFixture.h"
#include "platform/audio/WavFile.h"

namespace recording_test {
namespace {

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
std::string Tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

std::shared_ptr<engine::AudioClip> Ramp(int frames, int channels, int frequency) {
  auto clip = engine::AudioClip::Create("take", frames, channels, frequency);
  for (size_t i = 0; i < clip->sampleCount(); ++i) clip->data()[i] = static_cast<float>(i % 200) / 100.0f - 1.0f;
  return clip;
}

// The writer logs through OV::Utils, whose services the app has by the time it saves.
class WavWriterTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    StartSharedServices();
  }
};

struct SampleCase {
  float in;
  int16_t out;
};

TEST_F(WavWriterTest, SamplesBecomeTruncatedClampedSixteenBitValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const SampleCase cases[] = {
      {1.0f, 32767},       {-1.0f, -32767},      {0.5f, 16383},   {-0.5f, -16383},
      {0.0f, 0},           {-0.0f, 0},           {1.0f / 32767, 1}, {-1.0f / 32767, -1},
      {0.99999f, 32766},   {0.25f, 8191},        {1.0001f, 32767}, {-1.0001f, -32767},
      {2.0f, 32767},       {-3.0f, -32767},      {1e30f, 32767},  {-1e30f, -32767},
      {inf, 32767},        {-inf, -32767},       {std::nanf(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OV::AudioRecorder::ConvertSample(c.in), c.out) << c.in;
    uint8_t bytes[2];
    OV::AudioRecorder::ConvertSamples(&c.in, 1, bytes);
    EXPECT_EQ(static_cast<int16_t>(bytes[0] | (bytes[1] << 8)), c.out) << c.in;
  }
  // The two ends as bytes: low byte first, and -1.0 never reaches -32768.
  const float ends[] = {1.0f, -1.0f};
  uint8_t bytes[4];
  OV::AudioRecorder::ConvertSamples(ends, 2, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0xFF, 0x7F, 0x01, 0x80}));
}

struct HeaderCase {
  int frames, channels, frequency;
};

TEST_F(WavWriterTest, HeaderFollowsTheLayoutByteForByte) {
  const fs::path dir = FreshDir("WavWriterTest.Header");
  const HeaderCase cases[] = {{1000, 1, 44100}, {0, 1, 44100}, {7, 2, 48000}, {44100, 1, 8000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.channels) + " ch, " +
                 std::to_string(c.frequency) + " Hz");
    auto clip = Ramp(c.frames, c.channels, c.frequency);
    OV::AudioRecorder recorder;
    fs::remove(dir / "h.wav");  // a save never replaces a take
    ASSERT_TRUE(recorder.Save(dir.string(), "h.wav", clip.get()));
    const auto b = ReadBytes(dir / "h.wav");
    const uint32_t data = 2u * c.channels * c.frames;
    ASSERT_EQ(b.size(), 44 + data);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    EXPECT_EQ(U32(b, 4), 36 + data);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1);
    EXPECT_EQ(U16(b, 22), c.channels);
    EXPECT_EQ(U32(b, 24), static_cast<uint32_t>(c.frequency));
    EXPECT_EQ(U32(b, 28), static_cast<uint32_t>(c.frequency * c.channels * 2));
    EXPECT_EQ(U16(b, 32), c.channels * 2);
    EXPECT_EQ(U16(b, 34), 16);
    EXPECT_EQ(Tag(b, 36), "data");
    EXPECT_EQ(U32(b, 40), data);
    // Samples in the clip's order, interleaved as the clip holds them.
    for (size_t i = 0; i < clip->sampleCount(); ++i)
      ASSERT_EQ(static_cast<int16_t>(U16(b, 44 + 2 * i)), OV::AudioRecorder::ConvertSample(clip->data()[i])) << i;
    // The engine's streaming writer lays out the same bytes.
    engine::WavWriter writer;
    ASSERT_TRUE(writer.Open((dir / "engine.wav").string(), c.channels, c.frequency));
    ASSERT_TRUE(writer.Write(clip->data(), static_cast<size_t>(c.frames)));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(ReadBytes(dir / "engine.wav"), b);
    // And the engine's own reader takes it back.
    auto loaded = engine::LoadWav((dir / "h.wav").string(), "h");
    ASSERT_TRUE(loaded.clip) << loaded.error;
    EXPECT_EQ(loaded.clip->frames(), c.frames);
    EXPECT_EQ(loaded.clip->channels(), c.channels);
    EXPECT_EQ(loaded.clip->frequency(), c.frequency);
  }
}

struct NameCase {
  std::string given, written;
};

TEST_F(WavWriterTest, NameGetsTheEndingOnlyWhenItLacksOneInAnyCase) {
  const fs::path dir = FreshDir("WavWriterTest.Names");
  const NameCase cases[] = {{"take", "take.wav"},          {"take.wav", "take.wav"},     {"TAKE.WAV", "TAKE.WAV"},
                            {"Mixed.WaV", "Mixed.WaV"},    {"take.wav.bak", "take.wav.bak.wav"},
                            {"wav", "wav.wav"},            {"a.mp3", "a.mp3.wav"}};
  auto clip = Ramp(10, 1, 44100);
  for (const auto& c : cases) {
    OV::AudioRecorder recorder;
    EXPECT_TRUE(recorder.Save(dir.string(), c.given, clip.get()));
    EXPECT_TRUE(fs::exists(dir / c.written)) << c.given;
  }
  // Nothing but the takes: no temporary file stays behind.
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++entries;
  }
  // "take" and "take.wav" are the same name: the second goes to the next free one.
  EXPECT_EQ(entries, 7u);
  EXPECT_TRUE(fs::exists(dir / "take-1.wav"));
}

struct TakenCase {
  const char* what;
  std::string name;
  std::vector<std::string> taken;  // what lies in the folder before the save
  std::string savedAs;
};

// A save never replaces what is under its name (a take of another instance, a take of
// a clock set back, a folder): it goes to the next free name, in the take's own form.
TEST_F(WavWriterTest, SaveNeverReplacesAndTakesTheNextFreeName) {
  const TakenCase cases[] = {
      {"a free name", "recording-1767225600000.wav", {}, "recording-1767225600000.wav"},
      {"an older take", "recording-1767225600000.wav", {"recording-1767225600000.wav"}, "recording-1767225600001.wav"},
      {"two taken", "recording-1767225600000.wav", {"recording-1767225600000.wav", "recording-1767225600001.wav"},
       "recording-1767225600002.wav"},
      {"a folder", "recording-1767225600000.wav", {"recording-1767225600000.wav/"}, "recording-1767225600001.wav"},
      {"another name", "a.wav", {"a.wav"}, "a-1.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshDir("WavWriterTest.Taken") / "deeper" / "still";
    fs::create_directories(dir);
    for (const auto& t : c.taken) {
      if (t.ends_with('/')) {
        fs::create_directory(dir / t.substr(0, t.size() - 1));
        WriteText(dir / t / "inside", "kept");
      } else {
        WriteText(dir / t, "older take");
      }
    }
    std::vector<std::string> lines;
    auto log = engine::AppLog::SetSink([&](std::string_view l) { lines.emplace_back(l); });
    OV::AudioRecorder recorder;
    EXPECT_TRUE(recorder.Save(dir.string(), c.name, Ramp(10, 1, 44100).get()));
    engine::AppLog::SetSink(log);
    EXPECT_EQ(fs::file_size(dir / c.savedAs), 44u + 20u);
    for (const auto& t : c.taken) {
      if (t.ends_with('/')) {
        EXPECT_EQ(ReadBytes(dir / t / "inside").size(), 4u);
      } else {
        EXPECT_EQ(ReadBytes(dir / t).size(), 10u) << t;
      }
    }
    if (c.savedAs != c.name) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[1], "OV_LOG: <AudioRecorder> " + c.name + " is taken; the take is saved as " + c.savedAs);
    }
  }
}

TEST_F(WavWriterTest, SaveLogsThePathAndWithoutAClipWritesNothing) {
  const fs::path dir = FreshDir("WavWriterTest.NoClip");
  std::vector<std::string> lines;
  auto previous = engine::AppLog::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  OV::AudioRecorder recorder;
  EXPECT_FALSE(recorder.Save(dir.string(), "none.wav", nullptr));
  engine::AppLog::SetSink(previous);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "OV_LOG: <Utils> Wav file path: " + (dir / "none.wav").string());
  EXPECT_EQ(lines[1], "OV_ERROR: <AudioRecorder> The microphone gave no recording; nothing is saved to " +
                          (dir / "none.wav").string());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(WavWriterTest, DirectoryThatCannotBeMadeIsLoggedAndLeavesNoFile) {
  const fs::path dir = FreshDir("WavWriterTest.BadDir");
  WriteText(dir / "blocker", "a file where the directory should be");
  std::vector<std::string> lines;
  auto previous = engine::AppLog::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  OV::AudioRecorder recorder;
  EXPECT_FALSE(recorder.Save((dir / "blocker" / "sub").string(), "t.wav", Ramp(10, 1, 44100).get()));
  engine::AppLog::SetSink(previous);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("OV_ERROR: <AudioRecorder> Saving the recording failed: ", 0), 0u) << lines[1];
  EXPECT_EQ(ReadBytes(dir / "blocker").size(), 36u);
}

struct PlantCase {
  const char* what;
  std::string linkName;   // planted in the data directory before the save
  std::string savedAs;     // where the take goes
};

// Links planted in the data directory, pointing at a file that holds other data: the save
// writes its take and never writes through a link.
TEST_F(WavWriterTest, PlantedLinksNeverTurnASaveIntoAnOverwrite) {
  const PlantCase cases[] = {
      {"at the temporary name earlier versions used", ".t.wav.part", "t.wav"},
      {"at the take's own name", "t.wav", "t-1.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshDir("WavWriterTest.Planted");
    const fs::path victim = dir.parent_path() / "WavWriterTest.Planted-victim";
    WriteText(victim, "other data");
    fs::create_symlink(victim, dir / c.linkName);
    auto log = engine::AppLog::SetSink([](std::string_view) {});
    OV::AudioRecorder recorder;
    EXPECT_TRUE(recorder.Save(dir.string(), "t.wav", Ramp(100, 1, 44100).get()));
    engine::AppLog::SetSink(log);
    const auto bytes = ReadBytes(victim);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "other data");
    EXPECT_FALSE(fs::is_symlink(dir / c.savedAs));
    EXPECT_EQ(fs::file_size(dir / c.savedAs), 44u + 200u);
    EXPECT_TRUE(fs::is_symlink(dir / c.linkName));
    fs::remove(victim);
  }
}

TEST_F(WavWriterTest, TemporaryNamesAreNewEachTimeAndTheStreamNeverOpensWhatExists) {
  const fs::path dir = FreshDir("WavWriterTest.Temporary");
  const std::string a = OV::AudioRecorder::TemporaryPath(dir.string(), "recording-1.wav");
  const std::string b = OV::AudioRecorder::TemporaryPath(dir.string(), "recording-1.wav");
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind((dir / ".recording-1.wav.").string(), 0), 0u) << a;
  EXPECT_TRUE(OV::AudioRecorder::IsTemporaryTakeName(fs::path(a).filename().string())) << a;
  // An existing file, a link to one, a dangling link: the stream writes through none of
  // them, and its commit never takes their names.
  WriteText(dir / "file", "keep");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "nowhere", dir / "dangling");
  for (const char* name : {"file", "link", "dangling"}) {
    SCOPED_TRACE(name);
    OV::RecordingFileStream stream((dir / name).string());
    stream.Write("new", 3);
    const auto only = [&](int) { return (dir / name).string(); };
    EXPECT_THROW(stream.Commit(only, 3), std::system_error);
  }
  EXPECT_FALSE(fs::exists(dir / "nowhere"));
  EXPECT_EQ(ReadBytes(dir / "file").size(), 4u);
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
}

// In a child process: a save that meets the file-size limit must fail, say why in one
// log line and report it by the exit status.
void SaveUnderAFileSizeLimit(const fs::path& dir) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{4096, 4096};
  setrlimit(RLIMIT_FSIZE, &limit);
  std::vector<std::string> lines;
  engine::AppLog::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  OV::AudioRecorder recorder;
  bool saved = recorder.Save(dir.string(), "take.wav", Ramp(48000, 1, 48000).get());
  bool logged = lines.size() == 2 && lines[1].find("Saving the recording failed") != std::string::npos &&
                lines[1].find("File too large") != std::string::npos;
  std::exit(!saved && logged ? 0 : 1);
}

// A disk that fills up halfway through the samples: the older take of the same name
// stays exactly as it was and no partial file remains. The file-size limit stands in for
// the full disk (it fails the write with EFBIG the same way), in a child process so the
// limit does not reach the other tests.
TEST_F(WavWriterTest, FullDiskKeepsTheOlderTakeAndLeavesNoPartialFile) {
  const fs::path dir = FreshDir("WavWriterTest.FullDisk");
  const std::string old = "RIFF-an-older-take";
  WriteText(dir / "take.wav", old);
  EXPECT_EXIT(SaveUnderAFileSizeLimit(dir), ::testing::ExitedWithCode(0), "");
  std::vector<uint8_t> bytes = ReadBytes(dir / "take.wav");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old);
  size_t entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

struct RateCase {
  int min, max, chosen;
};

TEST_F(WavWriterTest, RateFollowsTheMicrophonesCapabilities) {
  const RateCase cases[] = {{0, 0, 44100}, {8000, 48000, 48000}, {16000, 16000, 16000}, {44100, 96000, 96000}};
  for (const auto& c : cases) EXPECT_EQ(OV::AudioRecorder::ChooseFrequency(c.min, c.max), c.chosen) << c.min << "/" << c.max;
}

}  // namespace
}  // namespace recording_test
