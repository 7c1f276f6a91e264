// The 4-bit delta codec, the level tables and the demo data's encoder: hand-worked decoder
// vectors, the tables' numbers, and an encode-decode round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/driver.h"
#include "sounds.h"

namespace {

// Packs codes (-8..7) into bytes, two a byte, low nibble first.
std::vector<u8> Pack(const std::vector<int>& codes) {
  std::vector<u8> bytes((codes.size() + 1) / 2, 0);
  for (size_t i = 0; i < codes.size(); ++i) {
    const u8 nibble = static_cast<u8>(codes[i] & 15);
    bytes[i / 2] |= static_cast<u8>(i % 2 == 0 ? nibble : nibble << 4);
  }
  return bytes;
}

std::vector<i16> Decode(const std::vector<int>& codes, u32* state) {
  const std::vector<u8> bytes = Pack(codes);
  std::vector<i16> out(bytes.size() * 2);
  *state = SndDecodeWords(bytes.data(), static_cast<u32>(bytes.size() / 4), *state, out.data());
  return out;
}

// From state 0 (sample 0, index 0), worked with the step table and the index moves:
//   +7: 0 + 7x1 = 7, index 0+4 = 4;  +7: 7 + 7x2 = 21, index 8;  -7: 21 - 7x4 = -7, index 12;
//   code 8: sample stays -7, index 0;  +1: -7 + 1 = -6, index 0 (clamped);  +4: -6 + 4 = -2,
//   index 1;  -3: -2 - 3x1 = -5, index 0;  +5: -5 + 5 = 0, index 2.
TEST(SoundCodec, HandWorkedWordFromStateZero) {
  u32 state = 0;
  const std::vector<i16> out = Decode({7, 7, -7, -8, 1, 4, -3, 5}, &state);
  EXPECT_EQ(out, (std::vector<i16>{7, 21, -7, -7, -6, -2, -5, 0}));
  EXPECT_EQ(SndCodecSample(state), 0);
  EXPECT_EQ(SndCodecStepIndex(state), 2u);
}

// Code 8 adds nothing and resets the index from anywhere: from index 40 (step 1024) a code 8
// and then +1 adds the step of index 0 (1), not 1024.
TEST(SoundCodec, CodeEightResetsTheStepIndexOnly) {
  u32 state = SndCodecState(1000, 40);
  const std::vector<i16> out = Decode({-8, 1, 0, 0, 0, 0, 0, 0}, &state);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], 1001);
  EXPECT_EQ(SndCodecStepIndex(state), 0u);
}

// No clamping: 32767 + 1 x 28672 (index 59) = 61439, which wraps to 61439 - 65536 = -4097; the
// index moves to 58. Then -7 x 24576 (index 58): -4097 - 172032 = -176129 = -176129 + 3 x 65536
// = 20479, index 58 + 4 = 62, clamped to 60 (step 0): the next codes change nothing, and each
// code of magnitude below 4 lowers the index by one: 7 keeps 60, then 3, 0, 0, 0, 0 end at 55.
TEST(SoundCodec, WrapsModulo65536WithoutClamping) {
  u32 state = SndCodecState(32767, 59);
  const std::vector<i16> out = Decode({1, -7, 7, 3, 0, 0, 0, 0}, &state);
  EXPECT_EQ(out[0], -4097);
  EXPECT_EQ(out[1], 20479);
  EXPECT_EQ(out[2], 20479);
  EXPECT_EQ(out[3], 20479);
  EXPECT_EQ(SndCodecStepIndex(state), 55u);
}

// The demo data's own decoder reads every byte as the game does, code 8 included.
TEST(SoundCodec, TheDataMakersDecoderAgreesOnEveryByte) {
  std::vector<u8> bytes(4096);
  u32 seed = 12345;
  for (u8& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<u8>(seed >> 16);
  }
  std::vector<i16> game(bytes.size() * 2);
  SndDecodeWords(bytes.data(), static_cast<u32>(bytes.size() / 4), SndCodecState(-300, 20), game.data());
  MkCodecState state{-300, 20};
  EXPECT_EQ(MkDecodeDelta(bytes.data(), bytes.size(), &state), game);
}

double SnrDb(const std::vector<i16>& signal, const std::vector<i16>& decoded) {
  double power = 0;
  double noise = 0;
  for (size_t i = 0; i < signal.size(); ++i) {
    const double s = signal[i];
    const double d = decoded[i];
    power += s * s;
    noise += (d - s) * (d - s);
  }
  return 10 * std::log10(power / std::max(noise, 1.0));
}

TEST(SoundCodec, A440HzSineSurvivesEncodingAbove20Db) {
  std::vector<i16> sine(22048);  // a whole number of 8-sample words
  for (size_t i = 0; i < sine.size(); ++i) {
    sine[i] = static_cast<i16>(std::lround(20000 * std::sin(2 * 3.14159265358979 * 440 * i / 22050.0)));
  }
  MkCodecState encoder{0, 0};
  const std::vector<u8> code = MkEncodeDelta(sine.data(), sine.size(), &encoder);
  ASSERT_EQ(code.size(), sine.size() / 2);
  std::vector<i16> decoded(code.size() * 2);
  SndDecodeWords(code.data(), static_cast<u32>(code.size() / 4), 0, decoded.data());
  decoded.resize(sine.size());
  EXPECT_GT(SnrDb(sine, decoded), 20.0);
}

// Full-scale square waves and noise ask for jumps the step table cannot make at once: the
// encoder must neither write code 8 nor let the decoder wrap (a wrap shows as a 65536 jump
// away from the input).
TEST(SoundCodec, TheEncoderNeverWritesCodeEightNorWraps) {
  std::vector<i16> hard(8000);
  u32 seed = 99;
  for (size_t i = 0; i < hard.size(); ++i) {
    seed = seed * 1103515245 + 12345;
    hard[i] = i < 4000 ? ((i / 50) % 2 ? 32767 : -32768) : static_cast<i16>(seed >> 16);
  }
  MkCodecState encoder{0, 0};
  const std::vector<u8> code = MkEncodeDelta(hard.data(), hard.size(), &encoder);
  for (u8 byte : code) {
    ASSERT_NE(byte & 15, 8);
    ASSERT_NE(byte >> 4, 8);
  }
  std::vector<i16> decoded(code.size() * 2);
  SndDecodeWords(code.data(), static_cast<u32>(code.size() / 4), 0, decoded.data());
  MkCodecState check{0, 0};
  std::vector<int> unwrapped;
  for (size_t i = 0; i < code.size() * 2; ++i) {
    const int nibble = (i % 2 == 0) ? code[i / 2] & 15 : code[i / 2] >> 4;
    const int c = nibble < 8 ? nibble : nibble - 16;
    static const int steps[] = {1,    1,    1,    1,    2,    2,    3,    3,     4,     5,     6,     7,
                                8,    10,   12,   14,   16,   20,   24,   28,   32,   40,   48,   56,
                                64,   80,   96,   112,  128,  160,  192,  224,  256,  320,  384,  448,
                                512,  640,  768,  896,  1024, 1280, 1536, 1792, 2048, 2560, 3072, 3584,
                                4096, 5120, 6144, 7168, 8192, 10240, 12288, 14336, 16384, 20480, 24576, 28672, 0};
    static const int adjust[] = {-1, -1, -1, -1, 1, 2, 3, 4};
    check.sample += c * steps[check.index];
    check.index = std::clamp(check.index + adjust[std::abs(c)], 0, 60);
    ASSERT_GE(check.sample, -32768) << "sample " << i;
    ASSERT_LE(check.sample, 32767) << "sample " << i;
    ASSERT_EQ(check.sample, decoded[i]) << "sample " << i;
  }
}

// Volume table: trunc(-20 log10(127 / v) x 100): 127 -> 0, 64 -> trunc(-595.2) = -595, 1 ->
// trunc(-4207.5) = -4207; 0 is -10000. The pan table mirrors it: pan 127 -> +10000.
TEST(SoundLevels, VolumeAndPanTables) {
  EXPECT_EQ(SndVolumeEntry(127), 0);
  EXPECT_EQ(SndVolumeEntry(128), 0);
  EXPECT_EQ(SndVolumeEntry(64), -595);
  EXPECT_EQ(SndVolumeEntry(1), -4207);
  EXPECT_EQ(SndVolumeEntry(0), -10000);
  EXPECT_EQ(SndPanEntry(0), 0);
  EXPECT_EQ(SndPanEntry(127), 10000);
  EXPECT_EQ(SndPanEntry(-127), -10000);
  EXPECT_EQ(SndPanEntry(63), -SndVolumeEntry(64));
  EXPECT_EQ(SndPanEntry(-63), SndVolumeEntry(64));
}

// Width 0.5, balance 0: centre x = 0.5, 128 sqrt(0.5) + 0.5 = 91.01 -> 91 both sides; the ends
// t = trunc(+-127 x 0.5) = +-63, x = 191/256 or 65/256: 128 sqrt(0.746) + 0.5 = 111.06 -> 111
// and 128 sqrt(0.254) + 0.5 = 64.998 -> 64.
TEST(SoundLevels, PanGainsAtTheCentreAndTheEnds) {
  SndBuildPanGains(0.5f, 0.0f);
  i32 left = 0;
  i32 right = 0;
  SndGetPanGains(0, &left, &right);
  EXPECT_EQ(left, 91);
  EXPECT_EQ(right, 91);
  SndGetPanGains(127, &left, &right);
  EXPECT_EQ(left, 64);
  EXPECT_EQ(right, 111);
  SndGetPanGains(-127, &left, &right);
  EXPECT_EQ(left, 111);
  EXPECT_EQ(right, 64);
  SndGetPanGains(-500, &left, &right);  // clamped to -128
  EXPECT_EQ(left, 111);
}

// Pan 0 at volume 127: 91 x 127 / 128 = 90.3 -> 90 both sides; the volume is entry 90 =
// trunc(-20 log10(127/90) x 100) = trunc(-299.1) = -299 and the pan entry 127 = 0. Hard pans give
// (127, 0): r = 0, so the pan is -10000 (the left is louder).
TEST(SoundLevels, AppliedLevels) {
  SndBuildPanGains(0.5f, 0.0f);
  const SndAppliedLevels centre = SndComputeLevels(0, 127, 0);
  EXPECT_EQ(centre.left, 90);
  EXPECT_EQ(centre.right, 90);
  EXPECT_EQ(centre.volume, -299);
  EXPECT_EQ(centre.pan, 0);
  const SndAppliedLevels hardLeft = SndComputeLevels(-5, 127, 1);
  EXPECT_EQ(hardLeft.pan, -10000);
  EXPECT_EQ(hardLeft.volume, 0);
  const SndAppliedLevels hardRight = SndComputeLevels(5, 127, 1);
  EXPECT_EQ(hardRight.pan, 10000);
  // Full left, soft: left 111 x 127/128 = 110, right 64 x 127/128 = 63; r = 63 x 127 / 110 = 72,
  // entry 72 = trunc(-20 log10(1.7639) x 100) = trunc(-492.9) = -492, kept negative since the
  // left is louder.
  const SndAppliedLevels left = SndComputeLevels(-127, 127, 0);
  EXPECT_EQ(left.left, 110);
  EXPECT_EQ(left.right, 63);
  EXPECT_EQ(left.pan, -492);
  EXPECT_EQ(SndComputeLevels(127, 127, 0).pan, 492);
  EXPECT_EQ(SndComputeLevels(0, 0, 0).volume, -10000);
}

}  // namespace
