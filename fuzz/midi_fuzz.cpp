// The MIDI decoder over any byte stream, cut into port messages where the fuzzer says.
// Every event it gives must be a valid note or controller message of one of the 16
// channels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/midi/MidiDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::MidiDecoder decoder;
  std::vector<engine::MidiEvent> events;
  // The first byte of each piece gives the length of the message that follows (0..63),
  // so the fuzzer controls where one port message ends and the next begins; bit 6 resets
  // the decoder first, as a reopened port does.
  size_t i = 0;
  while (i < size) {
    const uint8_t head = data[i++];
    if (head & 0x40) decoder.Reset();
    size_t n = head & 0x3F;
    if (n > size - i) n = size - i;
    events.clear();
    decoder.Decode(data + i, n, events);
    i += n;
    // One message cannot give more events than it has bytes (running status: one per
    // data byte pair at most).
    if (events.size() > n) std::abort();
    for (const auto& e : events) {
      if (e.channel > 15 || e.number > 127 || e.value > 127) std::abort();
    }
  }
  return 0;
}
