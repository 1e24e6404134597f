// What a recordings-list row says of a take: its date and time from its name and its
// length from its header, from a folder of fixture files.
#include "recording/TakeInfo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/WavFile.h"

namespace {
namespace fs = std::filesystem;

// The header's RIFF size, 36 + dataBytes, leaves out the first 8 of its 44 bytes. A take lasts
// dataBytes / (rate * channels * 2) seconds.
void WriteTake(const fs::path& path, uint32_t rate, uint32_t channels, uint32_t dataBytes) {
  auto header = engine::Pcm16WavHeader(channels, rate, dataBytes, 36 + dataBytes);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  out << std::string(dataBytes, '\0');
}

TEST(TakeInfo, RowsSayWhenATakeWasMadeAndHowLongItIs) {
  const char* oldTz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv; later oldTz only tells whether
  // TZ was set.
  const std::string keptTz = oldTz ? oldTz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  fs::path dir = fs::temp_directory_path() / ("sonaris-takeinfo-" + std::to_string(::getpid()));
  // A process id can be reused, so a folder left by an aborted run is cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  WriteTake(dir / "recording-1798234853926.wav", 48000, 1, 48000 * 2 * 12);   // 12 s
  WriteTake(dir / "recording-1767225600000.wav", 44100, 2, 44100 * 4 * 75);   // 1:15, stereo
  WriteTake(dir / "mine.wav", 48000, 1, 48000 * 2 * 3);                       // a name of its own
  std::ofstream(dir / "recording-5.wav") << "not a wave file";
  fs::create_symlink(dir / "mine.wav", dir / "recording-6.wav");              // a link is not read
  // Digits after "recording-" are milliseconds since 1970: 1798234853926 gives 21:40:53 with its
  // 926 ms dropped, and 5 or 6 stays in the first second. An unreadable length still leaves the
  // date shown.
  struct Case {
    const char* file;
    const char* details;
  } cases[] = {
      {"recording-1798234853926.wav", "25 Dec 2026, 21:40:53 \u00b7 0:12"},
      {"recording-1767225600000.wav", "01 Jan 2026, 00:00:00 \u00b7 1:15"},
      {"mine.wav", "0:03"},
      {"recording-5.wav", "01 Jan 1970, 00:00:00 \u00b7 length unknown"},
      {"recording-6.wav", "01 Jan 1970, 00:00:00 \u00b7 length unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(OV::TakeDetails(dir.string(), c.file), c.details) << c.file;
  // 3723.9 s is 3600 + 2 * 60 + 3.9; the fraction is cut, not rounded up to 04.
  EXPECT_EQ(OV::MinutesSeconds(3723.9), "1:02:03");
  EXPECT_EQ(OV::MinutesSeconds(-1), "0:00");
  fs::remove_all(dir);
  if (oldTz) ::setenv("TZ", keptTz.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
