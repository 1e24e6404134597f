#include "platform/storage/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "platform/storage/FileCommit.h"

namespace engine {
namespace {
constexpr size_t kRandomDigits = 16;
constexpr std::string_view kPartEnding = ".part";
// A cleaner of another instance may take a new file's lock in the instant between its
// creation and ours; the file is then made again under a new name.
constexpr int kCreateAttempts = 8;
// A write of more than this goes to the kernel in pieces of this size (and the disk is
// asked to start on each): 1 MiB keeps the disk busy while the rest is copied.
constexpr size_t kWritePiece = size_t{1} << 20;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool AllHex(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}
}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Fail(const std::string& what, int error) {
  step_ = what;
  code_ = error;
  error_ = what + ": " + std::strerror(error);
  return false;
}

std::string AtomicFile::TemporaryPathFor(const std::string& path) {
  // 64 random bits: no one can plant a file or a link under the name in advance.
  static std::random_device entropy;
  const uint64_t bits = (uint64_t{entropy()} << 32) ^ entropy();
  char digits[kRandomDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + digits + std::string(kPartEnding);
}

bool AtomicFile::IsTemporaryName(const std::string& name, std::string* target) {
  std::string_view rest(name);
  if (rest.size() < 1 + 1 + kRandomDigits + kPartEnding.size() || rest[0] != '.' || !rest.ends_with(kPartEnding))
    return false;
  rest.remove_suffix(kPartEnding.size());
  if (rest.size() < kRandomDigits + 2 || rest[rest.size() - kRandomDigits - 1] != '.' ||
      !AllHex(rest.substr(rest.size() - kRandomDigits)))
    return false;
  rest = rest.substr(1, rest.size() - kRandomDigits - 2);
  if (rest.empty()) return false;
  if (target) *target = std::string(rest);
  return true;
}

bool AtomicFile::Open(const std::string& path, int mode) {
  Abandon();
  error_.clear();
  step_.clear();
  code_ = 0;
  committed_.clear();
  exists_ = false;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string temporary = TemporaryPathFor(path);
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return Fail("cannot create " + temporary, errno);
    // Held until the file is closed: a leftover cleaner of another instance skips it.
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int why = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return Fail("cannot lock " + temporary, why);
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) {
      fd_ = fd;
      path_ = path;
      temporary_ = temporary;
      return true;
    }
    ::close(fd);  // removed by a cleaner before the lock was ours
  }
  return Fail("cannot create a temporary file beside " + path + " (each one was removed at once)", EAGAIN);
}

bool AtomicFile::Write(const void* bytes, size_t count) {
  if (fd_ < 0) return Fail("not open", EBADF);
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    // A long file goes in pieces, the disk starting on each while the next is copied:
    // the flush at the commit then waits for the last piece rather than the whole.
    const ssize_t n = ::write(fd_, p, std::min(count, kWritePiece));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot write " + temporary_, errno);
    }
    if (n == 0) return Fail("cannot write " + temporary_, ENOSPC);
    p += n;
    count -= static_cast<size_t>(n);
    unstarted_ += static_cast<size_t>(n);
    if (unstarted_ >= kWritePiece) {
      StartWriting(fd_);
      unstarted_ = 0;
    }
  }
  return true;
}

bool AtomicFile::Seek(uint64_t offset) {
  if (fd_ < 0) return Fail("not open", EBADF);
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail("cannot seek in " + temporary_, errno);
  return true;
}

bool AtomicFile::WriteAt(uint64_t offset, const void* bytes, size_t count) {
  return Seek(offset) && Write(bytes, count);
}

uint64_t AtomicFile::Length() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool AtomicFile::Commit(Replace replace) { return CommitAs(path_, replace); }

bool AtomicFile::CommitAs(const std::string& target, Replace replace) {
  exists_ = false;
  if (fd_ < 0) return Fail("not open", EBADF);
  if (FolderOf(target) != FolderOf(path_)) return Fail("cannot name " + temporary_ + " " + target, EXDEV);
  if (const int e = SyncFile(fd_)) return Fail("cannot flush " + temporary_, e);
  const int e = replace == Replace::Never ? RenameWithoutReplacing(temporary_, target) : RenameReplacing(temporary_, target);
  if (e != 0) {
    exists_ = e == EEXIST || e == ENOTEMPTY || (replace == Replace::Allowed && e == EISDIR);
    return Fail("cannot name " + temporary_ + " " + target, e);
  }
  // Closed only now: the lock stays on until the file has its name.
  ::close(fd_);
  fd_ = -1;
  temporary_.clear();
  committed_ = target;
  if (const int d = SyncDirectory(FolderOf(target))) {
    // The file is whole under its name; only a power cut could still undo the rename.
    error_ = "cannot flush the folder of " + target + ": " + std::strerror(d);
  }
  return true;
}

void AtomicFile::WhenStored(std::function<void(const std::string& notStored)> then) {
  engine::WhenStored(std::move(then));
}

void AtomicFile::Abandon() {
  if (fd_ < 0) return;
  // Unlinked while the lock is held, so no one else can have taken the name meanwhile.
  ::unlink(temporary_.c_str());
  ::close(fd_);
  fd_ = -1;
  temporary_.clear();
}

int AtomicFile::RemoveUnlockedFiles(const std::string& directory,
                                    const std::function<bool(const std::string&)>& isLeftover) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return 0;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (isLeftover(name)) names.push_back(std::move(name));
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = directory + "/" + name;
    // Without following a link and without waiting on a FIFO: only regular files are ours.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {}, named {};
    // A save under way holds the lock: its file is not a leftover.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino && named.st_dev == held.st_dev &&
        ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

int AtomicFile::RemoveLeftovers(const std::string& directory, const std::function<bool(const std::string&)>& accept) {
  return RemoveUnlockedFiles(directory, [&](const std::string& name) {
    std::string target;
    return IsTemporaryName(name, &target) && accept(target);
  });
}

}  // namespace engine
