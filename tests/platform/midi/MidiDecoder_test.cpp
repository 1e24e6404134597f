// Raw bytes into note and controller events, one queue entry (one port message) at a
// time, with the running status carried from entry to entry.
#include "platform/midi/MidiDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using engine::MidiDecoder;
using engine::MidiEvent;
using Kind = MidiEvent::Kind;
using Bytes = std::vector<uint8_t>;

MidiEvent On(uint8_t ch, uint8_t note, uint8_t vel) { return {Kind::NoteOn, ch, note, vel}; }
MidiEvent Off(uint8_t ch, uint8_t note, uint8_t vel = 0) { return {Kind::NoteOff, ch, note, vel}; }
MidiEvent Cc(uint8_t ch, uint8_t number, uint8_t value) { return {Kind::Control, ch, number, value}; }

TEST(MidiDecoderTest, MessagesInSequence) {
  struct Case {
    const char* why;
    std::vector<Bytes> messages;  // queue entries, in order, into one decoder
    std::vector<MidiEvent> events;
  };
  const Case cases[] = {
      {"note on and off", {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x40}}, {On(0, 60, 100), Off(0, 60, 0x40)}},
      {"velocity 0 is a note-off", {{0x93, 0x30, 0x00}}, {Off(3, 48)}},
      {"every channel", {{0x9F, 0x56, 0x01}, {0xB9, 0x40, 0x7F}}, {On(15, 86, 1), Cc(9, 64, 127)}},
      {"running status inside one entry", {{0x90, 0x3C, 0x64, 0x40, 0x64, 0x3C, 0x00}},
       {On(0, 60, 100), On(0, 64, 100), Off(0, 60)}},
      {"running status across entries", {{0x90, 0x3C, 0x64}, {0x3E, 0x50}, {0x3C, 0x00}},
       {On(0, 60, 100), On(0, 62, 80), Off(0, 60)}},
      {"data with no status yet is dropped", {{0x3C, 0x64}, {0x90, 0x3C, 0x64}}, {On(0, 60, 100)}},
      {"a message cut short is dropped, not completed by the next entry",
       {{0x90, 0x3C}, {0x64}, {0x3E, 0x50}},
       {On(0, 62, 80)}},  // the lone 64 is the first data byte of a new message, also cut short
      {"real-time bytes inside a message change nothing", {{0x90, 0xF8, 0x3C, 0xFE, 0x64}}, {On(0, 60, 100)}},
      {"SysEx is skipped and cancels running status",
       {{0x90, 0x3C, 0x64}, {0xF0, 0x7E, 0x3C, 0x40, 0xF7}, {0x3C, 0x00}},
       {On(0, 60, 100)}},
      {"SysEx longer than one entry: the rest is skipped too",
       {{0xF0, 0x43, 0x10, 0x4C}, {0x3C, 0x64, 0x3E}, {0x40, 0xF7}, {0x90, 0x3E, 0x64}},
       {On(0, 62, 100)}},
      {"a status byte ends an unterminated SysEx", {{0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64}}, {On(0, 60, 100)}},
      {"system common takes its data and cancels running status",
       {{0x90, 0x3C, 0x64}, {0xF2, 0x3C, 0x64}, {0x3E, 0x64}, {0xF3, 0x01, 0x3E, 0x64}},
       {On(0, 60, 100)}},
      {"program change, pressure and pitch bend are read past",
       {{0xC0, 0x05, 0xD0, 0x40, 0xE0, 0x00, 0x40, 0xA0, 0x3C, 0x10, 0x90, 0x3C, 0x64}},
       {On(0, 60, 100)}},
      {"one-byte running status (program change) keeps its length", {{0xC1, 0x05, 0x06}, {0x91, 0x3C, 0x64}},
       {On(1, 60, 100)}},
      {"a status byte in the middle abandons the message before it", {{0x90, 0x3C, 0x80, 0x3C, 0x00}},
       {Off(0, 60)}},
      {"a lone end-of-SysEx is harmless", {{0xF7}, {0x3C, 0x64}, {0xB0, 0x7B, 0x00}}, {Cc(0, 123, 0)}},
  };
  for (const auto& c : cases) {
    MidiDecoder d;
    std::vector<MidiEvent> out;
    for (const auto& m : c.messages) d.Decode(m.data(), m.size(), out);
    EXPECT_EQ(out, c.events) << c.why;
  }
}

TEST(MidiDecoderTest, AnyByteSoupDecodesWithoutHarm) {
  // Every byte value in every position of short messages: nothing may read past the
  // data or emit an event with a channel, note or value out of range.
  MidiDecoder d;
  std::vector<MidiEvent> out;
  unsigned seed = 12345;
  for (int i = 0; i < 20000; ++i) {
    uint8_t bytes[5];
    size_t n = 1 + (seed >> 16) % 5;
    for (size_t k = 0; k < n; ++k) {
      seed = seed * 1103515245u + 12345u;
      bytes[k] = static_cast<uint8_t>(seed >> 16);
    }
    d.Decode(bytes, n, out);
  }
  for (const auto& e : out) {
    EXPECT_LT(e.channel, 16);
    EXPECT_LT(e.number, 128);
    EXPECT_LT(e.value, 128);
  }
  EXPECT_FALSE(out.empty());
}

}  // namespace
