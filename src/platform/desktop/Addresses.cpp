#include "platform/desktop/Addresses.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/device/Url.h"

namespace desktop {
namespace {
void Say(const std::string& line) { std::fprintf(stderr, "sonaris: %s\n", line.c_str()); }

// An address cut for a message: outside input may be long.
std::string Shown(const std::string& url) { return url.size() > 120 ? url.substr(0, 120) + "..." : url; }

std::string FileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}
}  // namespace

bool DesktopOpens(const std::string& url) { return engine::HasScheme(url, {"http", "https", "mailto"}); }

void OpenAddress(const std::string& url) {
  if (!DesktopOpens(url)) {
    std::string scheme = engine::UrlScheme(url);
    Say("not opening " + Shown(url) + ": " +
        (scheme.empty() ? std::string("it is no address") : "the desktop opens no '" + scheme + ":' addresses"));
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) Say("cannot open " + Shown(url) + ": " + SDL_GetError());
}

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

void ShowInDataDirectory(const std::string& file, const std::string& dataDir) {
  std::string why;
  std::string folder = FolderToShow(file, dataDir, why);
  if (folder.empty()) {
    Say("not showing " + Shown(file) + ": " + why);
    return;
  }
  if (SDL_OpenURL(FileUrl(folder).c_str()) != 0) Say("cannot show " + folder + ": " + SDL_GetError());
}

}  // namespace desktop
