// The browser's address opener: a new tab (window.open, no opener handed over) for what
// the link policy let through, still inside the tap's user activation, since the press
// runs a frame or two after the touch. There is no file manager: showing a take
// downloads it as a .wav, and the data folder itself cannot be shown.
#include "platform/desktop/Addresses.h"

#include <emscripten.h>

#include <cstdio>

namespace desktop {
namespace {
void Say(const std::string& line) { std::fprintf(stderr, "sonaris: %s\n", line.c_str()); }

std::string Shown(const std::string& url) { return url.size() > 120 ? url.substr(0, 120) + "..." : url; }

// clang-format off
EM_JS(int, OpenInNewTab, (const char* url), {
  var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
  // With noopener the browser gives no handle back even when the tab opened.
  return 1;
});

EM_JS(int, DownloadFile, (const char* path), {
  try {
    var p = UTF8ToString(path);
    Module.sonarisDownload(new Blob([FS.readFile(p)], { type: "audio/wav" }), p.substring(p.lastIndexOf("/") + 1));
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on
}  // namespace

void AddressOpener::Open(const std::string& url) {
  if (!OpenInNewTab(url.c_str())) {
    Say("cannot open " + Shown(url) + ": the browser refused a new tab");
    if (failed_) failed_(url, "the browser did not open it");
  }
}

void AddressOpener::Poll() {}

// The file itself, downloaded, when it is one of the data folder's.
void ShowInDataDirectory(const std::string& file, const std::string& dataDir) {
  std::string why;
  if (FolderToShow(file, dataDir, why).empty()) {
    Say("not showing " + Shown(file) + ": " + why);
    return;
  }
  const std::string path = file.rfind("file://", 0) == 0 ? file.substr(7) : file;
  if (!DownloadFile(path.c_str())) Say("cannot download " + Shown(path));
}

void ShowDataDirectory(const std::string& dataDir) {
  Say("the browser has no file manager to show " + dataDir + " in");
}

}  // namespace desktop
