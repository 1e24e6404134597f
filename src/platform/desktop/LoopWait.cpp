#include "platform/desktop/LoopWait.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>

namespace desktop {

namespace {
// The bell: a pipe whose reading end the wait watches. Made once for the process, so a
// ring from a MIDI thread never meets a closed descriptor.
struct Bell {
  int read = -1;
  int write = -1;
  std::atomic<bool> rung{false};
  Bell() {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
};
Bell& TheBell() {
  static Bell bell;
  return bell;
}

void Drain(int fd) {
  char buf[64];
  while (::read(fd, buf, sizeof buf) > 0) {
  }
}
}  // namespace

LoopWait::LoopWait(SDL_Window* window) {
  TheBell();  // made on the main thread, before any port can ring
#if defined(SONARIS_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    windowFd_ = ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
}

LoopWait::~LoopWait() = default;

void LoopWait::Ring() {
  Bell& bell = TheBell();
  // One byte while the wait has not yet seen the last: a burst of notes is one wake-up.
  if (bell.write >= 0 && !bell.rung.exchange(true, std::memory_order_acq_rel)) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(bell.write, &byte, 1);
  }
}

void LoopWait::Wait(double seconds) {
  if (seconds <= 0) return;
  Bell& bell = TheBell();
  if (windowFd_ < 0 || bell.read < 0) {
    SDL_Delay(static_cast<Uint32>(std::clamp(seconds * 1000.0, 0.0, 1.0)));
    return;
  }
  if (bell.rung.load(std::memory_order_acquire)) {
    bell.rung.store(false, std::memory_order_release);
    Drain(bell.read);
    return;
  }
  pollfd fds[2] = {{windowFd_, POLLIN, 0}, {bell.read, POLLIN, 0}};
  timespec timeout{};
  timeout.tv_sec = static_cast<time_t>(seconds);
  timeout.tv_nsec = static_cast<long>((seconds - static_cast<double>(timeout.tv_sec)) * 1e9);
  // A signal (a quit) ends the wait too; the loop looks at it next.
  const int ready = ::ppoll(fds, 2, &timeout, nullptr);
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    bell.rung.store(false, std::memory_order_release);
    Drain(bell.read);
  }
}

}  // namespace desktop
