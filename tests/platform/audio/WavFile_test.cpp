// WAV reading and writing: the sample formats, chunk layouts real files have, damaged
// and truncated files (an error text, never a crash), the 16-bit writer's round trip
// and header, and the float-to-PCM rounding rule.
#include "platform/audio/WavFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::DecodeWav;
using engine::FloatToPcm16;
using engine::LoadWav;
using engine::Pcm16WavHeader;
using engine::WavLoadLimits;
using engine::WavLoadResult;
using engine::WavWriter;
using Bytes = std::vector<uint8_t>;

// ---- building files byte by byte ----

void Put16(Bytes& b, uint32_t v) {
  // Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Bits above the sixteenth
  // are dropped, which Put32 relies on for its two halves.
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(id[i]));
}

// A claimedSize of 0 or more replaces only the size field, while the body stays as given; that is
// how the tests build chunks that lie about their length. The pad byte is not counted in the size,
// and pad = false leaves an odd chunk ending on an odd offset.
Bytes Chunk(const char* id, const Bytes& body, bool pad = true, int64_t claimedSize = -1) {
  Bytes b;
  PutId(b, id);
  Put32(b, static_cast<uint32_t>(claimedSize >= 0 ? claimedSize : static_cast<int64_t>(body.size())));
  b.insert(b.end(), body.begin(), body.end());
  if (pad && body.size() % 2) b.push_back(0);
  return b;
}

Bytes FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
  // The block align is worked out from whole bytes, so 2 channels of 16 bits give 4. For 12 bits
  // the division would give 1, so cases with odd sizes pass their own value.
  const uint16_t align = static_cast<uint16_t>(blockAlign >= 0 ? blockAlign : channels * (bits / 8));
  Bytes b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  return b;
}

// A 40-byte body: the 16 bytes of FmtBody, the 2 of cbSize, and the 22 that cbSize announces (2 +
// 4 + 16). The sub-format tag is the first two bytes of the 16-byte GUID. With goodGuid false only
// the last byte differs, so a reader that looks at the tag alone would wrongly accept it.
Bytes Extensible(uint16_t subformat, uint16_t channels, uint16_t bits, bool goodGuid = true) {
  Bytes b = FmtBody(0xFFFE, channels, 48000, bits);
  Put16(b, 22);    // cbSize
  Put16(b, bits);  // valid bits
  Put32(b, 0);     // channel mask
  Put16(b, subformat);
  const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  b.insert(b.end(), tail, tail + 14);
  if (!goodGuid) b.back() ^= 0xFF;
  return b;
}

// The RIFF size counts the form id and the chunks but not the 8 bytes before them. Chunks go in
// unchecked, so a wrong size inside one survives into the file.
Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE") {
  Bytes body;
  PutId(body, form);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutId(b, "RIFF");
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes Pcm16(std::initializer_list<int16_t> samples) {
  Bytes b;
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

Bytes Float32(std::initializer_list<float> samples) {
  Bytes b;
  for (float f : samples) {
    uint32_t u;
    // The bits are copied rather than the value converted, so NaN and infinity reach the file
    // unchanged.
    std::memcpy(&u, &f, 4);
    Put32(b, u);
  }
  return b;
}

// A 'smpl' chunk body with `loops` loops, the first from `start` to `last` (inclusive).
Bytes SmplBody(uint32_t loops, uint32_t start, uint32_t last) {
  // The fixed part takes 36 bytes and each loop 24, so a body with one loop is 60 bytes long.
  Bytes b;
  for (int i = 0; i < 7; ++i) Put32(b, 0);  // maker, product, period, note, fraction, SMPTE
  Put32(b, loops);
  Put32(b, 0);  // sampler data
  // Loops after the first get the range 0 to 1, so a reader that took the wrong one would give
  // different numbers.
  for (uint32_t l = 0; l < loops; ++l) {
    Put32(b, l);  // cue point id
    Put32(b, 0);  // forward
    Put32(b, l == 0 ? start : 0);
    Put32(b, l == 0 ? last : 1);
    Put32(b, 0);
    Put32(b, 0);
  }
  return b;
}

WavLoadResult Decode(const Bytes& b) { return DecodeWav(b.data(), b.size(), "clip"); }

// A small valid file: 16-bit mono, 4 samples.
Bytes SmallFile() {
  // 52 bytes: 12 of RIFF header, 24 of fmt chunk, 8 of data header and 8 of sound. Tests that cut
  // or overwrite it count on this layout.
  return Riff({Chunk("fmt ", FmtBody(1, 1, 48000, 16)), Chunk("data", Pcm16({0, 16384, -16384, 32767}))});
}

// ---- sample formats ----

struct FormatCase {
  // Also the suffix of the test's name, so it may hold only letters, digits and underscores, and
  // it is what SixteenBitFilesCanStaySixteenBit uses to tell the 16-bit rows.
  const char* name;
  Bytes fmt;
  Bytes data;
  int channels;
  // Interleaved, one value per sample rather than per frame.
  std::vector<float> expected;
};

class WavFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(WavFormats, DecodeToFloats) {
  const FormatCase& c = GetParam();
  WavLoadResult r = Decode(Riff({Chunk("fmt ", c.fmt), Chunk("data", c.data)}));
  ASSERT_TRUE(r.clip) << r.error;
  EXPECT_TRUE(r.error.empty());
  EXPECT_EQ(r.clip->name(), "clip");
  EXPECT_EQ(r.clip->channels(), c.channels);
  ASSERT_EQ(r.clip->sampleCount(), c.expected.size());
  for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(r.clip->data()[i], c.expected[i]) << "sample " << i;
}

// Kept as 16-bit samples when asked (the key voices), a 16-bit PCM file gives the same
// sound in half the memory; every other format still gives floats.
TEST_P(WavFormats, SixteenBitFilesCanStaySixteenBit) {
  const FormatCase& c = GetParam();
  const Bytes file = Riff({Chunk("fmt ", c.fmt), Chunk("data", c.data)});
  WavLoadResult r = DecodeWav(file.data(), file.size(), "clip", 0, /*keepPcm16=*/true);
  ASSERT_TRUE(r.clip) << r.error;
  const std::string name = c.name;
  // A new 16-bit PCM row in the table must be named here too, or this test will expect floats for
  // it.
  const bool pcm16 = name == "pcm16" || name == "extensible_pcm16" || name == "three_channels";
  EXPECT_EQ(r.clip->format() == engine::SampleFormat::Int16, pcm16);
  // data() is null for a clip held as 16-bit samples, so code that reads floats directly has to
  // look at format() first.
  EXPECT_EQ(r.clip->data() == nullptr, pcm16);
  std::vector<float> samples(r.clip->sampleCount());
  // GetData gives floats from either storage, so the same expected values serve both tests.
  ASSERT_TRUE(r.clip->GetData(samples.data(), samples.size()));
  ASSERT_EQ(samples.size(), c.expected.size());
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_FLOAT_EQ(samples[i], c.expected[i]) << "sample " << i;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Signed integers are divided by 2^(bits - 1): the lowest code gives exactly -1 and the highest
// stays just under 1, as 32767 / 32768 does. 8-bit samples are unsigned around 128, so 64 gives
// (64 - 128) / 128 = -0.5. Float samples beyond full scale are kept, as -1.5 shows, but NaN,
// infinity and doubles too large for a float become 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavFormats,
    testing::Values(
        FormatCase{"pcm8", FmtBody(1, 1, 8000, 8), {0, 128, 255, 64}, 1, {-1.0f, 0.0f, 127.0f / 128, -0.5f}},
        FormatCase{"pcm16", FmtBody(1, 1, 48000, 16), Pcm16({-32768, 0, 16384, 32767}), 1,
                   {-1.0f, 0.0f, 0.5f, 32767.0f / 32768}},
        FormatCase{"pcm24", FmtBody(1, 1, 96000, 24), {0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}, 1,
                   {-1.0f, 0.5f, -1.0f / 8388608}},
        FormatCase{"pcm32", FmtBody(1, 1, 48000, 32), {0, 0, 0, 0x80, 0, 0, 0, 0x40}, 1, {-1.0f, 0.5f}},
        FormatCase{"float32", FmtBody(3, 2, 48000, 32), Float32({0.25f, -1.5f, kNaN, kInf}), 2,
                   {0.25f, -1.5f, 0.0f, 0.0f}},
        FormatCase{"float64", FmtBody(3, 1, 48000, 64),
                   // The last sample, 1e300, is finite but no float can hold it.
                   {0, 0, 0, 0, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0xBF, 0x9C, 0x75, 0x00, 0x88, 0x3C, 0xE4,
                    0x37, 0x7E},
                   1, {0.125f, -0.5f, 0.0f}},
        FormatCase{"extensible_pcm16", Extensible(1, 2, 16), Pcm16({16384, -16384}), 2, {0.5f, -0.5f}},
        FormatCase{"extensible_float", Extensible(3, 1, 32), Float32({0.75f}), 1, {0.75f}},
        FormatCase{"three_channels", FmtBody(1, 3, 48000, 16), Pcm16({1 << 14, 0, -(1 << 14), 0, 1 << 13, 0}), 3,
                   {0.5f, 0.0f, -0.5f, 0.0f, 0.25f, 0.0f}}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// ---- chunk layouts that are valid ----

TEST(WavLayout, ReadsWhatRealFilesLookLike) {
  const Bytes fmt16 = Chunk("fmt ", FmtBody(1, 1, 22050, 16));
  const Bytes fmt8 = Chunk("fmt ", FmtBody(1, 1, 22050, 8));
  Bytes fmtWithCb = FmtBody(1, 1, 22050, 16);
  Put16(fmtWithCb, 0);  // an 18-byte fmt with an empty extension
  Bytes riffSizeZero = Riff({fmt16, Chunk("data", Pcm16({16384}))});
  // Bytes 4 to 7 hold the RIFF size. The sound must still be found, so the loader cannot take this
  // field as the end of the file.
  riffSizeZero[4] = riffSizeZero[5] = riffSizeZero[6] = riffSizeZero[7] = 0;  // writer died before patching
  Bytes trailing = Riff({fmt16, Chunk("data", Pcm16({16384}))});
  // Five bytes are too few for another chunk header, which needs eight; after the sound they must
  // not turn into an error.
  trailing.insert(trailing.end(), {1, 2, 3, 4, 5});

  struct Case {
    const char* name;
    Bytes file;
    int frames;
    float first;
  };
  // Most rows start with the same level in different clothes: 16384 / 32768 and (192 - 128) / 128
  // are both 0.5. In the partial-frame row, 6 bytes hold one 4-byte stereo frame, and the two left
  // over are dropped. The damaged LIST is forgiven only because fmt and data came before it; a bad
  // size ahead of the sound is an error in WavDamaged.
  const Case cases[] = {
      {"data before fmt", Riff({Chunk("data", Pcm16({16384, 0})), fmt16}), 2, 0.5f},
      {"odd unknown chunk with pad", Riff({Chunk("junk", {1, 2, 3}), fmt16, Chunk("data", Pcm16({16384}))}), 1, 0.5f},
      {"LIST after data", Riff({fmt16, Chunk("data", Pcm16({16384})), Chunk("LIST", {'I', 'N', 'F', 'O'})}), 1, 0.5f},
      {"odd data at the end without pad", Riff({fmt8, Chunk("data", {192, 128, 128}, /*pad=*/false)}), 3, 0.5f},
      {"odd data with pad and more", Riff({fmt8, Chunk("data", {192, 128, 128}), Chunk("cue ", {0, 0, 0, 0})}), 3,
       0.5f},
      {"partial last frame dropped", Riff({Chunk("fmt ", FmtBody(1, 2, 22050, 16)), Chunk("data", {0, 0x40, 0, 0, 7, 7})}),
       1, 0.5f},
      {"18-byte fmt", Riff({Chunk("fmt ", fmtWithCb), Chunk("data", Pcm16({16384}))}), 1, 0.5f},
      {"riff size zero", riffSizeZero, 1, 0.5f},
      {"trailing bytes", trailing, 1, 0.5f},
      {"damaged chunk after the sound",
       Riff({fmt16, Chunk("data", Pcm16({16384})), Chunk("LIST", {1, 2}, true, 1000000)}), 1, 0.5f},
      {"second data chunk ignored", Riff({fmt16, Chunk("data", Pcm16({16384})), Chunk("data", Pcm16({0, 0}))}), 1,
       0.5f},
      {"empty data", Riff({fmt16, Chunk("data", {})}), 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavLoadResult r = Decode(c.file);
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_EQ(r.clip->frames(), c.frames);
    // An empty data chunk still gives a clip, but one with no first sample to look at.
    if (c.frames > 0) {
      EXPECT_FLOAT_EQ(r.clip->data()[0], c.first);
    }
  }
}

// The first loop of a 'smpl' chunk is where a looping voice repeats; a loop that does
// not fit the sound is ignored, and the file still plays.
TEST(WavLayout, SampleLoopBecomesTheLoopRegion) {
  const Bytes fmt = Chunk("fmt ", FmtBody(1, 1, 48000, 16));
  const Bytes data = Chunk("data", Pcm16({1, 2, 3, 4, 5, 6}));
  Bytes cut = SmplBody(1, 1, 3);
  // 40 bytes keep the 36-byte fixed part and 4 bytes of the loop, while the count inside still
  // says one loop. The chunk's own size is correct here, so the loader has to compare the count
  // with the bytes it has.
  cut.resize(40);
  struct Case {
    const char* name;
    Bytes file;
    int start, end;
  };
  // The file's last frame is inclusive and loopEnd() is exclusive, so a loop from 2 to 4 reads
  // back as 2 and 5. With six frames the highest valid last frame is 5, which is why 6 counts as
  // past the end. A loop of one frame, 1 to 1, is valid. Without a usable loop the region is the
  // whole sound, 0 to 6.
  const Case cases[] = {
      {"a loop after the data", Riff({fmt, data, Chunk("smpl", SmplBody(1, 2, 4))}), 2, 5},
      {"a loop before the data", Riff({fmt, Chunk("smpl", SmplBody(1, 0, 5)), data}), 0, 6},
      {"the first of two loops", Riff({fmt, data, Chunk("smpl", SmplBody(2, 1, 1))}), 1, 2},
      {"no smpl chunk", Riff({fmt, data}), 0, 6},
      {"no loops in it", Riff({fmt, data, Chunk("smpl", SmplBody(0, 0, 0))}), 0, 6},
      {"a loop past the end", Riff({fmt, data, Chunk("smpl", SmplBody(1, 2, 6))}), 0, 6},
      {"a loop backwards", Riff({fmt, data, Chunk("smpl", SmplBody(1, 4, 2))}), 0, 6},
      {"a cut-off loop", Riff({fmt, data, Chunk("smpl", cut)}), 0, 6},
      {"a damaged smpl size at the end", Riff({fmt, data, Chunk("smpl", SmplBody(1, 2, 4), true, 5000)}), 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavLoadResult r = Decode(c.file);
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_EQ(r.clip->frames(), 6);
    EXPECT_EQ(r.clip->loopStart(), c.start);
    EXPECT_EQ(r.clip->loopEnd(), c.end);
  }
}

// ---- damaged files ----

TEST(WavDamaged, GivesAClearErrorAndNoClip) {
  const Bytes fmt16 = Chunk("fmt ", FmtBody(1, 1, 48000, 16));
  const Bytes data = Chunk("data", Pcm16({1, 2, 3, 4}));
  Bytes rifx = SmallFile();
  std::memcpy(rifx.data(), "RIFX", 4);
  const Bytes small = SmallFile();
  // Ten bytes end inside the form id, short of the 12 that RIFF, size and form take.
  Bytes header(small.begin(), small.begin() + 10);

  struct Case {
    const char* name;
    Bytes file;
    // A part of the error text, searched for with find, so the rest of the wording may change
    // freely.
    const char* says;
  };
  // Each row breaks one thing, so that the intended check is the one that answers. The rows with 4
  // and 12 bits pass a block align by hand for that reason. In the last row the reader skips a pad
  // byte that is not there and starts one byte late: it takes the fmt size's zero bytes and the
  // format tag's 1 for a size of 16777216, and reports a chunk that claims too much.
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"truncated header", header, "too short"},
      {"not riff", Bytes{'J', 'U', 'N', 'K', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF"},
      {"big-endian", rifx, "RIFX"},
      {"not wave", Riff({fmt16, data}, "AVI "), "not of type WAVE"},
      {"no fmt", Riff({data}), "no fmt chunk"},
      {"no data", Riff({fmt16}), "no data chunk"},
      {"fmt too short", Riff({Chunk("fmt ", Bytes(14, 0)), data}), "fmt chunk too short"},
      {"zero channels", Riff({Chunk("fmt ", FmtBody(1, 0, 48000, 16)), data}), "zero channels"},
      {"zero rate", Riff({Chunk("fmt ", FmtBody(1, 1, 0, 16)), data}), "0 Hz"},
      {"unsupported format tag", Riff({Chunk("fmt ", FmtBody(2, 1, 48000, 4, 1)), data}), "format tag 2"},
      {"unsupported pcm size", Riff({Chunk("fmt ", FmtBody(1, 1, 48000, 12, 2)), data}), "12 bits"},
      {"unsupported float size", Riff({Chunk("fmt ", FmtBody(3, 1, 48000, 16)), data}), "float sample size"},
      {"block align mismatch", Riff({Chunk("fmt ", FmtBody(1, 2, 48000, 16, 2)), data}), "block align"},
      {"extensible too short", Riff({Chunk("fmt ", FmtBody(0xFFFE, 1, 48000, 16)), data}), "EXTENSIBLE"},
      {"extensible unknown guid", Riff({Chunk("fmt ", Extensible(1, 1, 16, false)), data}), "sub-format"},
      {"chunk beyond the file before the sound", Riff({fmt16, Chunk("bext", {1, 2}, true, 99999), data}), "claims"},
      {"fmt beyond the file", Riff({Chunk("fmt ", FmtBody(1, 1, 48000, 16), true, 64)}), "fmt at offset"},
      {"odd chunk missing its pad", Riff({Chunk("junk", {1, 2, 3}, /*pad=*/false), fmt16, data}), "claims"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavLoadResult r = Decode(c.file);
    EXPECT_FALSE(r.clip);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << "error was: " << r.error;
  }
  // A null buffer is refused even when the length given with it is not zero.
  EXPECT_FALSE(DecodeWav(nullptr, 100, "x").clip);
}

// A data chunk that claims more than the file holds is a file cut short in its sound:
// the whole frames that are there make the clip, and a warning says what happened.
TEST(WavDamaged, DataCutShortGivesTheFramesThereWithAWarning) {
  const Bytes fmt16 = Chunk("fmt ", FmtBody(1, 1, 48000, 16));
  Bytes cut = SmallFile();
  // The data header still claims 8 bytes and 5 are left, so two whole samples remain and the odd
  // byte is dropped.
  cut.resize(cut.size() - 3);  // one and a half samples gone
  struct Case {
    const char* name;
    Bytes file;
    int frames;
    const char* warning;
  };
  // Unlike any other chunk that overruns the file ahead of the sound, a short data chunk is not an
  // error, even with nothing left in it. The warning is compared in full, byte counts included.
  const Case cases[] = {
      {"claims far more than it holds", Riff({fmt16, Chunk("data", Pcm16({1, 2}), true, 4000)}), 2,
       "data chunk claims 4000 bytes but only 4 remain (the file was cut short)"},
      {"cut inside a sample", cut, 2, "data chunk claims 8 bytes but only 5 remain (the file was cut short)"},
      {"nothing of the sound left", Riff({fmt16, Chunk("data", {}, true, 100)}), 0,
       "data chunk claims 100 bytes but only 0 remain (the file was cut short)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavLoadResult r = Decode(c.file);
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_EQ(r.clip->frames(), c.frames);
    EXPECT_EQ(r.warning, c.warning);
  }
  const Bytes whole = SmallFile();
  EXPECT_TRUE(Decode(whole).warning.empty());
  // The second sample, 16384, lies wholly before the cut and must come through unharmed.
  EXPECT_FLOAT_EQ(Decode(cut).clip->data()[1], 0.5f);
}

// Every prefix and many single-byte corruptions of a valid file: a clip or an
// error, never a crash or a read outside the buffer (the sanitizer build checks).
TEST(WavDamaged, CutsAndFlippedBytesNeverCrash) {
  // Built to lead the damage down many paths: an odd chunk with its pad, the extensible format,
  // 24-bit samples and a loop. The 60 bytes make ten frames of 6 bytes, so the loop from 2 to 8
  // fits while the file is whole.
  Bytes file = Riff({Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}), Chunk("fmt ", Extensible(1, 2, 24)),
                     Chunk("data", Bytes(60, 0x55)), Chunk("smpl", SmplBody(1, 2, 8))});
  for (size_t n = 0; n <= file.size(); ++n) {
    // A copy of exactly n bytes, so that a read past the end leaves the allocation and the
    // sanitizer sees it. Passing the whole file with a smaller length would hide such a read.
    Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    WavLoadResult r = Decode(prefix);
    // The two conditions must differ: either there is no clip and an error text, or a clip and no
    // error. Both or neither fails the test.
    ASSERT_NE(r.clip == nullptr, r.error.empty()) << "prefix of " << n << " bytes";
  }
  for (size_t i = 0; i < file.size(); ++i) {
    // The ends of the signed and unsigned ranges, and a small value. 0xFF in the top byte of a
    // size field, for example, claims more than 4 billion bytes.
    for (uint8_t v : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x7F}, uint8_t{0x01}}) {
      Bytes bad = file;
      bad[i] = v;
      WavLoadResult r = Decode(bad);
      ASSERT_NE(r.clip == nullptr, r.error.empty()) << "byte " << i << " = " << int(v);
    }
  }
}

// ---- files on disk ----

class WavFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Named after the running test, so tests of this fixture do not meet in one directory even
    // when they run side by side.
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("sonaris-wav-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was broken off may have left files behind, so the directory is emptied before it
    // is made.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::path dir_;
};

TEST_F(WavFiles, WriterRoundTripsThroughTheLoader) {
  // More than the writer's buffer, in uneven pieces, with values out of range.
  constexpr int kFrames = 50000;
  // Interleaved stereo: frame i sits at 2 * i and 2 * i + 1. Write counts frames, while the
  // pointers passed to it move in samples.
  std::vector<float> sound(2 * kFrames);
  for (int i = 0; i < kFrames; ++i) {
    sound[2 * i] = static_cast<float>(std::sin(i * 0.01));
    // Swings to 1.5, so the writer has to clamp the right channel.
    sound[2 * i + 1] = static_cast<float>(1.5 * std::cos(i * 0.003));
  }
  sound[10] = kNaN;
  const std::string path = Path("round.wav");
  {
    WavWriter w;
    ASSERT_TRUE(w.Open(path, 2, 44100)) << w.error();
    // The pieces are 7, 30000 and 19993 frames, 50000 together, and each pointer starts at twice
    // the frames already written.
    ASSERT_TRUE(w.Write(sound.data(), 7));
    ASSERT_TRUE(w.Write(sound.data() + 14, 30000));
    ASSERT_TRUE(w.Write(sound.data() + 2 * 30007, kFrames - 30007));
    // Zero frames succeed even with a null pointer and add nothing to the file.
    ASSERT_TRUE(w.Write(nullptr, 0));
    // Close comes before the load below, because the sizes in the header are only final once the
    // file is finished.
    ASSERT_TRUE(w.Close()) << w.error();
  }
  WavLoadResult r = LoadWav(path, "round");
  ASSERT_TRUE(r.clip) << r.error;
  EXPECT_EQ(r.clip->name(), "round");
  EXPECT_EQ(r.clip->channels(), 2);
  EXPECT_EQ(r.clip->frequency(), 44100);
  ASSERT_EQ(r.clip->frames(), kFrames);
  for (size_t i = 0; i < sound.size(); ++i) {
    const float written = std::isnan(sound[i]) ? 0.0f : std::clamp(sound[i], -1.0f, 1.0f);
    // Two steps of room: scaling by 32767 and cutting off the fraction loses up to one step, and
    // reading back with 32768 up to one more. A sample of 0.5 is stored as 16383 and returns as
    // about 0.49997.
    ASSERT_NEAR(r.clip->data()[i], written, 2.0f / 32768) << "sample " << i;
  }

  // The header sizes were patched: RIFF = file - 8, data = frames * 4.
  const Bytes bytes = ReadAll(path);
  // 44 bytes of header and 50000 frames of 4 bytes make 200044, so the RIFF size is 200036 and the
  // data size 200000.
  ASSERT_EQ(bytes.size(), 44u + 4u * kFrames);
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  // In this 44-byte header, offset 4 holds the RIFF size, 24 the sample rate and 40 the data size.
  EXPECT_EQ(le32(4), bytes.size() - 8);
  EXPECT_EQ(le32(40), 4u * kFrames);
  EXPECT_EQ(le32(24), 44100u);
}

TEST_F(WavFiles, WriterClosesOnceAndOnDestruction) {
  const std::string path = Path("twice.wav");
  const float frame[] = {0.5f};
  {
    WavWriter w;
    ASSERT_TRUE(w.Open(path, 1, 48000));
    ASSERT_TRUE(w.Write(frame, 1));
    EXPECT_TRUE(w.Close());
    EXPECT_TRUE(w.Close()) << "a second Close is harmless";
    EXPECT_FALSE(w.Write(frame, 1)) << "closed";
  }
  // Still one frame: neither the second Close nor the refused Write changed the finished file.
  EXPECT_EQ(LoadWav(path, "x").clip->frames(), 1);

  const std::string scoped = Path("scoped.wav");
  {
    WavWriter w;
    ASSERT_TRUE(w.Open(scoped, 1, 48000));
    ASSERT_TRUE(w.Write(frame, 1));
  }  // the destructor finishes the file
  WavLoadResult r = LoadWav(scoped, "x");
  ASSERT_TRUE(r.clip) << r.error;
  EXPECT_EQ(r.clip->frames(), 1);
}

TEST_F(WavFiles, WriterAndLoaderReportFailures) {
  struct Case {
    std::string path;
    int channels, rate;
    const char* says;
  };
  // The first row fails in the file system, the other two because of their arguments. Each must
  // leave a text in error().
  const Case cases[] = {{Path("no/such/dir/x.wav"), 1, 48000, "cannot create"},
                        {Path("zero-channels.wav"), 0, 48000, "channel count"},
                        {Path("zero-rate.wav"), 2, 0, "sample rate"}};
  for (const Case& c : cases) {
    WavWriter w;
    EXPECT_FALSE(w.Open(c.path, c.channels, c.rate));
    EXPECT_NE(w.error().find(c.says), std::string::npos) << w.error();
    // After a failed Open, Close reports failure; after a good Close, a second one reports
    // success.
    EXPECT_FALSE(w.Close());
  }
  WavWriter unopened;
  const float frame[] = {0};
  EXPECT_FALSE(unopened.Write(frame, 1));

  WavLoadResult missing = LoadWav(Path("missing.wav"), "x");
  EXPECT_FALSE(missing.clip);
  EXPECT_NE(missing.error.find("cannot open"), std::string::npos) << missing.error;
  WavLoadResult directory = LoadWav(dir_.string(), "x");
  EXPECT_FALSE(directory.clip);
  // Only the presence of an error is checked for a directory, not its wording.
  EXPECT_FALSE(directory.error.empty());
}

// What a caller may refuse before anything is read: links, files that are not regular
// (a FIFO must not block the caller), and sizes beyond its limit.
// Mapped, a 16-bit file's clip plays the file's own bytes: the same samples and loop as
// reading it gives, nothing copied, never written through; a file of another format is
// read as before.
TEST_F(WavFiles, MappedSixteenBitFilesPlayTheFileWhereItLies) {
  struct Case {
    const char* name;
    Bytes file;
    // Whether the mapped clip should use the file's own bytes; false means it falls back to an
    // ordinary read.
    bool borrowed;
  };
  // In the stereo row the padded junk chunk moves the sound to offset 54 (12 + 24 + 10 + 8), so a
  // mapping that assumed the usual 44 would play the wrong bytes.
  const Case cases[] = {
      {"pcm16.wav", Riff({Chunk("fmt ", FmtBody(1, 1, 48000, 16)), Chunk("data", Pcm16({0, 16384, -16384, 32767, -32768, 7, 8, 9})),
                         Chunk("smpl", SmplBody(1, 2, 5))}),
       true},
      // A padded odd chunk before the data, and two channels.
      {"stereo.wav", Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("junk", Bytes{1}), Chunk("data", Pcm16({1, -1, 2, -2}))}),
       true},
      {"float.wav", Riff({Chunk("fmt ", FmtBody(3, 1, 48000, 32)), Chunk("data", Float32({0.5f, -0.25f}))}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadWav opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()),
                                                static_cast<std::streamsize>(c.file.size()));
    WavLoadLimits read;
    read.keepPcm16 = true;
    // A copy of `read`, so the two loads differ in mapPcm16 alone.
    WavLoadLimits mapped = read;
    mapped.mapPcm16 = true;
    WavLoadResult a = LoadWav(path, "a", read), b = LoadWav(path, "b", mapped);
    ASSERT_TRUE(a.clip && b.clip) << a.error << b.error;
    EXPECT_FALSE(a.clip->borrowed());
    EXPECT_EQ(b.clip->borrowed(), c.borrowed);
    EXPECT_EQ(b.clip->format(), a.clip->format());
    EXPECT_EQ(b.clip->loopStart(), a.clip->loopStart());
    EXPECT_EQ(b.clip->loopEnd(), a.clip->loopEnd());
    std::vector<float> sa(a.clip->sampleCount()), sb(b.clip->sampleCount());
    ASSERT_EQ(sa.size(), sb.size());
    ASSERT_TRUE(a.clip->GetData(sa.data(), sa.size()) && b.clip->GetData(sb.data(), sb.size()));
    EXPECT_EQ(sa, sb);
    const float one = 0.5f;
    // SetData must refuse a borrowed clip and work on one that owns its samples. It comes last in
    // the loop because a successful call changes the sound compared above.
    EXPECT_EQ(b.clip->SetData(&one, 1), !c.borrowed);
  }
  // The mapping lives with the clip: its samples stay readable after the file is gone.
  WavLoadLimits mapped;
  mapped.keepPcm16 = mapped.mapPcm16 = true;
  // Uses the file the first case wrote, so this part depends on the loop having run. The last two
  // checks read the neighbouring extremes, samples 3 and 4.
  WavLoadResult kept = LoadWav(Path("pcm16.wav"), "kept", mapped);
  std::filesystem::remove(Path("pcm16.wav"));
  ASSERT_TRUE(kept.clip && kept.clip->borrowed());
  EXPECT_EQ(kept.clip->pcm16()[3], 32767);
  EXPECT_EQ(kept.clip->pcm16()[4], -32768);
}

TEST_F(WavFiles, LoaderLimitsAreCheckedBeforeReading) {
  const Bytes small = SmallFile();  // 8 bytes of sound
  {
    std::ofstream out(Path("take.wav"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(small.data()), static_cast<std::streamsize>(small.size()));
  }
  std::filesystem::create_symlink(Path("take.wav"), Path("link.wav"));
  // Nothing ever writes to this FIFO, so a loader that simply opened it for reading would hang the
  // test instead of failing it.
  ASSERT_EQ(::mkfifo(Path("fifo.wav").c_str(), 0644), 0);
  {
    // A header claiming 3 MiB of sound in a sparse file of that length.
    const auto header = Pcm16WavHeader(1, 48000, 3u << 20, 36 + (3u << 20));
    // The header alone is written here. Its last argument is the RIFF size: the sound plus the 36
    // header bytes that follow the size field.
    std::ofstream out(Path("big.wav"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  }
  // Lengthens the file to 3145772 bytes without writing the sound. The stream above must be closed
  // first, or the header might not be in the file yet.
  std::filesystem::resize_file(Path("big.wav"), 44 + (3u << 20));

  struct Case {
    const char* file;
    // Fields not named in a row keep their defaults, so `{}` is what a caller gets who sets no
    // limits.
    WavLoadLimits limits;
    const char* says;  // null: loads
  };
  // The limit is inclusive: 8 bytes pass a limit of 8. big.wav is refused in two ways. With 1 MiB
  // allowed, the whole file exceeds 1 MiB plus the 1 MiB of room. With 3145628 allowed, the file
  // fits within that room, and only the size in its data header gives it away.
  const Case cases[] = {
      {"link.wav", {}, nullptr},
      {"link.wav", {.followLinks = false}, "cannot open: it is a symbolic link"},
      {"fifo.wav", {}, "not a regular file"},
      {"take.wav", {.maxDataBytes = 8}, nullptr},
      {"take.wav", {.maxDataBytes = 6}, "data chunk of 8 bytes is more than the 6 allowed"},
      {"big.wav", {.maxDataBytes = 3u << 20}, nullptr},
      // Larger than the limit and a mebibyte of room for metadata: not even opened for reading.
      {"big.wav", {.maxDataBytes = 1u << 20}, "file of 3145772 bytes is larger than the 1048576 bytes of sound allowed"},
      {"big.wav", {.maxDataBytes = (3u << 20) - 100}, "data chunk of 3145728 bytes is more than the 3145628 allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.says ? c.says : "loads"));
    WavLoadResult r = LoadWav(Path(c.file), "x", c.limits);
    if (c.says) {
      EXPECT_FALSE(r.clip);
      // Compared whole, so changing these messages means changing this table.
      EXPECT_EQ(r.error, c.says);
    } else {
      EXPECT_TRUE(r.clip) << r.error;
    }
  }
}

// ---- float to 16-bit ----

TEST(FloatToPcm16, ClampsScalesAndTruncates) {
  struct Case {
    float in;
    int16_t out;
  };
  // Full scale is 32767 on both sides, so -32768 is not produced. The fraction is cut towards
  // zero: 0.5 * 32767 = 16383.5 gives 16383, and -0.5 gives -16383. Values just under one step in
  // size become 0, infinities clamp like other large values, and NaN becomes 0.
  const Case cases[] = {{1.0f, 32767},   {-1.0f, -32767}, {0.5f, 16383}, {-0.5f, -16383}, {2.0f, 32767},
                        {-3.0f, -32767}, {kNaN, 0},       {0.0f, 0},     {-0.0f, 0},      {kInf, 32767},
                        {-kInf, -32767}, {1.0f / 32767, 1}, {0.99999f / 32767, 0}, {-0.99999f / 32767, 0}};
  for (const Case& c : cases) EXPECT_EQ(FloatToPcm16(c.in), c.out) << c.in;
}

// The block converter (four at a time where it can) gives each sample's FloatToPcm16,
// at every length and from any start, tricky values included.
TEST(FloatToPcm16, BlocksConvertAsEachSampleDoes) {
  std::vector<float> in = {1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -3.0f, kNaN, 0.0f, -0.0f, kInf, -kInf,
                           1.0f / 32767, 0.99999f / 32767, -0.99999f / 32767, 1e-30f, -1e30f};
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937 random(3);
  std::uniform_real_distribution<float> any(-1.2f, 1.2f);
  for (int i = 0; i < 200; ++i) in.push_back(any(random));
  // Different starts change which values share a group of four and how the input lies in memory,
  // so each tricky value meets different neighbours.
  for (size_t from = 0; from < 5; ++from) {
    // Each length from 0 to 16, then steps of 37: 53, 90, 127, 164, 201. Divided by four, these
    // leave 1, 2, 3, 0 and 1, so remainders of each size also follow long runs.
    for (size_t count = 0; from + count <= in.size(); count += count < 16 ? 1 : 37) {
      // Two bytes more than the output needs, filled with a marker that shows an overrun.
      std::vector<uint8_t> bytes(2 * count + 2, 0xAB);
      engine::FloatsToPcm16(in.data() + from, count, bytes.data());
      for (size_t k = 0; k < count; ++k) {
        // Made unsigned first, so that the shift yields the plain high byte: -1 becomes 0xFFFF and
        // must be stored as FF FF.
        const auto u = static_cast<uint16_t>(FloatToPcm16(in[from + k]));
        ASSERT_EQ(bytes[2 * k], u & 0xFF) << "from " << from << ", " << count << " samples, sample " << k;
        ASSERT_EQ(bytes[2 * k + 1], u >> 8) << "from " << from << ", " << count << " samples, sample " << k;
      }
      EXPECT_EQ(bytes[2 * count], 0xAB) << "nothing written past the end";
    }
  }
}

}  // namespace
