// The hand-offs between the main thread and the sound card's thread, run with real
// threads so ThreadSanitizer (-DSONARIS_TSAN=ON) can see them: the command ring under
// a producer and a consumer, the mixer steered while another thread renders, and the
// SDL sound device (dummy driver) rendering the mixer in its callback.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/CommandRing.h"
#include "platform/audio/Mixer.h"
#include "platform/desktop/AudioOutput.h"
#include "platform/desktop/SdlMicrophone.h"
#include "platform/device/Microphone.h"

namespace {

struct Command {
  uint64_t sequence = 0;
  uint64_t check = 0;  // derived from sequence, so a torn copy shows
  int voice = 0;
};

TEST(CommandRingThreads, EveryCommandArrivesOnceAndInOrder) {
  // A small ring, so the producer keeps finding it full and the consumer empty.
  engine::CommandRing<Command, 16> ring;
  constexpr uint64_t kCount = 200000;
  std::atomic<bool> failed{false};
  std::thread consumer([&] {
    uint64_t expected = 1;
    Command c;
    while (expected <= kCount) {
      if (!ring.Pop(c)) {
        std::this_thread::yield();
        continue;
      }
      if (c.sequence != expected || c.check != c.sequence * 2654435761u || c.voice != static_cast<int>(c.sequence % 256))
        failed = true;
      ++expected;
    }
  });
  uint64_t fullSeen = 0;
  for (uint64_t i = 1; i <= kCount; ++i) {
    Command c{i, i * 2654435761u, static_cast<int>(i % 256)};
    while (!ring.Push(c)) {
      ++fullSeen;
      std::this_thread::yield();
    }
  }
  consumer.join();
  EXPECT_FALSE(failed);
  EXPECT_TRUE(ring.Empty());
  Command none;
  EXPECT_FALSE(ring.Pop(none));
  (void)fullSeen;  // how often it was full depends on scheduling
}

TEST(CommandRingThreads, FullAndEmptyAtTheEdges) {
  engine::CommandRing<int, 4> ring;
  int v = 0;
  EXPECT_FALSE(ring.Pop(v));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.Push(i));
  EXPECT_FALSE(ring.Push(99)) << "full: the item is not stored";
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ring.Pop(v));
    EXPECT_EQ(v, i);
  }
  EXPECT_TRUE(ring.Empty());
}

std::shared_ptr<engine::AudioClip> Tone(int frames) {
  auto clip = engine::AudioClip::Create("tone", frames, 1, engine::Mixer::kSampleRate);
  for (int i = 0; i < frames; ++i) clip->data()[i] = 0.5f * std::sin(i * 0.05f);
  return clip;
}

TEST(MixerThreads, SteeredFromTheMainThreadWhileAnotherRenders) {
  engine::Mixer mixer;
  std::atomic<bool> stop{false};
  std::atomic<bool> outOfRange{false};
  std::atomic<long> periods{0};
  std::thread audio([&] {
    std::vector<float> out(256 * 2);
    while (!stop) {
      mixer.Render(out.data(), 256);
      for (float s : out)
        if (!(s >= -1.0f && s <= 1.0f)) outOfRange = true;
      ++periods;
    }
  });
  auto clip = Tone(4800);
  std::vector<int> voices;
  for (int i = 0; i < 40; ++i) {
    int v = mixer.CreateVoice();
    ASSERT_GE(v, 0);
    mixer.SetClip(v, clip);
    voices.push_back(v);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  int round = 0;
  while (std::chrono::steady_clock::now() < until) {
    for (size_t i = 0; i < voices.size(); ++i) {
      int v = voices[i];
      if ((round + static_cast<int>(i)) % 3 == 0) mixer.Play(v);
      if ((round + static_cast<int>(i)) % 5 == 0) mixer.Stop(v);
      mixer.SetPitch(v, 0.5f + 0.05f * static_cast<float>((round + i) % 30));
      mixer.SetVolume(v, 0.1f * static_cast<float>((round + i) % 11));
      (void)mixer.IsPlaying(v);
    }
    // Clips swapped under a sounding voice must stay alive until the audio side lets go.
    if (round % 7 == 0) mixer.SetClip(voices[static_cast<size_t>(round) % voices.size()], Tone(2400));
    mixer.CollectGarbage();
    ++round;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // Voices destroyed while sounding.
  for (int v : voices) mixer.DestroyVoice(v);
  mixer.CollectGarbage();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  audio.join();
  EXPECT_FALSE(outOfRange);
  EXPECT_GT(periods.load(), 10);
}

// The real SDL device, with the dummy driver: its callback runs the mixer on SDL's
// audio thread; the voice comes to the end of its clip only if it does.
class SdlAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
};

TEST_F(SdlAudio, TheCallbackRendersTheMixer) {
  engine::Mixer mixer;
  desktop::AudioOutput out;
  std::string error;
  ASSERT_TRUE(out.Open(mixer, error)) << error;
  EXPECT_EQ(out.obtained().freq, 48000);
  EXPECT_EQ(out.obtained().channels, 2);
  EXPECT_EQ(out.obtained().format, AUDIO_F32SYS);
  EXPECT_EQ(out.obtained().samples, desktop::AudioOutput::kPeriodFrames);
  int v = mixer.CreateVoice();
  mixer.SetClip(v, Tone(2400));  // 50 ms
  mixer.Play(v);
  EXPECT_TRUE(mixer.IsPlaying(v));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (mixer.IsPlaying(v) && std::chrono::steady_clock::now() < until) {
    mixer.CollectGarbage();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(mixer.IsPlaying(v)) << "the audio thread never reached the end of the clip";
  out.Close();
  EXPECT_FALSE(out.isOpen());
  mixer.DestroyVoice(v);
  mixer.CollectGarbage();
}

TEST_F(SdlAudio, TheMicrophoneCapturesIntoItsClip) {
  engine::Microphone mic;
  std::string why;
  if (!desktop::InstallSdlMicrophone(mic, why)) GTEST_SKIP() << "no capture device: " << why;
  ASSERT_FALSE(mic.devices.empty());
  auto clip = mic.Start("", false, 1, 16000);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(mic.IsRecording(""));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (mic.GetPosition("") < 1600 && std::chrono::steady_clock::now() < until) {
    mic.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(mic.GetPosition(""), 1600) << "a tenth of a second arrived through the ring";
  mic.End("");
  EXPECT_FALSE(mic.AnyRecording());
}

}  // namespace
