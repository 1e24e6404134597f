// How long the desktop app takes to quit, with a JACK server running (its own, started
// here: jackd on the dummy back end, with jack_midiseq as a MIDI port the app opens) and
// without one. The app runs as a child process in its real window; once it is up (the
// MIDI line said), SIGTERM asks it to quit as the window's close button does, and the
// time until the process is gone is taken. The goal is 200 ms in both cases.
//
//   xvfb-run -a build/bench/quit_bench [--runs N]
//
// Prints the median and the worst of N runs (5 by default) for each case. Without jackd
// (scripts/setup.sh installs it) only the case without a server is measured.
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
#include <thread>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Child {
  pid_t pid = -1;
  int err = -1;  // its stderr, when taken
};

// Starts argv with `env` added to the environment; its stderr comes back through a pipe
// when `readErr`, else goes nowhere like its stdout.
Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool readErr) {
  Child child;
  int pipeFd[2] = {-1, -1};
  if (readErr && pipe(pipeFd) != 0) return child;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  if (readErr) {
    posix_spawn_file_actions_adddup2(&files, pipeFd[1], 2);
    posix_spawn_file_actions_addclose(&files, pipeFd[0]);
  } else {
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  }
  std::vector<std::string> environment = env;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp, args;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = argv;
  for (auto& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  if (posix_spawnp(&child.pid, args[0], &files, nullptr, args.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&files);
  if (readErr) {
    close(pipeFd[1]);
    child.err = pipeFd[0];
  }
  return child;
}

void Stop(Child& c) {
  if (c.pid <= 0) return;
  kill(c.pid, SIGTERM);
  int status = 0;
  waitpid(c.pid, &status, 0);
  c.pid = -1;
}

bool HaveProgram(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/"})
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  return false;
}

// One run: the app up until `ready` shows on its stderr, then SIGTERM; milliseconds from
// the signal until it is gone, or -1 when it did not come up.
double QuitOnce(const std::string& server, const std::string& ready, const fs::path& data) {
  const std::string exe = std::string(SONARIS_BINARY_DIR) + "/sonaris";
  Child app = Spawn({exe, "--data-dir", data.string()},
                    {"SDL_AUDIODRIVER=dummy", "JACK_DEFAULT_SERVER=" + server}, true);
  if (app.pid <= 0) return -1;
  std::string err;
  const auto giveUp = Clock::now() + std::chrono::seconds(20);
  char buf[4096];
  while (err.find(ready) == std::string::npos && Clock::now() < giveUp) {
    pollfd p{app.err, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(app.err, buf, sizeof buf);
    if (n <= 0) break;
    err.append(buf, static_cast<size_t>(n));
  }
  const bool up = err.find(ready) != std::string::npos;
  // The first frames drawn and the consent form settled, as a user's session would be.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto signalled = Clock::now();
  kill(app.pid, SIGTERM);
  // Its stderr keeps draining so that a full pipe never holds it up.
  std::thread drain([fd = app.err] {
    char sink[4096];
    while (read(fd, sink, sizeof sink) > 0) {
    }
  });
  int status = 0;
  waitpid(app.pid, &status, 0);
  const auto gone = Clock::now();
  drain.join();
  close(app.err);
  if (!up) {
    std::fprintf(stderr, "quit_bench: the app did not say '%s':\n%s\n", ready.c_str(), err.c_str());
    return -1;
  }
  return std::chrono::duration<double, std::milli>(gone - signalled).count();
}

void Report(const char* what, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s median %6.1f ms   worst %6.1f ms   (%zu runs, goal 200 ms: %s)\n", what, ms[ms.size() / 2],
              ms.back(), ms.size(), ms.back() <= 200 ? "met" : "MISSED");
}
}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "quit_bench: needs a display (xvfb-run -a build/bench/quit_bench)\n");
    return 1;
  }
  const fs::path data = fs::path(SONARIS_BINARY_DIR) / "tmp" / "quit-bench";
  fs::remove_all(data);
  fs::create_directories(data);
  const std::string server = "sonaris-quit-bench-" + std::to_string(getpid());

  std::vector<double> without;
  for (int i = 0; i < runs; ++i)
    if (double ms = QuitOnce(server + "-none", "MIDI is off", data); ms >= 0) without.push_back(ms);
  Report("quit without a JACK server", without);

  if (!HaveProgram("jackd") || !HaveProgram("jack_midiseq")) {
    std::printf("quit with a JACK server: not measured (no jackd; scripts/setup.sh installs it)\n");
    return 0;
  }
  Child jackd = Spawn({"jackd", "-n", server, "-d", "dummy", "-r", "48000", "-p", "1024"}, {}, false);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // A MIDI port for the app to open: a sequencer playing one note now and then.
  Child seq = Spawn({"jack_midiseq", "seq", "48000", "0", "60", "24000"}, {"JACK_DEFAULT_SERVER=" + server}, false);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<double> with;
  for (int i = 0; i < runs; ++i)
    if (double ms = QuitOnce(server, "MIDI input:", data); ms >= 0) with.push_back(ms);
  Report("quit with a JACK server and a port", with);
  Stop(seq);
  Stop(jackd);
  fs::remove_all(data);
  return 0;
}
