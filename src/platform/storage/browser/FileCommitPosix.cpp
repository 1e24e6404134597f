// The browser's file commit: the page's memory file system, saved to IndexedDB. A flush
// of a file or a folder there asks the page to save (web/storage.js does it at the end
// of the frame). Emscripten has no renameat2 and no hard links; the page is one thread
// and the only writer of its files, so a look before the rename leaves no gap.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/storage/FileCommit.h"

namespace engine {

int SyncFile(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int SyncDirectory(const std::string& directory) {
  const int dir = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return errno;
  const int result = ::fsync(dir) == 0 ? 0 : errno;
  ::close(dir);
  return result;
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RenameReplacing(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace engine
