// MidiDecoder: raw MIDI bytes from one source into note and controller events. It keeps
// the source's running status (a channel message may leave out its status byte when it
// repeats the last one), skips system exclusive data up to its end, ignores real-time
// bytes wherever they fall, and drops stray data bytes and messages cut short. A queue
// entry is one message as the port delivered it: a message still incomplete at its end
// is dropped, never completed by the bytes of a later one. Main thread; no allocation
// beyond the caller's vector.
//
//   MidiDecoder d;
//   std::vector<MidiEvent> events;
//   d.Decode(message.bytes, message.size, events);   // 90 3C 64 -> NoteOn ch 0, note 60
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct MidiEvent {
  enum class Kind : uint8_t { NoteOn, NoteOff, Control };
  Kind kind = Kind::NoteOn;
  uint8_t channel = 0;  // 0..15
  uint8_t number = 0;   // note or controller number
  uint8_t value = 0;    // velocity or controller value

  bool operator==(const MidiEvent&) const = default;
};

class MidiDecoder {
 public:
  // Appends the events of one message (or one chunk of a long system exclusive message).
  void Decode(const uint8_t* bytes, size_t size, std::vector<MidiEvent>& out);
  // Forgets the running status and any message in progress (a port reopened).
  void Reset() { *this = MidiDecoder(); }

 private:
  void Status(uint8_t status);
  void Complete(std::vector<MidiEvent>& out);

  uint8_t running_ = 0;    // channel status that data bytes continue; 0 when none
  uint8_t current_ = 0;    // status of the message being read; 0 when none
  uint8_t need_ = 0;       // data bytes that message takes
  uint8_t have_ = 0;
  uint8_t data_[2] = {};
  bool inSysex_ = false;
};

}  // namespace engine
