#include "platform/midi/MidiKeyboard.h"

#include "platform/input/Input.h"
#include "platform/ui/PointerRouter.h"

namespace engine {

MidiKeyboard::MidiKeyboard(Input& input, int lowestNote, int keyCount, KeyPoint keyPoint, Say say)
    : input_(input), lowest_(lowestNote), keyCount_(keyCount), keyPoint_(std::move(keyPoint)), say_(std::move(say)) {
  events_.reserve(64);
  // A zoom or scroll in this frame moves the keys under the held notes before the key
  // pass: the fingers go with them, or a held note would break for a frame.
  follower_ = input_.AddFollower([this](Input&) { FollowKeys(); });
}

MidiKeyboard::~MidiKeyboard() {
  input_.RemoveFollower(follower_);
  ReleaseAll();
}

void MidiKeyboard::FollowKeys() {
  if (!keyPoint_) return;
  for (int note = 0; note < 128; ++note) {
    if (!finger_[static_cast<size_t>(note)]) continue;
    if (std::optional<Vec2> point = keyPoint_(note - lowest_)) input_.Repoint(kFingerBase + note, *point);
  }
}

int MidiKeyboard::AddSource(const std::string& name) {
  int id = nextSource_++;
  Source& s = sources_[id];
  s.name = name;
  s.queue = std::make_unique<MidiQueue>();
  return id;
}

MidiQueue* MidiKeyboard::queue(int source) {
  auto it = sources_.find(source);
  return it == sources_.end() ? nullptr : it->second.queue.get();
}

void MidiKeyboard::RemoveSource(int source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  Drain(it->second);
  for (int ch = 0; ch < 16; ++ch) ReleaseChannel(it->second, ch);
  sources_.erase(it);
}

void MidiKeyboard::BeforeFrame() {
  for (auto& [id, source] : sources_) Drain(source);
  // Held keys follow their keys (scrolling, zoom), and a note held while its key was
  // not in the scene goes down once the key is there.
  for (int note = 0; note < 128; ++note) {
    const auto n = static_cast<size_t>(note);
    if (!finger_[n] && count_[n] > 0) {
      FingerFor(note, true);
    } else if (finger_[n]) {
      const int index = note - lowest_;
      std::optional<Vec2> point = keyPoint_ ? keyPoint_(index) : std::nullopt;
      if (point) {
        input_.FingerMove(kFingerBase + note, *point);
      } else {
        FingerFor(note, false);
      }
    }
  }
}

void MidiKeyboard::ReleaseAll() {
  for (int note = 0; note < 128; ++note)
    if (finger_[static_cast<size_t>(note)]) FingerFor(note, false);
  for (auto& [id, s] : sources_) {
    for (auto& h : s.held) h.reset();
    for (auto& h : s.sustained) h.reset();
  }
  count_.fill(0);
}

void MidiKeyboard::Drain(Source& source) {
  MidiMessage m;
  while (source.queue->Pop(m)) {
    events_.clear();
    source.decoder.Decode(m.bytes, m.size, events_);
    for (const MidiEvent& e : events_) Apply(source, e);
  }
  if (uint64_t lost = source.queue->TakeDropped(); lost > 0) {
    // A lost note-off or pedal-up would leave its note sounding for good: everything
    // the source holds is let go, and its pedals count as up until they say otherwise.
    for (int ch = 0; ch < 16; ++ch) ReleaseChannel(source, ch);
    source.pedal.reset();
    if (say_)
      say_("MIDI: " + std::to_string(lost) + " messages from " + source.name +
           " were lost (its queue was full); its notes are let go");
  }
}

void MidiKeyboard::Apply(Source& s, const MidiEvent& e) {
  auto& held = s.held[e.channel];
  auto& sustained = s.sustained[e.channel];
  const size_t n = e.number;
  switch (e.kind) {
    case MidiEvent::Kind::NoteOn:
      if (held[n]) return;
      held[n] = true;
      // A note struck again under the pedal is still sounding: it is held once more.
      if (sustained[n]) {
        sustained[n] = false;
      } else {
        Hold(e.number);
      }
      return;
    case MidiEvent::Kind::NoteOff:
      if (!held[n]) return;
      held[n] = false;
      if (s.pedal[e.channel]) {
        sustained[n] = true;
      } else {
        Let(e.number);
      }
      return;
    case MidiEvent::Kind::Control:
      if (e.number == kSustainPedal) {
        const bool down = e.value >= 64;
        s.pedal[e.channel] = down;
        if (!down) {
          for (int note = 0; note < 128; ++note) {
            if (!sustained[static_cast<size_t>(note)]) continue;
            sustained[static_cast<size_t>(note)] = false;
            Let(note);
          }
        }
      } else if (e.number == kAllNotesOff) {
        ReleaseChannel(s, e.channel);
      } else if (onController_) {
        onController_(e.number, e.value);
      }
      return;
  }
}

void MidiKeyboard::ReleaseChannel(Source& s, int channel) {
  auto& held = s.held[static_cast<size_t>(channel)];
  auto& sustained = s.sustained[static_cast<size_t>(channel)];
  for (int note = 0; note < 128; ++note) {
    const auto n = static_cast<size_t>(note);
    if (!held[n] && !sustained[n]) continue;
    held[n] = false;
    sustained[n] = false;
    Let(note);
  }
}

void MidiKeyboard::Hold(int note) {
  if (count_[static_cast<size_t>(note)]++ == 0) FingerFor(note, true);
}

void MidiKeyboard::Let(int note) {
  auto& c = count_[static_cast<size_t>(note)];
  if (c == 0) return;
  if (--c == 0) FingerFor(note, false);
}

void MidiKeyboard::FingerFor(int note, bool down) {
  const auto n = static_cast<size_t>(note);
  if (!down) {
    if (finger_[n]) input_.FingerUp(kFingerBase + note);
    finger_[n] = false;
    return;
  }
  if (finger_[n]) return;
  const int index = note - lowest_;
  if (index < 0 || index >= keyCount_ || !keyPoint_) return;
  if (onKeyDown_) onKeyDown_(index);
  std::optional<Vec2> point = keyPoint_(index);
  if (!point) return;
  // Through the one road of a press: a full-screen advert over the key takes the note,
  // which goes down once the key can be reached again, if it is still held.
  if (!PointerRouter::current().ReachesKeys(*point)) return;
  input_.FingerDown(kFingerBase + note, *point);
  finger_[n] = true;
}

}  // namespace engine
