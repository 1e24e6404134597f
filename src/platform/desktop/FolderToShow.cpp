// What "show the file" may show, the same in every build: the data directory, and only
// for a regular file of its own that lies directly in it.
#include <sys/stat.h>

#include <filesystem>

#include "platform/desktop/Addresses.h"

namespace desktop {

std::string FolderToShow(const std::string& file, const std::string& dataDir, std::string& why) {
  namespace fs = std::filesystem;
  std::string path = file.rfind("file://", 0) == 0 ? file.substr(7) : file;
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "it is not a file of its own";
    return "";
  }
  std::error_code ec;
  fs::path folder = fs::canonical(fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path(), ec);
  fs::path data = ec ? fs::path() : fs::canonical(dataDir, ec);
  if (ec || folder != data) {
    why = "it is not in the app's data directory";
    return "";
  }
  return data.string();
}

}  // namespace desktop
