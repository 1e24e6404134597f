/*
 * Appends time-stamped lines to a file through a raw descriptor, counting its length in size_ so
 * that no write has to ask for it. Open keeps the path and cap because Write needs them again: at
 * the cap it closes the file, renames it and reopens the same path through OpenFile. While fd_ is
 * -1 the log is closed and Write drops its line.
 */
#include "platform/core/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace engine {

LogFile::~LogFile() { Close(); }

bool LogFile::Open(const std::string& path, size_t cap, std::string& why) {
  Close();
  path_ = path;
  cap_ = cap;
  return OpenFile(why);
}

bool LogFile::OpenFile(std::string& why) {
  // O_NONBLOCK makes opening a FIFO that has no reader fail at once instead of hanging.
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = "cannot open the log file " + path_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "not writing the log to " + path_ + ": it is not a regular file";
    return false;
  }
  fd_ = fd;
  size_ = static_cast<size_t>(st.st_size);
  return true;
}

void LogFile::Write(std::string_view line) {
  if (fd_ < 0) return;
  // Checked before the line is added, so a file can pass the cap by one entry: with a cap of 100
  // and 99 bytes held, a 50-byte entry still goes in, and the next call rotates.
  if (size_ >= cap_) {
    ::close(fd_);
    fd_ = -1;
    std::rename(path_.c_str(), (path_ + ".1").c_str());
    std::string why;
    if (!OpenFile(why)) return;
  }
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[40];
  size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(stamp + n, sizeof stamp - n, ".%03d ",
                static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
  std::string entry(stamp);
  entry.append(line).push_back('\n');
  size_t done = 0;
  while (done < entry.size()) {
    ssize_t w = ::write(fd_, entry.data() + done, entry.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;  // a full disk loses log lines, never the app
    done += static_cast<size_t>(w);
  }
  size_ += done;
}

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace engine
