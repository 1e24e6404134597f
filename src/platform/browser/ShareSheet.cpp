// The browser's share sheet: the Web Share API. A take goes with its file attached
// where the browser can share files (phones: navigator.canShare({files})); where it
// cannot, the take is downloaded as a .wav, as "show the file" does. A share without a
// file (the app's own link) goes to the sheet where there is one, else to the window's
// dialog, as on the desktop. The sheet needs the tap's user activation, which the
// press (a frame or two after the touch) still has.
#include "platform/desktop/ShareSheet.h"

#include <emscripten.h>

#include "platform/core/AppLog.h"
#include "platform/desktop/Addresses.h"
#include "platform/desktop/ShareDialog.h"
#include "platform/device/Device.h"

namespace desktop {
namespace {

// clang-format off
// 1: handed to the sheet; 0: this browser cannot share it; -1: the file cannot be read.
// What the sheet answers later is said on the console; a sheet that refuses a take
// (not the user closing it) gives the download instead.
EM_JS(int, WebShare, (const char* path, const char* title, const char* text, const char* link), {
  if (!navigator.share) return 0;
  var p = UTF8ToString(path), data = {};
  var t = UTF8ToString(title), x = UTF8ToString(text), l = UTF8ToString(link);
  if (t) data.title = t;
  if (x) data.text = x;
  if (l) data.url = l;
  if (p) {
    if (!navigator.canShare || typeof File !== "function") return 0;
    var file;
    try {
      file = new File([FS.readFile(p)], p.substring(p.lastIndexOf("/") + 1), { type: "audio/wav" });
    } catch (e) {
      return -1;
    }
    data.files = [file];
    if (!navigator.canShare({ files: data.files })) return 0;
  }
  navigator.share(data).then(function() {}, function(e) {
    if (e && e.name === "AbortError") return;
    console.warn("sonaris: the share sheet did not take it (" + (e && (e.name + ": " + e.message) || e) + ")");
    if (p) Module.sonarisDownload(data.files[0], data.files[0].name);
  });
  return 1;
});
// clang-format on

std::string Shown(const std::string& file) { return file.size() > 120 ? file.substr(0, 120) + "..." : file; }

}  // namespace

void OpenShareSheet(const engine::SharePayload& share, const std::string& dataDir) {
  const std::string& title = share.title.empty() ? share.subject : share.title;
  if (share.file.empty()) {
    if (WebShare("", title.c_str(), share.text.c_str(), share.link.c_str()) == 1) return;
    ShowShareDialog(share, dataDir);
    return;
  }
  std::string why;
  if (FolderToShow(share.file, dataDir, why).empty()) {
    engine::AppLog::Say("not sharing " + Shown(share.file) + ": " + why);
    return;
  }
  const std::string path = share.file.rfind("file://", 0) == 0 ? share.file.substr(7) : share.file;
  switch (WebShare(path.c_str(), title.c_str(), share.text.c_str(), share.link.c_str())) {
    case 1:
      return;
    case -1:
      engine::AppLog::Say("cannot share " + Shown(path) + ": it cannot be read");
      return;
    default:
      ShowInDataDirectory(share.file, dataDir);  // the download
  }
}

}  // namespace desktop
