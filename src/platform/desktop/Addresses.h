// The desktop's address opener. Only web and mail addresses go on to the desktop's
// handlers (browser, mail program): an address can come from outside (a push message,
// an advert), and file:, ftp: or a custom scheme handed to the desktop could open or
// run anything. The phone-only schemes (market:, itms-apps:, fb:) are said and dropped.
// Showing a shared file is its own operation, confined to the app's data directory.
#pragma once

#include <string>

namespace desktop {

// Whether the desktop hands this address on (http, https, mailto).
bool DesktopOpens(const std::string& url);
// Hands it to SDL_OpenURL when DesktopOpens; otherwise one line on stderr says why not.
void OpenAddress(const std::string& url);

// The folder to show for `file` (a path or a file:// address): the data directory
// itself, when the file lies directly in it as a regular file, not a link. Empty when
// it does not, with `why` set.
std::string FolderToShow(const std::string& file, const std::string& dataDir, std::string& why);
// Opens the data directory in the file manager when FolderToShow allows it.
void ShowInDataDirectory(const std::string& file, const std::string& dataDir);

}  // namespace desktop
