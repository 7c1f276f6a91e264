/*
 * Checks reading and writing of TGA pictures through files written to disk and read back into a
 * PictureRecord. Small files are built by hand, byte by byte, with Header and Append where the
 * exact layout matters, and by MkEncodeTga where whole images are compared. A record starts from
 * WantBytes, which asks for 2 or 3 bytes a pixel, is filled by TgaLoadPicture, and is given back
 * with ReleasePicture, also after a refused load. Bad content comes back as an error code, while
 * an unknown image type or a file that cannot be created ends the program, so those two run as
 * exit tests.
 */
#include "display/tga.h"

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

using TgaTest = PictureTest;

// Builds the 18-byte TGA header; sizes are stored low byte first, so a width of 300 becomes 44, 1.
// Bytes 0 and 1 (identification length and colour map flag) stay zero, so pixel data follows at
// byte 18 unless a test overwrites them. Bit 0x20 of the descriptor means the top row comes first.
std::vector<uint8_t> Header(int type, int width, int height, int bits, uint8_t descriptor) {
  std::vector<uint8_t> header(18, 0);
  header[2] = static_cast<uint8_t>(type);
  header[12] = static_cast<uint8_t>(width);
  header[13] = static_cast<uint8_t>(width >> 8);
  header[14] = static_cast<uint8_t>(height);
  header[15] = static_cast<uint8_t>(height >> 8);
  header[16] = static_cast<uint8_t>(bits);
  header[17] = descriptor;
  return header;
}

void Append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

TEST_F(TgaTest, BottomRowFirstLandsWithTheLastFileRowOnTop) {
  for (const uint8_t descriptor : {0x00, 0x20}) {
    std::vector<uint8_t> file = Header(2, 2, 2, 24, descriptor);
    // The three bytes of each pixel are equal, so only the order of rows and pixels can make this
    // test fail, not the order of the colours.
    Append(file, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});  // file rows: p0 p1 / p2 p3
    PictureRecord record = WantBytes(3);
    ASSERT_EQ(TgaLoadPicture(Write("o.tga", file).c_str(), &record), kErrNone);
    const std::vector<uint8_t> expected =
        descriptor == 0 ? std::vector<uint8_t>{3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2}
                        : std::vector<uint8_t>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    EXPECT_EQ(Bytes(record.pixels, 12), expected) << "descriptor " << int(descriptor);
    ReleasePicture(record);
  }
}

TEST_F(TgaTest, RunAndRawPackets) {
  u16 count = 0;
  // The top bit marks a run and the low seven bits hold the count less one: 0x83 is a run of 3 + 1
  // = 4.
  const uint8_t run[] = {0x83};
  const uint8_t* cursor = run;
  EXPECT_NE(TgaReadPacketHeader(&cursor, &count), 0);
  EXPECT_EQ(count, 4);
  // Only the header byte is consumed; the cursor is left on the pixel data that follows it.
  EXPECT_EQ(cursor, run + 1);
  // With the top bit clear the packet is raw: 0x01 announces 1 + 1 = 2 separate pixels.
  const uint8_t raw[] = {0x01};
  cursor = raw;
  EXPECT_EQ(TgaReadPacketHeader(&cursor, &count), 0);
  EXPECT_EQ(count, 2);

  // 0x83 repeats A four times, 0x01 brings two pixels: a row of six.
  std::vector<uint8_t> file = Header(10, 6, 1, 24, 0x20);
  Append(file, {0x83, 10, 20, 30, 0x01, 40, 50, 60, 70, 80, 90});
  PictureRecord record = WantBytes(3);
  ASSERT_EQ(TgaLoadPicture(Write("r.tga", file).c_str(), &record), kErrNone);
  EXPECT_EQ(Bytes(record.pixels, 18), (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30,
                                                             10, 20, 30, 40, 50, 60, 70, 80, 90}));
  ReleasePicture(record);
}

TEST_F(TgaTest, PacketsThatRunOnIntoTheNextRowAreFollowed) {
  // Some writers let a packet cross rows: the pixels simply continue on the next row.
  std::vector<uint8_t> file = Header(10, 2, 2, 24, 0x00);
  // 0x82 is a run of three, filling the first file row and one pixel of the second; 0x00 is a raw
  // packet with the single pixel left.
  Append(file, {0x82, 1, 2, 3, 0x00, 9, 9, 9});
  PictureRecord record = WantBytes(3);
  ASSERT_EQ(TgaLoadPicture(Write("x.tga", file).c_str(), &record), kErrNone);
  // Bottom row first: file pixels 0, 1 are the bottom row, 2 and 3 the top row.
  EXPECT_EQ(Bytes(record.pixels, 12), (std::vector<uint8_t>{1, 2, 3, 9, 9, 9, 1, 2, 3, 1, 2, 3}));
  ReleasePicture(record);
}

TEST_F(TgaTest, WhiteOnBothSixteenBitScreens) {
  MkImage white(1, 1);
  white.Set(0, 0, 255, 255, 255);
  const std::string path = Write("w.tga", MkEncodeTga(white, {}));
  // White sets every colour bit: 5 + 6 + 5 gives 0xFFFF, while 5 + 5 + 5 leaves the top bit clear
  // and gives 0x7FFF.
  for (const auto& [greenBits, expected] : {std::pair<u32, u16>{16, 0xFFFF}, {15, 0x7FFF}}) {
    UseScreenFormat(2, greenBits, 4);
    PictureRecord record = WantBytes(2);
    ASSERT_EQ(TgaLoadPicture(path.c_str(), &record), kErrNone);
    EXPECT_EQ(Word(Bytes(record.pixels, 2), 0), expected);
    // The low three bits describe the pixels in the block, which need not match the file's pixel
    // size checked next.
    EXPECT_EQ(record.format & 7, kPicCodeTwoBytes);
    EXPECT_EQ(PicGetFormatBytes(record.format), 3);  // the file's size
    ReleasePicture(record);
  }
}

// Every layout the writer makes comes back as drawn, at both pixel sizes.
TEST_F(TgaTest, RoundTripsThroughTheDemoDataWriter) {
  // Width and height differ, so a reader that swapped them or used the wrong row length would not
  // pass.
  const MkImage image = Pattern(7, 5);
  for (const int bits : {24, 32}) {
    for (const bool runLength : {false, true}) {
      for (const bool top : {false, true}) {
        const std::string path = Write("t.tga", MkEncodeTga(image, {bits, runLength, top}));
        SCOPED_TRACE(testing::Message() << bits << " bits, rle " << runLength << ", top " << top);
        PictureRecord record = WantBytes(3);
        ASSERT_EQ(TgaLoadPicture(path.c_str(), &record), kErrNone);
        EXPECT_EQ(record.width, 7);
        EXPECT_EQ(record.height, 5);
        // Only the 32-bit file brings a mask, one byte a pixel; for 24 bits the mask must not be
        // read.
        EXPECT_EQ(record.extra, bits == 32 ? kPicExtraMask : 0);
        const std::vector<uint8_t> pixels = Bytes(record.pixels, 7 * 5 * 3);
        const std::vector<uint8_t> mask = bits == 32 ? Bytes(record.mask, 35) : std::vector<uint8_t>{};
        for (int y = 0; y < 5; ++y) {
          for (int x = 0; x < 7; ++x) {
            const uint8_t* p = image.At(x, y);
            const size_t i = static_cast<size_t>(y) * 7 + x;
            // The image holds red, green, blue, alpha, while the 3-byte block keeps the file's
            // order, blue first; hence the crossed indices.
            ASSERT_EQ(pixels[i * 3], p[2]);
            ASSERT_EQ(pixels[i * 3 + 1], p[1]);
            ASSERT_EQ(pixels[i * 3 + 2], p[0]);
            if (bits == 32) {
              ASSERT_EQ(mask[i], p[3]);
            }
          }
        }
        ReleasePicture(record);

        // Same file, now packed to 2 bytes a pixel. The comparison expects 5-6-5 words, so it
        // needs that screen format in force; this test does not set it.
        record = WantBytes(2);
        ASSERT_EQ(TgaLoadPicture(path.c_str(), &record), kErrNone);
        const std::vector<uint8_t> packed = Bytes(record.pixels, 7 * 5 * 2);
        for (int i = 0; i < 35; ++i) {
          // The flat index is split into column and row: i = 10 is column 3 of row 1.
          const uint8_t* p = image.At(i % 7, i / 7);
          ASSERT_EQ(Word(packed, i), MkPack565(p[0], p[1], p[2]));
        }
        ReleasePicture(record);
      }
    }
  }
}

TEST_F(TgaTest, ReadingReusesAndGrowsTheRecordsBlocks) {
  const std::string small = Write("s.tga", MkEncodeTga(Pattern(2, 2), {}));
  const std::string large = Write("l.tga", MkEncodeTga(Pattern(9, 9), {32, true, false}));
  PictureRecord record = WantBytes(3);
  ASSERT_EQ(TgaLoadPicture(small.c_str(), &record), kErrNone);
  const MemHandle first = record.pixels;
  // The record is loaded again without a release, so the 2 x 2 x 3 = 12 byte block has to grow to
  // at least 9 x 9 x 3 = 243 bytes under the same handle.
  ASSERT_EQ(TgaLoadPicture(large.c_str(), &record), kErrNone);
  EXPECT_EQ(record.pixels, first);
  EXPECT_GE(MemGetSizeofMemoryBlock(record.pixels), 9u * 9 * 3);
  u8 owner = 0;
  // Growing must also keep the block's owner id.
  MemGetMemoryID(record.pixels, &owner);
  EXPECT_EQ(owner, MID_IMGRD);
  ReleasePicture(record);
}

TEST_F(TgaTest, SavingWritesWhatTheBlockHoldsAndLeavesItAlone) {
  // A block of red, green, blue pixels (format bit 7 clear) is written blue first.
  PictureRecord record;
  record.width = 2;
  record.height = 1;
  record.format = PicSetFormatBytes(0, 3);
  u8* pixels = nullptr;
  ASSERT_EQ(MemAllocateMemory(6, &record.pixels, &pixels, MID_IMGRD, 0), kErrNone);
  const std::vector<uint8_t> block = {200, 100, 50, 1, 2, 3};
  std::memcpy(pixels, block.data(), 6);
  const std::string path = Path("saved.tga");
  ASSERT_EQ(TgaSavePicture(path.c_str(), &record), kErrNone);
  // The swap to blue first must happen outside the block: the caller's pixels are unchanged after
  // saving.
  EXPECT_EQ(Bytes(record.pixels, 6), block);
  const std::string file = testsupport::ReadFile(path);
  ASSERT_EQ(file.size(), 18u + 6);
  EXPECT_EQ(uint8_t(file[2]), 2);
  EXPECT_EQ(uint8_t(file[16]), 24);
  EXPECT_EQ(uint8_t(file[17]) & 0x20, 0x20);
  // 200, 100, 50 is C8 64 32 in hexadecimal and is written as 32 64 C8. The descriptor bit checked
  // above says the rows are stored top first.
  EXPECT_EQ(file.substr(18), std::string("\x32\x64\xC8\x03\x02\x01", 6));
  // With bit 7 the block is already in file order.
  record.format |= kPicFormatFileOrder;
  ASSERT_EQ(TgaSavePicture(path.c_str(), &record), kErrNone);
  EXPECT_EQ(testsupport::ReadFile(path).substr(18), std::string("\xC8\x64\x32\x01\x02\x03", 6));
  MemFreeMemory(&record.pixels);
}

TEST_F(TgaTest, ARecordReadAtTheScreensSizeSavesAndReadsBack) {
  // A 32-bit file read as 2-byte pixels: the record says 4 bytes (the file's), the block holds 2.
  const MkImage image = Pattern(5, 3);
  const std::string source = Write("a.tga", MkEncodeTga(image, {32, true, false}));
  PictureRecord record = WantBytes(2);
  ASSERT_EQ(TgaLoadPicture(source.c_str(), &record), kErrNone);
  ASSERT_EQ(PicGetFormatBytes(record.format), 4);
  // 5 x 3 pixels of 2 bytes make 30 bytes. Taking the format's 4 bytes as the block's pixel size
  // would ask for 60.
  const std::vector<uint8_t> before = Bytes(record.pixels, 30);
  const std::string copy = Path("copy.tga");
  ASSERT_EQ(TgaSavePicture(copy.c_str(), &record), kErrNone);
  EXPECT_EQ(Bytes(record.pixels, 30), before);
  EXPECT_EQ(testsupport::ReadFile(copy).size(), 18u + 5 * 3 * 4);  // 32 bits: the mask as alpha

  PictureRecord again = WantBytes(2);
  ASSERT_EQ(TgaLoadPicture(copy.c_str(), &again), kErrNone);
  // Widening the 2-byte pixels for the file and packing them again must give the same words, so
  // repeated saves do not drift.
  EXPECT_EQ(Bytes(again.pixels, 30), before);
  EXPECT_EQ(Bytes(again.mask, 15), Bytes(record.mask, 15));
  ReleasePicture(record);
  ReleasePicture(again);
}

TEST_F(TgaTest, SavingRefusesABlockSmallerThanThePicture) {
  PictureRecord record;
  record.width = 10;
  record.height = 10;
  record.format = PicSetFormatBytes(0, 3);
  // The picture needs 10 x 10 x 3 = 300 bytes and the block is asked for with 30.
  ASSERT_EQ(MemAllocateMemory(30, &record.pixels, static_cast<void**>(nullptr), MID_IMGRD, 0), kErrNone);
  EXPECT_EQ(TgaSavePicture(Path("n.tga").c_str(), &record), kErrBadPicture);
  MemFreeMemory(&record.pixels);
}

TEST_F(TgaTest, AnUnknownImageTypeEndsTheProgram) {
  std::vector<uint8_t> file = Header(1, 1, 1, 24, 0);
  Append(file, {1, 2, 3});
  const std::string path = Write("u.tga", file);
  // The statement runs in a child process, so the parent learns of it only through the exit code
  // and the error.txt left in the shared working folder.
  EXPECT_EXIT(
      {
        PictureRecord record = WantBytes(3);
        std::freopen("out.txt", "w", stdout);
        TgaLoadPicture(path.c_str(), &record);
      },
      ::testing::ExitedWithCode(kErrFreeText), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Unknown TGA image type: " + path);
}

TEST_F(TgaTest, AFileThatCannotBeCreatedEndsTheProgram) {
  // The record is a complete 1 x 1 picture, so the missing folder is the only reason left for the
  // failure.
  EXPECT_EXIT(
      {
        PictureRecord record = WantBytes(3);
        record.width = record.height = 1;
        MemAllocateMemory(3, &record.pixels, static_cast<void**>(nullptr), MID_IMGRD, 0);
        std::freopen("out.txt", "w", stdout);
        TgaSavePicture("no/such/folder/x.tga", &record);
      },
      ::testing::ExitedWithCode(kErrFreeText), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Failed to open no/such/folder/x.tga\n");
}

// Short and garbled files give an error code, never a read or write outside the blocks.
TEST_F(TgaTest, TruncatedAndGarbledFilesAreRefused) {
  // The type 10 file is a single packet, 0x83, whose run of four covers the whole 2 x 2 picture.
  auto valid = [](int type) {
    std::vector<uint8_t> file = Header(type, 2, 2, 24, 0);
    if (type == 2) Append(file, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    if (type == 10) Append(file, {0x83, 5, 6, 7});
    return file;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    ErrorCode expected;
  };
  const std::vector<uint8_t> plain = valid(2);
  std::vector<Case> cases;
  cases.push_back({"empty", {}, kErrBadPicture});
  cases.push_back({"half a header", std::vector<uint8_t>(plain.begin(), plain.begin() + 9), kErrBadPicture});
  cases.push_back({"no pixels", Header(2, 2, 2, 24, 0), kErrBadPicture});
  cases.push_back({"one pixel short", std::vector<uint8_t>(plain.begin(), plain.end() - 1), kErrBadPicture});
  cases.push_back({"zero width", Header(2, 0, 2, 24, 0), kErrBadPicture});
  cases.push_back({"16 bits a pixel", Header(2, 1, 1, 16, 0), kErrBadPicture});
  std::vector<uint8_t> runPast = Header(10, 2, 2, 24, 0);
  // 0x84 is a run of five in a picture of four pixels.
  Append(runPast, {0x84, 1, 2, 3});
  cases.push_back({"run past the last pixel", runPast, kErrBadPicture});
  std::vector<uint8_t> rawShort = Header(10, 2, 2, 24, 0);
  // 0x03 announces four raw pixels, 12 bytes, but only 6 follow.
  Append(rawShort, {0x03, 1, 2, 3, 4, 5, 6});
  cases.push_back({"raw packet past the data", rawShort, kErrBadPicture});
  std::vector<uint8_t> fewPackets = Header(10, 2, 2, 24, 0);
  // 0x81 fills two of the four pixels and then the file ends.
  Append(fewPackets, {0x81, 1, 2, 3});
  cases.push_back({"packets end early", fewPackets, kErrBadPicture});
  std::vector<uint8_t> longId = valid(2);
  // Byte 0 is the length of the identification field before the pixels: 200 bytes in a file of 30.
  longId[0] = 200;
  cases.push_back({"identification past the end", longId, kErrBadPicture});
  std::vector<uint8_t> colourMap = valid(2);
  // Announces a colour map of 65535 entries of 24 bits, 196605 bytes to skip, far beyond the end
  // of the file.
  colourMap[1] = 1;
  colourMap[5] = 0xFF;
  colourMap[6] = 0xFF;
  colourMap[7] = 24;
  cases.push_back({"colour map past the end", colourMap, kErrBadPicture});
  // A run-length header may announce any size: the memory manager's cap refuses this one.
  std::vector<uint8_t> huge = Header(10, 65535, 65535, 32, 0);
  // The body keeps the file from being merely empty after its header. At 3 bytes a pixel, 65535 x
  // 65535 needs about 12.9 thousand million bytes, more than 32 bits can hold, so a size computed
  // in 32 bits would wrap.
  huge.resize(huge.size() + 70000, 0x7F);
  cases.push_back({"absurd size", huge, kErrHeapBlockFailed});

  for (const Case& c : cases) {
    PictureRecord record = WantBytes(3);
    EXPECT_EQ(TgaLoadPicture(Write("bad.tga", c.file).c_str(), &record), c.expected) << c.what;
    // A load can fail after blocks were allocated, so the record is released whatever the answer.
    ReleasePicture(record);
  }
  for (const int type : {2, 10}) {
    const std::vector<uint8_t> file = valid(type);
    // Tries each proper prefix, from the empty file to one byte short; the full length is left out
    // because that file is valid.
    for (size_t length = 0; length < file.size(); ++length) {
      PictureRecord record = WantBytes(2);
      const std::vector<uint8_t> cut(file.begin(), file.begin() + length);
      EXPECT_NE(TgaLoadPicture(Write("cut.tga", cut).c_str(), &record), kErrNone)
          << "type " << type << " cut at " << length;
      ReleasePicture(record);
    }
  }
}

TEST_F(TgaTest, RandomlyGarbledBodiesNeverOverrun) {
  const std::vector<uint8_t> good = MkEncodeTga(Pattern(13, 9), {32, true, false});
  // The fixed seed makes each run garble the same bytes, so a failing trial can be repeated.
  uint32_t state = 12345;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint8_t> file = good;
    for (int flips = 0; flips < 4; ++flips) {
      // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The position comes
      // from bits 8 and up, the new value from the top byte.
      state = state * 1664525u + 1013904223u;
      // The type byte stays: any other type is a fatal error by design.
      const size_t at = 3 + (state >> 8) % (file.size() - 3);
      // Positions start at 3, so the rest of the header, sizes included, can be hit as well as the
      // packets.
      file[at] = static_cast<uint8_t>(state >> 24);
    }
    PictureRecord record = WantBytes(3);
    TgaLoadPicture(Write("g.tga", file).c_str(), &record);  // any answer, no overrun
    ReleasePicture(record);
  }
}

TEST_F(TgaTest, AMissingFileIsCode60) {
  PictureRecord record = WantBytes(3);
  // Path only names the file and nothing writes it. Unlike a failed create when saving, a failed
  // open when loading returns to the caller.
  EXPECT_EQ(TgaLoadPicture(Path("none.tga").c_str(), &record), kErrOpenFile);
}

}  // namespace
