// The WAV reader over any bytes: a take or a voice file as it lies on disk, damaged or
// made up. A clip it returns must be consistent with what it says it holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A limit as the recordings list sets one, so both branches of the size check run.
  const uint64_t limit = size > 0 && (data[0] & 1) ? 4096 : 0;
  engine::WavLoadResult r = engine::DecodeWav(data, size, "fuzz", limit);
  if (r.clip) {
    if (!r.error.empty()) std::abort();
    const auto& c = *r.clip;
    if (c.channels() < 1 || c.frequency() < 1 || c.frames() < 0) std::abort();
    if (c.sampleCount() != static_cast<size_t>(c.frames()) * static_cast<size_t>(c.channels())) std::abort();
    // Integer samples land in [-1, 1]; float files may hold louder values, but never
    // NaN or infinity, which would poison the mix.
    for (size_t i = 0; i < c.sampleCount(); ++i)
      if (!std::isfinite(c.data()[i])) std::abort();
  } else if (r.error.empty()) {
    std::abort();
  }
  return 0;
}
