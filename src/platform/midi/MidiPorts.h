// MidiPorts: every MIDI input port of the machine, opened through RtMidi (the ALSA
// sequencer, or JACK where there is no ALSA sequencer) and fed into a MidiKeyboard,
// one source per port. Start opens the ports there are and names each in one line; Poll,
// called every frame, looks again every second, opens a port that has appeared and
// closes one that went away, with a line each. With no sequencer at all it says
// "MIDI is off" once and does nothing more. RtMidi calls each port's callback on a
// thread of its own; the callback only pushes the raw bytes into that port's queue.
// Main thread, apart from those callbacks.
//
//   MidiPorts ports(midiKeyboard, "Sonaris", Say);
//   ports.Start();
//   every frame: ports.Poll(); midiKeyboard.BeforeFrame(); engine.RunFrame(dt);
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RtMidiIn;

namespace engine {

class MidiKeyboard;

class MidiPorts {
 public:
  using Say = std::function<void(const std::string&)>;
  // How often Poll looks for ports that came or went.
  static constexpr std::chrono::milliseconds kRescan{1000};

  // `clientName` is what the sequencer shows for our connections.
  MidiPorts(MidiKeyboard& keyboard, std::string clientName, Say say);
  ~MidiPorts();
  MidiPorts(const MidiPorts&) = delete;
  MidiPorts& operator=(const MidiPorts&) = delete;

  // False when there is no sequencer (MIDI is off).
  bool Start();
  void Poll();
  // Closes every port; what their keys held is released.
  void CloseAll();

  bool on() const { return scanner_ != nullptr; }
  std::vector<std::string> openPorts() const;

 private:
  struct Port;
  void Rescan();
  void Open(unsigned index, const std::string& name);

  MidiKeyboard& keyboard_;
  std::string clientName_;
  Say say_;
  bool off_ = false;
  int api_ = 0;  // RtMidi::Api of the scanner
  std::unique_ptr<RtMidiIn> scanner_;
  std::vector<std::unique_ptr<Port>> ports_;
  std::chrono::steady_clock::time_point nextScan_{};
};

}  // namespace engine
