// Cold start: from starting the process to the end of the main scene's first frame,
// headless, with the default consent (already given) and a data directory that holds a
// store from an earlier run, as on every start but the very first. The child runs
// "start, frames 2, dump": the first scene settles the consent in frame 1 and loads
// "main", whose first frame is frame 2; the dump line after it is the finish line (the
// app writes every line at once). The process's exit comes later and is not counted.
// The goal is under 60 ms.
//
//   build/bench/sonaris_bench --benchmark_filter='ColdStart|PeakMemory'

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

// Runs the app on the scenario; seconds until a line starting with `finish` came, or -1.
double SecondsUntilLine(const std::string& scenario, const std::string& dataDir, const std::string& finish) {
  const std::string exe = std::string(SONARIS_BINARY_DIR) + "/sonaris";
  std::string a0 = exe, a1 = "--headless", a2 = scenario, a3 = "--data-dir", a4 = dataDir;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  double seconds = -1;
  std::string pending;
  char buf[65536];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    if (seconds >= 0) continue;  // drain the rest so the child can end
    pending.append(buf, static_cast<size_t>(n));
    for (size_t at = 0; (at = pending.find('\n')) != std::string::npos; pending.erase(0, at + 1)) {
      if (pending.compare(0, finish.size(), finish) == 0) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        break;
      }
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_ColdStart(benchmark::State& state) {
  const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "bench-coldstart";
  fs::create_directories(dir);
  const std::string scenario = (dir / "cold.scenario").string();
  std::ofstream(scenario) << "start\nframes 2\ndump\n";
  const std::string data = (dir / "data").string();
  if (SecondsUntilLine(scenario, data, "STATE ") < 0) {  // the store exists from here on
    state.SkipWithError("the app did not run the scenario");
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const double s = SecondsUntilLine(scenario, data, "STATE ");
    if (s < 0) {
      state.SkipWithError("the app did not run the scenario");
      return;
    }
    state.SetIterationTime(s);
    ms.push_back(s * 1000);
  }
  // The mean suffers from a busy machine; the median and the best say what a start costs.
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["min_ms"] = ms.front();
  state.counters["max_ms"] = ms.back();
  state.counters["goal_ms"] = 60;
  state.SetLabel("process start to the end of main's first frame");
}
BENCHMARK(BM_ColdStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The whole process's peak resident memory (the kernel's high-water mark, shared
// libraries included) while all 39 keys are held for 60 s of sound, headless, in the
// default set-up. Counter peak_mib; the goal is at most 30 MiB.
void BM_PeakMemory39Keys(benchmark::State& state) {
  const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "bench-memory";
  fs::create_directories(dir);
  const std::string scenario = (dir / "keys39.scenario").string();
  {
    std::ofstream s(scenario);
    s << "start\nframes 3\n";
    const char* keys[] = {"C3", "C3#", "D3", "D3#", "E3", "F3", "F3#", "G3", "G3#", "A3", "A3#", "B3", "C4",
                          "C4#", "D4", "D4#", "E4", "F4", "F4#", "G4", "G4#", "A4", "A4#", "B4", "C5", "C5#",
                          "D5", "D5#", "E5", "F5", "F5#", "G5", "G5#", "A5", "A5#", "B5", "C6", "C6#", "D6"};
    int id = 1;
    for (const char* k : keys) s << "touch " << id++ << " down " << k << "\n";
    s << "seconds 60\n";
  }
  const std::string exe = std::string(SONARIS_BINARY_DIR) + "/sonaris";
  std::string a0 = exe, a1 = "--headless", a2 = scenario, a3 = "--data-dir", a4 = (dir / "data").string();
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
  std::vector<double> mib;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The app's own high-water mark, read while it runs (it only grows; the run holds
    // its peak to the end). Not wait4's ru_maxrss: posix_spawn starts the child on this
    // process's memory (vfork) and the kernel counts that memory's peak into the
    // child's, so a bench that had grown would be measured instead of the app.
    long hwmKib = 0;
    int status = 0;
    bool ended = rc != 0;
    while (!ended) {
      std::ifstream statusFile("/proc/" + std::to_string(pid) + "/status");
      for (std::string line; std::getline(statusFile, line);)
        if (line.rfind("VmHWM:", 0) == 0) hwmKib = std::max(hwmKib, std::atol(line.c_str() + 6));
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) usleep(1000);
    }
    if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || hwmKib == 0) {
      state.SkipWithError("the app did not run the scenario");
      return;
    }
    mib.push_back(static_cast<double>(hwmKib) / 1024.0);
  }
  std::sort(mib.begin(), mib.end());
  state.counters["peak_mib"] = mib[mib.size() / 2];
  state.counters["goal_mib"] = 30;
}
BENCHMARK(BM_PeakMemory39Keys)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
