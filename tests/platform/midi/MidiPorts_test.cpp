// Ports coming and going, against a stand-in sequencer whose port list the test sets
// (this machine has no MIDI hardware); and the real sequencer check where there is none.
#include "platform/midi/MidiPorts.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/midi/MidiKeyboard.h"

namespace {
using engine::MidiPorts;
using std::chrono::milliseconds;
using Strings = std::vector<std::string>;

struct Sequencer {
  Strings ports;
  std::set<std::string> refuses;   // ports that cannot be opened
  std::string listError;           // non-empty: listing fails
  std::multimap<std::string, engine::MidiQueue*> open;
  // The ports close on threads of their own, all at once, as a real sequencer's do.
  std::mutex openLock;
  int opens = 0;
};

class StandInConnection : public engine::MidiConnection {
 public:
  StandInConnection(Sequencer& s, std::multimap<std::string, engine::MidiQueue*>::iterator it) : s_(s), it_(it) {}
  ~StandInConnection() override {
    std::lock_guard<std::mutex> hold(s_.openLock);
    s_.open.erase(it_);
  }

 private:
  Sequencer& s_;
  std::multimap<std::string, engine::MidiQueue*>::iterator it_;
};

class StandInBackend : public engine::MidiBackend {
 public:
  explicit StandInBackend(Sequencer& s) : s_(s) {}
  bool List(Strings& names, std::string& error) override {
    if (!s_.listError.empty()) {
      error = s_.listError;
      return false;
    }
    names = s_.ports;
    return true;
  }
  std::unique_ptr<engine::MidiConnection> Open(unsigned index, const std::string& name, engine::MidiQueue& q) override {
    ++s_.opens;
    if (index >= s_.ports.size() || s_.ports[index] != name || s_.refuses.count(name)) return nullptr;
    std::lock_guard<std::mutex> hold(s_.openLock);
    return std::make_unique<StandInConnection>(s_, s_.open.emplace(name, &q));
  }

 private:
  Sequencer& s_;
};

struct Fixture {
  Sequencer seq;
  engine::Input input;
  engine::MidiKeyboard keyboard{input, 48, 39, [](int i) { return std::optional<engine::Vec2>(engine::Vec2{i * 10.0f, 0}); }};
  Strings said;
  MidiPorts ports{keyboard, [this](std::string&) { return std::make_unique<StandInBackend>(seq); },
                  [this](const std::string& line) { said.push_back(line); }};
  MidiPorts::Clock::time_point t0 = MidiPorts::Clock::now();

  Strings Said() { return std::exchange(said, {}); }
  void Play(const std::string& port, uint8_t status, uint8_t note) {
    const uint8_t m[] = {status, note, 100};
    seq.open.find(port)->second->Push(m, 3, 0);
  }
};

TEST(MidiPortsTest, PortsThatComeAndGoAreOpenedAndClosedWithALine) {
  Fixture f;
  f.seq.ports = {"Keystation 49:Keystation 49 MIDI 1 20:0", "Midi Through:Midi Through Port-0 14:0"};
  ASSERT_TRUE(f.ports.Start(f.t0));
  EXPECT_EQ(f.Said(), (Strings{"MIDI input: Keystation 49:Keystation 49 MIDI 1 20:0",
                               "MIDI input: Midi Through:Midi Through Port-0 14:0"}));
  EXPECT_EQ(f.seq.open.size(), 2u);

  // Plugged in while running: opened at the next look, at most a second later.
  f.seq.ports.push_back("nanoKEY2:nanoKEY2 MIDI 1 24:0");
  f.ports.Poll(f.t0 + milliseconds(400));
  EXPECT_EQ(f.Said(), Strings{});
  f.ports.Poll(f.t0 + milliseconds(1000));
  EXPECT_EQ(f.Said(), Strings{"MIDI input: nanoKEY2:nanoKEY2 MIDI 1 24:0"});

  // Its notes play; unplugged, it is closed and what it held (pedal too) is let go,
  // while another port's note sounds on.
  f.Play("nanoKEY2:nanoKEY2 MIDI 1 24:0", 0xB0, 64);  // pedal down (value 100)
  f.Play("nanoKEY2:nanoKEY2 MIDI 1 24:0", 0x90, 60);
  f.Play("nanoKEY2:nanoKEY2 MIDI 1 24:0", 0x90, 62);
  f.Play("nanoKEY2:nanoKEY2 MIDI 1 24:0", 0x80, 62);
  f.Play("Keystation 49:Keystation 49 MIDI 1 20:0", 0x90, 64);
  f.keyboard.BeforeFrame();
  EXPECT_TRUE(f.keyboard.sounding(60) && f.keyboard.sounding(62) && f.keyboard.sounding(64));
  f.seq.ports.pop_back();
  f.ports.Poll(f.t0 + milliseconds(2000));
  EXPECT_EQ(f.Said(), Strings{"MIDI input closed: nanoKEY2:nanoKEY2 MIDI 1 24:0 went away"});
  EXPECT_EQ(f.seq.open.count("nanoKEY2:nanoKEY2 MIDI 1 24:0"), 0u);
  EXPECT_FALSE(f.keyboard.sounding(60));
  EXPECT_FALSE(f.keyboard.sounding(62));
  EXPECT_TRUE(f.keyboard.sounding(64));
  EXPECT_EQ(f.ports.openPorts().size(), 2u);

  f.ports.CloseAll();
  EXPECT_TRUE(f.seq.open.empty());
  EXPECT_FALSE(f.keyboard.sounding(64));
}

TEST(MidiPortsTest, TwoPortsOfOneNameAreTwoPorts) {
  Fixture f;
  f.seq.ports = {"USB MIDI", "USB MIDI"};
  f.ports.Start(f.t0);
  EXPECT_EQ(f.seq.open.size(), 2u);
  f.seq.ports = {"USB MIDI"};
  f.ports.Poll(f.t0 + milliseconds(1000));
  EXPECT_EQ(f.Said().back(), "MIDI input closed: USB MIDI went away");
  EXPECT_EQ(f.seq.open.size(), 1u);
}

TEST(MidiPortsTest, TroubleIsSaidOnceAndNothingStops) {
  Fixture f;
  f.seq.ports = {"Busy", "Fine"};
  f.seq.refuses = {"Busy"};
  f.ports.Start(f.t0);
  EXPECT_EQ(f.Said(), (Strings{"MIDI: cannot open the input Busy", "MIDI input: Fine"}));
  for (int s = 1; s <= 3; ++s) f.ports.Poll(f.t0 + milliseconds(1000 * s));
  EXPECT_EQ(f.Said(), Strings{}) << "a port that cannot be opened is not tried every second";
  EXPECT_EQ(f.seq.opens, 2);

  // It goes and comes back: tried again.
  f.seq.ports = {"Fine"};
  f.ports.Poll(f.t0 + milliseconds(4000));
  f.seq.refuses.clear();
  f.seq.ports = {"Fine", "Busy"};
  f.ports.Poll(f.t0 + milliseconds(5000));
  EXPECT_EQ(f.Said(), Strings{"MIDI input: Busy"});

  f.seq.listError = "sequencer gone";
  for (int s = 6; s <= 8; ++s) f.ports.Poll(f.t0 + milliseconds(1000 * s));
  EXPECT_EQ(f.Said(), Strings{"MIDI: cannot list the input ports: sequencer gone"});
  EXPECT_EQ(f.ports.openPorts().size(), 2u) << "the open ports stay open";
  f.seq.listError.clear();
  f.ports.Poll(f.t0 + milliseconds(9000));
  EXPECT_EQ(f.Said(), Strings{});
}

TEST(MidiPortsTest, WithoutASequencerMidiIsOffOnce) {
  engine::Input input;
  engine::MidiKeyboard keyboard(input, 48, 39, [](int) { return std::optional<engine::Vec2>(); });
  Strings said;
  auto say = [&](const std::string& line) { said.push_back(line); };
  MidiPorts none(keyboard, [](std::string&) { return std::unique_ptr<engine::MidiBackend>(); }, say);
  EXPECT_FALSE(none.Start());
  none.Poll();
  EXPECT_FALSE(none.Start());
  EXPECT_EQ(said, Strings{"MIDI is off: no MIDI sequencer (ALSA or JACK) on this machine"});

  // The real one, on a machine with no sequencer: quietly off, no crash.
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd/seq", ec)) GTEST_SKIP() << "this machine has an ALSA sequencer";
  said.clear();
  MidiPorts real(keyboard, [](std::string& why) { return engine::OpenMidiBackend("Test", why); }, say);
  EXPECT_FALSE(real.Start());
  EXPECT_FALSE(real.on());
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].rfind("MIDI is off", 0), 0u) << said[0];
}

// The JACK client library crashed the app at start where another program had left its
// files in /dev/shm damaged. The question now goes to a child process: whatever happens
// there, the app goes on, and MIDI is off with the reason.
TEST(MidiPortsTest, AQuestionThatCrashesOrHangsInTheChildLeavesTheAppRunning) {
  using namespace std::chrono_literals;
  struct Case {
    const char* what;
    std::function<bool()> ask;
    std::optional<bool> answer;
    const char* why;
  } cases[] = {
      {"a server", [] { return true; }, true, ""},
      {"no server", [] { return false; }, false, ""},
      {"a crash", [] { raise(SIGSEGV); return true; }, std::nullopt, "crashed (Segmentation fault)"},
      {"an abort", [] { std::abort(); return true; }, std::nullopt, "crashed (Aborted)"},
      {"a hang", [] { for (;;) pause(); return true; }, std::nullopt, "did not answer within 200 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_EQ(engine::AskInChildProcess(c.ask, 200ms, why), c.answer);
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
