/*
 * Starts xdg-open on an address as a child process, and opens folders through SDL. Open records
 * each started child with its address in children_; Poll, called repeatedly afterwards, collects
 * those that ended and sends failures to the log and to failed_. The folder functions share none
 * of that state and report to the log alone.
 */
#include "platform/desktop/Addresses.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/AppLog.h"

extern char** environ;

namespace desktop {
namespace {

// An address cut for a message: outside input may be long.
std::string Shown(const std::string& url) { return url.size() > 120 ? url.substr(0, 120) + "..." : url; }

// Percent-encodes byte by byte, so a space (0x20) becomes %20 and a UTF-8 letter one escape per
// byte. The unsigned char keeps isalnum defined and c >> 4 within 0 to 15 for bytes above 0x7F.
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

void AddressOpener::Open(const std::string& url) {
  // The opener's own chatter would reach the user's terminal: it goes nowhere.
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program.c_str(), &files, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) {
    engine::AppLog::Say("cannot open " + Shown(url) + ": no xdg-open (" + std::strerror(error) + ")");
    if (failed_) failed_(url, "this desktop has no program that opens addresses");
    return;
  }
  children_.push_back({pid, url});
}

void AddressOpener::Poll() {
  for (size_t i = 0; i < children_.size();) {
    int status = 0;
    // WNOHANG gives 0 at once while the child still runs; a child that ended is reaped here and
    // leaves no zombie.
    pid_t done = waitpid(children_[i].pid, &status, WNOHANG);
    if (done == 0) {
      ++i;
      continue;
    }
    // Taken out of the list before failed_ runs, so a callback that calls Open cannot disturb this
    // entry. The next child slides into place i, so i stays.
    Child child = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    // A child ended by a signal counts as failed; one that waitpid cannot wait for is dropped
    // silently.
    if (done < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) continue;
    engine::AppLog::Say("cannot open " + Shown(child.url) + ": the desktop's opener failed");
    if (failed_) failed_(child.url, "no program on this desktop opened it");
  }
}

void ShowInDataDirectory(const std::string& file, const std::string& dataDir) {
  std::string why;
  std::string folder = FolderToShow(file, dataDir, why);
  if (folder.empty()) {
    engine::AppLog::Say("not showing " + Shown(file) + ": " + why);
    return;
  }
  if (SDL_OpenURL(FileUrl(folder).c_str()) != 0) engine::AppLog::Say("cannot show " + folder + ": " + SDL_GetError());
}

}  // namespace desktop

namespace desktop {
void ShowDataDirectory(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::path data = std::filesystem::canonical(dataDir, ec);
  if (ec) {
    engine::AppLog::Say("cannot show " + dataDir + ": " + ec.message());
    return;
  }
  if (SDL_OpenURL(FileUrl(data.string()).c_str()) != 0) engine::AppLog::Say("cannot show " + data.string() + ": " + SDL_GetError());
}
}  // namespace desktop
