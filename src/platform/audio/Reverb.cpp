#include "platform/audio/Reverb.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

struct Shape {
  std::array<int, Reverb::kLines> lengths;  // mutually prime, so the echoes never line up
  float seconds;                            // time for the tail to fall by 60 dB
  float damping;                            // high frequencies die sooner, as in a real room
  float outputScale;                        // brings the tail's level near the dry sound's
};

constexpr Shape kRoom{{743, 829, 911, 1013, 1109, 1201, 1297, 1399}, 0.8f, 0.25f, 0.55f};
constexpr Shape kHall{{1693, 1877, 2039, 2251, 2437, 2633, 2843, 3041}, 2.2f, 0.35f, 0.4f};
constexpr float kGlideSeconds = 0.02f;
// Below this a level is inaudible; state under it becomes exact zero (no denormals).
constexpr float kFlush = 1e-20f;
constexpr float kSilent = 1e-4f;

}  // namespace

Reverb::Reverb() { glide_ = 1.0f - std::exp(-1.0f / (kGlideSeconds * kSampleRate)); }

void Reverb::Set(Kind kind, float wet) {
  target_ = kind;
  wet_ = std::isnan(wet) ? 0.0f : std::clamp(wet, 0.0f, 1.0f);
}

void Reverb::Clear() {
  for (auto& line : lines_) line.fill(0.0f);
  damp_.fill(0.0f);
  at_.fill(0);
}

void Reverb::Configure(Kind kind) {
  Clear();
  current_ = kind;
  if (kind == Kind::Off) return;
  const Shape& s = kind == Kind::Room ? kRoom : kHall;
  for (int i = 0; i < kLines; ++i) {
    length_[i] = s.lengths[i];
    feedback_[i] = std::pow(10.0f, -3.0f * static_cast<float>(s.lengths[i]) / (s.seconds * kSampleRate));
  }
  damping_ = s.damping;
  outputScale_ = s.outputScale;
}

void Reverb::ProcessFrame(float& left, float& right) {
  if (idle_) {
    if (target_ == Kind::Off) return;
    idle_ = false;
  }
  const float aim = target_ == current_ && current_ != Kind::Off ? wet_ : 0.0f;
  gain_ += (aim - gain_) * glide_;
  // A new kind takes over only once the old one has faded out.
  if (target_ != current_ && gain_ < kSilent) {
    Configure(target_);
    gain_ = 0;
    feed_ = 0;
  }
  feed_ += (1.0f - feed_) * glide_;
  if (current_ == Kind::Off) {
    idle_ = true;
    return;
  }

  std::array<float, kLines> y;
  for (int i = 0; i < kLines; ++i) y[static_cast<size_t>(i)] = lines_[static_cast<size_t>(i)][static_cast<size_t>(at_[static_cast<size_t>(i)])];
  const float outLeft = y[0] - y[2] + y[4] - y[6];
  const float outRight = y[1] - y[3] + y[5] - y[7];
  // An 8-point Hadamard matrix (fast Walsh-Hadamard, scaled to keep energy): every line
  // feeds every other, so the echoes thicken into a smooth tail.
  for (size_t h = 1; h < kLines; h *= 2)
    for (size_t i = 0; i < kLines; i += 2 * h)
      for (size_t j = i; j < i + h; ++j) {
        const float a = y[j], b = y[j + h];
        y[j] = a + b;
        y[j + h] = a - b;
      }
  constexpr float kNorm = 0.35355339f;  // 1 / sqrt(8)
  const float in = 0.5f * feed_ * (left + right);
  for (size_t i = 0; i < kLines; ++i) {
    const float v = y[i] * kNorm * feedback_[i] + ((i & 1) ? -in : in);
    float d = v + (damp_[i] - v) * damping_;
    if (std::fabs(d) < kFlush) d = 0.0f;
    damp_[i] = d;
    auto& line = lines_[i];
    int& at = at_[i];
    line[static_cast<size_t>(at)] = d;
    if (++at >= length_[i]) at = 0;
  }
  const float g = gain_ * outputScale_;
  left += g * outLeft;
  right += g * outRight;
}

}  // namespace engine
