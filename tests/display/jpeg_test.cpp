/*
 * Checks the JPEG side of the display code at three levels: the header query, the whole-picture
 * load and the decode spread over steps. The helpers build a small picture of coloured blocks in
 * memory, encode it, and then wrap, cut or damage the bytes, so a test knows both the input and
 * the pixels it should give. Query tests read the parameter block, load tests compare pixels or
 * the text in error.txt, and step tests also compare memory usage before and after to show that no
 * block is left behind. Target width, test clock, batch hook and data path are shared program
 * state, so tests that set them in this process put them back.
 */
#include "core/gamecfg.h"
#include "core/options.h"
#include "display/jpeg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "display/picture.h"
#include "jpegwrite.h"
#include "lebytes.h"
#include "pictures.h"
#include "picturesupport.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using picturetest::Bytes;
using picturetest::PictureTest;
using picturetest::ReleasePicture;
using picturetest::UseScreenFormat;
using picturetest::WantBytes;
using picturetest::Word;

// Three 16-pixel blocks across and two down, which matches the six entries of kColours. ColourAt
// depends on this: a larger size here would index past the table.
constexpr int kWidth = 48;
constexpr int kHeight = 32;

// Stored red, green, blue. Decoded pixels come out blue first, so the comparisons below use want[2
// - c].
const std::array<std::array<uint8_t, 3>, 6> kColours = {{
    {200, 30, 40},
    {20, 180, 60},
    {30, 40, 220},
    {240, 240, 240},
    {10, 10, 10},
    {200, 160, 20},
}};

// The pixel (20, 5) gives 0 * 3 + 1 = 1, the green block. x must stay below 48 and y below 32:
// (48, 16) would give index 6, one past the end.
std::array<uint8_t, 3> ColourAt(int x, int y) { return kColours[(y / 16) * 3 + x / 16]; }
// Inside a block, away from the edges that chroma smoothing blurs.
bool Inside(int x, int y) { return x % 16 >= 2 && x % 16 <= 13 && y % 16 >= 2 && y % 16 <= 13; }

std::vector<uint8_t> BlocksJpeg(int width = kWidth, int height = kHeight) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Pictures larger than 48 x 32 repeat the six blocks. The wrap also keeps ColourAt inside
      // its table.
      const auto c = ColourAt(x % kWidth, y % kHeight);
      rgb.insert(rgb.end(), c.begin(), c.end());
    }
  }
  std::vector<uint8_t> jpeg;
  EXPECT_TRUE(MkEncodeJpeg(rgb.data(), width, height, 95, &jpeg));
  return jpeg;
}

// A Windows bitmap around JPEG data, compression "JPEG", rows bottom first (positive height).
std::vector<uint8_t> WrappedJpeg(const std::vector<uint8_t>& jpeg, int32_t height) {
  std::vector<uint8_t> file = {'B', 'M'};
  // 54 is the 14-byte file header plus the 40-byte info header, and the same number appears below
  // as the offset of the JPEG data. The two must change together if a header field is added.
  MkAppendU32(file, static_cast<uint32_t>(54 + jpeg.size()));
  MkAppendU32(file, 0);
  MkAppendU32(file, 54);
  MkAppendU32(file, 40);
  MkAppendU32(file, kWidth);
  MkAppendU32(file, static_cast<uint32_t>(height));
  MkAppendU16(file, 1);
  MkAppendU16(file, 24);
  MkAppendU32(file, jpg::FourCc('J', 'P', 'E', 'G'));
  // The five info header fields after the compression: image size, two resolutions and two colour
  // counts. Left at 0, they bring the header to its 40 bytes.
  for (int i = 0; i < 5; ++i) MkAppendU32(file, 0);
  file.insert(file.end(), jpeg.begin(), jpeg.end());
  return file;
}

// Segments inserted right after the start-of-image marker.
std::vector<uint8_t> WithSegments(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& segments) {
  // The first two bytes are the start-of-image marker. The segments go in as given, with their own
  // marker and length bytes and no check, so a test can insert malformed ones. The vector is a
  // copy, and the caller's data stays whole.
  jpeg.insert(jpeg.begin() + 2, segments.begin(), segments.end());
  return jpeg;
}

// A PNG signature and a complete IHDR chunk body for a 4 x 4 picture, 8 bits a channel, ending
// before the checksum. It is a real image header of a format the query does not accept.
const std::vector<uint8_t> kPng = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0,
                                   0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 4,
                                   0,    0,   0,   4,   8,    2,    0,    0,    0};

// The query over a copy of `bytes`; the block keeps pointing into `storage`.
struct Query {
  // The block holds raw pointers into this vector, so a Query must not be copied and then outlive
  // the original: the copied block would still point at the first one's bytes.
  std::vector<uint8_t> storage;
  jpg::ParameterBlock block;
  u32 result = 0;
  explicit Query(std::vector<uint8_t> bytes, std::array<char, 16>* comment = nullptr,
                 std::array<u8, 1024>* palette = nullptr, uint32_t wants = 0)
      : storage(std::move(bytes)) {
    // The order is queue start, queue end, read position, write position, flags. Here the data
    // fills the queue exactly, so reading starts at the first byte and the write position is the
    // end.
    block.get = {storage.data(), storage.data() + storage.size(), storage.data(),
                 storage.data() + storage.size(), jpg::kQueueAllInput};
    if (comment != nullptr) {
      block.comment = comment->data();
      block.commentSize = static_cast<uint32_t>(comment->size());
    }
    block.colourTable = palette;
    block.queryWants = wants;
    // Runs last, because the query reads the queue, buffers and wants set above.
    result = PegasusQuery(&block);
  }
};

using JpegQueryTest = PictureTest;
using JpegLoadTest = PictureTest;
using JpegStepTest = PictureTest;

TEST_F(JpegQueryTest, RecognisesJpegAndOtherFormats) {
  const MkImage tgaImage = picturetest::Pattern(5, 3);
  const std::vector<uint8_t> tga = MkEncodeTga(tgaImage, {24, false, false});
  std::vector<uint8_t> indices(6 * 4, 3);
  std::vector<uint8_t> palette(768, 9);
  const std::vector<uint8_t> pcx = MkEncodePcx(6, 4, indices, palette);
  // Only the 13 bytes of signature and screen descriptor. 0xF7 announces a table of 256 colours
  // that does not follow, so the query has to get 17 x 9 and 8 bits from the descriptor alone.
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  MkAppendU16(gif, 17);
  MkAppendU16(gif, 9);
  gif.insert(gif.end(), {0xF7, 0, 0});
  std::vector<uint8_t> progressive = BlocksJpeg();
  // Turns the baseline frame marker FF C0 into the progressive FF C2. The scan data still is
  // baseline, which is enough for a query that reports from the headers but would not do for a
  // decode.
  for (size_t i = 0; i + 1 < progressive.size(); ++i) {
    if (progressive[i] == 0xFF && progressive[i + 1] == 0xC0) {
      progressive[i + 1] = 0xC2;
      break;
    }
  }
  // The JPEG follows without its first two bytes, so the start-of-image marker is absent and the
  // KEY prefix stands in its place.
  std::vector<uint8_t> keyed = {'K', 'E', 'Y', 0, 0, 3, 0xAA, 0xBB, 0xCC};
  const std::vector<uint8_t> jpeg = BlocksJpeg();
  keyed.insert(keyed.end(), jpeg.begin() + 2, jpeg.end());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    uint32_t compression;
  };
  // A negative height means rows run from the top, a positive one from the bottom. The wrapped
  // bitmap and the TGA keep a positive height, and the wrapper reports PICJ although its own
  // header says JPEG.
  const std::vector<Case> cases = {
      {"jpeg", jpeg, kWidth, -kHeight, 24, jpg::FourCc('J', 'P', 'E', 'G')},
      {"progressive", progressive, kWidth, -kHeight, 24, jpg::FourCc('P', 'J', 'P', 'G')},
      {"KEY", keyed, kWidth, -kHeight, 24, jpg::FourCc('J', 'P', 'E', 'G')},
      {"bitmap", WrappedJpeg(jpeg, kHeight), kWidth, kHeight, 24, jpg::FourCc('P', 'I', 'C', 'J')},
      {"tga", tga, 5, 3, 24, 0},
      {"pcx", pcx, 6, -4, 8, 0},
      {"gif", gif, 17, -9, 8, jpg::FourCc('G', 'I', 'F', 'u')},
  };
  for (const Case& c : cases) {
    const Query query(c.bytes);
    ASSERT_EQ(query.result, 1u) << c.name;
    EXPECT_EQ(query.block.status, 0) << c.name;
    EXPECT_EQ(query.block.header.size, 40u) << c.name;
    EXPECT_EQ(query.block.header.width, c.width) << c.name;
    EXPECT_EQ(query.block.header.height, c.height) << c.name;
    EXPECT_EQ(query.block.header.bitCount, c.bitCount) << c.name;
    EXPECT_EQ(query.block.header.compression, c.compression) << c.name;
  }
  // 48 * 3 * 32 = 4608. A row of 144 bytes already is a multiple of four, so row padding would not
  // show in this number.
  EXPECT_EQ(Query(jpeg).block.header.imageSize, static_cast<uint32_t>(kWidth * 3 * kHeight));
}

// A TIFF header with width 100, height 50 and one resolution of 300/1 in the given unit.
std::vector<uint8_t> Tiff(bool bigEndian, uint16_t unit) {
  std::vector<uint8_t> out;
  // These two local names hide the u16 and u32 types for the rest of the function, so types in
  // here have to be written uint16_t and uint32_t.
  auto u16 = [&](uint16_t v) {
    if (bigEndian) {
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    } else {
      MkAppendU16(out, v);
    }
  };
  auto u32 = [&](uint32_t v) {
    if (bigEndian) {
      u16(static_cast<uint16_t>(v >> 16));
      u16(static_cast<uint16_t>(v));
    } else {
      MkAppendU32(out, v);
    }
  };
  out =
      bigEndian ? std::vector<uint8_t>{'M', 'M', 0, 0x2A} : std::vector<uint8_t>{'I', 'I', 0x2A, 0};
  u32(8);
  u16(5);
  // A directory entry of type 3 (short) with one value. The value sits in the first two bytes of
  // the four-byte value field in both byte orders, hence the zero half after it.
  auto shortEntry = [&](uint16_t tag, uint16_t value) {
    u16(tag);
    u16(3);
    u32(1);
    u16(value);
    u16(0);
  };
  shortEntry(256, 100);
  shortEntry(257, 50);
  shortEntry(258, 8);
  u16(282);
  u16(5);
  u32(1);
  // The resolution does not fit in an entry, so this is its offset: 8 header bytes, 2 for the
  // entry count, 5 * 12 for the entries and 4 for the next-directory offset give 74, where 300 and
  // 1 are written below. Adding an entry moves it.
  u32(8 + 2 + 5 * 12 + 4);
  shortEntry(296, unit);
  u32(0);
  u32(300);
  u32(1);
  return out;
}

TEST_F(JpegQueryTest, TiffResolutionInEitherByteOrder) {
  struct Case {
    bool bigEndian;
    uint16_t unit;
    int32_t perMetre;
  };
  // Unit 2 is per inch: 300 * 3937 / 100 = 11811 per metre. Unit 3 is per centimetre: 300 * 100 =
  // 30000. Unit 1 names no real length, so no resolution is reported.
  for (const Case& c :
       {Case{false, 2, 300 * 3937 / 100}, Case{true, 3, 300 * 100}, Case{false, 1, 0}}) {
    const Query query(Tiff(c.bigEndian, c.unit));
    ASSERT_EQ(query.result, 1u);
    EXPECT_EQ(query.block.header.compression, jpg::FourCc('T', 'I', 'F', 'u'));
    EXPECT_EQ(query.block.header.width, 100);
    EXPECT_EQ(query.block.header.height, -50);
    EXPECT_EQ(query.block.header.xPelsPerMeter, c.perMetre) << c.unit;
  }
}

TEST_F(JpegQueryTest, RefusesWhatItCannotRead) {
  EXPECT_EQ(Query(kPng).result, 0u);
  EXPECT_EQ(Query(kPng).block.status, kJpgStatusUnknown);
  // A start-of-image with no frame header, and a frame header cut short.
  const std::vector<uint8_t> jpeg = BlocksJpeg();
  EXPECT_EQ(Query(std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)).block.status,
            kJpgStatusUnknown);
  jpg::ParameterBlock empty;
  EXPECT_EQ(PegasusQuery(&empty), 0u);
  EXPECT_EQ(empty.status, kJpgStatusNoQueue);
  std::vector<uint8_t> bytes = jpeg;
  jpg::ParameterBlock drained;
  // Read and write position are equal, which counts as an empty queue even though the buffer
  // behind it holds a whole JPEG.
  drained.get = {bytes.data(), bytes.data() + bytes.size(), bytes.data() + 9, bytes.data() + 9, 0};
  EXPECT_EQ(PegasusQuery(&drained), 0u);
  EXPECT_EQ(drained.status, kJpgStatusEmpty);
  // A segment length of 0 or 1 ends the walk instead of looping on it.
  EXPECT_EQ(Query(WithSegments(jpeg, {0xFF, 0xE5, 0x00, 0x01})).result, 0u);
}

TEST_F(JpegQueryTest, ReadsWrappedQueuesInOrder) {
  const std::vector<uint8_t> jpeg = BlocksJpeg();
  const Query straight(jpeg);
  // The queue's last 100 bytes hold the file's first 100; the rest follow from its start.
  std::vector<uint8_t> ring(jpeg.size() + 7);
  const size_t split = 100;
  std::memcpy(ring.data() + ring.size() - split, jpeg.data(), split);
  std::memcpy(ring.data(), jpeg.data() + split, jpeg.size() - split);
  const std::vector<uint8_t> before = ring;
  jpg::ParameterBlock block;
  block.get = {ring.data(), ring.data() + ring.size(), ring.data() + ring.size() - split,
               ring.data() + jpeg.size() - split, 0};
  ASSERT_EQ(PegasusQuery(&block), 1u);
  EXPECT_EQ(block.header.width, straight.block.header.width);
  EXPECT_EQ(block.header.height, straight.block.header.height);
  // The query has to follow the wrap without moving or changing the caller's bytes.
  EXPECT_EQ(ring, before);
}

TEST_F(JpegQueryTest, CommentAndVendorSegment) {
  // The length 7 counts its own two bytes and the five letters.
  std::vector<uint8_t> segments = {0xFF, 0xFE, 0x00, 0x07, 'h', 'e', 'l', 'l', 'o'};
  // The length 28 covers everything after the marker: 2 length bytes, the 16 bytes the resize
  // fills up to, and the 10 inserted after them. It has to be changed along with the contents.
  std::vector<uint8_t> pic = {0xFF, 0xE1, 0x00, 28, 'P', 'I', 'C', 0, 2, 0, 0, 0};
  pic.resize(4 + 16, 0);
  pic.insert(pic.end(), {2, 0, 2, 0, 10, 20, 30, 40, 50, 60});
  segments.insert(segments.end(), pic.begin(), pic.end());
  const std::vector<uint8_t> jpeg = WithSegments(BlocksJpeg(), segments);
  std::array<char, 16> comment{};
  std::array<u8, 1024> palette{};
  const Query query(jpeg, &comment, &palette, jpg::kWantComment | jpg::kWantPalette);
  ASSERT_EQ(query.result, 1u);
  EXPECT_STREQ(comment.data(), "hello");
  EXPECT_EQ(query.block.commentLength, 5u);
  EXPECT_EQ(query.block.picKind, 2);
  EXPECT_EQ(query.block.picOrientation, 1);  // 0 XOR-ed with JPEG's orientation flag
  EXPECT_EQ(query.block.header.coloursUsed, 2u);
  // Each three-byte colour of the segment becomes a four-byte entry with a zero at the end, its
  // channels in the same order.
  EXPECT_EQ(std::vector<u8>(palette.begin(), palette.begin() + 8),
            (std::vector<u8>{10, 20, 30, 0, 40, 50, 60, 0}));
  // A comment longer than the buffer is cut to fit.
  std::array<char, 4> tiny{};
  jpg::ParameterBlock block;
  std::vector<uint8_t> copy = jpeg;
  block.get = {copy.data(), copy.data() + copy.size(), copy.data(), copy.data() + copy.size(), 0};
  block.comment = tiny.data();
  // Room for three letters and the terminator. The query still succeeds when the text is cut.
  block.commentSize = 4;
  ASSERT_EQ(PegasusQuery(&block), 1u);
  EXPECT_STREQ(tiny.data(), "hel");
  // Asked for a comment the data does not hold: 0, with no error status.
  std::array<char, 16> none{};
  const Query missing(BlocksJpeg(), &none, nullptr, jpg::kWantComment);
  EXPECT_EQ(missing.result, 0u);
  EXPECT_EQ(missing.block.status, 0);
}

// ---- whole pictures --------------------------------------------------------------------------

void ExpectBlocks16(const PictureRecord& record, u32 greenBits) {
  // The checks in here leave only this function when they fail, so the caller goes on to release
  // the picture.
  const std::vector<uint8_t> bytes =
      Bytes(record.pixels, static_cast<size_t>(kWidth) * kHeight * 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!Inside(x, y)) continue;
      u8 bgr[3];
      ScrUnpackPixel(Word(bytes, static_cast<size_t>(y) * kWidth + x), greenBits, bgr);
      const auto want = ColourAt(x, y);
      for (int c = 0; c < 3; ++c) {
        // A two-byte pixel keeps five or six bits a channel, so the rounding comes on top of the
        // JPEG loss. The three-byte test below allows only 8.
        ASSERT_LE(std::abs(bgr[c] - want[2 - c]), 12) << x << "," << y << " channel " << c;
      }
    }
  }
}

TEST_F(JpegLoadTest, DecodesThroughTheDispatchInEveryPixelSize) {
  const std::string path = Write("BLOCKS.JPG", BlocksJpeg());
  // Both two-byte layouts, six and five bits of green. The record asks for nothing itself and
  // takes its pixel size from the screen format.
  for (const u32 greenBits : {16u, 15u}) {
    UseScreenFormat(2, greenBits, 4);
    PictureRecord record;
    ASSERT_EQ(ScrLoadPicture(path.c_str(), &record), kErrNone);
    EXPECT_EQ(record.width, kWidth);
    EXPECT_EQ(record.height, kHeight);
    EXPECT_EQ(record.format & 7, kPicCodeTwoBytes);
    EXPECT_EQ(record.extra, 0);
    ExpectBlocks16(record, greenBits);
    ReleasePicture(record);
  }
  UseScreenFormat(3, 16, 6);
  PictureRecord record = WantBytes(3);
  ASSERT_EQ(JpgLoadPicture(path.c_str(), &record), kErrNone);
  EXPECT_EQ(record.format & 7, kPicCodeThreeBytes);
  const std::vector<uint8_t> bytes =
      Bytes(record.pixels, static_cast<size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!Inside(x, y)) continue;
      const auto want = ColourAt(x, y);
      for (int c = 0; c < 3; ++c) {
        ASSERT_LE(std::abs(bytes[(y * kWidth + x) * 3 + c] - want[2 - c]), 8) << x << "," << y;
      }
    }
  }
  ReleasePicture(record);
}

TEST_F(JpegLoadTest, BottomUpBitmapWrapperGivesTheSamePicture) {
  const std::vector<uint8_t> jpeg = BlocksJpeg();
  MemHandle plainSource = 0;
  MemHandle wrappedSource = 0;
  const std::vector<uint8_t> wrapped = WrappedJpeg(jpeg, kHeight);
  u8* data = nullptr;
  // The first block has to be filled before the second allocation, which reuses the same data
  // pointer.
  ASSERT_EQ(MemAllocateMemory(static_cast<u32>(jpeg.size()), &plainSource, &data, MID_DATA, 0),
            kErrNone);
  std::memcpy(data, jpeg.data(), jpeg.size());
  ASSERT_EQ(MemAllocateMemory(static_cast<u32>(wrapped.size()), &wrappedSource, &data, MID_DATA, 0),
            kErrNone);
  std::memcpy(data, wrapped.data(), wrapped.size());
  PictureRecord plain = WantBytes(3);
  PictureRecord bitmap = WantBytes(3);
  ASSERT_EQ(JpgLoadFromMemory(plainSource, &plain), kErrNone);
  ASSERT_EQ(JpgLoadFromMemory(wrappedSource, &bitmap), kErrNone);
  const size_t size = static_cast<size_t>(kWidth) * kHeight * 3;
  // Both sources hold the same JPEG data, so the bytes must match exactly. A decoder that flipped
  // the rows because of the wrapper's positive height would fail here.
  EXPECT_EQ(Bytes(plain.pixels, size), Bytes(bitmap.pixels, size));
  ReleasePicture(plain);
  ReleasePicture(bitmap);
  // A load from memory leaves the source with the caller, unlike JpgStartStepwise, which takes it
  // over.
  MemFreeMemory(&plainSource);
  MemFreeMemory(&wrappedSource);
}

TEST_F(JpegLoadTest, TargetWidthStretchesNarrowerPictures) {
  const std::string path = Write("BLOCKS.JPG", BlocksJpeg());
  JpgSetTargetWidth(96);
  PictureRecord record = WantBytes(3);
  const ErrorCode error = JpgLoadPicture(path.c_str(), &record);
  // The target width is shared state, so it goes back to 0 before the first check that could leave
  // the test.
  JpgSetTargetWidth(0);
  ASSERT_EQ(error, kErrNone);
  EXPECT_EQ(record.width, 96);
  const std::vector<uint8_t> bytes = Bytes(record.pixels, static_cast<size_t>(96) * kHeight * 3);
  // 41 * 48 / 96 = 20.5, cut to 20, which lies in the second block and four pixels clear of its
  // edge. Only the width is stretched, so row 5 stays row 5.
  const auto want = ColourAt(20, 5);  // column 41 shows picture column 20
  EXPECT_LE(std::abs(bytes[(5 * 96 + 41) * 3 + 1] - want[1]), 8);
  ReleasePicture(record);
}

// What ends the program, with the text error.txt keeps.
struct FatalCase {
  const char* name;
  std::vector<uint8_t> bytes;
  // 0 sets no target. Otherwise a narrower picture is stretched to this width and a wider one ends
  // the program.
  u16 targetWidth;
  const char* text;
};

TEST_F(JpegLoadTest, RefusalsEndTheProgramWithTheirTexts) {
  const std::vector<uint8_t> jpeg = BlocksJpeg();
  // The PNG already fails the query, while the TGA is recognised and then refused for its
  // compression, so the two give different texts. D.JPG is 48 wide against a target of 47, the
  // smallest excess.
  const std::vector<FatalCase> cases = {
      {"A.JPG", kPng, 0, "Invalid PegasusQuery"},
      {"B.JPG", MkEncodeTga(picturetest::Pattern(4, 4), {24, false, true}), 0,
       "Images must be JPEG compressed"},
      {"C.JPG", {}, 0, "Invalid PegasusQuery"},
      {"D.JPG", jpeg, kWidth - 1, "biWidth too small"},
      {"E.JPG", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 40), 0, "Error -2003 in Pegasus"},
      {"F.JPG", WithSegments(jpeg, {0xFF, 0x02, 0x00, 0x04, 0, 0}), 0, "Error -2006 in Pegasus"},
  };
  for (const FatalCase& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    // The statement runs in a child process, so the target width and the redirected output never
    // reach the other tests. Only error.txt survives the exit, and it is read back before the next
    // case.
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          JpgSetTargetWidth(c.targetWidth);
          PictureRecord record;
          ScrLoadPicture(path.c_str(), &record);
        },
        ::testing::ExitedWithCode(kErrFreeText), "")
        << c.name;
    EXPECT_EQ(testsupport::ReadFile("error.txt"), c.text) << c.name;
  }
}

TEST_F(JpegLoadTest, MissingFileIsTheFileLayersCode) {
  PictureRecord record;
  // A missing file comes back as an error code, whereas bad contents end the program in the test
  // above.
  EXPECT_EQ(JpgLoadPicture(Path("NONE.JPG").c_str(), &record), kErrOpenFile);
  // Without a name: the record's data folder and name.
  GcfSetDataPath(3, (folder_.path() + "/").c_str());
  Write("NAMED.JPG", BlocksJpeg());
  PictureRecord named = WantBytes(2);
  named.dataFolder = 3;
  std::strcpy(named.fileName.data(), "NAMED.JPG");
  EXPECT_EQ(JpgLoadPictureFile(nullptr, &named), kErrNone);
  EXPECT_EQ(named.width, kWidth);
  ReleasePicture(named);
  // Folder 3 is shared program state and must not keep pointing into this test's temporary folder.
  GcfSetDataPath(3, "SWINGS\\");
}

// ---- step-wise -------------------------------------------------------------------------------

MemHandle SourceBlock(const std::vector<uint8_t>& bytes) {
  // The caller owns the returned block until it hands it to JpgStartStepwise. From then on the
  // decoder frees it, also when the start or a later step fails.
  MemHandle handle = 0;
  u8* data = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &handle, &data, MID_PHOTO, 0),
            kErrNone);
  std::memcpy(data, bytes.data(), bytes.size());
  return handle;
}

// The decoder sees this as its clock, and only the batch hook moves it, so the number of steps
// does not depend on the speed of the machine.
uint64_t g_nanos = 0;
void AdvanceThreeMs() { g_nanos += 3000000; }

TEST_F(JpegStepTest, TenMillisecondBudgetSpreadsADecodeOverSteps) {
  const std::vector<uint8_t> jpeg = BlocksJpeg(160, 120);
  PictureRecord whole = WantBytes(2);
  MemHandle wholeSource = SourceBlock(jpeg);
  ASSERT_EQ(JpgLoadFromMemory(wholeSource, &whole), kErrNone);
  MemFreeMemory(&wholeSource);

  // Taken while the reference picture is still held, so the comparison at the end has to come
  // before that picture is released.
  const u32 usage = MemGetUsage(nullptr);
  os::SetTestClock(&g_nanos);
  jpg::SetBatchHookForTests(AdvanceThreeMs);
  PictureRecord record = WantBytes(2);
  ASSERT_EQ(JpgStartStepwise(SourceBlock(jpeg), &record), kErrNone);
  EXPECT_EQ(JpgIsDecoding(), 1);
  int steps = 0;
  u8 done = 0;
  while (!done && steps < 100) {
    // Batches end at 3, 6, 9 and 12 ms, and the fourth passes the 10 ms budget. The 15 batches of
    // 8 rows therefore fall into steps of 4, 4, 4 and 3.
    ASSERT_EQ(JpgDecodeStep(10, &done), kErrNone);
    ++steps;
    if (!done) {
      EXPECT_EQ(record.pixels, 0) << "the record is filled only at the end";
    }
  }
  jpg::SetBatchHookForTests(nullptr);
  os::SetTestClock(nullptr);
  // One step for the put buffer, then 120 rows at 8 rows per 3 ms, 32 rows a step.
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(JpgIsDecoding(), 0);
  EXPECT_EQ(record.width, 160);
  EXPECT_EQ(record.height, 120);
  EXPECT_EQ(Bytes(record.pixels, 160 * 120 * 2), Bytes(whole.pixels, 160 * 120 * 2));
  ReleasePicture(record);
  // The source and the work blocks are gone.
  EXPECT_EQ(MemGetUsage(nullptr), usage);
  ReleasePicture(whole);
  // With no decode under way a step reports an error and does not claim to be done.
  EXPECT_EQ(JpgDecodeStep(10, &done), kErrJpegStrip);
}

TEST_F(JpegStepTest, WithoutABudgetOneStepFinishes) {
  PictureRecord record = WantBytes(3);
  ASSERT_EQ(JpgStartStepwise(SourceBlock(BlocksJpeg()), &record), kErrNone);
  u8 done = 0;
  // A budget of 0 means no time limit, yet the first call still stops after the put buffer, so a
  // decode takes two calls at least.
  ASSERT_EQ(JpgDecodeStep(0, &done), kErrNone);  // the put buffer
  ASSERT_EQ(JpgDecodeStep(0, &done), kErrNone);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(record.format & 7, kPicCodeThreeBytes);
  ReleasePicture(record);
}

// Every bad photograph ends the decode with a code and leaves no block behind; truncation is
// never passed off as a finished picture.
TEST_F(JpegStepTest, BadDataGivesTheJpegErrors) {
  const std::vector<uint8_t> jpeg = BlocksJpeg();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ErrorCode code;
  };
  // Listed by how far the decode gets: not a JPEG, headers cut off, a marker it does not know,
  // then row data that runs out. The last case drops just the two bytes of the end-of-image
  // marker, with all the picture data present.
  const std::vector<Case> cases = {
      {"png", kPng, kErrJpegImage},
      {"tga", MkEncodeTga(picturetest::Pattern(4, 4), {24, false, true}), kErrJpegImage},
      {"header cut", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 200), kErrJpegInit},
      {"unknown marker", WithSegments(jpeg, {0xFF, 0x02, 0x00, 0x04, 0, 0}), kErrJpegMarker},
      {"scan cut", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 40), kErrJpegStrip},
      {"no end marker", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2), kErrJpegStrip},
  };
  const u32 usage = MemGetUsage(nullptr);
  for (const Case& c : cases) {
    PictureRecord record = WantBytes(2);
    ErrorCode error = JpgStartStepwise(SourceBlock(c.bytes), &record);
    u8 done = 0;
    // The error may come from the start or from any step, so the loop ends on whichever is first.
    // The limit of 50 turns a decode that never finishes into a failed check instead of a hang.
    for (int step = 0; error == kErrNone && !done && step < 50; ++step)
      error = JpgDecodeStep(5, &done);
    EXPECT_EQ(error, c.code) << c.name;
    EXPECT_EQ(done, 0) << c.name;
    EXPECT_EQ(record.pixels, 0) << c.name;
    EXPECT_EQ(JpgIsDecoding(), 0) << c.name;
    EXPECT_EQ(MemGetUsage(nullptr), usage) << c.name;
  }
}

TEST_F(JpegStepTest, GarbledPhotographsNeverCrash) {
  const std::vector<uint8_t> jpeg = BlocksJpeg();
  // A fixed seed gives the same 200 damaged files on every run, so a failing round number can be
  // repeated.
  uint32_t state = 777;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  const u32 usage = MemGetUsage(nullptr);
  int failed = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> garbled = jpeg;
    const int flips = 1 + static_cast<int>(next() % 5);
    for (int i = 0; i < flips; ++i) garbled[next() % garbled.size()] = static_cast<uint8_t>(next());
    PictureRecord record = WantBytes(2);
    ErrorCode error = JpgStartStepwise(SourceBlock(garbled), &record);
    u8 done = 0;
    for (int step = 0; error == kErrNone && !done && step < 50; ++step)
      error = JpgDecodeStep(0, &done);
    // The range check relies on the JPEG error codes being numbered in one run from kErrJpegImage
    // to kErrJpegStrip.
    ASSERT_TRUE(error == kErrNone || (error >= kErrJpegImage && error <= kErrJpegStrip))
        << round << " " << error;
    if (error == kErrNone) {
      // No error and not done after 50 steps would be a stalled decode.
      ASSERT_EQ(done, 1) << round;
      ReleasePicture(record);
    } else {
      ++failed;
    }
    ASSERT_EQ(MemGetUsage(nullptr), usage) << round;
  }
  // Damage in the scan data can still decode to a picture. Requiring more than 20 failures makes
  // sure the error paths were really exercised.
  EXPECT_GT(failed, 20);
}

TEST_F(JpegStepTest, ANewStartCancelsTheDecodeUnderWay) {
  const u32 usage = MemGetUsage(nullptr);
  PictureRecord first = WantBytes(2);
  PictureRecord second = WantBytes(2);
  ASSERT_EQ(JpgStartStepwise(SourceBlock(BlocksJpeg()), &first), kErrNone);
  u8 done = 0;
  // Takes the first decode past its put buffer, so the second start has work blocks to release as
  // well as a source.
  ASSERT_EQ(JpgDecodeStep(0, &done), kErrNone);
  ASSERT_EQ(JpgStartStepwise(SourceBlock(BlocksJpeg()), &second), kErrNone);
  // A whole load in between uses its own block and leaves the step-wise decode alone.
  PictureRecord other = WantBytes(2);
  const std::string path = Write("OTHER.JPG", BlocksJpeg(32, 16));
  ASSERT_EQ(JpgLoadPicture(path.c_str(), &other), kErrNone);
  ReleasePicture(other);
  while (!done) ASSERT_EQ(JpgDecodeStep(0, &done), kErrNone);
  // The cancelled decode must leave its record unfilled, since a record receives its pixels only
  // at the end.
  EXPECT_EQ(first.pixels, 0);
  EXPECT_EQ(second.width, kWidth);
  ReleasePicture(second);
  // Nothing is under way any more, so this cancel has nothing to free and must leave the usage as
  // it was.
  JpgCancelStepwise();
  EXPECT_EQ(MemGetUsage(nullptr), usage);
}

// ---- brightness --------------------------------------------------------------------------------

TEST(JpegBrightness, Table) {
  std::array<u8, 256> table;
  // The exponent is 100 / value, so 100 gives 1 and the table follows its index to within one step
  // of rounding.
  JpgMakeBrightnessTable(100, &table);
  EXPECT_EQ(table[255], 255);
  EXPECT_EQ(table[128], 128);
  EXPECT_EQ(table[0], 0);
  for (int i = 0; i < 256; ++i) EXPECT_LE(std::abs(table[i] - i), 1) << i;
  JpgMakeBrightnessTable(50, &table);  // 255.9 x (i / 255) ^ 2
  // 128 / 255 is about 0.502; squared and times 255.9 it gives 64.5, cut to 64. Values below 100
  // darken the middle and leave both ends in place.
  EXPECT_EQ(table[128], 64);
  EXPECT_EQ(table[255], 255);
  JpgMakeBrightnessTable(200, &table);  // 255.9 x (i / 255) ^ 0.5
  EXPECT_EQ(table[64], 128);
  // 0 has no usable exponent and stands for no change, so here the table must equal its index
  // exactly, without the tolerance used for 100.
  JpgMakeBrightnessTable(0, &table);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);
}

TEST_F(JpegLoadTest, BrightnessInPlaceLeavesPicturesAloneAtZeroAndOutOfRange) {
  MemHandle pixels = 0;
  u8* data = nullptr;
  ASSERT_EQ(MemAllocateMemory(8, &pixels, &data, MID_SCREEN, 0), kErrNone);
  // Eight different values from 0 to 210, so a table that alters the middle tones would show in
  // the comparison.
  for (int i = 0; i < 8; ++i) data[i] = static_cast<u8>(i * 30);
  const std::vector<uint8_t> before = Bytes(pixels, 8);
  OptSetOption(0, 0);
  JpgApplyBrightnessInPlace(pixels, 8, 0, 6);
  JpgApplyBrightnessInPlace(pixels, 100, 0, 6);  // past the block: refused whatever the option
  EXPECT_EQ(Bytes(pixels, 8), before);
  MemFreeMemory(&pixels);
}

}  // namespace
