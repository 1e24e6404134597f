/*
 * Copies the shared text and link to the clipboard, then describes the payload in a DialogContent
 * and shows it as a window dialog. Empty parts of the payload get no line, and the clipboard is
 * mentioned only if the copy succeeded.
 */
#include "platform/desktop/ShareDialog.h"

#include <SDL.h>

#include <filesystem>

#include "platform/desktop/Addresses.h"
#include "platform/desktop/WindowDialog.h"
#include "platform/device/Device.h"

namespace desktop {

void ShowShareDialog(const engine::SharePayload& share, const std::string& dataDir) {
  std::string copied = share.text;
  if (!share.link.empty()) {
    if (!copied.empty()) copied.append("\n");
    copied.append(share.link);
  }
  // With neither text nor link, the user's clipboard is left as it was.
  bool onClipboard = !copied.empty() && SDL_SetClipboardText(copied.c_str()) == 0;

  DialogContent content;
  content.title = share.title.empty() ? "Share" : share.title;
  if (!share.subject.empty()) content.lines.push_back(share.subject);
  if (!share.text.empty()) content.lines.push_back(share.text);
  if (!share.link.empty()) content.lines.push_back(share.link);
  if (!share.file.empty()) {
    std::string path = share.file.rfind("file://", 0) == 0 ? share.file.substr(7) : share.file;
    content.lines.push_back("File: " + std::filesystem::path(path).filename().string());
  }
  if (onClipboard) content.lines.push_back("The text and the link are on the clipboard.");
  if (!share.file.empty())
    content.choices.push_back({"DialogShowFile", "Show the file", [file = share.file, dataDir] {
                              ShowInDataDirectory(file, dataDir);
                            }});
  content.choices.push_back({"DialogClose", "Close", nullptr, true});
  // Must equal the name of a choice above, or Esc does nothing.
  content.backChoice = "DialogClose";
  ShowWindowDialog(content);
}

}  // namespace desktop
