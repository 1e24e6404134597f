// How long the desktop app takes from its start to the first map of its window: the app
// is started as a child process on the display (SDL_AUDIODRIVER=dummy, a data directory
// that already holds a store), and the clock stops when the X server tells the bench
// that a window of the root became viewable. The goal is 35 ms; a bare SDL2 window with
// a renderer takes about 25 ms here.
//
//   xvfb-run -a build/bench/window_start_bench [--runs N] [--app PATH]
//
// --app times another build of the program (an older one, to compare) instead of the
// build's own.
// Prints the median, best and worst of N runs (15 by default), after one run not counted
// (it makes the store).
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

pid_t Spawn(const std::string& exe, const std::string& dataDir) {
  std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string a0 = exe, a1 = "--data-dir", a2 = dataDir;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, exe.c_str(), &files, nullptr, argv, envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// Milliseconds from the start to the first MapNotify of a top-level window, or -1 when
// none came within 10 s (or the app ended first).
double StartToMap(Display* display, const std::string& exe, const std::string& dataDir) {
  XSync(display, True);  // nothing left over from the run before
  const auto begin = Clock::now();
  const pid_t pid = Spawn(exe, dataDir);
  if (pid < 0) return -1;
  double ms = -1;
  const int fd = ConnectionNumber(display);
  while (ms < 0 && Clock::now() - begin < std::chrono::seconds(10)) {
    while (ms < 0 && XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify) ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    }
    if (ms >= 0) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 5);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return ms;
}
}  // namespace

int main(int argc, char** argv) {
  int runs = 15;
  std::string exe = std::string(SONARIS_BINARY_DIR) + "/sonaris";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--app") == 0) exe = argv[++i];
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no display: run it under xvfb-run -a\n");
    return 2;
  }
  // Every window the app maps on the root is reported to us.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "bench-window-start";
  fs::create_directories(dir);
  const std::string data = (dir / "data").string();
  if (StartToMap(display, exe, data) < 0) {
    std::fprintf(stderr, "the app mapped no window\n");
    return 1;
  }
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const double m = StartToMap(display, exe, data);
    if (m < 0) {
      std::fprintf(stderr, "run %d: the app mapped no window\n", i + 1);
      return 1;
    }
    ms.push_back(m);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("desktop start to the window's first map, %d runs: median %.1f ms, best %.1f, worst %.1f (goal 35 ms)\n",
              runs, ms[ms.size() / 2], ms.front(), ms.back());
  XCloseDisplay(display);
  return 0;
}
