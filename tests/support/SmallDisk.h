// A disk of a few kilobytes that can be filled, for the tests of what the app does when
// there is no space left: a tmpfs mounted on a fresh temporary directory for as long as
// the object lives. Mounting needs root; a test checks ok() and skips without it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace test_support {

class SmallDisk {
 public:
  explicit SmallDisk(size_t bytes) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "small-disk-XXXXXX").string();
    if (geteuid() != 0 || mkdtemp(tmpl.data()) == nullptr) return;
    path_ = tmpl;
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool ok() const { return mounted_; }
  const std::filesystem::path& path() const { return path_; }

  // Takes up the free space with one file until at most `leave` bytes (rounded to the
  // disk's pages) stay free.
  void Fill(size_t leave = 0) {
    const std::string filler = (path_ / ".filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0) return;
    static const char block[4096] = {};
    off_t written = 0;
    for (ssize_t n; (n = ::write(fd, block, sizeof block)) > 0;) written += n;
    const off_t keep = std::max<off_t>(0, written - static_cast<off_t>(leave));
    [[maybe_unused]] const int shrunk = ::ftruncate(fd, keep);  // a failure shows in the test's checks
    ::close(fd);
  }
  // Mounts the disk again read-only: nothing on it can be changed, by root either.
  bool MakeReadOnly() { return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  // Gives the space back.
  void Free() { ::unlink((path_ / ".filler").c_str()); }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

}  // namespace test_support
