// The desktop's push inbox: a folder in the data directory where a push message is
// dropped as a JSON file (the form of ParseMessage). Each one is picked up within a
// second, handed to the push-messaging client and removed; a file that is no message
// is said on stderr and removed too. Only regular files ending in ".json" are read,
// never links, and none larger than 64 KiB.
//
// The folder is used only while it is a real directory owned by this user: it is
// opened without following a link and its entries are opened relative to it, so a
// link planted in its place (or in it) never leads the app to read or remove files
// elsewhere. Anything else there is refused with one line and left alone.
//
// A burst is spread over frames: each frame hands on at most kPerFrame messages and
// stops once kFrameBudgetSeconds are spent, so a thousand dropped files never hold up
// the frame loop.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace sdk {

class PushInbox {
 public:
  static constexpr size_t kMaxMessageBytes = 64 * 1024;
  static constexpr int kPerFrame = 4;
  static constexpr double kFrameBudgetSeconds = 0.001;
  // Names taken in one look (so that a look costs a frame little), in name order among
  // themselves; the rest wait for the next look.
  static constexpr size_t kMaxListed = 256;

  // Creates the folder (for this user alone) if missing.
  explicit PushInbox(std::string folder);
  // Called every frame with the real time in seconds, once the app listens for
  // messages: looks at the folder once a second and hands on a few of what it found.
  // How many were delivered.
  int Poll(double realtimeSeconds);
  // Delivers every waiting file now, in name order; how many were delivered.
  int DeliverWaiting();
  size_t waiting() const { return pending_.size(); }

 private:
  // The folder, opened as a directory of this user's without following a link; -1
  // (said once) otherwise.
  int OpenFolder();
  void List(int dir);
  // Reads, removes and delivers one entry; true when it was a message.
  bool Take(int dir, const std::string& name);

  std::string folder_;
  double nextLook_ = 0;
  std::deque<std::string> pending_;
  std::string refusal_;  // the last refusal said, so it is said once
};

}  // namespace sdk
