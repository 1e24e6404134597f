// The desktop's address opener. What may be opened at all is the link policy's
// (device/Links.h), checked before an address gets here. The address goes to the
// desktop's opener (xdg-open) as one argument, never through a shell; the opener's
// answer comes later, so Poll looks at it every frame and reports one that failed (no
// browser or mail program took it). Showing a shared file is its own operation,
// confined to the app's data directory.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace desktop {

class AddressOpener {
 public:
  using Failed = std::function<void(const std::string& url, const std::string& why)>;
  explicit AddressOpener(Failed failed) : failed_(std::move(failed)) {}
  // Starts the opener on `url`; a failure to start is reported at once.
  void Open(const std::string& url);
  // The openers that ended since the last look; those that failed are reported.
  void Poll();
  size_t running() const { return children_.size(); }

 private:
  struct Child {
    pid_t pid;
    std::string url;
  };
  Failed failed_;
  std::vector<Child> children_;
};

// The folder to show for `file` (a path or a file:// address): the data directory
// itself, when the file lies directly in it as a regular file, not a link. Empty when
// it does not, with `why` set. One file for every build (FolderToShow.cpp): the browser's
// download of a shared take asks the same question.
std::string FolderToShow(const std::string& file, const std::string& dataDir, std::string& why);
// Opens the data directory in the file manager when FolderToShow allows it.
void ShowInDataDirectory(const std::string& file, const std::string& dataDir);
// Opens the data directory itself in the file manager.
void ShowDataDirectory(const std::string& dataDir);

}  // namespace desktop
