/*
 * Takes push messages from JSON files in a folder and hands them to Messaging. OpenFolder checks
 * the folder and gives a descriptor, List fills pending_ with sorted names, and Take reads,
 * removes and delivers one file. Poll spreads this over frames and keeps the names it did not
 * reach in pending_, while DeliverWaiting works through its list in one call. Both open the folder
 * afresh and close it before they return.
 */
#include "platform/sdk/PushInbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/AppLog.h"
#include "platform/sdk/PushMessaging.h"

namespace sdk {

namespace {
void Say(const std::string& line) { engine::AppLog::Say("push inbox: " + line); }

// Something must stand before the extension: "a.json" passes, a file named just ".json" does not.
bool EndsWithJson(const char* name) {
  size_t n = std::strlen(name);
  return n > 5 && std::strcmp(name + n - 5, ".json") == 0;
}

// The entry's text, opened relative to the folder without following a link; false
// with `why` otherwise.
bool ReadMessageFile(int dir, const std::string& name, std::string& text, std::string& why) {
  // O_NOFOLLOW makes a link fail with ELOOP, which is how it gets its own reason. O_NONBLOCK keeps
  // the open from waiting on a FIFO, which the type check then turns away.
  int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP ? "is a link" : "cannot be read";
    return false;
  }
  struct stat st {};
  // Type and size are taken from the open descriptor, so they describe the very file that is read
  // even if the name is replaced meanwhile.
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
  // A read may return fewer bytes than asked for, so the loop carries on from what it has. If the
  // file shrank meanwhile, the text is cut to what arrived.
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
  if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) Say("cannot make " + folder_ + ": " + std::strerror(errno));
}

// The caller must close the descriptor it gets. The same reason is said once in a row; a success
// clears refusal_, so a refusal after it is said again.
int PushInbox::OpenFolder() {
  std::string why;
  int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (dir < 0) {
    why = (errno == ELOOP || errno == ENOTDIR) ? "it is not a directory of its own (a link or a file)" : std::strerror(errno);
  } else if (fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = "it is not a directory";
  } else if (st.st_uid != ::geteuid()) {
    why = "it belongs to another user";
  }
  if (why.empty()) {
    refusal_.clear();
    return dir;
  }
  if (dir >= 0) ::close(dir);
  if (why != refusal_) Say("not using " + folder_ + ": " + why + "; nothing in it is read or removed");
  refusal_ = why;
  return -1;
}

void PushInbox::List(int dir) {
  // closedir also closes the descriptor given to fdopendir, so a duplicate goes in and dir stays
  // usable for Take. The two share one read position, which is at the start because callers have
  // just opened the folder.
  int listing = ::dup(dir);
  DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!d) {
    if (listing >= 0) ::close(listing);
    return;
  }
  std::vector<std::string> names;
  while (names.size() < kMaxListed) {
    dirent* e = ::readdir(d);
    if (!e) break;
    if (!EndsWithJson(e->d_name)) continue;
    // Some file systems do not report a type; such entries pass here and are checked in
    // ReadMessageFile.
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;  // links and folders are left alone
    names.emplace_back(e->d_name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  pending_.assign(names.begin(), names.end());
}

bool PushInbox::Take(int dir, const std::string& name) {
  std::string text, why;
  std::optional<FirebaseMessage> message;
  if (ReadMessageFile(dir, name, text, why)) message = ParseMessage(text, why);
  // This reason comes from ReadMessageFile alone and is the one case that returns before the
  // removal.
  if (why == "is a link") {
    Say(name + " is a link and is left alone");
    return false;
  }
  ::unlinkat(dir, name.c_str(), 0);  // taken out of the inbox either way, so it is never read twice
  if (!message) {
    Say(name + " was no push message (" + why + ") and is removed");
    return false;
  }
  Messaging::Get().Deliver(*message);
  return true;
}

int PushInbox::Poll(double realtimeSeconds) {
  // Until the app listens (its main scene is up) the messages wait in the folder.
  if (Messaging::Get().MessageReceived.listenerCount() == 0) return 0;
  // A new look waits until the last list is used up and a second has passed. Ten names at four a
  // frame take at least three frames: 4, 4 and 2.
  const bool look = pending_.empty() && realtimeSeconds >= nextLook_;
  if (!look && pending_.empty()) return 0;
  int dir = OpenFolder();
  if (dir < 0) {
    // Only the names are forgotten; if the folder becomes usable again, a later look lists it
    // afresh.
    pending_.clear();
    nextLook_ = realtimeSeconds + 1.0;
    return 0;
  }
  if (look) {
    nextLook_ = realtimeSeconds + 1.0;
    List(dir);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameBudgetSeconds));
  int delivered = 0;
  // At least one file a frame, however slow the machine: the budget paces the rest.
  for (int taken = 0; taken < kPerFrame && !pending_.empty() && (taken == 0 || Clock::now() < until); ++taken) {
    std::string name = std::move(pending_.front());
    pending_.pop_front();
    delivered += Take(dir, name) ? 1 : 0;
  }
  ::close(dir);
  return delivered;
}

// Unlike Poll, it neither paces itself nor checks for a listener. The new list replaces names Poll
// had left over, whose files are still in the folder.
int PushInbox::DeliverWaiting() {
  int dir = OpenFolder();
  if (dir < 0) return 0;
  List(dir);
  int delivered = 0;
  while (!pending_.empty()) {
    std::string name = std::move(pending_.front());
    pending_.pop_front();
    delivered += Take(dir, name) ? 1 : 0;
  }
  ::close(dir);
  return delivered;
}

}  // namespace sdk
