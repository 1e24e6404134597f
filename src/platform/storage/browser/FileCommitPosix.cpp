// The browser's file commit: the page's memory file system, saved to IndexedDB. A flush
// of a file or a folder there asks the page to save (web/storage.js does it at the end
// of the frame, without holding the page up); WhenStored hears from the page once the
// save that holds everything flushed so far is done, or failed. Emscripten has no
// renameat2 and no hard links; the page is one thread and the only writer of its files,
// so a look before the rename leaves no gap.
#include <emscripten.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/storage/FileCommit.h"

namespace engine {

// The page's files are in memory until the page saves them.
void StartWriting(int) {}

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

namespace {
// Who waits for the page's storage, by the number the page hands back. The page's own
// storage is the process's, not a run's: it outlives an engine's Reset.
std::map<int, std::function<void(const std::string&)>>& Waiting() {
  static std::map<int, std::function<void(const std::string&)>> waiting;
  return waiting;
}
int lastWait = 0;

// clang-format off
EM_JS(void, AskWhenStored, (int id), { Module.sonarisStorage.whenStored(id); });
// clang-format on
}  // namespace

void WhenStored(std::function<void(const std::string& notStored)> then) {
  if (!then) return;
  const int id = ++lastWait;
  Waiting()[id] = std::move(then);
  AskWhenStored(id);
}

}  // namespace engine

// The page's answer: `notStored` null when the storage holds it all, else why not.
extern "C" EMSCRIPTEN_KEEPALIVE void sonaris_storage_stored(int id, const char* notStored) {
  auto& waiting = engine::Waiting();
  auto it = waiting.find(id);
  if (it == waiting.end()) return;
  std::function<void(const std::string&)> then = std::move(it->second);
  waiting.erase(it);
  then(notStored ? notStored : "");
}
