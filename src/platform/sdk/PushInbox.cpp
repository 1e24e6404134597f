#include "platform/sdk/PushInbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/sdk/PushMessaging.h"

namespace sdk {
namespace fs = std::filesystem;

namespace {
void Say(const std::string& line) { std::fprintf(stderr, "sonaris: push inbox: %s\n", line.c_str()); }

// The file's text, opened without following a link; false with `why` otherwise.
bool ReadMessageFile(const fs::path& path, std::string& text, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot be read";
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "is not a regular file";
    return false;
  }
  if (static_cast<size_t>(st.st_size) > PushInbox::kMaxMessageBytes) {
    ::close(fd);
    why = "is larger than a push message can be";
    return false;
  }
  text.assign(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  return true;
}
}  // namespace

PushInbox::PushInbox(std::string folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) Say("cannot make " + folder_ + ": " + ec.message());
}

void PushInbox::Poll(double realtimeSeconds) {
  if (realtimeSeconds < nextLook_) return;
  // Until the app listens (its main scene is up) the messages wait in the folder.
  if (Messaging::Get().MessageReceived.listenerCount() == 0) return;
  nextLook_ = realtimeSeconds + 1.0;
  DeliverWaiting();
}

int PushInbox::DeliverWaiting() {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == ".json" && it->is_symlink(ec) == false && it->is_regular_file(ec)) files.push_back(p);
  }
  std::sort(files.begin(), files.end());
  int delivered = 0;
  for (const fs::path& path : files) {
    std::string text, why;
    std::optional<FirebaseMessage> message;
    if (ReadMessageFile(path, text, why)) message = ParseMessage(text, why);
    fs::remove(path, ec);  // taken out of the inbox either way, so it is never read twice
    if (!message) {
      Say(path.filename().string() + " was no push message (" + why + ") and is removed");
      continue;
    }
    Messaging::Get().Deliver(*message);
    ++delivered;
  }
  return delivered;
}

}  // namespace sdk
