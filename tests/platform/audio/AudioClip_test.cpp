// AudioClip: creation limits, sizes, and range checks of GetData/SetData.
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::AudioClip;

// Zero frames make a valid empty clip, but zero channels or a zero frequency do not; a refused
// shape returns null.
TEST(AudioClip, CreateRejectsImpossibleShapes) {
  struct Case {
    int frames, channels, frequency;
    bool ok;
  };
  const Case cases[] = {{0, 1, 48000, true},   {10, 2, 44100, true}, {-1, 1, 48000, false},
                        {10, 0, 48000, false}, {10, -2, 48000, false}, {10, 1, 0, false},
                        {10, 1, -48000, false}};
  for (const Case& c : cases) {
    auto clip = AudioClip::Create("x", c.frames, c.channels, c.frequency);
    EXPECT_EQ(clip != nullptr, c.ok) << c.frames << " " << c.channels << " " << c.frequency;
  }
}

TEST(AudioClip, KnowsItsShapeAndStartsSilent) {
  auto clip = AudioClip::Create("C4", 24000, 2, 48000);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "C4");
  clip->setName("D4");
  EXPECT_EQ(clip->name(), "D4");
  EXPECT_EQ(clip->frames(), 24000);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 48000);
  // Samples are counted over all channels, 24000 * 2 = 48000, while the length uses frames alone:
  // 24000 / 48000 = 0.5 s.
  EXPECT_EQ(clip->sampleCount(), 48000u);
  EXPECT_DOUBLE_EQ(clip->length(), 0.5);
  for (size_t i = 0; i < clip->sampleCount(); ++i) ASSERT_EQ(clip->data()[i], 0.0f);
}

TEST(AudioClip, GetAndSetDataStayInsideTheClip) {
  struct Case {
    size_t count;
    // The offset is in frames but the count is in samples. Four samples at frame 8 end at 8 * 2 +
    // 4 = 20 and just fit; three at frame 9 end at 21 and do not. An offset equal to the frame
    // count is accepted for zero samples, one beyond it is refused even then.
    int offsetFrames;
    bool ok;
  };
  // 10 frames of 2 channels = 20 samples.
  const Case cases[] = {{20, 0, true},  {0, 0, true},  {0, 10, true},  {2, 9, true},  {4, 8, true},
                        {21, 0, false}, {3, 9, false}, {1, 10, false}, {0, 11, false}, {1, -1, false},
                        {static_cast<size_t>(-1), 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " samples at frame " << c.offsetFrames);
    auto clip = AudioClip::Create("x", 10, 2, 48000);
    // The huge count gets a one-element buffer, so both calls must refuse it before touching
    // memory.
    std::vector<float> in(c.count < 100 ? c.count : 1, 0.5f), out(in.size(), 0.0f);
    EXPECT_EQ(clip->SetData(in.data(), c.count, c.offsetFrames), c.ok);
    EXPECT_EQ(clip->GetData(out.data(), c.count, c.offsetFrames), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, in);
    }
  }
}

TEST(AudioClip, SetDataWritesAtTheFrameOffset) {
  auto clip = AudioClip::Create("x", 4, 2, 48000);
  const float frame[] = {0.25f, -0.75f};
  // Frame 3 of a stereo clip starts at sample 6, so the first six samples must stay zero.
  ASSERT_TRUE(clip->SetData(frame, 2, 3));
  const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0.25f, -0.75f};
  EXPECT_EQ(std::vector<float>(clip->data(), clip->data() + 8), expected);
}

TEST(AudioClip, LoopRegionIsTheWholeClipUnlessAValidOneIsSet) {
  struct Case {
    int start, end;
    bool ok;
  };
  // The end is exclusive: 9..10 is a loop of one frame, 5..5 is empty and refused, and 10 is the
  // largest end in a ten-frame clip.
  const Case cases[] = {{0, 10, true},  {2, 7, true},  {9, 10, true}, {5, 5, false},
                        {6, 5, false},  {-1, 4, false}, {0, 11, false}};
  for (const Case& c : cases) {
    auto clip = AudioClip::Create("x", 10, 1, 48000);
    EXPECT_EQ(clip->loopStart(), 0);
    EXPECT_EQ(clip->loopEnd(), 10) << "no region set: the whole clip";
    EXPECT_EQ(clip->SetLoopRegion(c.start, c.end), c.ok) << c.start << ".." << c.end;
    // A refused region changes nothing, so the bounds still cover the whole clip.
    EXPECT_EQ(clip->loopStart(), c.ok ? c.start : 0);
    EXPECT_EQ(clip->loopEnd(), c.ok ? c.end : 10);
  }
}

// A 16-bit clip takes and gives floats: to the nearest 16-bit step, clamped to the
// 16-bit range, and read back as the WAV reader scales 16-bit samples.
TEST(AudioClip, SixteenBitClipConvertsEachWay) {
  auto clip = AudioClip::CreateForOverwrite("v", 4, 2, 48000, engine::SampleFormat::Int16);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->format(), engine::SampleFormat::Int16);
  // Float access gives null for a 16-bit clip; direct access to its samples goes through pcm16().
  EXPECT_EQ(clip->data(), nullptr);
  ASSERT_NE(clip->pcm16(), nullptr);
  EXPECT_EQ(clip->sampleCount(), 8u);
  // Scaling is by 32768: 0.5 becomes 16384, while 1.0 would be 32768 and is clamped to 32767. 1.4
  // and 1.6 steps round to 1 and 2, and NaN is stored as 0.
  const float in[8] = {0.5f, -1.0f, 1.0f, 2.0f, -3.0f, 1.4f / 32768, 1.6f / 32768, std::nanf("")};
  const int16_t stored[8] = {16384, -32768, 32767, 32767, -32768, 1, 2, 0};
  ASSERT_TRUE(clip->SetData(in, 8));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(clip->pcm16()[i], stored[i]) << i;
  float out[2];
  // Frame 2 starts at sample 4, so this reads back the clamped -3.0 as -1.0 and the rounded 1.4
  // steps as exactly one step.
  ASSERT_TRUE(clip->GetData(out, 2, 2));
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(out[1], 1.0f / 32768);
  EXPECT_FALSE(clip->GetData(out, 2, 4));
  EXPECT_FALSE(AudioClip::CreateForOverwrite("bad", -1, 1, 48000, engine::SampleFormat::Int16));
}

}  // namespace
