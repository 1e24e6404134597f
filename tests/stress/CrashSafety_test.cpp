// What a kill at any moment leaves behind. A child process writes as fast as it can and
// is killed with SIGKILL at a random moment, 200 times; after each kill the parent
// checks what is on disk. The child tells the parent which writes had returned through
// a shared page, which survives its death, so "a value whose write had returned" is
// known exactly.
//   - preferences: the store opens and holds either the last returned value or the one
//     being written at the kill, never an older one;
//   - takes: every ".wav" file is a whole take, and every take whose save had returned
//     is there.
// The seed is printed; STRESS_SEED=<n> repeats a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/storage/PrefStore.h"
#include "recording/AudioRecorder.h"
#include "base/Decimal.h"
#include "base/UserPrefs.h"
#include "shell/Utils.h"
#include "support/EngineFixture.h"

namespace {
namespace fs = std::filesystem;

constexpr int kKills = 200;

// Written by the child after each write returns, read by the parent after the kill.
struct Acks {
  std::atomic<int64_t> first;   // the first sequence number the child writes
  std::atomic<int64_t> pitch;   // the last pitch write that returned, or first - 1
  std::atomic<int64_t> scroll;  // the same for the scroll position / the takes
  std::atomic<bool> ready;      // the child's first write has returned
};

class CrashSafetyTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "crash" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    void* page = mmap(nullptr, sizeof(Acks), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    acks = new (page) Acks{};
    const char* fixed = std::getenv("STRESS_SEED");
    const uint32_t seed = fixed ? static_cast<uint32_t>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("seed %u\n", seed);
    rng.seed(seed);
  }
  void TearDown() override {
    munmap(acks, sizeof(Acks));
    EngineFixture::TearDown();
  }

  // Forks a child that runs `body` (which never returns) and kills it at a random
  // moment: every fourth time counted from the fork, so that opening the store and the
  // first write are hit too, else from the return of its first write (which can take a
  // few milliseconds). The child's log lines go nowhere.
  template <class Body>
  void RunAndKill(int round, Body body) {
    acks->ready = false;
    std::fflush(stdout);  // else the child flushes the parent's pending output a second time
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (!std::freopen("/dev/null", "w", stdout)) _exit(3);
      body();
      _exit(4);
    }
    if (round % 4 != 0) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!acks->ready && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 10000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Any other end means the child failed by itself: a write that did not return, a crash.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself, status " << status;
  }

  fs::path dir;
  Acks* acks = nullptr;
  std::mt19937 rng;
};

// The values the driver writes: the pitch walks its 35 steps, so two writes in a row
// never store the same value; the scroll position is unique to each write (exact as a
// float up to 2^24 writes).
OV::Decimal PitchAt(int64_t n) { return OV::Decimal(30, 2) + OV::Decimal(5 * (n % 35), 2); }
float ScrollAt(int64_t n) { return static_cast<float>(n) / 16777216.0f; }

TEST_F(CrashSafetyTest, PreferencesKilledWhileWritingKeepAValueThatWasWritten) {
  const std::string path = (dir / "prefs.db").string();
  int64_t next = 1;
  // What the store held after the last kill (nothing before the first write).
  std::optional<float> pitchBefore, scrollBefore;
  int64_t returnedWrites = 0;
  int killsAfterAWrite = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    acks->first = next;
    acks->pitch = next - 1;
    acks->scroll = next - 1;
    RunAndKill(kill, [&] {
      engine::PrefStore& store = engine::Engine::Get().prefs();
      if (!store.Open(path)) _exit(5);
      OV::UserPrefs& prefs = OV::Utils::userPref();
      for (int64_t n = next;; ++n) {
        prefs.SetDecimal("key_pitch_index", PitchAt(n));
        acks->pitch = n;
        prefs.SetFloat("key_scroll_pos", ScrollAt(n));
        acks->scroll = n;
        acks->ready = true;
      }
    });
    const int64_t pitchAck = acks->pitch, scrollAck = acks->scroll;
    returnedWrites += (pitchAck - next + 1) + (scrollAck - next + 1);
    if (scrollAck >= next) ++killsAfterAWrite;

    engine::PrefStore store;
    ASSERT_TRUE(store.Open(path)) << store.error();
    const std::optional<float> pitch = store.GetFloat("key_pitch_index");
    const std::optional<float> scroll = store.GetFloat("key_scroll_pos");
    // The last returned write, or the one under way when the kill came.
    const auto allowed = [](int64_t ack, int64_t first, std::optional<float> before, auto valueAt) {
      std::vector<std::optional<float>> ok{valueAt(ack + 1)};
      ok.push_back(ack >= first ? std::optional<float>(valueAt(ack)) : before);
      return ok;
    };
    const auto pitchOk = allowed(pitchAck, next, pitchBefore, [](int64_t n) { return PitchAt(n).ToFloat(); });
    const auto scrollOk = allowed(scrollAck, next, scrollBefore, ScrollAt);
    EXPECT_TRUE(pitch == pitchOk[0] || pitch == pitchOk[1])
        << "pitch " << pitch.value_or(-1) << " after write " << pitchAck << " had returned";
    EXPECT_TRUE(scroll == scrollOk[0] || scroll == scrollOk[1])
        << "scroll " << scroll.value_or(-1) << " after write " << scrollAck << " had returned";
    if (HasFailure()) break;
    pitchBefore = pitch;
    scrollBefore = scroll;
    next = std::max(pitchAck, scrollAck) + 2;  // past the write that may have been under way
  }
  std::printf("%d kills, %d of them after a returned write, %lld returned writes\n", kKills, killsAfterAWrite,
              static_cast<long long>(returnedWrites));
  // Kills that all came before the first write would prove nothing.
  EXPECT_GT(killsAfterAWrite, kKills / 2);
}

// A take on disk is whole when its RIFF size is its length minus 8 and its data chunk
// holds exactly the bytes after its header. Empty when whole, else what is wrong.
std::string WholeTakeProblem(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return "only " + std::to_string(bytes.size()) + " bytes";
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
  };
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return "no RIFF/WAVE header";
  if (u32(4) != bytes.size() - 8) return "RIFF size " + std::to_string(u32(4)) + ", length " + std::to_string(bytes.size());
  if (bytes.compare(36, 4, "data") != 0) return "no data chunk after fmt";
  if (u32(40) != bytes.size() - 44) return "data size " + std::to_string(u32(40)) + ", length " + std::to_string(bytes.size());
  return "";
}

TEST_F(CrashSafetyTest, TakesKilledWhileSavingAreWholeOrAbsent) {
  // Takes of a few lengths, between a tenth of a second and half a second at 48 kHz.
  std::vector<std::shared_ptr<engine::AudioClip>> clips;
  for (int tenths = 1; tenths <= 5; ++tenths) {
    auto clip = engine::AudioClip::Create("take", 4800 * tenths, 1, 48000);
    for (size_t i = 0; i < clip->sampleCount(); ++i) clip->data()[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    clips.push_back(clip);
  }
  const auto name = [](int64_t n) { return "recording-" + std::to_string(1767225600000 + n) + ".wav"; };
  int64_t next = 1;
  int64_t savedTakes = 0;
  int killsAfterASave = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    acks->first = next;
    acks->scroll = next - 1;
    RunAndKill(kill, [&] {
      OV::AudioRecorder recorder;
      for (int64_t n = next;; ++n) {
        if (!recorder.Save(dir.string(), name(n), clips[static_cast<size_t>(n) % clips.size()].get())) _exit(6);
        acks->scroll = n;
        acks->ready = true;
      }
    });
    const int64_t saved = acks->scroll;
    savedTakes += saved - next + 1;
    if (saved >= next) ++killsAfterASave;
    for (int64_t n = next; n <= saved; ++n)
      EXPECT_TRUE(fs::is_regular_file(dir / name(n))) << name(n) << " was saved and is gone";
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string file = entry.path().filename().string();
      if (!file.ends_with(".wav")) continue;
      EXPECT_EQ(WholeTakeProblem(entry.path()), "") << file;
    }
    if (HasFailure()) break;
    // Keep the folder small: the checked takes and the leftovers of the killed save go.
    fs::remove_all(dir);
    fs::create_directories(dir);
    next = saved + 2;
  }
  std::printf("%d kills, %d of them after a returned save, %lld takes saved\n", kKills, killsAfterASave,
              static_cast<long long>(savedTakes));
  EXPECT_GT(killsAfterASave, kKills / 2);
}

}  // namespace
