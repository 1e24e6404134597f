/*
 * Opens a path without following a link or waiting, then checks the open descriptor itself with
 * fstat, so that the check and all later reads concern the same file even if the path is replaced
 * meanwhile. ReadRegularFile goes through that same open and then reads to the end under a size
 * cap. After Opened from OpenRegularFile the caller owns the descriptor; a refusal closes it here.
 */
#include "platform/storage/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {

std::string KindOfFile(unsigned mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISREG(mode)) return "a regular file";
  return "not a regular file";
}

FileOpen OpenRegularFile(const std::string& path, int flags, int& fd, std::string& why, int mode) {
  fd = -1;
  const int opened = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (opened < 0) {
    // Saved at once, because the lstat below may overwrite errno.
    const int error = errno;
    if (error == ENOENT) return FileOpen::Missing;
    struct stat st {};
    // O_NOFOLLOW says ELOOP for a link; a directory opened for writing says EISDIR.
    why = ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? "it is " + KindOfFile(st.st_mode)
                                                                  : std::string(std::strerror(error));
    return FileOpen::Refused;
  }
  struct stat st {};
  if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is " + KindOfFile(st.st_mode);
    ::close(opened);
    return FileOpen::Refused;
  }
  // A regular file: reads and writes may block again as usual.
  const int status = ::fcntl(opened, F_GETFL);
  // Clears this one flag and keeps the rest, such as an O_APPEND the caller asked for.
  if (status >= 0) ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK);
  fd = opened;
  return FileOpen::Opened;
}

FileOpen ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& why) {
  text.clear();
  int fd = -1;
  const FileOpen result = OpenRegularFile(path, O_RDONLY, fd, why);
  if (result != FileOpen::Opened) return result;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > maxBytes) {
    why = "it is larger than " + std::to_string(maxBytes) + " bytes";
    ::close(fd);
    return FileOpen::Refused;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(fd);
      return FileOpen::Refused;
    }
    if (n == 0) break;
    // Checked again while reading, since the file may have grown after the fstat. Exactly maxBytes
    // still passes. A refusal from inside this loop leaves the bytes read so far in `text`, so
    // only Opened means that it holds the whole file.
    if (text.size() + static_cast<size_t>(n) > maxBytes) {
      why = "it is larger than " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return FileOpen::Refused;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return FileOpen::Opened;
}

}  // namespace engine
