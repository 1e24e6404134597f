// MidiPorts: every MIDI input port of the machine fed into a MidiKeyboard, one source
// per port. Start opens the ports there are and names each in one line; Poll, called
// every frame, looks again every second, opens a port that has appeared and closes one
// that went away (what it held is let go), with a line each. With no sequencer at all
// it says "MIDI is off" once and does nothing more. The sequencer is RtMidi's (the ALSA
// sequencer, or JACK where there is no ALSA sequencer: MidiBackend.cpp); RtMidi calls
// each port's callback on a thread of its own, and the callback only pushes the raw
// bytes into that port's queue. Main thread, apart from those callbacks.
//
//   MidiPorts ports(midiKeyboard, Say);
//   ports.Start();
//   every frame: ports.Poll(); midiKeyboard.BeforeFrame(); engine.RunFrame(dt);
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class MidiKeyboard;
class MidiQueue;

// One open input; closing it (destroying it) stops its callbacks before it returns.
class MidiConnection {
 public:
  virtual ~MidiConnection() = default;
  // Quitting: stops its callbacks without waiting for the sequencer and leaves the rest
  // of the closing to the process's end (destroying it afterwards costs nothing).
  virtual void Abandon() {}
};

// The machine's MIDI sequencer.
class MidiBackend {
 public:
  virtual ~MidiBackend() = default;
  // The input ports there are now, by name; false (with the reason) when they cannot
  // be listed.
  virtual bool List(std::vector<std::string>& names, std::string& error) = 0;
  // Opens input `index` of the last list (named `name`), its messages into `queue`;
  // null when it cannot be opened.
  virtual std::unique_ptr<MidiConnection> Open(unsigned index, const std::string& name, MidiQueue& queue) = 0;
  // As MidiConnection::Abandon, for the sequencer's own connection.
  virtual void Abandon() {}
};

// RtMidi's sequencer, shown to other programs under `clientName`; null when the machine
// has none, or when looking for one failed (`why` then says how). JACK is asked in a
// child process first, which may crash or hang (damaged JACK files left in /dev/shm)
// without taking the app along; it gets kJackProbeTimeout.
std::unique_ptr<MidiBackend> OpenMidiBackend(const std::string& clientName, std::string& why);
inline constexpr std::chrono::milliseconds kJackProbeTimeout{3000};

// Runs `ask` in a child process (a fork that only asks and exits) and gives its answer:
// a question into a library that may crash or hang cannot take the app along. nullopt,
// with `why` ("crashed (Segmentation fault)", "did not answer within 3000 ms"), when the
// child died or ran out of time.
std::optional<bool> AskInChildProcess(const std::function<bool()>& ask, std::chrono::milliseconds timeout,
                                      std::string& why);

class MidiPorts {
 public:
  using Say = std::function<void(const std::string&)>;
  using Clock = std::chrono::steady_clock;
  // Null when there is no sequencer; `why` may say why ("MIDI is off: " + why).
  using Connect = std::function<std::unique_ptr<MidiBackend>(std::string& why)>;
  // How often Poll looks for ports that came or went.
  static constexpr std::chrono::milliseconds kRescan{1000};

  MidiPorts(MidiKeyboard& keyboard, Connect connect, Say say);
  ~MidiPorts();
  MidiPorts(const MidiPorts&) = delete;
  MidiPorts& operator=(const MidiPorts&) = delete;

  // False when there is no sequencer (MIDI is off).
  bool Start(Clock::time_point now = Clock::now());
  void Poll(Clock::time_point now = Clock::now());
  // Closes every port; what they held is let go. The ports close side by side: closing
  // one JACK client waits for the server for a few of its periods.
  void CloseAll();
  // Quitting: every port and the sequencer stop their callbacks at once and are left to
  // the process's end, which closes them without the app waiting for the server
  // (quitting took 1.9 s with a JACK server). What they held is let go. Nothing works
  // after it but destruction.
  void AbandonForQuit();

  bool on() const { return backend_ != nullptr; }
  std::vector<std::string> openPorts() const;

 private:
  struct Port {
    std::string name;
    int source = 0;
    std::unique_ptr<MidiConnection> in;  // null: it could not be opened
  };
  void Rescan(Clock::time_point now);

  MidiKeyboard& keyboard_;
  Connect connect_;
  Say say_;
  bool off_ = false;
  std::unique_ptr<MidiBackend> backend_;
  std::vector<Port> ports_;
  Clock::time_point nextScan_{};
  std::string listError_;  // said once until listing works again
};

}  // namespace engine
