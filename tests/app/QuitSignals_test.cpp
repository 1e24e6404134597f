// Every signal that asks the app to end saves the take in progress first: SIGHUP (a
// closed terminal, a logout) threw the take away, as SIGQUIT and SIGUSR1 did. A second
// signal while that save runs does not cut it short.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Empty when the file is a whole take: its sizes agree with its length.
std::string WholeTakeProblem(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() <= 44) return "only " + std::to_string(b.size()) + " bytes";
  const auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
  };
  if (b.compare(0, 4, "RIFF") != 0 || u32(4) != b.size() - 8 || u32(40) != b.size() - 44) return "sizes disagree";
  return "";
}

struct Child {
  pid_t pid = -1;
  int out = -1, err = -1;
};

// The headless app, recording from its first frames for as long as it is let run.
Child StartRecording(const fs::path& dir) {
  const fs::path scenario = dir / "take.scenario";
  std::ofstream(scenario) << "clock 1767225600000\nmic-source silence\nstart\nframes 3\npress RecordButton\nseconds 3000\n";
  Child run;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return run;
  run.pid = fork();
  if (run.pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    const std::string exe = std::string(SONARIS_BINARY_DIR) + "/sonaris";
    const std::string data = (dir / "data").string();
    execl(exe.c_str(), exe.c_str(), "--headless", scenario.c_str(), "--data-dir", data.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  run.out = out[0];
  run.err = err[0];
  return run;
}

// Reads `fd` until `line` appeared or the time is up.
bool WaitFor(int fd, const std::string& line, std::string& seen) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  char buf[4096];
  while (seen.find(line) == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

std::string ReadRest(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

TEST(QuitSignals, EverySignalThatEndsTheAppSavesTheTakeFirst) {
  const struct {
    const char* what;
    std::vector<int> signals;  // sent one right after the other
  } cases[] = {
      {"SIGTERM", {SIGTERM}},
      {"SIGINT", {SIGINT}},
      {"SIGHUP (a closed terminal)", {SIGHUP}},
      {"SIGQUIT", {SIGQUIT}},
      {"SIGUSR1", {SIGUSR1}},
      {"SIGUSR2", {SIGUSR2}},
      {"SIGTERM, then SIGHUP during the save", {SIGTERM, SIGHUP, SIGHUP}},
      {"SIGHUP, then SIGTERM during the save", {SIGHUP, SIGTERM}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "quit-signals";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Child run = StartRecording(dir);
    ASSERT_GT(run.pid, 0);
    std::string out;
    ASSERT_TRUE(WaitFor(run.out, "user provided microphone permission", out)) << out;
    // A take of a few seconds at least, so that the save takes a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int s : c.signals) {
      kill(run.pid, s);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    out += ReadRest(run.out);
    const std::string err = ReadRest(run.err);
    int status = 0;
    waitpid(run.pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // The status names the signal that was seen first (two close together may come in either order).
    EXPECT_TRUE(std::any_of(c.signals.begin(), c.signals.end(), [&](int s) { return WEXITSTATUS(status) == 128 + s; }))
        << WEXITSTATUS(status);
    EXPECT_NE(err.find("sonaris: quitting on SIG"), std::string::npos) << err;
    EXPECT_NE(out.find("OV_LOG: <AudioRecorder> Recording OFF"), std::string::npos);
    std::vector<std::string> takes, others;
    for (const auto& e : fs::directory_iterator(dir / "data")) {
      const std::string name = e.path().filename().string();
      (name.starts_with("recording-") && name.ends_with(".wav") ? takes : others).push_back(name);
      if (name.ends_with(".wav")) {
        EXPECT_EQ(WholeTakeProblem(e.path()), "") << name;
      }
    }
    EXPECT_EQ(takes.size(), 1u);
    for (const auto& name : others) EXPECT_FALSE(name.ends_with(".part")) << name;
  }
}

}  // namespace
