// The browser's sound out: the mixer renders 128-frame blocks on the page's main thread
// (no threads or shared memory on a plain static host) and posts them to an AudioWorklet
// that plays them from a short queue (web/audio.js). While nothing sounds nothing is
// posted: the mixer only keeps time with the audio clock, and a touch renders its first
// block at once, so the next key is not held up by a queue. Without an AudioWorklet (a
// page that is not a secure context) a script processor pulls the blocks instead. The
// context starts once the page has had a tap; a key pressed before that waits in the
// mixer and sounds once it starts. After a long silence with nothing in use the page
// suspends the context (the browser's audio threads cost more than the app idle), and
// the next input or sound resumes it.
#include "platform/desktop/AudioOutput.h"

#include <emscripten.h>

#include <array>

#include "platform/audio/Mixer.h"

namespace desktop {
namespace {

constexpr int kBlockFrames = AudioOutput::kPeriodFrames;
// The most a single call may ask for (the script processor's largest period).
constexpr int kMaxFrames = 4096;

struct Output {
  engine::Mixer* mixer = nullptr;
  AudioOutput::Tap tap = nullptr;
  std::array<float, kMaxFrames * engine::Mixer::kChannels> block{};
};

Output& TheOutput() {
  static Output output;
  return output;
}

// clang-format off
EM_JS(int, OpenPageAudio, (int rate, int blockFrames, const float* buffer), {
  return Module.sonarisAudio ? Module.sonarisAudio.open(rate, blockFrames, buffer) : 0;
});
EM_JS(void, ClosePageAudio, (), {
  if (Module.sonarisAudio) Module.sonarisAudio.close();
});
// clang-format on

}  // namespace

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open(engine::Mixer& mixer, std::string& error, Tap tap) {
  Close();
  Output& out = TheOutput();
  out.mixer = &mixer;
  out.tap = tap;
  if (!OpenPageAudio(engine::Mixer::kSampleRate, kBlockFrames, out.block.data())) {
    out.mixer = nullptr;
    error = "the browser has no Web Audio at 48000 Hz";
    return false;
  }
  mixer_ = &mixer;
  tap_ = tap;
  device_ = 1;
  obtained_ = {};
  obtained_.freq = engine::Mixer::kSampleRate;
  obtained_.channels = engine::Mixer::kChannels;
  obtained_.format = AUDIO_F32SYS;
  obtained_.samples = kBlockFrames;
  return true;
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  ClosePageAudio();
  TheOutput().mixer = nullptr;
  device_ = 0;
}

// The page suspends and resumes its audio context itself (web/audio.js), from within
// the input handlers that a resume needs; the mixer keeps rendering here.
void AudioOutput::Sleep() {}
bool AudioOutput::Wake(std::string&) { return isOpen(); }

std::string AudioOutput::deviceDriver() const { return "audioworklet"; }

}  // namespace desktop

// The page's audio asks for `frames` more (at most kMaxFrames) in the buffer it was given
// at open: 1 when any of them is not silence, 0 when all are exact zeros.
extern "C" EMSCRIPTEN_KEEPALIVE int sonaris_audio_render(int frames) {
  desktop::Output& out = desktop::TheOutput();
  if (!out.mixer || frames <= 0 || frames > desktop::kMaxFrames) return 0;
  float* block = out.block.data();
  out.mixer->Render(block, frames);
  if (out.tap) out.tap(block, frames);
  const int n = frames * engine::Mixer::kChannels;
  for (int i = 0; i < n; ++i)
    if (block[i] != 0.0f) return 1;
  return 0;
}

// 1 while the mixer is in use (a voice plays, a take of the instrument runs): the page
// keeps its audio running through a silence then.
extern "C" EMSCRIPTEN_KEEPALIVE int sonaris_audio_in_use() {
  const desktop::Output& out = desktop::TheOutput();
  return out.mixer && out.mixer->InUse() ? 1 : 0;
}
