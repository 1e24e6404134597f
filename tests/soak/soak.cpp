// The soak run: random play in the headless runner at full speed for a given time of
// the wall clock, in one process. Up to ten fingers come and go on the keys, the
// coupler is toggled, the pitch, the zoom and the labels are stepped, the keyboard is
// scrolled, takes are recorded, listed and deleted, and the top bar is opened and
// closed. Every control of the sound panel is used, through its scenario words and
// through presses in the opened panel: the scale changer, the three stops, the lower
// coupler, the drone (whose taps latch keys), the volume, the reverb and its level,
// the raga and its silent option, and what a take records. It checks that
//   - the run ends normally (no crash, no failed command);
//   - resident memory is flat after the first minute: it never grows by 1 MiB or more
//     over what it was then (read from the `dump` lines the run prints while no take
//     is running and the recordings panel is closed);
//   - after the last finger lifts, the drone switched off in the same frame (which lets
//     every latched key go), no voice sounds but coupled ones: those in their delayed
//     stop and those the coupler left sounding when it was switched off, which ring to
//     the end of their recording; once every recording would have ended, none. The
//     lower coupler is switched off for the last kLastVoiceSeconds of play, so that
//     what it left ringing has ended by then and the coupled keys are the octave
//     coupler's alone.
//
//   soak SONARIS DATA_DIR SECONDS [SEED]      (scripts/soak.sh runs it)
//
// A short calibration run finds how many frames a second this machine runs, so that
// the scenario, which is checked whole before it runs, lasts about SECONDS.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int64_t kClockStart = 1767225600000;  // 2026-01-01, ms
constexpr double kFrameMs = (1.0 / 60.0) * 1000.0;
constexpr int64_t kOneMiB = 1 << 20;
// How long the last voice may ring after the lift: the longest recording at the
// lowest pitch (6 s / 0.3).
constexpr int kLastVoiceSeconds = 20;

std::vector<std::string> KeyNames() {
  const char* notes[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::vector<std::string> keys;
  for (int octave = 3; octave <= 6; ++octave)
    for (const char* n : notes) {
      std::string name = std::string(1, n[0]) + std::to_string(octave) + (n[1] ? "#" : "");
      keys.push_back(name);
      if (name == "D6") return keys;
    }
  return keys;
}

// The key one octave up, or "" above the keyboard.
std::string OctaveUp(const std::string& key, const std::vector<std::string>& keys) {
  std::string up = key;
  up[1] = static_cast<char>(up[1] + 1);
  return std::find(keys.begin(), keys.end(), up) != keys.end() ? up : "";
}

// The highlighted ragas the scenario can name, in the letter cases a player might type.
const char* const kRagas[] = {"Bilawal", "khamaj", "Kafi", "ASAVARI", "Bhairavi", "Bhairav", "Kalyan", "Marwa", "Purvi",
                              "Todi", "Yaman", "bhupali", "Durga", "Malkauns", "Des", "Hamsadhwani", "Bageshri"};
// The sound panel's buttons (the lower coupler's apart: it is kept out of the end).
const char* const kPanelButtons[] = {"TransposeDownButton", "TransposeUpButton",  "StopBassButton",      "StopMiddleButton",
                                     "StopUpperButton",     "DroneButton",        "VolumeDownButton",    "VolumeUpButton",
                                     "ReverbButton",        "ReverbWetDownButton", "ReverbWetUpButton", "RagaPreviousButton",
                                     "RagaNextButton",      "RagaSilentButton",   "RecSourceButton"};

// Writes a random scenario of `frames` frames and remembers what its end should look like.
struct Generator {
  explicit Generator(uint32_t seed) : rng(seed), keys(KeyNames()) {}

  std::mt19937 rng;
  std::vector<std::string> keys;
  std::ostringstream out;
  int64_t frame = 0;
  double clockRemainder = 0;
  int64_t clockMs = kClockStart;
  std::map<int, std::string> held;  // finger -> key
  bool coupler = false;
  bool topBarOpen = true;  // the bar starts open, its buttons in reach
  int takes = 0, touches = 0, presses = 0, soundChanges = 0;
  // From this frame on the lower coupler stays off (see the end).
  int64_t lowerCouplerOffFrom = 0;
  bool lowerCouplerOff = false;
  int64_t lastCheckpoint = 0;

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // The frames between two steps of play, stretched by `pace`.
  double pace = 1;
  int64_t Gap(int lo, int hi) { return static_cast<int64_t>(Uniform(lo, hi) * pace); }

  // The runner's clock: each frame adds 1/60 s, in whole milliseconds with the rest kept.
  void Frames(int64_t n) {
    if (n <= 0) return;
    out << "frames " << n << "\n";
    for (int64_t i = 0; i < n; ++i) {
      clockRemainder += kFrameMs;
      const auto whole = static_cast<int64_t>(clockRemainder);
      clockRemainder -= static_cast<double>(whole);
      clockMs += whole;
    }
    frame += n;
  }
  void Press(const std::string& name) {
    out << "press " << name << "\n";
    ++presses;
    Frames(1);  // one press per frame, as a finger can
  }

  void Touch() {
    const int finger = Uniform(0, 9);
    auto it = held.find(finger);
    if (it == held.end()) {
      const std::string& key = keys[static_cast<size_t>(Uniform(0, static_cast<int>(keys.size()) - 1))];
      out << "touch " << finger << " down " << key << "\n";
      held[finger] = key;
      ++touches;
    } else if (Uniform(0, 2) == 0) {
      const std::string& key = keys[static_cast<size_t>(Uniform(0, static_cast<int>(keys.size()) - 1))];
      out << "touch " << finger << " move " << key << "\n";
      it->second = key;
    } else {
      out << "touch " << finger << " up\n";
      held.erase(it);
    }
  }

  // A take: recorded, then listed and deleted in the recordings panel.
  void Take() {
    Press("RecordButton");
    Frames(Uniform(30, 240));
    const std::string name = "recording-" + std::to_string(clockMs) + ".wav";  // the clock of the stop press
    Press("RecordButton");
    Frames(2);
    Press("RecordingsButton");
    Frames(30);
    out << "row " << name << " delete\n";
    Frames(2);
    Press("RecordingsCloseButton");
    Frames(30);
    ++takes;
  }

  // Every reed the panel can ask for, read at the start: a stop or a transposition
  // loads the voices it first needs and keeps them, so the memory of the first minute
  // must hold them all. The reverb's and every recording source's first use too.
  void WarmUp() {
    out << "stop bass on\nstop upper on\n";
    Frames(1);
    for (const int semitones : {-11, 11, 0}) {
      out << "transpose " << semitones << "\n";
      Frames(2);
    }
    out << "reverb hall\n";
    Frames(2);
    out << "reverb off\nstop bass off\nstop upper off\n";
    Frames(2);
    for (const char* source : {"instrument", "both", "mic"}) {
      out << "rec-source " << source << "\n";
      Frames(1);
      Take();
    }
  }

  // One of the sound panel's scenario words, with a random value.
  void SoundWord() {
    static const char* const kOnOff[] = {"on", "off"};
    static const char* const kBanks[] = {"bass", "middle", "upper"};
    static const char* const kReverbs[] = {"off", "room", "hall"};
    static const char* const kSources[] = {"mic", "instrument", "both"};
    switch (Uniform(0, 8)) {
      case 0: out << "transpose " << Uniform(-11, 11) << "\n"; break;
      case 1: out << "stop " << kBanks[Uniform(0, 2)] << " " << kOnOff[Uniform(0, 1)] << "\n"; break;
      case 2:
        if (lowerCouplerOff) return;
        out << "lower-coupler " << kOnOff[Uniform(0, 1)] << "\n";
        break;
      case 3: out << "drone " << kOnOff[Uniform(0, 1)] << "\n"; break;
      case 4: out << "volume " << Uniform(0, 100) << "\n"; break;
      case 5:
        out << "reverb " << kReverbs[Uniform(0, 2)];
        if (Uniform(0, 1)) out << " " << Uniform(0, 100);
        out << "\n";
        break;
      case 6:
        if (Uniform(0, 3) == 0) out << "raga off\n";
        else out << "raga " << kRagas[Uniform(0, static_cast<int>(std::size(kRagas)) - 1)] << "\n";
        break;
      case 7: out << "raga-silent " << kOnOff[Uniform(0, 1)] << "\n"; break;
      default: out << "rec-source " << kSources[Uniform(0, 2)] << "\n"; break;
    }
    ++soundChanges;
    Frames(1);  // the word acts in the next frame, as the panel's press would
  }

  // The sound panel opened from the top bar, a few of its buttons pressed, and closed.
  void SoundPanel() {
    Press("SoundButton");
    Frames(30);  // the panel slides in
    for (int n = Uniform(1, 5); n > 0; --n) {
      if (!lowerCouplerOff && Uniform(0, 15) == 0) Press("LowerCouplerButton");
      else Press(kPanelButtons[Uniform(0, static_cast<int>(std::size(kPanelButtons)) - 1)]);
      ++soundChanges;
      Frames(Uniform(0, 10));
    }
    Press("SoundCloseButton");
    Frames(30);
  }

  void Checkpoint() {
    out << "dump\n";
    lastCheckpoint = frame;
  }

  void Write(int64_t frames, int64_t checkpointEvery) {
    // The runner holds the whole scenario in memory: past about a million steps (some
    // 400 MB of the run's memory) the steps are spaced out instead of made more numerous.
    pace = std::max(1.0, static_cast<double>(frames) / (15.0 * 1e6));
    // A press is a finger where the button shows: a full-screen advert would cover every
    // button until someone closed it, so the network never has an interstitial to show.
    out << "clock " << kClockStart << "\nad-load interstitial fail\nstart\n";
    Frames(10);
    WarmUp();
    Checkpoint();
    lowerCouplerOffFrom = frames - 60 * kLastVoiceSeconds;
    while (frame < frames) {
      if (!lowerCouplerOff && frame >= lowerCouplerOffFrom) {
        out << "lower-coupler off\n";
        Frames(1);
        lowerCouplerOff = true;
      }
      const int what = Uniform(0, 109);
      if (what < 60) {
        Touch();
        Frames(Gap(1, 30));
      } else if (what < 88 && !topBarOpen) {
        Press("TopBarOpenButton");  // the bar's buttons are out of reach while it is closed
        topBarOpen = true;
        Frames(Uniform(16, 40));  // the bar's animation
      } else if (what < 68) {
        Press("CouplerButton");
        coupler = !coupler;
      } else if (what < 76) {
        Press(Uniform(0, 1) ? "PitchUpButton" : "PitchDownButton");
      } else if (what < 84) {
        Press(Uniform(0, 1) ? "ZoomInButton" : "ZoomOutButton");
      } else if (what < 88) {
        Press("MusicNoteButton");
      } else if (what < 93) {
        out << "scroll " << Uniform(0, 1000) / 1000.0 << "\n";
        Frames(1);
      } else if (what < 97) {
        Press(topBarOpen ? "TopBarCloseButton" : "TopBarOpenButton");
        topBarOpen = !topBarOpen;
        Frames(Uniform(16, 40));  // the bar's animation, over before its buttons are pressed
      } else if (what < 98) {
        Take();
      } else if (what < 100) {
        Frames(Gap(30, 120));  // a held chord
      } else if (what < 108) {
        SoundWord();
      } else if (topBarOpen) {
        SoundPanel();
      }
      if (frame - lastCheckpoint >= checkpointEvery) Checkpoint();
    }
    if (topBarOpen) Press("TopBarCloseButton");
    // The end: every finger lifts in one frame (the touches end in the next). Three
    // frames (50 ms) after that only coupled voices may sound: those in their 0.1 s
    // delayed stop, and those the coupler left sounding when it was switched off, which
    // ring to the end of their recording. A recording lasts longer at a lower pitch: the
    // longest (6 s at most) at the lowest pitch, 0.3, takes 20 s. Once that is over, none.
    endHeld.clear();
    for (const auto& [finger, key] : held) {
      out << "touch " << finger << " up\n";
      endHeld.push_back(key);
    }
    out << "drone off\n";
    endCoupler = coupler;
    Frames(4);
    out << "dump\n";
    Frames(60 * kLastVoiceSeconds);
    out << "dump\n";
  }
  std::vector<std::string> endHeld;
  bool endCoupler = false;
};

struct Line {
  double wallSeconds;
  json state;
};

struct RunResult {
  int status = -1;
  double wallSeconds = 0;
  std::vector<Line> states;
  std::vector<std::string> errors;  // stderr
};

RunResult Run(const std::string& exe, const std::string& scenario, const std::string& dataDir) {
  RunResult result;
  std::string a0 = exe, a1 = "--headless", a2 = scenario, a3 = "--data-dir", a4 = dataDir;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
  int out[2];
  if (pipe(out) != 0) return result;
  const std::string errPath = dataDir + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto begin = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return result;
  }
  std::string pending;
  char buf[1 << 16];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    pending.append(buf, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t at; (at = pending.find('\n', start)) != std::string::npos; start = at + 1) {
      if (pending.compare(start, 6, "STATE ") != 0) continue;
      const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
      result.states.push_back({wall, json::parse(pending.begin() + static_cast<long>(start) + 6,
                                                 pending.begin() + static_cast<long>(at), nullptr, false)});
    }
    pending.erase(0, start);
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - begin).count();
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  std::ifstream err(errPath);
  for (std::string line; std::getline(err, line);) result.errors.push_back(line);
  return result;
}

std::set<std::string> SoundingKeys(const json& state) {
  std::set<std::string> sounding;
  for (const auto& o : state["objects"])
    if (o["voice"].is_object() && o["voice"]["playing"].get<bool>()) sounding.insert(o["name"].get<std::string>());
  return sounding;
}

std::string Join(const std::set<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
  return s.empty() ? "none" : s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: soak SONARIS DATA_DIR SECONDS [SEED]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a log file
  const std::string exe = argv[1];
  const fs::path dataDir = argv[2];
  const double seconds = std::atof(argv[3]);
  const uint32_t seed = argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : std::random_device{}();
  std::printf("soak: seed %u, %.0f s\n", seed, seconds);
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);

  // Calibration: ten minutes of play in simulated time (a shorter run is mostly start-up).
  double framesPerSecond = 0;
  {
    Generator g(seed ^ 0x5eed);
    g.Write(36000, 1 << 30);
    const std::string file = (dataDir / "calibrate.scenario").string();
    std::ofstream(file) << g.out.str();
    RunResult r = Run(exe, file, (dataDir / "calibrate").string());
    if (r.status != 0) {
      std::printf("soak: FAILED: the calibration run ended with status %d\n", r.status);
      for (const auto& e : r.errors) std::printf("  %s\n", e.c_str());
      return 1;
    }
    framesPerSecond = static_cast<double>(g.frame) / r.wallSeconds;
    std::printf("soak: %.0f frames per second of the wall clock\n", framesPerSecond);
  }

  Generator g(seed);
  const auto frames = static_cast<int64_t>(seconds * framesPerSecond);
  g.Write(frames, std::max<int64_t>(600, static_cast<int64_t>(5 * framesPerSecond)));  // a dump about every 5 s
  const std::string file = (dataDir / "soak.scenario").string();
  std::ofstream(file) << g.out.str();
  RunResult r = Run(exe, file, (dataDir / "run").string());

  bool ok = true;
  const auto fail = [&](const std::string& what) {
    std::printf("soak: FAILED: %s\n", what.c_str());
    ok = false;
  };
  std::printf(
      "soak: %lld frames (%.0f s of play) in %.0f s; %d touches, %d presses, %d takes recorded and deleted, %d changes "
      "on the sound panel\n",
      static_cast<long long>(g.frame), static_cast<double>(g.frame) / 60.0, r.wallSeconds, g.touches, g.presses,
      g.takes, g.soundChanges);
  if (r.status != 0) {
    fail("the run ended with status " + std::to_string(r.status));
    for (const auto& e : r.errors) std::printf("  %s\n", e.c_str());
  }
  if (r.states.size() < 3) {
    fail("the run printed " + std::to_string(r.states.size()) + " dump lines");
    return 1;
  }

  // Memory, from the checkpoints (all dumps but the last two).
  const std::vector<Line> checkpoints(r.states.begin(), r.states.end() - 2);
  const double settle = std::min(60.0, r.wallSeconds / 5);
  int64_t baseline = -1, peak = -1, last = -1;
  double baselineAt = 0;
  for (const auto& c : checkpoints) {
    const int64_t rss = c.state["process"]["residentBytes"].get<int64_t>();
    if (baseline < 0 && c.wallSeconds >= settle) {
      baseline = rss;
      baselineAt = c.wallSeconds;
    }
    if (baseline >= 0) peak = std::max(peak, rss), last = rss;
  }
  if (baseline < 0) {
    fail("no checkpoint after the first " + std::to_string(settle) + " s");
  } else {
    std::printf("soak: resident memory %.2f MiB at %.0f s, at most %.2f MiB after, %.2f MiB at the end: growth %lld KiB\n",
                static_cast<double>(baseline) / kOneMiB, baselineAt, static_cast<double>(peak) / kOneMiB,
                static_cast<double>(last) / kOneMiB, static_cast<long long>((peak - baseline) / 1024));
    if (peak - baseline >= kOneMiB) fail("resident memory grew by 1 MiB or more");
  }

  // The voices after the last finger lifted: every coupled key (C4 and up) may still be
  // ringing, the keys below it may not.
  std::set<std::string> coupled;
  for (const auto& key : g.keys)
    if (auto up = OctaveUp(key, g.keys); !up.empty()) coupled.insert(up);
  const std::set<std::string> early = SoundingKeys(r.states[r.states.size() - 2].state);
  const std::set<std::string> late = SoundingKeys(r.states.back().state);
  std::set<std::string> stray;
  std::set_difference(early.begin(), early.end(), coupled.begin(), coupled.end(), std::inserter(stray, stray.end()));
  std::printf("soak: %zu fingers held at the end, coupler %s; 50 ms after the lift sounding: %s; %d s after: %s\n",
              g.endHeld.size(), g.endCoupler ? "on" : "off", Join(early).c_str(), kLastVoiceSeconds,
              Join(late).c_str());
  if (!stray.empty()) fail("voices still sounding 50 ms after the lift that are no coupled voices: " + Join(stray));
  if (!late.empty()) fail("voices still sounding " + std::to_string(kLastVoiceSeconds) + " s after the lift: " + Join(late));

  std::printf("soak: %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}
