// MidiKeyboard: MIDI notes as fingers on the instrument's keys. Each source (an input
// port, the scenario runner) feeds its own MidiQueue; before each frame the main loop
// calls BeforeFrame, which drains every queue, decodes the messages and keeps one
// engine finger resting on each key whose note sounds, so the key pass plays it as it
// plays any touch. A note sounds while any source holds it on any channel, or while
// that channel's sustain pedal (controller 64 at 64 or more) keeps it after its
// release. Controller 123 (all notes off) releases every note of its channel, the
// pedal-held ones too; removing a source releases everything it held, and so does a
// source losing messages to a full queue (a lost note-off must not hang). Velocity is not
// heard. Notes outside the keyboard play nothing. Main
// thread only, apart from each queue's producer end.
//
//   MidiKeyboard midi(engine::Input::current(), 48, 39, [](int index) { return PointOfKey(index); });
//   int port = midi.AddSource("USB keyboard");   // RtMidi's thread pushes into midi.queue(port)
//   midi.BeforeFrame(); engine.RunFrame(dt);
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/midi/MidiDecoder.h"
#include "platform/midi/MidiQueue.h"

namespace engine {

class Input;

class MidiKeyboard {
 public:
  // Engine finger ids of the notes: kFingerBase + note number.
  static constexpr int kFingerBase = 3000;
  static constexpr uint8_t kSustainPedal = 64;
  static constexpr uint8_t kAllNotesOff = 123;

  // Screen point of the key `index` (0 = the lowest), or nothing while the scene has
  // no such key.
  using KeyPoint = std::function<std::optional<Vec2>(int index)>;
  using Say = std::function<void(const std::string&)>;

  MidiKeyboard(Input& input, int lowestNote, int keyCount, KeyPoint keyPoint, Say say = nullptr);
  ~MidiKeyboard();
  MidiKeyboard(const MidiKeyboard&) = delete;
  MidiKeyboard& operator=(const MidiKeyboard&) = delete;

  // A new source and its queue; the queue stays put until RemoveSource.
  int AddSource(const std::string& name);
  MidiQueue* queue(int source);
  // Call once the source's producer has stopped: what is still queued is played out,
  // then every note the source held or sustained is released.
  void RemoveSource(int source);

  // Told the key `index` just before a note puts a finger on it (the app scrolls a key
  // outside the view into it, so the finger lands where the key is shown).
  using KeyDown = std::function<void(int index)>;
  void SetOnKeyDown(KeyDown onKeyDown) { onKeyDown_ = std::move(onKeyDown); }

  // Told every other controller message (number, value 0..127, on the main thread as
  // BeforeFrame drains it): the app's own use of a knob or a slider.
  using Controller = std::function<void(int number, int value)>;
  void SetOnController(Controller onController) { onController_ = std::move(onController); }

  // Drains every queue and updates the fingers; before each frame's key pass.
  void BeforeFrame();
  // Lifts every finger and forgets every note (quitting).
  void ReleaseAll();

  bool sounding(int note) const { return note >= 0 && note < 128 && count_[static_cast<size_t>(note)] > 0; }

 private:
  struct Source {
    std::string name;
    std::unique_ptr<MidiQueue> queue;
    MidiDecoder decoder;
    std::array<std::bitset<128>, 16> held;       // key down
    std::array<std::bitset<128>, 16> sustained;  // released under the pedal
    std::bitset<16> pedal;
  };

  void Drain(Source& source);
  void Apply(Source& source, const MidiEvent& event);
  // A (source, channel) starts or stops keeping `note` sounding.
  void Hold(int note);
  void Let(int note);
  void ReleaseChannel(Source& source, int channel);
  void FingerFor(int note, bool down);
  void FollowKeys();

  Input& input_;
  int lowest_, keyCount_;
  KeyPoint keyPoint_;
  KeyDown onKeyDown_;
  Controller onController_;
  Say say_;
  std::map<int, Source> sources_;
  int nextSource_ = 1;
  std::array<int, 128> count_{};  // (source, channel) pairs keeping each note sounding
  std::bitset<128> finger_;       // notes whose finger is down
  std::vector<MidiEvent> events_;
  size_t follower_ = 0;
};

}  // namespace engine
