#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/storage/FileCommit.h"

namespace engine {

void StartWriting(int fd) {
  // The whole file: pages already on their way to the disk are skipped.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int SyncFile(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int SyncDirectory(const std::string& directory) {
  const int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  int result = 0;
  while (::fsync(dir) != 0) {
    // Some file systems cannot flush a folder; the rename is then as durable as it gets.
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != ENOTSUP) result = errno;
    break;
  }
  ::close(dir);
  return result;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the flag: a hard link fails on any existing name just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

int RenameReplacing(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A flush here is the disk's: what was flushed is stored.
void WhenStored(std::function<void(const std::string& notStored)> then) {
  if (then) then("");
}

}  // namespace engine
