#include "platform/midi/MidiDecoder.h"

namespace engine {
namespace {
uint8_t DataLength(uint8_t status) {
  if (status < 0xF0) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  }
  switch (status) {
    case 0xF1:  // time code quarter frame
    case 0xF3:  // song select
      return 1;
    case 0xF2:  // song position
      return 2;
    default:
      return 0;
  }
}
}  // namespace

void MidiDecoder::Status(uint8_t status) {
  have_ = 0;
  inSysex_ = status == 0xF0;
  if (status < 0xF0) {
    running_ = status;
    current_ = status;
  } else {
    // System common messages and SysEx cancel running status.
    running_ = 0;
    current_ = (status == 0xF0 || status == 0xF7) ? 0 : status;
  }
  need_ = current_ ? DataLength(current_) : 0;
}

void MidiDecoder::Complete(std::vector<MidiEvent>& out) {
  const uint8_t status = current_;
  have_ = 0;
  if (status >= 0xF0) {
    current_ = 0;  // system common: nothing of ours, and nothing runs on from it
    return;
  }
  const uint8_t channel = status & 0x0F;
  switch (status & 0xF0) {
    case 0x90:
      // Velocity 0 is the usual way to say note-off under running status.
      out.push_back({data_[1] == 0 ? MidiEvent::Kind::NoteOff : MidiEvent::Kind::NoteOn, channel, data_[0], data_[1]});
      break;
    case 0x80:
      out.push_back({MidiEvent::Kind::NoteOff, channel, data_[0], data_[1]});
      break;
    case 0xB0:
      out.push_back({MidiEvent::Kind::Control, channel, data_[0], data_[1]});
      break;
    default:
      break;  // program change, pressure, pitch bend: a harmonium has no use for them
  }
}

void MidiDecoder::Decode(const uint8_t* bytes, size_t size, std::vector<MidiEvent>& out) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = bytes[i];
    if (b >= 0xF8) continue;  // real-time bytes may fall anywhere, even inside a message
    if (b & 0x80) {
      Status(b);
      if (current_ && need_ == 0) Complete(out);
      continue;
    }
    if (inSysex_) continue;
    if (!current_) {
      if (!running_) continue;  // a data byte with no status to belong to
      current_ = running_;
      need_ = DataLength(current_);
    }
    data_[have_++] = b;
    if (have_ == need_) Complete(out);
  }
  // A message cut short: its bytes are dropped, the running status stays.
  have_ = 0;
  if (current_ >= 0xF0) current_ = 0;
}

}  // namespace engine
