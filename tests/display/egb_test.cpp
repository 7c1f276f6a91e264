/*
 * Checks the EGB loaders by encoding small generated pictures in memory, writing them to disk,
 * loading them back and comparing the result pixel by pixel with the source. EgbLoadPicture takes
 * frame sets and returns one block of pixels, with the caller's header array carrying the wanted
 * depth in and the file's header out. EgbLoadPictureRecord takes single pictures and fills a
 * record that also describes a mask or key colour. The last test feeds both loaders damaged files.
 * Each test frees what it loads.
 */
#include "display/egb.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/memory.h"
#include "display/picture.h"
#include "pictures.h"
#include "picturesupport.h"
#include "support/process.h"

namespace {

using picturetest::Bytes;
using picturetest::Pattern;
using picturetest::PictureTest;
using picturetest::ReleasePicture;
using picturetest::UseScreenFormat;
using picturetest::WantBytes;
using picturetest::Word;

using EgbTest = PictureTest;

std::vector<MkImage> Strip(int width, int height, int frames) {
  std::vector<MkImage> strip;
  for (int f = 0; f < frames; ++f) {
    MkImage frame = Pattern(width, height);
    // With f * 60 the first pixels differ by 0, 60, 120, so frames returned in the wrong order
    // show up. The cast wraps from the sixth frame on (300 becomes 44).
    frame.Set(0, 0, static_cast<uint8_t>(f * 60), 1, 2);  // tell the frames apart
    strip.push_back(frame);
  }
  return strip;
}

TEST_F(EgbTest, AFrameSetOfTheWantedSizeIsCopiedWithoutItsPrefixes) {
  const std::vector<MkImage> strip = Strip(3, 2, 3);
  MkEgbOptions options;
  options.gap = 5;
  const std::vector<uint8_t> file = MkEncodeEgb(strip, options);
  u8 header[kEgbHeaderSize] = {};
  // On the way in, byte 3 holds the bytes per pixel the caller wants; on return the whole array
  // holds the file's own header.
  header[3] = 3;
  MemHandle pixels = 0;
  ASSERT_EQ(EgbLoadPicture(Write("s.egb", file).c_str(), &pixels, header), kErrNone);
  EXPECT_EQ(std::vector<uint8_t>(header, header + 24), std::vector<uint8_t>(file.begin(), file.begin() + 24));
  // The frames lie back to back with no gap bytes between them: 3 x 2 pixels x 3 frames x 3 bytes
  // is 54. Frame 1, pixel 4 is therefore pixel 10 overall and starts at byte 30.
  const std::vector<uint8_t> got = Bytes(pixels, 3 * 2 * 3 * 3);
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < 6; ++i) {
      const uint8_t* p = strip[f].At(i % 3, i / 3);
      ASSERT_EQ(got[(f * 6 + i) * 3], p[2]);
      ASSERT_EQ(got[(f * 6 + i) * 3 + 2], p[0]);
    }
  }
  // The block has to be charged to the image reader's memory ID, not merely be allocated.
  u8 owner = 0;
  MemGetMemoryID(pixels, &owner);
  EXPECT_EQ(owner, MID_IMGRD);
  MemFreeMemory(&pixels);
}

// The same files read on a 5-6-5 and on a 5-5-5 screen: each gets its own packing.
TEST_F(EgbTest, ConversionFollowsTheScreensFormat) {
  const std::vector<MkImage> strip = Strip(4, 3, 2);
  const std::string stored24 = Write("t.egb", MkEncodeEgb(strip, {}));
  for (const u32 greenBits : {16u, 15u}) {
    UseScreenFormat(2, greenBits, 4);
    u8 header[kEgbHeaderSize] = {};
    header[3] = 2;
    MemHandle pixels = 0;
    ASSERT_EQ(EgbLoadPicture(stored24.c_str(), &pixels, header), kErrNone);
    const std::vector<uint8_t> got = Bytes(pixels, 4 * 3 * 2 * 2);
    for (int i = 0; i < 24; ++i) {
      // i runs through both 12-pixel frames: 17 is frame 1, column 1, row 1.
      const uint8_t* p = strip[i / 12].At(i % 4, (i % 12) / 4);
      ASSERT_EQ(Word(got, i), greenBits == 15 ? MkPack555(p[0], p[1], p[2]) : MkPack565(p[0], p[1], p[2]));
    }
    MemFreeMemory(&pixels);

    // Stored as that screen's 16-bit pixels and widened to 24 bits.
    MkEgbOptions options;
    options.bytesPerPixel = 2;
    options.pack555 = greenBits == 15;
    const std::string stored16 = Write("u.egb", MkEncodeEgb(strip, options));
    // The first load overwrote the header, so the wanted depth must be set again before the array
    // is reused.
    header[3] = 3;
    ASSERT_EQ(EgbLoadPicture(stored16.c_str(), &pixels, header), kErrNone);
    const std::vector<uint8_t> wide = Bytes(pixels, 24 * 3);
    for (int i = 0; i < 24; ++i) {
      const uint8_t* p = strip[i / 12].At(i % 4, (i % 12) / 4);
      // Widening leaves the lost low bits at zero instead of repeating the high ones: 60 comes
      // back as 56, and 255 as 248. Only green on a 5-6-5 screen keeps six bits.
      ASSERT_EQ(wide[i * 3 + 2], p[0] & 0xF8);
      ASSERT_EQ(wide[i * 3 + 1], p[1] & (greenBits == 15 ? 0xF8 : 0xFC));
      ASSERT_EQ(wide[i * 3], p[2] & 0xF8);
    }
    MemFreeMemory(&pixels);
  }
}

TEST_F(EgbTest, AFrameLargerThanOnePieceIsConvertedWhole) {
  const std::vector<MkImage> strip = Strip(120, 100, 2);  // 12000 pixels a frame
  u8 header[kEgbHeaderSize] = {};
  header[3] = 2;
  MemHandle pixels = 0;
  ASSERT_EQ(EgbLoadPicture(Write("l.egb", MkEncodeEgb(strip, {})).c_str(), &pixels, header), kErrNone);
  const std::vector<uint8_t> got = Bytes(pixels, 24000 * 2);
  // The samples sit on both sides of pixel 10000 and of the frame boundary at 12000, where a
  // conversion done in pieces could skip or repeat pixels. Pixel 10000 is column 40, row 83 of
  // frame 0.
  for (const int i : {0, 9999, 10000, 11999, 12000, 23999}) {
    const uint8_t* p = strip[i / 12000].At((i % 12000) % 120, (i % 12000) / 120);
    EXPECT_EQ(Word(got, i), MkPack565(p[0], p[1], p[2])) << i;
  }
  MemFreeMemory(&pixels);
}

TEST_F(EgbTest, TransparentAnimatedFramesEndTheProgram) {
  MkEgbOptions options;
  options.flags = 8;
  const std::string path = Write("a.egb", MkEncodeEgb(Strip(2, 2, 2), options));
  // The loader ends the process here instead of returning an error, so it runs in a child process.
  // Redirecting stdout there leaves the test runner's own output alone.
  EXPECT_EXIT(
      {
        u8 header[kEgbHeaderSize] = {};
        header[3] = 2;
        MemHandle pixels = 0;
        std::freopen("out.txt", "w", stdout);
        EgbLoadPicture(path.c_str(), &pixels, header);
      },
      ::testing::ExitedWithCode(kErrFreeText), "");
  // The child's memory is gone by now, so its message can only be checked through the file it
  // left.
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Transparent animated EGB files aren't handled yet");
}

TEST_F(EgbTest, ASinglePictureWithAMaskOrAKeyColour) {
  const MkImage image = Pattern(5, 4);
  MkEgbOptions masked;
  masked.flags = kEgbFlagMask;
  masked.gap = 7;
  PictureRecord record = WantBytes(2);
  ASSERT_EQ(EgbLoadPictureRecord(Write("m.egb", MkEncodeEgb({&image, 1}, masked)).c_str(), &record), kErrNone);
  EXPECT_EQ(record.width, 5);
  EXPECT_EQ(record.height, 4);
  EXPECT_EQ(record.extra, kPicExtraMask);
  // The format still reports 3 bytes although 2 were asked for and delivered: 20 pixels fill 40
  // bytes. Don't size the pixel block from it.
  EXPECT_EQ(PicGetFormatBytes(record.format), 3);
  const std::vector<uint8_t> pixels = Bytes(record.pixels, 40);
  const std::vector<uint8_t> mask = Bytes(record.mask, 20);
  for (int i = 0; i < 20; ++i) {
    const uint8_t* p = image.At(i % 5, i / 5);
    ASSERT_EQ(Word(pixels, i), MkPack565(p[0], p[1], p[2]));
    ASSERT_EQ(mask[i], p[3]);
  }
  // Release before the record is assigned again below, or its handles would be lost.
  ReleasePicture(record);

  MkEgbOptions keyed;
  keyed.flags = kEgbFlagKey;
  keyed.keyColour = 0x5A;
  record = WantBytes(3);
  ASSERT_EQ(EgbLoadPictureRecord(Write("k.egb", MkEncodeEgb({&image, 1}, keyed)).c_str(), &record), kErrNone);
  EXPECT_EQ(record.extra, kPicExtraKey);
  // With a key colour, mask holds the colour value itself and not a memory handle, so extra must
  // be looked at first.
  EXPECT_EQ(record.mask, 0x5A);
  EXPECT_EQ(Bytes(record.pixels, 3), (std::vector<uint8_t>{image.At(0, 0)[2], image.At(0, 0)[1], image.At(0, 0)[0]}));
  ReleasePicture(record);
}

TEST_F(EgbTest, TruncatedAndGarbledFilesAreRefused) {
  const MkImage image = Pattern(3, 2);
  MkEgbOptions masked;
  masked.flags = kEgbFlagMask;
  const std::vector<uint8_t> single = MkEncodeEgb({&image, 1}, masked);
  const std::vector<uint8_t> strip = MkEncodeEgb(Strip(3, 2, 2), {});
  // Takes the file by value, so the good original stays intact and calls can be nested. The value
  // is written low byte first: 1000 over 4 bytes becomes E8 03 00 00.
  auto with = [](std::vector<uint8_t> file, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return file;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // Each case spoils header fields of an otherwise good file. 0x7FFFFFF0 lies so near the signed
  // 32-bit limit that adding 16 passes it, and a width of 60000 asks for far more bytes than the
  // file has.
  const Case recordCases[] = {
      {"gap past the end", with(single, 16, 1000, 4)},
      {"end before start", with(with(single, 16, 30, 4), 20, 10, 4)},
      {"end too soon for the rows", with(single, 20, 10, 4)},
      {"end past the file", with(single, 20, 0x7FFFFFF0u, 4)},
      {"zero width", with(single, 8, 0, 2)},
      {"one byte a pixel", with(single, 3, 1, 1)},
      {"wide picture", with(single, 8, 60000, 2)},
  };
  for (const Case& c : recordCases) {
    PictureRecord record = WantBytes(2);
    EXPECT_EQ(EgbLoadPictureRecord(Write("bad.egb", c.file).c_str(), &record), kErrBadPicture) << c.what;
    // Released even after a refusal, so a failed load must leave the record fit for release.
    ReleasePicture(record);
  }
  // A gap of 0xFFFFFFFF wraps to 0 in 32 bits when 1 is added, so a bounds check done on the plain
  // sum would miss it.
  const Case stripCases[] = {
      {"gap past the end", with(strip, 16, 0xFFFFFFFFu, 4)},
      {"more frames than stored", with(strip, 12, 3, 2)},
      {"no frames", with(strip, 12, 0, 2)},
      {"tall frames", with(strip, 10, 40000, 2)},
      {"four bytes a pixel", with(strip, 3, 4, 1)},
  };
  for (const Case& c : stripCases) {
    u8 header[kEgbHeaderSize] = {};
    header[3] = 3;
    MemHandle pixels = 0;
    EXPECT_EQ(EgbLoadPicture(Write("bad.egb", c.file).c_str(), &pixels, header), kErrBadPicture) << c.what;
    // A refused frame set must leave no handle behind, as the caller has nothing to free then.
    EXPECT_EQ(pixels, 0) << c.what;
  }
  // Tries every length short of the whole file, from empty to one byte missing. Any error will do
  // here, since the cut may fall inside the header or in the data.
  for (size_t length = 0; length < single.size(); ++length) {
    PictureRecord record = WantBytes(3);
    const std::vector<uint8_t> cut(single.begin(), single.begin() + length);
    EXPECT_NE(EgbLoadPictureRecord(Write("cut.egb", cut).c_str(), &record), kErrNone) << length;
    ReleasePicture(record);
  }
  for (size_t length = 0; length < strip.size(); ++length) {
    u8 header[kEgbHeaderSize] = {};
    // Asks for 2 bytes a pixel where the table above asked for 3, so the cuts also reach the
    // converting path.
    header[3] = 2;
    MemHandle pixels = 0;
    const std::vector<uint8_t> cut(strip.begin(), strip.begin() + length);
    EXPECT_NE(EgbLoadPicture(Write("cut.egb", cut).c_str(), &pixels, header), kErrNone) << length;
    MemFreeMemory(&pixels);
  }
}

}  // namespace
