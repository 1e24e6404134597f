/*
 * The handler stores the first signal in one atomic, which starts at 0 and is never reset, and
 * QuitSignal lets ordinary code poll it.
 */
#include "app/QuitSignals.h"

#include <signal.h>

#include <atomic>

namespace app {
namespace {
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

constexpr int kQuitSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM};

void OnQuitSignal(int signal) {
  int none = 0;
  // Succeeds only while `caught` is still 0: SIGINT followed by SIGTERM leaves SIGINT.
  caught.compare_exchange_strong(none, signal);
}
}  // namespace

void CatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes carry on by themselves: a save is never cut short.
  action.sa_flags = SA_RESTART;
  for (int s : kQuitSignals) sigaction(s, &action, nullptr);
  // Ignoring these two makes the write itself fail with EPIPE or EFBIG, where the default action
  // would end the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

int QuitSignal() { return caught.load(); }

const char* QuitSignalName(int signal) {
  switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGTERM: return "SIGTERM";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    case SIGALRM: return "SIGALRM";
    default: return "a signal";
  }
}

}  // namespace app
