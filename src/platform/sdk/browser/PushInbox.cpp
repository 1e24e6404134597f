// The browser's push inbox: there is none. A page has no folder anyone can drop a
// message into, and a push service needs a server of the maker's that this build does
// not have, so push messages are off; the app still subscribes its topic with the
// stand-in client, as everywhere. One line says so when the shell starts.
#include "platform/sdk/PushInbox.h"

#include <limits>

#include "platform/core/AppLog.h"

namespace sdk {

PushInbox::PushInbox(std::string folder) : folder_(std::move(folder)) {
  nextLook_ = std::numeric_limits<double>::infinity();  // nothing to look at, ever
  engine::AppLog::Say("push messages are off in the browser");
}

int PushInbox::OpenFolder() { return -1; }
void PushInbox::List(int) {}
bool PushInbox::Take(int, const std::string&) { return false; }
int PushInbox::Poll(double) { return 0; }
int PushInbox::DeliverWaiting() { return 0; }

}  // namespace sdk
