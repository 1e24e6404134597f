#include "recording/RecordingFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace OV {

RecordingFileStream::RecordingFileStream(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("cannot create");
}

RecordingFileStream::~RecordingFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

void RecordingFileStream::Fail(const char* what) const {
  throw std::system_error(errno, std::generic_category(), std::string(what) + " " + path_);
}

void RecordingFileStream::Write(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // Large writes go in pieces the kernel accepts whole on every platform.
    const size_t piece = std::min<size_t>(count, size_t{1} << 30);
    ssize_t n = ::write(fd_, p, piece);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    if (n == 0) {
      errno = ENOSPC;
      Fail("cannot write");
    }
    p += n;
    count -= static_cast<size_t>(n);
    position_ += static_cast<uint64_t>(n);
  }
}

void RecordingFileStream::Seek(uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail("cannot seek in");
  position_ = offset;
}

uint64_t RecordingFileStream::Length() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Fail("cannot read the length of");
  return static_cast<uint64_t>(st.st_size);
}

void RecordingFileStream::Sync() {
  if (::fsync(fd_) != 0) Fail("cannot flush");
}

void RecordingFileStream::Close() {
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("cannot close");
}

}  // namespace OV
