// The desktop's push inbox: a folder in the data directory where a push message is
// dropped as a JSON file (the form of ParseMessage). Each one is picked up within a
// second, handed to the push-messaging client and removed; a file that is no message
// is said on stderr and removed too. Only regular files ending in ".json" are read,
// never links, and none larger than 64 KiB.
#pragma once

#include <string>

namespace sdk {

class PushInbox {
 public:
  static constexpr size_t kMaxMessageBytes = 64 * 1024;

  // Creates the folder if missing.
  explicit PushInbox(std::string folder);
  // Called every frame with the real time in seconds; looks at the folder once a second,
  // once the app listens for messages.
  void Poll(double realtimeSeconds);
  // Delivers every waiting file now, in name order; how many were delivered.
  int DeliverWaiting();

 private:
  std::string folder_;
  double nextLook_ = 0;
};

}  // namespace sdk
