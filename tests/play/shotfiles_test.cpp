// The temporary shot files (header, index entries, appending, removing, reading back) and the
// 133-byte shot header: byte positions worked out by hand from the layouts, round trips, and
// files cut at every length or garbled, which must give a clear error and never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "play/savefolders.h"
#include "play/shotfiles.h"
#include "support/process.h"

namespace {

namespace fsys = std::filesystem;

// The text from ReadFile is turned into unsigned bytes here, so a stored 0xEE compares as 238 and
// not as a negative char.
std::vector<u8> ReadAll(const fsys::path& path) {
  const std::string s = testsupport::ReadFile(path.string());
  return {s.begin(), s.end()};
}

void WriteAll(const fsys::path& path, const std::vector<u8>& bytes) {
  testsupport::WriteFile(path.string(), std::string(bytes.begin(), bytes.end()));
}

// Byte i is seed + 7i modulo 256, so Pattern(150, 1) starts 1, 8, 15. Because 7 is odd, no value
// repeats within 256 bytes, and two patterns with different seeds differ at every index. Data read
// from a wrong offset or from another shot therefore does not compare equal.
std::vector<u8> Pattern(std::size_t size, u8 seed) {
  std::vector<u8> v(size);
  for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<u8>(seed + i * 7);
  return v;
}

// Each test runs with a temporary folder as its working directory, because the paths used here,
// such as SAVED/TEMP, are relative.
class ShotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fsys::current_path();
    // This has to come before SavCreateFolders, or the folders would be made in the directory the
    // test program was started from.
    fsys::current_path(folder_.path());
    ASSERT_EQ(SavCreateFolders(), kErrNone);
  }
  // The members outlive TearDown, so the process has already left the folder when folder_ is
  // destroyed.
  void TearDown() override { fsys::current_path(previous_); }
  // The number is padded to five digits: player 3 gives SAVED/TEMP/PLR00003.TMP. The largest u16,
  // 65535, still has five digits, so the name takes 13 characters with its ending zero and fits
  // the buffer.
  static fsys::path File(u16 player) {
    char name[16];
    std::snprintf(name, sizeof name, "PLR%05u.TMP", static_cast<unsigned>(player));
    return fsys::path("SAVED/TEMP") / name;
  }
  testsupport::TempFolder folder_;
  fsys::path previous_;
};

// ---- layouts ------------------------------------------------------------------------------

TEST(ShotTempHeaderLayout, FieldsLieWhereTheLayoutPutsThem) {
  ShotTempHeader h;
  // Index 0 is hole 1 and index 17 is hole 18, so the first and last elements of each array pin
  // down both ends of its range.
  h.blockSize[0] = 0x11223344;
  h.blockOffset[0] = 224;
  h.blockSize[17] = 0x01020304;
  h.blockOffset[17] = 0x0A0B0C0D;
  h.shots[0] = 0x1234;
  h.shots[17] = 0xBEEF;
  std::array<u8, kShotTempHeaderSize> b{};
  // Filling with a value other than zero proves that the encoder writes the unused bytes itself:
  // any byte it skipped would still be 0xEE in the check of 182 to 223.
  b.fill(0xEE);
  EncodeShotTempHeader(h, b);
  // Hole h's size at 2 + 8(h-1), its offset at 6 + 8(h-1), its count at 146 + 2(h-1).
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[1], 0x01);
  EXPECT_EQ(b[2], 0x44);
  EXPECT_EQ(b[5], 0x11);
  EXPECT_EQ(b[6], 224);
  EXPECT_EQ(b[2 + 8 * 17], 0x04);
  EXPECT_EQ(b[6 + 8 * 17], 0x0D);
  // The high byte of hole 18's offset is at 9 + 136 = 145, directly before the counts at 146.
  // Those take 18 x 2 bytes and end at 181.
  EXPECT_EQ(b[9 + 8 * 17], 0x0A);
  EXPECT_EQ(b[146], 0x34);
  EXPECT_EQ(b[147], 0x12);
  EXPECT_EQ(b[146 + 34], 0xEF);
  EXPECT_EQ(b[146 + 35], 0xBE);
  for (std::size_t i = 182; i < 224; ++i) EXPECT_EQ(b[i], 0) << i;

  ShotTempHeader back;
  ASSERT_EQ(DecodeShotTempHeader(b, &back), kErrNone);
  EXPECT_EQ(back.blockSize, h.blockSize);
  EXPECT_EQ(back.blockOffset, h.blockOffset);
  EXPECT_EQ(back.shots, h.shots);
}

TEST(ShotTempHeaderLayout, ShortOrForeignHeadersGive90) {
  std::array<u8, kShotTempHeaderSize> b{};
  EncodeShotTempHeader(ShotTempHeader{}, b);
  ShotTempHeader out;
  // Each length from 0 to 223 is tried, so even a header that lacks only unused bytes at its end
  // is refused.
  for (std::size_t cut = 0; cut < b.size(); ++cut) {
    EXPECT_EQ(DecodeShotTempHeader(std::span<const u8>(b.data(), cut), &out), 90) << cut;
  }
  // The length is right again here, so the refusal can only come from the changed second byte of
  // the mark.
  b[1] = 0x02;
  EXPECT_EQ(DecodeShotTempHeader(b, &out), 90);
}

TEST(ShotIndexEntryLayout, ThreeLittleEndianWords) {
  std::array<u8, kShotIndexEntrySize> b{};
  // The members are given in the order size, offset, kind, which is also their order in the file.
  EncodeShotIndexEntry({0x00000105, 0x0A0B0C0D, 10}, b);
  const std::array<u8, 12> expected = {0x05, 0x01, 0, 0, 0x0D, 0x0C, 0x0B, 0x0A, 10, 0, 0, 0};
  EXPECT_EQ(b, expected);
  const ShotIndexEntry e = DecodeShotIndexEntry(b);
  EXPECT_EQ(e.size, 0x105u);
  EXPECT_EQ(e.offset, 0x0A0B0C0Du);
  EXPECT_EQ(e.kind, 10u);
}

TEST(ShotHeaderLayout, FieldsLieWhereTheLayoutPutsThem) {
  ShotHeader h;
  const std::string name(32, 'N');  // fills its field: no ending zero in the file
  std::copy(name.begin(), name.end(), h.playerName.begin());
  std::snprintf(h.courseName.data(), h.courseName.size(), "%s", "Pine Ridge");
  h.courseNumber = 0x0203;
  h.handicapKind = 4;
  h.windSlider = 0x0506;
  h.gustSlider = 0x0708;
  h.swingSlider = 0x090A;
  h.startToPin = 0x00640000;  // 100.0 m in 16.16
  // A negative value shows that the distance is stored and read back as signed: all four of its
  // bytes are 0xFF.
  h.restToPin = -1;
  h.shotLength = 0x12345678;
  h.hole = 17;
  h.club = 9;
  h.start = {0x11, -2, 0x33};
  h.aimScreenX = 320;
  h.lie = 0x0B0C;
  h.shotSetting = 0x0D0E;
  h.savedAt = 0x5F5E1000;
  h.handFlags = 3;
  h.golfer = 11;
  h.detail12 = 12;
  h.strokesBefore = 2;
  std::array<u8, kShotHeaderSize> b{};
  b.fill(0xEE);
  EncodeShotHeader(h, b);
  EXPECT_EQ(b[0], 1);  // 769 = bytes 1, 3
  EXPECT_EQ(b[1], 3);
  EXPECT_EQ(b[2], 'N');
  EXPECT_EQ(b[33], 'N');
  EXPECT_EQ(b[34], 'P');
  EXPECT_EQ(b[44], 0);  // after "Pine Ridge" (10 characters), zero-padded
  EXPECT_EQ(ReadLeU16(&b[54]), 0x0203);
  // From here on several fields start at odd positions, such as 57 and 63, so they are read byte
  // by byte with the ReadLe helpers and not through a cast pointer.
  EXPECT_EQ(b[56], 4);
  EXPECT_EQ(ReadLeU16(&b[57]), 0x0506);
  EXPECT_EQ(ReadLeU16(&b[59]), 0x0708);
  EXPECT_EQ(ReadLeU16(&b[61]), 0x090A);
  EXPECT_EQ(ReadLeI32(&b[63]), 0x00640000);
  EXPECT_EQ(ReadLeI32(&b[67]), -1);
  EXPECT_EQ(ReadLeI32(&b[71]), 0x12345678);
  EXPECT_EQ(b[75], 17);
  EXPECT_EQ(b[76], 9);
  EXPECT_EQ(ReadLeI32(&b[77]), 0x11);
  EXPECT_EQ(ReadLeI32(&b[81]), -2);
  EXPECT_EQ(ReadLeI32(&b[85]), 0x33);
  EXPECT_EQ(ReadLeU16(&b[89]), 320);
  EXPECT_EQ(ReadLeU16(&b[91]), 0x0B0C);
  // The lie takes bytes 91 and 92, the shot setting 95 and 96, and the saved time starts at 98.
  // These positions cannot be found by adding up the sizes of the fields set here.
  EXPECT_EQ(ReadLeU16(&b[95]), 0x0D0E);
  EXPECT_EQ(ReadLeU32(&b[98]), 0x5F5E1000u);
  EXPECT_EQ(b[102], 3);
  EXPECT_EQ(b[103], 11);
  EXPECT_EQ(b[104], 12);
  EXPECT_EQ(b[105], 2);
  for (std::size_t i = 106; i < 133; ++i) EXPECT_EQ(b[i], 0) << i;

  ShotHeader back;
  ASSERT_EQ(DecodeShotHeader(b, &back), kErrNone);
  // The 32 bytes in the file have no zero behind them, so reading the name as a C string works
  // only if the decoded array supplies the ending zero.
  EXPECT_EQ(std::string(back.playerName.data()), name);  // ends at its field
  EXPECT_STREQ(back.courseName.data(), "Pine Ridge");
  EXPECT_EQ(back.courseNumber, h.courseNumber);
  EXPECT_EQ(back.start, h.start);
  EXPECT_EQ(back.restToPin, -1);
  EXPECT_EQ(back.savedAt, h.savedAt);
  EXPECT_EQ(back.strokesBefore, 2);
  EXPECT_EQ(back.lie, h.lie);
  EXPECT_EQ(back.shotSetting, h.shotSetting);
}

TEST(ShotHeaderLayout, CutOrForeignStoredShotsGive90AndTheBlockFollowsTheHeader) {
  // The five bytes behind the header stand for the shot's data block, which SplitStoredShot must
  // hand back apart from the header.
  std::vector<u8> stored(kShotHeaderSize + 5, 0);
  std::array<u8, kShotHeaderSize> b{};
  EncodeShotHeader(ShotHeader{}, b);
  std::copy(b.begin(), b.end(), stored.begin());
  ShotHeader h;
  std::span<const u8> block;
  for (std::size_t cut = 0; cut < kShotHeaderSize; ++cut) {
    EXPECT_EQ(SplitStoredShot(std::span<const u8>(stored.data(), cut), &h, &block), 90) << cut;
  }
  ASSERT_EQ(SplitStoredShot(stored, &h, &block), kErrNone);
  EXPECT_EQ(block.size(), 5u);
  // A stored shot of exactly the header's length is valid and has an empty block; only one byte
  // less makes it an error.
  ASSERT_EQ(SplitStoredShot(std::span<const u8>(stored.data(), kShotHeaderSize), &h, &block),
            kErrNone);
  EXPECT_TRUE(block.empty());
  stored[1] = 4;
  EXPECT_EQ(SplitStoredShot(stored, &h, &block), 90);
}

// ---- the files ----------------------------------------------------------------------------

TEST_F(ShotFiles, TheFirstShotLandsAt224WithItsEntryBehindIt) {
  const std::vector<u8> shot = Pattern(150, 1);
  ASSERT_EQ(SavAppendShotEntry(3, 1, kShotKindPlayed, shot), kErrNone);
  const std::vector<u8> f = ReadAll(File(3));
  ASSERT_EQ(f.size(), 224u + 150 + 12);
  EXPECT_EQ(ReadLeU16(&f[0]), 0x0101);
  EXPECT_EQ(ReadLeU32(&f[2]), 150u + 12);  // hole 1's size, index included
  EXPECT_EQ(ReadLeU32(&f[6]), 224u);
  EXPECT_EQ(ReadLeU16(&f[146]), 1);
  EXPECT_TRUE(std::equal(shot.begin(), shot.end(), f.begin() + 224));
  // The index entry follows the data at 224 + 150 = 374, as size, offset and kind. Its offset is 0
  // although the data lies at 224, so it does not count from the start of the file.
  EXPECT_EQ(ReadLeU32(&f[374]), 150u);
  EXPECT_EQ(ReadLeU32(&f[378]), 0u);
  EXPECT_EQ(ReadLeU32(&f[382]), 0u);
}

TEST_F(ShotFiles, ShotsOfSeveralHolesReadBackWithTheirKinds) {
  const std::vector<u8> a = Pattern(140, 2), b = Pattern(200, 3), c = Pattern(133, 4);
  ASSERT_EQ(SavAppendShotEntry(0, 1, kShotKindPlayed, a), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(0, 1, kShotKindPenalty, b), kErrNone);
  // This one call adds two entries to hole 1, which the cases below read as shots 3 and 4: an
  // empty one of kind 10, then one of kind 5 holding the value 3 as two little-endian bytes.
  ASSERT_EQ(SavWriteDropbackValue(0, 1, 3), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(0, 2, kShotKindDrop, c), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(0, 2, kShotKindNoData, {}), kErrNone);

  struct Case {
    u16 hole, shot;
    u32 kind;
    std::vector<u8> data;
  };
  const std::vector<Case> cases = {
      {1, 1, 0, a}, {1, 2, 2, b}, {1, 3, 10, {}}, {1, 4, 5, {3, 0}}, {2, 1, 4, c}, {2, 2, 3, {}}};
  for (const Case& k : cases) {
    // 99 is none of the expected kinds, so a read that reports success without setting the kind
    // fails the comparison.
    u32 kind = 99;
    std::vector<u8> data;
    ASSERT_EQ(SavReadShotEntry(0, k.hole, k.shot, &kind, &data), kErrNone) << k.hole << k.shot;
    EXPECT_EQ(kind, k.kind) << k.hole << "/" << k.shot;
    EXPECT_EQ(data, k.data) << k.hole << "/" << k.shot;
  }
  // Hole 1's block: 140 + 200 + 0 + 2 bytes of data and four entries; hole 2 follows it.
  const std::vector<u8> f = ReadAll(File(0));
  EXPECT_EQ(ReadLeU32(&f[2]), 342u + 48);
  EXPECT_EQ(ReadLeU16(&f[146]), 4);
  EXPECT_EQ(ReadLeU32(&f[14]), 224u + 390);  // hole 2's offset
  EXPECT_EQ(ReadLeU32(&f[10]), 133u + 24);
  EXPECT_EQ(f.size(), 224u + 390 + 157);

  u32 kind;
  std::vector<u8> data;
  // The two codes tell the failures apart: 83 means that nothing is stored for the hole or the
  // player, 90 that the hole or shot number is out of range. Both numbers count from 1.
  EXPECT_EQ(SavReadShotEntry(0, 3, 1, &kind, &data), 83);  // no shot in hole 3
  EXPECT_EQ(SavReadShotEntry(0, 2, 3, &kind, &data), 90);  // beyond the hole's count
  EXPECT_EQ(SavReadShotEntry(0, 2, 0, &kind, &data), 90);
  EXPECT_EQ(SavReadShotEntry(0, 19, 1, &kind, &data), 90);
  EXPECT_EQ(SavReadShotEntry(1, 1, 1, &kind, &data), 83);  // no file
}

TEST_F(ShotFiles, RemovingTheLastShotShortensOrDeletes) {
  // The only shot of the file: the file goes.
  ASSERT_EQ(SavAppendShotEntry(5, 1, kShotKindPlayed, Pattern(140, 1)), kErrNone);
  ASSERT_EQ(SavRemoveLastShot(5, 1), kErrNone);
  EXPECT_FALSE(fsys::exists(File(5)));
  EXPECT_EQ(SavRemoveLastShot(5, 1), kErrNone);  // nothing to do without a file

  // The last of several: shortened by its size + 12, the rest reads back.
  const std::vector<u8> a = Pattern(140, 1), b = Pattern(160, 9), c = Pattern(135, 5);
  ASSERT_EQ(SavAppendShotEntry(5, 1, kShotKindPlayed, a), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(5, 2, kShotKindPlayed, b), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(5, 2, kShotKindPlayed, c), kErrNone);
  // The size here is 224 + (140 + 12) + (160 + 135 + 2 x 12) = 695 bytes, and removing the last
  // shot brings it to 548.
  const auto before = fsys::file_size(File(5));
  ASSERT_EQ(SavRemoveLastShot(5, 2), kErrNone);
  EXPECT_EQ(fsys::file_size(File(5)), before - 135 - 12);
  u32 kind;
  std::vector<u8> data;
  ASSERT_EQ(SavReadShotEntry(5, 2, 1, &kind, &data), kErrNone);
  EXPECT_EQ(data, b);
  // The code is 90 and not 83 because hole 2 still holds one shot, so the request is merely beyond
  // its count.
  EXPECT_EQ(SavReadShotEntry(5, 2, 2, &kind, &data), 90);
  // A new shot goes where the removed one was.
  ASSERT_EQ(SavAppendShotEntry(5, 2, kShotKindPlayed, c), kErrNone);
  EXPECT_EQ(fsys::file_size(File(5)), before);

  // The hole's only shot while other holes hold shots: its whole block goes.
  ASSERT_EQ(SavRemoveLastShot(5, 2), kErrNone);
  // The removal before this one took the second shot again; this one takes the hole's only
  // remaining shot, and the block goes with it.
  ASSERT_EQ(SavRemoveLastShot(5, 2), kErrNone);
  const std::vector<u8> f = ReadAll(File(5));
  EXPECT_EQ(f.size(), 224u + 140 + 12);
  EXPECT_EQ(ReadLeU32(&f[10]), 0u);  // hole 2: size, offset and count 0
  EXPECT_EQ(ReadLeU32(&f[14]), 0u);
  EXPECT_EQ(ReadLeU16(&f[148]), 0);
  ASSERT_EQ(SavReadShotEntry(5, 1, 1, &kind, &data), kErrNone);
  EXPECT_EQ(data, a);
}

// A file of three holes' shots, then every shorter cut and 300 garbled copies: each read and
// each removal gives 0, 83 or 90, and whatever a read returns lies inside the file.
TEST_F(ShotFiles, CutAndGarbledFilesGiveClearErrors) {
  ASSERT_EQ(SavAppendShotEntry(7, 1, kShotKindPlayed, Pattern(140, 1)), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(7, 1, kShotKindPenalty, Pattern(150, 2)), kErrNone);
  // The block ends worked out below show where the two entries go: the empty one joins hole 1,
  // giving it three, and the two-byte value becomes hole 2's only entry.
  ASSERT_EQ(SavWriteDropbackValue(7, 2, 4), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(7, 3, kShotKindDrop, Pattern(133, 3)), kErrNone);
  const std::vector<u8> good = ReadAll(File(7));

  // Runs every operation on the given bytes for three holes. Shots 1 to 4 go past the real counts
  // (3, 1 and 1), so requests beyond the index are covered as well. The file is written anew
  // before each call, since a removal or an append changes it.
  auto exercise = [&](const std::vector<u8>& bytes, const std::string& what) {
    for (u16 hole = 1; hole <= 3; ++hole) {
      for (u16 shot = 1; shot <= 4; ++shot) {
        WriteAll(File(7), bytes);
        u32 kind = 0;
        std::vector<u8> data;
        const ErrorCode e = SavReadShotEntry(7, hole, shot, &kind, &data);
        EXPECT_TRUE(e == 0 || e == 83 || e == 90) << what << " read " << e;
        // A garbled entry can claim a huge size; a read that believed it would return more bytes
        // than the file has.
        if (e == 0) {
          EXPECT_LE(data.size(), bytes.size()) << what;
        }
      }
      WriteAll(File(7), bytes);
      const ErrorCode r = SavRemoveLastShot(7, hole);
      EXPECT_TRUE(r == 0 || r == 90) << what << " remove " << r;
      // Without this write the append would work on what the removal left, which may be no file at
      // all.
      WriteAll(File(7), bytes);
      const ErrorCode w = SavAppendShotEntry(7, hole, kShotKindPlayed, Pattern(134, 6));
      EXPECT_TRUE(w == 0 || w == 90) << what << " append " << w;
    }
  };
  // A cut of 0 leaves a file that exists but is empty, and that gives 90, not the 83 of a missing
  // file.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<u8> bytes(good.begin(), good.begin() + static_cast<long>(cut));
    WriteAll(File(7), bytes);
    // Block ends worked from the shots above: hole 1 = 224 + 140 + 150 + 0 + 3 x 12 = 550,
    // hole 2 = 550 + 2 + 12 = 564, hole 3 = the file's end. A hole reads only when whole.
    const std::array<std::size_t, 3> ends = {550, 564, good.size()};
    for (u16 hole = 1; hole <= 3; ++hole) {
      u32 kind;
      std::vector<u8> data;
      const ErrorCode e = SavReadShotEntry(7, hole, 1, &kind, &data);
      // With a cut of 560, hole 1 reads and holes 2 and 3 give 90. With a cut of 400, shot 1's
      // data (224 to 363) is complete, yet the read fails because the hole's block is not. Hole 3
      // never reads, as each cut is shorter than the file.
      if (cut >= ends[hole - 1]) {
        EXPECT_EQ(e, 0) << cut << " hole " << hole;
      } else {
        EXPECT_EQ(e, 90) << cut << " hole " << hole;
      }
    }
    if (cut % 3 == 0) exercise(bytes, "cut " + std::to_string(cut));
  }
  // The seed is fixed and the standard defines this generator's output, so each run tests the same
  // 300 copies and a failing copy number can be reproduced.
  std::mt19937 random(29);
  for (int copy = 0; copy < 300; ++copy) {
    std::vector<u8> bytes = good;
    const int flips = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < flips; ++i) {
      // Mostly the header and the indexes, where the sizes and offsets are.
      const std::size_t at = (random() % 2 == 0) ? random() % 224 : random() % bytes.size();
      // The new byte may equal the old one, or land where it does no harm, so exercise has to
      // accept success as well as an error.
      bytes[at] = static_cast<u8>(random());
    }
    exercise(bytes, "copy " + std::to_string(copy));
  }
}

}  // namespace
