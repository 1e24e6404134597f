// WriteVoices(OUTDIR): writes the reed voices of the harmonium as OUTDIR/<note>.wav (48000
// Hz, mono, 16-bit PCM, about 5 seconds each, with a sustain loop in a 'smpl' chunk),
// for every note a transposed key can sound, C2# ... C7# (the 39 keys C3 ... D6 and the
// scale changer's reach of 11 semitones either way). Three banks, as a three-reed
// harmonium has: the middle reeds in OUTDIR itself, the bass reeds (an octave below the
// note they are named after) in OUTDIR/bass, and the brighter upper reeds (the note's
// own pitch, kUpperCents sharp, so that they beat slowly against the middle ones) in
// OUTDIR/upper. The sound is made here, deterministically, so every build writes the
// same bytes: two free reeds per key, the second a little sharp and quieter so the
// pair beats at the same slow rate on every key. Each reed is read from a band-limited
// single-cycle table whose partials are those of a pulse of air through the reed's
// slot: H2 to H5 strong, even partials too, partials up to 18 kHz, brighter in the
// treble, darker in the bass. A slow swell of the bellows and a breath of air noise
// ride on top.
//
// After a short lead-in (the file fades in over a few milliseconds and its upper
// partials speak a little late) comes the loop region. Everything in it repeats
// exactly after the loop's length: both reeds make whole numbers of cycles in it (the
// second exactly a whole number of beats more than the first), the swell makes whole
// cycles, and the air noise is a circular buffer of that length. The seam is therefore
// no seam at all, and a held key sounds unbroken. After the loop the sound fades out,
// for a player that does not loop. The attack and release that a key press hears are
// the mixer's, set per key by the scene.
//
// Every voice is brought to the same loudness, measured over its loop with the
// K-weighting of broadcast loudness meters blended half and half with the plain RMS
// (the weighting alone would leave the treble keys several dB quieter by plain RMS).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VoiceWriter.h"
#include "platform/audio/WavFile.h"

namespace {

constexpr int kRate = 48000;
constexpr int kLoopStart = kRate / 2;                  // after the lead-in
constexpr double kLoopSeconds = 4.02;  // about: whole reed cycles decide
constexpr int kTailFrames = kRate / 2;                 // the fade after the loop
constexpr int kBeatsPerLoop = 6;                       // 1.5 Hz on every key
constexpr int kTableSize = 8192;
constexpr double kPi = 3.14159265358979323846;
constexpr double kHighestPartial = 18000;  // well under Nyquist (24 kHz)
constexpr double kSecondReedLevel = 0.04;  // beats gently: a held note never seems to fade
constexpr double kNoiseLevel = 0.012;      // of the reed's RMS
constexpr double kFadeInSeconds = 0.008;
constexpr double kOnsetSeconds = 0.05;      // the slope of the first millisecond
constexpr double kSpeakSeconds = 0.06;     // the upper partials come in over this
constexpr double kLoudness = 0.112;        // -19 dB, the measure below

constexpr int kFirstMidiNote = 48;  // C3, the lowest key: the seeds count from it
constexpr int kLowestNote = 37;     // C2#: C3 eleven semitones down
constexpr int kHighestNote = 97;    // C7#: D6 eleven semitones up
constexpr int kLowestSounding = kLowestNote - 12;  // the bass reed of C2#
constexpr double kUpperCents = 6;

enum class Bank { Middle, Bass, Upper };

// "C4", "C4#": the keyboard's own spelling, sharps after the octave.
std::string NoteName(int midi) {
  static const char* const kNames[12] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
  static const bool kSharp[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  const int pc = midi % 12;
  return std::string(kNames[pc]) + std::to_string(midi / 12 - 1) + (kSharp[pc] ? "#" : "");
}

// Small deterministic generator (xorshift64*).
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

double SmoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * x);
}

// Partial n of a reed sounding `frequency`. The slot lets air through in a short pulse
// once a cycle, and the sound is that flow's rate of change: the series rises to about
// H3..H4 and then falls as 1/n^2. The reed cell adds two soft resonances; `brightness`
// (Hz) is where the top starts to roll off, and nothing reaches kHighestPartial.
// `pulse` (0 bass .. 1 treble) narrows the pulse, which lifts the upper partials.
double PartialLevel(int n, double frequency, double pulse, double brightness) {
  const double f = n * frequency;
  const double corner = 3.0 + 1.0 * pulse;
  double level = n / (1.0 + std::pow(n / corner, 3.0));
  level *= 1.0 + 0.6 * Bump(std::log2(f / 1200), 0.4) + 0.4 * Bump(std::log2(f / 2800), 0.35);
  if (n % 2 == 0) level *= 0.9;  // the swing is not quite symmetric: even partials stay
  // The slot is open for about a third of each cycle, so the pulse's spectrum dips at
  // every third partial, and the fundamental keeps some body. Both keep the beating of
  // equal temperament's fifths (a root's third partial against its fifth's second) from
  // swinging a held chord's level by more than 2 dB, however its beats line up.
  if (n % 3 == 0) level *= 0.6;
  if (n == 1) level *= 1.3;
  level /= std::sqrt(1.0 + std::pow(f / brightness, 4));
  const double taperFrom = 12000;
  if (f > taperFrom) level *= std::pow(std::cos(0.5 * kPi * std::min(1.0, (f - taperFrom) / (kHighestPartial - taperFrom))), 2);
  return level;
}

// One period of the reed's wave, summed partial by partial with a rotating phasor, and
// scaled to an RMS of 1.
std::vector<float> BuildTable(double frequency, double pulse, double brightness, const std::vector<double>& phases) {
  std::vector<double> table(kTableSize + 1, 0.0);
  const int partials = static_cast<int>(kHighestPartial / (frequency * 1.01));
  for (int n = 1; n <= partials && n < static_cast<int>(phases.size()); ++n) {
    const double level = PartialLevel(n, frequency, pulse, brightness);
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
  double power = 0;
  for (int j = 0; j < kTableSize; ++j) power += table[j] * table[j];
  const double scale = power > 0 ? 1 / std::sqrt(power / kTableSize) : 0;
  for (double& v : table) v *= scale;
  table[kTableSize] = table[0];  // guard sample for interpolation
  return std::vector<float>(table.begin(), table.end());
}

// Reads a table at a phase in turns (0..1), with linear interpolation.
double ReadTable(const std::vector<float>& t, double phase) {
  const double x = phase * kTableSize;
  const int i = std::min(static_cast<int>(x), kTableSize - 1);
  const double f = x - i;
  return t[i] + (t[i + 1] - t[i]) * f;
}

// A biquad, run over a circular buffer twice so that its output repeats exactly.
struct Biquad {
  double b0, b1, b2, a1, a2;
  std::vector<double> RunCircular(const std::vector<double>& x) const {
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < x.size(); ++i) {
        const double v = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = v;
        y[i] = v;
      }
    }
    return y;
  }
};

// A band-pass of constant peak gain (RBJ cookbook), for the air noise.
Biquad BandPass(double centre, double q) {
  const double w = 2 * kPi * centre / kRate;
  const double alpha = std::sin(w) / (2 * q);
  const double a0 = 1 + alpha;
  return {alpha / a0, 0, -alpha / a0, -2 * std::cos(w) / a0, (1 - alpha) / a0};
}

// The loudness measure over one whole loop: the mean, in dB, of the K-weighted level
// (ITU-R BS.1770, its 48 kHz coefficients) and the plain RMS level.
double LoudnessDb(const std::vector<double>& loop) {
  const Biquad shelf{1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585};
  const Biquad highPass{1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
  const std::vector<double> k = highPass.RunCircular(shelf.RunCircular(loop));
  double kPower = 0, power = 0;
  for (size_t i = 0; i < loop.size(); ++i) {
    kPower += k[i] * k[i];
    power += loop[i] * loop[i];
  }
  const double n = static_cast<double>(loop.size());
  return 0.5 * (10 * std::log10(kPower / n) + 10 * std::log10(power / n));
}

struct Voice {
  std::vector<float> samples;
  int loopStart = 0;
  int loopEnd = 0;  // exclusive
};

Voice MakeVoice(int note, Bank bank) {
  const int key = note - kFirstMidiNote;
  const int sounding = bank == Bank::Bass ? note - 12 : note;
  double frequency = 440.0 * std::pow(2.0, (sounding - 69) / 12.0);
  if (bank == Bank::Upper) frequency *= std::pow(2.0, kUpperCents / 1200.0);
  // 0 at C3, 1 at D6, on by the same measure beyond them; the upper reed is voiced
  // brighter, the bass reed as the low reed it is.
  double treble = static_cast<double>(sounding - kFirstMidiNote) / 38.0;
  if (bank == Bank::Upper) treble += 0.35;
  treble = std::clamp(treble, -0.6, 1.5);
  const uint64_t seed = static_cast<uint64_t>(static_cast<int64_t>(key) + 1) + (bank == Bank::Middle ? 0 : bank == Bank::Bass ? 1000 : 2000);
  Random random(seed);

  // The loop: whole cycles of the first reed in a whole number of frames; its pitch
  // moves by less than 0.01 cent for that. Every octave of a note (in the bass and
  // middle banks alike, and in the upper bank among its own) shares the loop of the
  // lowest one, with twice the cycles an octave up: its octaves are exactly 2:1, so the
  // octaves of a chord or of the couplers never drift in phase against each other, and
  // a long hold meets no slow swell that a short one does not. The loop is at most
  // kLoopSeconds long.
  const int octaves = (sounding - kLowestSounding) / 12;
  const double lowest = frequency / std::ldexp(1.0, octaves);
  const int64_t lowestCycles = static_cast<int64_t>(lowest * kLoopSeconds);
  const int64_t loop = std::llround(static_cast<double>(lowestCycles) * kRate / lowest);
  const int64_t cycles1 = lowestCycles << octaves;
  const int64_t cycles2 = cycles1 + kBeatsPerLoop;
  const int frames = kLoopStart + static_cast<int>(loop) + kTailFrames;

  // Phases of a pulse that is a little skewed, and a little uneven.
  std::vector<double> phases(1024);
  for (size_t n = 0; n < phases.size(); ++n) {
    const double m = static_cast<double>(n);
    phases[n] = 0.5 * kPi + 0.07 * kPi * m * (m - 1) + 0.2 * random.Next();
  }
  const double brightness = std::max(1200.0, 3000 + 7000 * treble);
  const double pulse = std::clamp(treble, 0.0, 1.2);
  const std::vector<float> dark = BuildTable(frequency, pulse, 0.5 * brightness, phases);
  const std::vector<float> bright = BuildTable(frequency, pulse, brightness, phases);
  const int64_t offset2 = static_cast<int64_t>((0.5 + 0.25 * random.Next()) * static_cast<double>(loop));

  // Air noise: one loop's worth, repeating.
  std::vector<double> white(static_cast<size_t>(loop)), hissWhite(static_cast<size_t>(loop));
  for (size_t i = 0; i < white.size(); ++i) {
    white[i] = random.Next();
    hissWhite[i] = random.Next();
  }
  const std::vector<double> air = BandPass(1800, 0.6).RunCircular(white);
  const std::vector<double> hiss = BandPass(5200, 0.9).RunCircular(hissWhite);
  const double swellPhase1 = kPi * random.Next(), swellPhase2 = kPi * random.Next();

  std::vector<double> raw(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int64_t j = ((i - kLoopStart) % loop + loop) % loop;  // place in the loop
    const double turn = 2 * kPi * static_cast<double>(j) / static_cast<double>(loop);
    // Bellows pressure: a slow uneven swell of one and three cycles a loop.
    const double swell = 1.0 + 0.012 * std::sin(turn + swellPhase1) + 0.006 * std::sin(3 * turn + swellPhase2);
    // Soft, but heard from the second sample on (a 16-bit step up at most): a key speaks
    // at once.
    const double fadeIn = std::min(1.0, std::max(t / kOnsetSeconds, std::pow(SmoothStep(t / kFadeInSeconds), 2)));
    const double fadeOut = i < kLoopStart + loop ? 1.0 : SmoothStep((frames - 1 - i) / static_cast<double>(kTailFrames - 1));
    // Upper partials speak a little after the fundamental, and grow with pressure.
    const double mix = std::clamp(0.8 * SmoothStep(t / kSpeakSeconds) * swell * swell, 0.0, 1.0);

    // Phases straight from the frame number, so the loop repeats exactly.
    const double phase1 = static_cast<double>((static_cast<int64_t>(i) * cycles1) % loop) / static_cast<double>(loop);
    const double phase2 =
        static_cast<double>((static_cast<int64_t>(i) * cycles2 + offset2) % loop) / static_cast<double>(loop);
    const double reed1 = ReadTable(dark, phase1) + mix * (ReadTable(bright, phase1) - ReadTable(dark, phase1));
    const double reed2 = ReadTable(dark, phase2) + mix * (ReadTable(bright, phase2) - ReadTable(dark, phase2));
    const double puff = 1.0 + 2.5 * std::exp(-t / 0.04);
    const double noise = kNoiseLevel * (air[static_cast<size_t>(j)] + 0.4 * hiss[static_cast<size_t>(j)]) * 3 * puff;
    raw[static_cast<size_t>(i)] = fadeIn * fadeOut * (swell * (reed1 + kSecondReedLevel * reed2) + noise);
  }

  const std::vector<double> loopPart(raw.begin() + kLoopStart, raw.begin() + kLoopStart + loop);
  const double scale = kLoudness / std::pow(10.0, LoudnessDb(loopPart) / 20);
  Voice v;
  v.samples.resize(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) v.samples[i] = static_cast<float>(raw[i] * scale);
  v.samples.back() = 0.0f;
  v.loopStart = kLoopStart;
  v.loopEnd = kLoopStart + static_cast<int>(loop);
  return v;
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appends a 'smpl' chunk with one forward loop (its end is the loop's last frame) to a
// finished WAV file and patches the RIFF size.
bool AppendSampleLoop(const std::string& path, int loopStart, int loopEnd) {
  uint8_t chunk[8 + 36 + 24] = {'s', 'm', 'p', 'l'};
  Put32(chunk + 4, 36 + 24);
  Put32(chunk + 8 + 8, 1000000000u / kRate);  // sample period in nanoseconds
  Put32(chunk + 8 + 12, 60);                  // unity note: nothing reads it
  Put32(chunk + 8 + 28, 1);                   // one loop
  Put32(chunk + 8 + 36 + 8, static_cast<uint32_t>(loopStart));
  Put32(chunk + 8 + 36 + 12, static_cast<uint32_t>(loopEnd - 1));
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 8 && std::fwrite(chunk, 1, sizeof chunk, f) == sizeof chunk;
  uint8_t riff[4];
  Put32(riff, static_cast<uint32_t>(size + static_cast<long>(sizeof chunk) - 8));
  ok = ok && std::fseek(f, 4, SEEK_SET) == 0 && std::fwrite(riff, 1, 4, f) == 4;
  return std::fclose(f) == 0 && ok;
}

// One note of one bank, as its WAV file with the loop chunk.
bool WriteVoice(int note, Bank bank, const std::string& path, std::string& error) {
  const Voice voice = MakeVoice(note, bank);
  engine::WavWriter writer;
  if (!writer.Open(path, 1, kRate) || !writer.Write(voice.samples.data(), voice.samples.size()) || !writer.Close()) {
    error = "cannot write " + path + ": " + writer.error();
    return false;
  }
  if (!AppendSampleLoop(path, voice.loopStart, voice.loopEnd)) {
    error = "cannot add the loop to " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteVoices(const std::string& outDir, std::string& error) {
  const std::filesystem::path dir = outDir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  for (Bank bank : {Bank::Middle, Bank::Bass, Bank::Upper}) {
    const std::filesystem::path folder = bank == Bank::Middle ? dir : dir / (bank == Bank::Bass ? "bass" : "upper");
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
    for (int note = kLowestNote; note <= kHighestNote; ++note) {
      if (!WriteVoice(note, bank, (folder / (NoteName(note) + ".wav")).string(), error)) return false;
    }
  }
  return true;
}

bool WriteVoiceFile(const std::string& path, std::string& error) {
  const std::filesystem::path file = path;
  const std::string folder = file.parent_path().filename().string();
  const Bank bank = folder == "bass" ? Bank::Bass : folder == "upper" ? Bank::Upper : Bank::Middle;
  const std::string stem = file.stem().string();
  for (int note = kLowestNote; note <= kHighestNote; ++note) {
    if (NoteName(note) != stem) continue;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return WriteVoice(note, bank, path, error);
  }
  error = "no voice is named " + stem;
  return false;
}
