// MIDI notes as fingers on the keys: which notes hold a finger down after each drain of
// the queues, with channels, several sources, the sustain pedal and all-notes-off.
#include "platform/midi/MidiKeyboard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/input/Input.h"

namespace {
using engine::Input;
using engine::MidiKeyboard;
using engine::MidiQueue;
using engine::TouchPhase;
using engine::Vec2;

constexpr int kLowest = 48;  // C3
constexpr int kKeys = 39;    // up to D6 (86)

struct Fixture {
  Input input;
  bool keysInScene = true;
  float shift = 0;  // the keyboard scrolled sideways
  MidiKeyboard midi{input, kLowest, kKeys, [this](int index) -> std::optional<Vec2> {
                      if (!keysInScene) return std::nullopt;
                      return Vec2{shift + index * 10.0f, 300};
                    }};
  int port = midi.AddSource("port");

  void Send(int source, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> b(bytes);
    midi.queue(source)->Push(b.data(), b.size(), MidiQueue::Now());
  }
  void Send(std::initializer_list<uint8_t> bytes) { Send(port, bytes); }
  // Drains, then lets one frame see the fingers.
  void Frame() {
    midi.BeforeFrame();
    input.BeginFrame();
  }
  // Notes whose finger the last frame saw down (not ended).
  std::set<int> Down() const {
    std::set<int> notes;
    for (int i = 0; i < input.count(); ++i) {
      const auto& t = input.touch(i);
      if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) notes.insert(t.fingerId - MidiKeyboard::kFingerBase);
    }
    return notes;
  }
};

TEST(MidiKeyboardTest, WhichNotesHoldAKey) {
  struct Case {
    const char* why;
    std::vector<std::vector<uint8_t>> messages;  // all from one port, one frame each
    std::set<int> down;                          // after the last frame
  };
  const Case cases[] = {
      {"note on", {{0x90, 60, 100}}, {60}},
      {"note off", {{0x90, 60, 100}, {0x80, 60, 0}}, {}},
      {"velocity 0 is note-off", {{0x90, 60, 100}, {0x90, 60, 0}}, {}},
      {"the lowest and highest keys", {{0x90, 48, 1}, {0x90, 86, 127}}, {48, 86}},
      {"notes outside the keyboard play nothing", {{0x90, 47, 100}, {0x90, 87, 100}, {0x90, 0, 100}, {0x90, 127, 100}}, {}},
      {"a note on two channels sounds until both let go", {{0x90, 60, 100}, {0x91, 60, 100}, {0x80, 60, 0}}, {60}},
      {"a second note-on on the same channel needs one note-off", {{0x90, 60, 100}, {0x90, 60, 90}, {0x80, 60, 0}}, {}},
      {"a note-off for a note never played changes nothing", {{0x90, 62, 100}, {0x80, 60, 0}}, {62}},
      {"the pedal keeps a released note", {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}}, {60}},
      {"pedal up lets it go", {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 64, 0}}, {}},
      {"pedal up keeps the notes still held", {{0xB0, 64, 127}, {0x90, 60, 100}, {0x90, 62, 100}, {0x80, 60, 0}, {0xB0, 64, 10}},
       {62}},
      {"the pedal is down from 64", {{0xB0, 64, 63}, {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 64, 64}, {0x90, 62, 100}, {0x80, 62, 0}},
       {62}},
      {"a note struck again under the pedal and held outlasts the pedal",
       {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}, {0x90, 60, 100}, {0xB0, 64, 0}},
       {60}},
      {"one channel's pedal does not hold another's notes", {{0xB1, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}}, {}},
      {"all notes off releases held and sustained notes of its channel",
       {{0xB0, 64, 127}, {0x90, 60, 100}, {0x80, 60, 0}, {0x90, 62, 100}, {0x91, 64, 100}, {0xB0, 123, 0}},
       {64}},
      {"after all notes off the pedal still works", {{0xB0, 64, 127}, {0xB0, 123, 0}, {0x90, 60, 100}, {0x80, 60, 0}}, {60}},
      {"other controllers change nothing", {{0x90, 60, 100}, {0xB0, 7, 0}, {0xB0, 1, 127}, {0xB0, 121, 0}}, {60}},
  };
  for (const auto& c : cases) {
    Fixture f;
    for (const auto& m : c.messages) {
      f.midi.queue(f.port)->Push(m.data(), m.size(), MidiQueue::Now());
      f.Frame();
    }
    f.Frame();  // a note-off of the last frame shows as ended there
    EXPECT_EQ(f.Down(), c.down) << c.why;
  }
}

TEST(MidiKeyboardTest, FingersRestOnTheirKeysAndFollowThem) {
  Fixture f;
  f.Send({0x90, 60, 100});
  f.Frame();
  ASSERT_EQ(f.input.count(), 1);
  EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Began);
  EXPECT_EQ(f.input.touch(0).position.x, 120);  // key 12 of the keyboard
  f.Frame();
  EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Stationary);
  f.shift = -35;  // scrolled: the finger moves with its key
  f.Frame();
  EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(f.input.touch(0).position.x, 85);
}

TEST(MidiKeyboardTest, AKeyMovedByTheFramesUiActionsTakesItsFingerAlongBeforeTheUpdate) {
  Fixture f;
  f.Send({0x90, 60, 100});
  f.Frame();
  f.Frame();
  f.shift = -35;  // a zoom pressed in this frame moved the key after the touches were read
  f.input.UpdateStarting();
  ASSERT_EQ(f.input.count(), 1);
  EXPECT_EQ(f.input.touch(0).position.x, 85);
  EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Moved);
  f.Frame();  // and it stays there
  EXPECT_EQ(f.input.touch(0).position.x, 85);
  EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Stationary);
}

TEST(MidiKeyboardTest, ATapWithinOneFrameIsStillPlayed) {
  Fixture f;
  f.Send({0x90, 60, 100});
  f.Send({0x80, 60, 0});
  f.Frame();
  ASSERT_EQ(f.input.count(), 1);
  EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Began);
  f.Frame();
  ASSERT_EQ(f.input.count(), 1);
  EXPECT_EQ(f.input.touch(0).phase, TouchPhase::Ended);
}

TEST(MidiKeyboardTest, ANoteHeldWhileTheKeysAreNotThereGoesDownWhenTheyAre) {
  Fixture f;
  f.keysInScene = false;
  f.Send({0x90, 60, 100});
  f.Frame();
  EXPECT_EQ(f.input.count(), 0);
  f.keysInScene = true;
  f.Frame();
  EXPECT_EQ(f.Down(), std::set<int>{60});
  f.keysInScene = false;  // the scene went: the finger lifts, the note is still held
  f.Frame();
  EXPECT_EQ(f.Down(), std::set<int>{});
  EXPECT_TRUE(f.midi.sounding(60));
}

TEST(MidiKeyboardTest, RemovingASourcePlaysOutItsQueueThenReleasesWhatItHeld) {
  Fixture f;
  int other = f.midi.AddSource("other");
  f.Send({0xB0, 64, 127});
  f.Send({0x90, 60, 100});
  f.Send({0x80, 60, 0});  // sustained
  f.Send(other, {0x90, 62, 100});
  f.Send(other, {0x90, 64, 100});
  f.Frame();
  f.Send({0x90, 64, 100});  // still queued when the port goes
  f.Send({0x90, 67, 100});
  f.midi.RemoveSource(f.port);
  EXPECT_EQ(f.midi.queue(f.port), nullptr);
  f.Frame();
  f.Frame();
  EXPECT_EQ(f.Down(), (std::set<int>{62, 64}));  // only what the other port holds
}

TEST(MidiKeyboardTest, AFullQueueDropsAndSaysSo) {
  Input input;
  std::vector<std::string> said;
  MidiKeyboard midi(input, kLowest, kKeys, [](int i) { return std::optional<Vec2>(Vec2{i * 10.0f, 0}); },
                    [&](const std::string& line) { said.push_back(line); });
  int port = midi.AddSource("Keystation");
  const uint8_t on[] = {0x90, 60, 100};
  for (size_t i = 0; i < MidiQueue::kCapacity + 5; ++i) midi.queue(port)->Push(on, 3, 1);
  midi.BeforeFrame();
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "MIDI: 5 messages from Keystation were lost (its queue was full); its notes are let go");
  midi.BeforeFrame();
  EXPECT_EQ(said.size(), 1u);
}

TEST(MidiKeyboardTest, AfterMessagesAreLostNoNoteHangs) {
  // The main loop stalled (a modal dialog) while the keyboard streamed pressure: the
  // note-off and the pedal-up that came after were lost with the overflow.
  Fixture f;
  int other = f.midi.AddSource("other");
  f.Send({0xB0, 64, 127});
  f.Send({0x90, 60, 100});
  f.Send({0x90, 62, 100});
  f.Send({0x80, 62, 0});  // sustained
  f.Send(other, {0x90, 67, 100});
  f.Frame();
  ASSERT_EQ(f.Down(), (std::set<int>{60, 62, 67}));
  const uint8_t pressure[] = {0xD0, 50};
  while (f.midi.queue(f.port)->Push(pressure, 2, MidiQueue::Now())) {
  }
  f.Send({0x80, 60, 0});
  f.Send({0xB0, 64, 0});
  f.Frame();
  f.Frame();
  EXPECT_EQ(f.Down(), std::set<int>{67});  // the other port lost nothing
  // Nor does the lost pedal-up keep a later note.
  f.Send({0x90, 64, 100});
  f.Send({0x80, 64, 0});
  f.Frame();
  f.Frame();
  EXPECT_EQ(f.Down(), std::set<int>{67});
}

TEST(MidiKeyboardTest, AProducerThreadDeliversEveryMessageInOrder) {
  // The port's callback thread pushes while the main loop drains.
  Fixture f;
  constexpr int kNotes = 3000;
  std::thread producer([&] {
    MidiQueue* q = f.midi.queue(f.port);
    for (int i = 0; i < kNotes; ++i) {
      const uint8_t note = static_cast<uint8_t>(kLowest + i % kKeys);
      const uint8_t on[] = {0x90, note, 100}, off[] = {0x80, note, 0};
      while (!q->TryPush(on, 3, MidiQueue::Now())) std::this_thread::yield();
      while (!q->TryPush(off, 3, MidiQueue::Now())) std::this_thread::yield();
    }
    const uint8_t last[] = {0x90, 70, 100};
    while (!q->TryPush(last, 3, MidiQueue::Now())) std::this_thread::yield();
  });
  while (!f.midi.sounding(70)) f.Frame();
  producer.join();
  f.Frame();
  f.Frame();
  EXPECT_EQ(f.Down(), std::set<int>{70});  // every note-on met its note-off
}

}  // namespace
