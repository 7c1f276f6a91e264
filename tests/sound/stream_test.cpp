// The streamed voice in manual mode: the ring refilled chunk by chunk, passes, the end of a
// once-only stream, chaining, and damaged .am4 files.
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors.h"
#include "sounds.h"
#include "soundfixture.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

u32 Le32(const std::string& b, size_t at) {
  return u32{static_cast<u8>(b[at])} | u32{static_cast<u8>(b[at + 1])} << 8 | u32{static_cast<u8>(b[at + 2])} << 16 |
         u32{static_cast<u8>(b[at + 3])} << 24;
}

// The samples of one pass of an .am4 file, every chunk decoded from state 0.
std::vector<i16> DecodeFile(const std::string& file) {
  const u32 count0 = static_cast<u8>(file[4]) | static_cast<u8>(file[5]) << 8;
  const u32 count1 = static_cast<u8>(file[6]) | static_cast<u8>(file[7]) << 8;
  const u32 size0 = Le32(file, 8);
  const u32 size1 = Le32(file, 12);
  std::vector<i16> out;
  size_t at = 16;
  for (u32 k = 0; k < count0 + count1; ++k) {
    const u32 size = k < count0 ? size0 : size1;
    std::vector<i16> chunk((size - 4) * 2);
    SndDecodeWords(reinterpret_cast<const u8*>(file.data()) + at + 4, (size - 4) / 4, 0, chunk.data());
    out.insert(out.end(), chunk.begin(), chunk.end());
    at += size;
  }
  return out;
}

std::vector<int16_t> Sine(size_t count, double hz, double amplitude) {
  std::vector<int16_t> pcm(count);
  for (size_t i = 0; i < count; ++i) {
    pcm[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979 * hz * i / 44100.0)));
  }
  return pcm;
}

class SoundStream : public soundtest::SoundTest {
 protected:
  uint32_t OutputRate() const override { return 44100; }
  void SetUp() override {
    SoundTest::SetUp();
    SndSetStreamFormat(44100, 6);
    std::filesystem::create_directory("tunes");
  }
  // Feeds, then renders `frames`, until `total` frames are collected (left channel).
  std::vector<int16_t> Play(size_t total, uint32_t frames = 11025) {
    std::vector<int16_t> left;
    while (left.size() < total) {
      SndFeedStream();
      const std::vector<int16_t> out = Render(frames);
      for (size_t i = 0; i < out.size(); i += 2) {
        EXPECT_EQ(out[i], out[i + 1]);  // centred
        left.push_back(out[i]);
      }
    }
    left.resize(total);
    return left;
  }
  // How far the output differs from `expected` (repeated `times`) at `gain`.
  static int WorstDifference(const std::vector<int16_t>& out, const std::vector<i16>& expected, float gain,
                             size_t from = 0) {
    int worst = 0;
    for (size_t i = from; i < out.size(); ++i) {
      const int want = static_cast<int>(std::lround(static_cast<float>(expected[i % expected.size()]) * gain));
      worst = std::max(worst, std::abs(out[i] - want));
    }
    return worst;
  }
};

// The start-up music is longer than half the ring: played twice through, it passes the ring's
// end, and the output is the decoded file twice in a row at the stream volume. Options 13 at
// 127 and 16 at 100: level 100, trunc(-20 log10(127/100) x 100) = -207 hundredths of a decibel.
TEST_F(SoundStream, TheStartupMusicPlaysPastTheRingsEndWithoutAGap) {
  OptSetOption(16, 100);
  const std::vector<i16> once = DecodeFile(ReadFile(soundtest::DemoSfx("4b.am4")));
  ASSERT_GT(once.size() * 2 * 2, size_t{kSndRingBytes});
  SndPlayStreamFile("sfx\\4b.am4", 1, 1, 1);
  ASSERT_EQ(SndViewStream().volume, -207);
  const std::vector<int16_t> out = Play(once.size() * 2);
  EXPECT_EQ(WorstDifference(out, once, static_cast<float>(aud::GainOfVolume(-207))), 0);
  EXPECT_EQ(SndViewStream().passesLeft, -1);
}

// A file of one part-0 chunk and no part 1 repeats that chunk, rewound each time, seamlessly.
TEST_F(SoundStream, AOneChunkFileLoops) {
  const u32 chunk = 4 + 4 * 1000;  // 8000 samples
  const std::vector<uint8_t> file = MkEncodeStream(Sine(8000, 441, 9000), chunk, {}, 0);
  WriteFile("tunes/one.am4", std::string(file.begin(), file.end()));
  const std::vector<i16> once = DecodeFile(ReadFile("tunes/one.am4"));
  ASSERT_EQ(once.size(), 8000u);
  SndPlayStreamFile("tunes\\one.am4", 1, 1, 0);
  const std::vector<int16_t> out = Play(8000 * 5, 3000);
  EXPECT_EQ(WorstDifference(out, once, 1.0f), 0);
}

// Once only: the output is the file, then silence, and the stream stops once the cursor has
// passed the end. With chunks of 200000 decoded bytes the sixth starts at 1000000 and is split
// over the ring's end, so the end lies behind the cursor when it is read: the stop waits until
// the cursor has wrapped too. Three chunks of the same size end inside the ring.
TEST_F(SoundStream, AOnceOnlyStreamStopsAtItsEnd) {
  for (u32 chunks : {3u, 6u}) {
    SCOPED_TRACE(chunks);
    const u32 size = 50004;  // 4 x 50004 - 16 = 200000 bytes
    const std::vector<uint8_t> file = MkEncodeStream(Sine(100000 * chunks, 300, 6000), size, {}, 0);
    WriteFile("tunes/once.am4", std::string(file.begin(), file.end()));
    const std::vector<i16> once = DecodeFile(ReadFile("tunes/once.am4"));
    ASSERT_EQ(once.size(), 100000u * chunks);
    SndPlayStreamFile("tunes\\once.am4", 1, 0, 1);
    bool sawWrapFlag = false;
    std::vector<int16_t> exact;
    while (SndViewStream().ring != nullptr && exact.size() < once.size() + 88200) {
      SndFeedStream();
      if (SndViewStream().passesLeft == 0 && SndViewStream().endWrap) sawWrapFlag = true;
      const std::vector<int16_t> block = Render(4410);
      for (size_t i = 0; i < block.size(); i += 2) exact.push_back(block[i]);
    }
    EXPECT_EQ(SndViewStream().ring, nullptr) << "the stream did not stop";
    ASSERT_GE(exact.size(), once.size());
    EXPECT_LE(exact.size(), once.size() + 44100 + 4410) << "stopped late";
    std::vector<int16_t> played(exact.begin(), exact.begin() + static_cast<std::ptrdiff_t>(once.size()));
    EXPECT_EQ(WorstDifference(played, once, 1.0f), 0);
    for (size_t i = once.size(); i < exact.size(); ++i) ASSERT_EQ(exact[i], 0) << "frame " << i;
    EXPECT_EQ(sawWrapFlag, chunks == 6);
  }
}

// Chaining: in the middle of a pass the call returns 0 and changes nothing; at the boundary the
// new file follows the old one's last chunk.
TEST_F(SoundStream, ChainingWaitsForThePassBoundary) {
  SndPlayStreamFile("sfx\\4b.am4", 1, 1, 1);
  const SndStreamView before = SndViewStream();
  ASSERT_EQ(before.part, 0u);
  ASSERT_EQ(before.chunksRead, 1u);
  i32 distance = -1;
  EXPECT_EQ(SndQueueStreamFile("sfx\\test_mus.am4", 0, &distance), 0);
  EXPECT_EQ(distance, -1);
  EXPECT_EQ(SndViewStream().writePosition, before.writePosition);
  EXPECT_EQ(SndViewStream().chunksRead, 1u);
  // Feed to the boundary: 4b.am4's chunks all read.
  for (int i = 0; i < 40 && !(SndViewStream().part == 0 && SndViewStream().chunksRead == 0); ++i) {
    SndFeedStream();
    Render(22050);
  }
  ASSERT_EQ(SndViewStream().chunksRead, 0u);
  u32 play = 0;
  aud::GetCurrentPosition(SndViewStream().ring, &play, nullptr);
  const u32 write = SndViewStream().writePosition;
  EXPECT_EQ(SndQueueStreamFile("sfx\\test_mus.am4", 0, &distance), 1);
  EXPECT_EQ(distance, static_cast<i32>((write >= play ? write - play : write + kSndRingBytes - play) / 4));
  EXPECT_EQ(SndViewStream().passesLeft, 1);
}

// Option 21 off: the music loads but nothing is heard and feeding does nothing.
TEST_F(SoundStream, MusicOffStaysSilent) {
  OptSetOption(21, 0);
  SndPlayStreamFile("sfx\\4b.am4", 1, 1, 1);
  EXPECT_TRUE(SndViewStream().open);
  const u32 write = SndViewStream().writePosition;
  for (int i = 0; i < 5; ++i) {
    SndFeedStream();
    for (int16_t sample : Render(4410)) ASSERT_EQ(sample, 0);
  }
  EXPECT_EQ(SndViewStream().writePosition, write);
  EXPECT_EQ(SndQueueStreamFile("sfx\\test_mus.am4", 0, nullptr), 1);  // nothing to do
}

std::string Header(u32 magic, u32 count0, u32 count1, u32 size0, u32 size1) {
  std::string h(16, '\0');
  auto put = [&](size_t at, u32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<char>(v >> (8 * i));
  };
  put(0, magic, 4);
  put(4, count0, 2);
  put(6, count1, 2);
  put(8, size0, 4);
  put(12, size1, 4);
  return h;
}

// Headers that cannot describe a playable stream are treated as a wrong magic: nothing plays.
TEST_F(SoundStream, DamagedHeadersPlayNothing) {
  struct Case {
    const char* name;
    std::string file;
    bool plays;
  };
  const std::string body(40000, '\x11');
  const std::vector<Case> cases = {
      {"good", Header(kSndStreamMagic, 2, 1, 1000, 800) + body, true},
      {"wrong magic", Header(0x0A3B1E28, 2, 1, 1000, 800) + body, false},
      {"no part-0 chunks", Header(kSndStreamMagic, 0, 1, 1000, 800) + body, false},
      {"size not a multiple of 4", Header(kSndStreamMagic, 2, 0, 1002, 0) + body, false},
      {"size 4", Header(kSndStreamMagic, 2, 0, 4, 0) + body, false},
      {"size 0", Header(kSndStreamMagic, 2, 0, 0, 0) + body, false},
      {"chunk bigger than the ring", Header(kSndStreamMagic, 1, 0, 262152, 0) + body, false},
      {"size 0xFFFFFFFC", Header(kSndStreamMagic, 1, 0, 0xFFFFFFFC, 0) + body, false},
      {"part-1 chunk larger", Header(kSndStreamMagic, 1, 1, 1000, 1004) + body, false},
      {"part-1 size odd", Header(kSndStreamMagic, 1, 1, 1000, 999) + body, false},
      {"part-1 size unused", Header(kSndStreamMagic, 1, 0, 1000, 99999) + body, true},
      {"body missing", Header(kSndStreamMagic, 3, 0, 1000, 0), true},
  };
  for (const Case& c : cases) {
    WriteFile("tunes/case.am4", c.file);
    SndPlayStreamFile("tunes\\case.am4", 1, 1, 1);
    EXPECT_EQ(SndViewStream().ring != nullptr, c.plays) << c.name;
    for (int i = 0; i < 3; ++i) {
      SndFeedStream();
      Render(20000);
    }
    SndStopStream();
  }
  // A file that cannot be opened plays nothing either.
  SndPlayStreamFile("tunes\\missing.am4", 1, 1, 1);
  EXPECT_EQ(SndViewStream().ring, nullptr);
}

TEST_F(SoundStream, AShortHeaderIsFatal) {
  WriteFile("tunes/short.am4", Header(kSndStreamMagic, 1, 0, 1000, 0).substr(0, 15));
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        SndPlayStreamFile("tunes\\short.am4", 1, 1, 1);
      },
      ::testing::ExitedWithCode(78), "");
  EXPECT_EQ(ReadFile("error.txt"), "Error reading ambient sound file.");
}

// 300 garbled copies of a small two-part stream, played, fed and chained: never a crash.
TEST_F(SoundStream, GarbledCopiesNeverCrash) {
  const std::vector<uint8_t> made = MkEncodeStream(Sine(30000, 500, 8000), 4 + 4 * 1500, Sine(9000, 700, 8000), 4 + 4 * 1000);
  const std::string original(made.begin(), made.end());
  u32 seed = 77;
  auto next = [&] {
    seed = seed * 1664525 + 1013904223;
    return seed >> 8;
  };
  for (int copy = 0; copy < 300; ++copy) {
    std::string file = original;
    if (copy % 3 == 0) {
      for (int i = 0; i < 6; ++i) file[next() % file.size()] = static_cast<char>(next());
    } else if (copy % 3 == 1) {
      file.resize(16 + next() % (file.size() - 16));
    } else {
      file[4 + next() % 12] = static_cast<char>(next());
    }
    WriteFile("tunes/garbled.am4", file);
    SndPlayStreamFile("tunes\\garbled.am4", 1, copy % 2, copy % 4 < 2);
    for (int i = 0; i < 4; ++i) {
      SndFeedStream();
      Render(8000);
    }
    SndQueueStreamFile("tunes\\garbled.am4", 1, nullptr);
    SndFeedStream();
    SndStopStream();
  }
}

}  // namespace
