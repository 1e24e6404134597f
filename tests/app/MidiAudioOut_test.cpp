// From raw MIDI bytes to sound: a note-on played headless through the MIDI queue is heard
// at its key's pitch, never silent while held, and silent once the reed's short ring-down
// after its note-off is over.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/HeadlessRun.h"

namespace {
namespace fs = std::filesystem;

using test_support::PeakFrequency;
using test_support::PlayScenario;

TEST(MidiAudioOutTest, ANoteOnSoundsItsKeyUntilItsNoteOff) {
  const fs::path dir = fs::path(SONARIS_BINARY_DIR) / "tmp" / "midi-audio-out";
  fs::remove_all(dir);
  // A4 (note 69) for 3 s, then released.
  auto played = PlayScenario(dir, "a4", "start\nframes 3\nmidi 90 45 7F\nseconds 3\nmidi 80 45 00\nseconds 0.5\n");
  ASSERT_TRUE(played);
  const engine::AudioClip& out = *played;
  const int held = 4 * 800;  // the note's first frame
  double f = PeakFrequency(out, held + 24000, 48000, 420, 460, 0.05);
  EXPECT_NEAR(1200 * std::log2(f / 440.0), 0, 3.0) << f;

  // Every 10 ms of the hold sounds, from the end of the recording's attack.
  for (int at = held + 2400; at + 480 < held + 180 * 800; at += 480) {
    float peak = 0;
    for (int i = at; i < at + 480; ++i) peak = std::max(peak, std::fabs(out.data()[i * 2]));
    ASSERT_GT(peak, 0.01f) << "silent at " << at / 48000.0 << " s";
  }
  const int releasedAt = (3 + 180) * 800;
  float tail = 0;
  for (int i = releasedAt + 2400; i < out.frames(); ++i) tail = std::max(tail, std::fabs(out.data()[i * 2]));
  EXPECT_LT(tail, 1e-4f);
}

}  // namespace
