/*
 * Builds a row's details text from two sources, the digits in the file name and the chunk headers
 * at the start of the file. TakeDetails joins them: TakeSeconds reports an unknown length as a
 * negative number, and other lengths go through MinutesSeconds. Nothing is kept between calls.
 */
#include "recording/TakeInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace OV {
namespace {
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
}  // namespace

std::string MinutesSeconds(double seconds) {
  // Written as a negation so that NaN, which fails every comparison, also becomes 0 before the
  // cast.
  if (!(seconds >= 0)) seconds = 0;
  const long total = static_cast<long>(std::floor(seconds));
  char out[32];
  if (total >= 3600)
    std::snprintf(out, sizeof out, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(out, sizeof out, "%ld:%02ld", total / 60, total % 60);
  return out;
}

double TakeSeconds(const std::string& path) {
  // O_NOFOLLOW makes a link fail to open, and O_NONBLOCK keeps a named pipe from holding up the
  // caller.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  unsigned char head[512];
  ssize_t got = ::pread(fd, head, sizeof head, 0);
  ::close(fd);
  if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return -1;
  // The chunks of the first bytes: "fmt " gives the bytes per second, "data" the size.
  uint32_t byteRate = 0;
  size_t at = 12;
  while (at + 8 <= static_cast<size_t>(got)) {
    const uint32_t size = U32(head + at + 4);
    // The byte rate is bytes 8 to 11 of the chunk's body, so 12 body bytes must have been read.
    if (std::memcmp(head + at, "fmt ", 4) == 0 && at + 8 + 12 <= static_cast<size_t>(got)) byteRate = U32(head + at + 16);
    // A size of 176400 at 88200 bytes per second gives 2 seconds; a "data" chunk met before "fmt "
    // gives -1.
    if (std::memcmp(head + at, "data", 4) == 0) return byteRate > 0 ? static_cast<double>(size) / byteRate : -1;
    at += 8 + size + (size & 1);
  }
  return -1;
}

std::string TakeDetails(const std::string& directory, const std::string& fileName) {
  std::string when;
  constexpr const char* kPrefix = "recording-";
  if (fileName.rfind(kPrefix, 0) == 0) {
    const std::string digits = fileName.substr(std::strlen(kPrefix), fileName.size() - std::strlen(kPrefix) - 4);
    // With 1 to 15 characters, all digits, stoll below can neither throw nor overflow.
    bool number = !digits.empty() && digits.size() <= 15;
    for (char c : digits) number = number && c >= '0' && c <= '9';
    if (number) {
      const std::time_t t = static_cast<std::time_t>(std::stoll(digits) / 1000);
      std::tm local{};
      char text[64];
      if (localtime_r(&t, &local) && std::strftime(text, sizeof text, "%d %b %Y, %H:%M:%S", &local) > 0)
        when = std::string(text) + " \u00b7 ";
    }
  }
  const double seconds = TakeSeconds(directory + "/" + fileName);
  return when + (seconds >= 0 ? MinutesSeconds(seconds) : std::string("length unknown"));
}

}  // namespace OV
