// voicegen OUTDIR: writes the 39 key voices of the harmonium, C3 ... D6, as
// OUTDIR/<key>.wav (48000 Hz, mono, 16-bit PCM, 6 seconds each). The sound is made
// here, deterministically: two free reeds per key (the second a few cents sharp and
// quieter, so the pair beats slowly while the main reed holds the pitch), each read
// from a band-limited single-cycle table whose brightness follows the bellows
// pressure; a slow pressure swell; a breath of air noise; a soft attack and a fade at
// the end, so a recording starts and ends at silence and can restart without a click.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 6.0;
constexpr int kFrames = static_cast<int>(kRate * kSeconds);
constexpr int kTableSize = 8192;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHighestPartial = 18000;  // well under Nyquist (24 kHz)
constexpr double kSecondReedCents = 4.0;   // the slow beat of the two reeds
constexpr double kSecondReedLevel = 0.3;
constexpr double kAttackSeconds = 0.045;
constexpr double kFadeSeconds = 0.25;
constexpr double kPeak = 0.6;

const std::array<const char*, 39> kKeys = {
    "C3", "C3#", "D3", "D3#", "E3", "F3", "F3#", "G3", "G3#", "A3", "A3#", "B3", "C4",
    "C4#", "D4", "D4#", "E4", "F4", "F4#", "G4", "G4#", "A4", "A4#", "B4", "C5", "C5#",
    "D5", "D5#", "E5", "F5", "F5#", "G5", "G5#", "A5", "A5#", "B5", "C6", "C6#", "D6"};
constexpr int kFirstMidiNote = 48;  // C3

// Small deterministic generator (xorshift64*), so every build writes the same files.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Next() {  // uniform in [-1, 1)
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const uint64_t v = state * 0x2545F4914F6CDD1Dull;
    return static_cast<double>(v >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};

double Bump(double x, double width) { return std::exp(-x * x / (2 * width * width)); }

// Partial amplitudes of a free reed in its cell: a slowly falling series with the
// nasal resonances of the reed chamber, even partials a little weaker, and a top
// that rolls off at `brightness` Hz and is gone before kHighestPartial.
double PartialLevel(int n, double frequency, double brightness) {
  const double f = n * frequency;
  double level = std::pow(n, -0.75);
  level *= 1.0 + 0.9 * Bump(std::log2(f / 1100), 0.35) + 0.5 * Bump(std::log2(f / 2600), 0.3);
  if (n % 2 == 0) level *= 0.75;
  level /= std::sqrt(1.0 + std::pow(f / brightness, 4));
  const double taperFrom = 12000;
  if (f > taperFrom) level *= std::pow(std::cos(0.5 * kPi * (f - taperFrom) / (kHighestPartial - taperFrom)), 2);
  return level;
}

// One period of the reed's wave, summed partial by partial with a rotating phasor.
std::vector<float> BuildTable(double frequency, double brightness, const std::vector<double>& phases) {
  std::vector<double> table(kTableSize + 1, 0.0);
  const int partials = static_cast<int>(kHighestPartial / (frequency * std::pow(2.0, kSecondReedCents / 1200)));
  for (int n = 1; n <= partials && n < static_cast<int>(phases.size()); ++n) {
    const double level = PartialLevel(n, frequency, brightness);
    const double turn = 2 * kPi * n / kTableSize;
    double c = std::cos(phases[n]), s = std::sin(phases[n]);
    const double dc = std::cos(turn), ds = std::sin(turn);
    for (int j = 0; j < kTableSize; ++j) {
      table[j] += level * s;
      const double nc = c * dc - s * ds;
      s = s * dc + c * ds;
      c = nc;
    }
  }
  table[kTableSize] = table[0];  // guard sample for interpolation
  return std::vector<float>(table.begin(), table.end());
}

// Reads a table at a phase in turns (0..1), with linear interpolation.
double ReadTable(const std::vector<float>& t, double phase) {
  const double x = phase * kTableSize;
  const int i = static_cast<int>(x);
  const double f = x - i;
  return t[i] + (t[i + 1] - t[i]) * f;
}

double SmoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * x);
}

// A two-pole band-pass (RBJ cookbook, constant peak gain) for the air noise.
struct BandPass {
  double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  BandPass(double centre, double q) {
    const double w = 2 * kPi * centre / kRate;
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  double Run(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

std::vector<float> MakeVoice(int key) {
  const double frequency = 440.0 * std::pow(2.0, (kFirstMidiNote + key - 69) / 12.0);
  Random random(static_cast<uint64_t>(key) + 1);

  std::vector<double> phases(1024);
  for (double& p : phases) p = kPi * random.Next();
  const std::vector<float> dark = BuildTable(frequency, 2200, phases);
  const std::vector<float> bright = BuildTable(frequency, 5500, phases);

  const double step1 = frequency / kRate;
  const double step2 = step1 * std::pow(2.0, kSecondReedCents / 1200);
  double phase1 = 0;
  double phase2 = 0.5 + 0.25 * random.Next();
  const double swellPhase1 = kPi * random.Next();
  const double swellPhase2 = kPi * random.Next();
  BandPass air(1800, 0.6);
  BandPass hiss(5200, 0.9);

  std::vector<float> out(kFrames);
  double peak = 0;
  std::vector<double> raw(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Bellows pressure: a soft rise, a slow uneven swell, a fade at the end that
    // reaches zero on the very last sample.
    const double attack = SmoothStep(t / kAttackSeconds);
    const double fade = SmoothStep((kSeconds - 1.0 / kRate - t) / kFadeSeconds);
    const double swell = 1.0 + 0.05 * std::sin(2 * kPi * 0.21 * t + swellPhase1) +
                         0.025 * std::sin(2 * kPi * 0.57 * t + swellPhase2);
    const double pressure = attack * fade * swell;
    // Upper partials speak a little after the fundamental, and grow with pressure.
    const double brightness = std::clamp(0.8 * SmoothStep(t / (2.2 * kAttackSeconds)) * swell * swell, 0.0, 1.0);
    // The second reed speaks a few milliseconds later than the first.
    const double second = kSecondReedLevel * SmoothStep((t - 0.008) / kAttackSeconds) * fade * swell;

    const double reed1 = ReadTable(dark, phase1) + brightness * (ReadTable(bright, phase1) - ReadTable(dark, phase1));
    const double reed2 = ReadTable(dark, phase2) + brightness * (ReadTable(bright, phase2) - ReadTable(dark, phase2));
    phase1 += step1;
    phase1 -= std::floor(phase1);
    phase2 += step2;
    phase2 -= std::floor(phase2);

    // Air through the valves: steady with the pressure, a puff at the start.
    const double puff = 1.0 + 2.5 * std::exp(-t / 0.04);
    const double noise = (0.05 * air.Run(random.Next()) + 0.02 * hiss.Run(random.Next())) * puff;

    raw[i] = pressure * reed1 + second * reed2 + noise * attack * fade;
    peak = std::max(peak, std::fabs(raw[i]));
  }
  const double scale = peak > 0 ? kPeak / peak : 0;
  for (int i = 0; i < kFrames; ++i) out[i] = static_cast<float>(raw[i] * scale);
  out.front() = 0.0f;
  out.back() = 0.0f;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: voicegen OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "voicegen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (int key = 0; key < static_cast<int>(kKeys.size()); ++key) {
    const std::vector<float> voice = MakeVoice(key);
    const std::string path = (dir / (std::string(kKeys[key]) + ".wav")).string();
    engine::WavWriter writer;
    if (!writer.Open(path, 1, kRate) || !writer.Write(voice.data(), voice.size()) || !writer.Close()) {
      std::fprintf(stderr, "voicegen: cannot write %s: %s\n", path.c_str(), writer.error().c_str());
      return 1;
    }
  }
  return 0;
}
