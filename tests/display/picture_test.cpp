/*
 * Runs the game's picture readers, dissolves, scaler and compositor on small pictures whose right
 * answers can be worked out by hand. A reader test builds file bytes by hand or with an Mk
 * encoder, writes them to a file, loads that into a memory handle and compares the block through
 * Bytes and Word. The expected pixel layout depends on the screen format set by UseScreenFormat;
 * tests that don't call it expect 16-bit pixels with six bits of green. The suite names are
 * aliases of one fixture, so they share its setup. Calls that end the program run in a child
 * process, and their message is read back from error.txt.
 */
#include "core/gamecfg.h"
#include "display/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory.h"
#include "display/egb.h"
#include "pictures.h"
#include "picturesupport.h"
#include "support/process.h"
#include "uiart.h"

namespace {

using picturetest::Bytes;
using picturetest::Pattern;
using picturetest::PictureTest;
using picturetest::ReleasePicture;
using picturetest::UseScreenFormat;
using picturetest::WantBytes;
using picturetest::Word;

using PcxTest = PictureTest;
using DissolveTest = PictureTest;
using ScaleTest = PictureTest;
using DispatchTest = PictureTest;

// Each entry has three equal bytes, because i / 3 is the entry number: bytes 30 to 32 all hold 10.
std::array<uint8_t, 768> GreyPalette() {
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3);
  return palette;
}

// A PCX file of the given header words and raw row bytes, with a palette after them.
std::vector<uint8_t> HandPcx(uint16_t xmax, uint16_t ymax, std::vector<uint8_t> body) {
  // The header is 128 bytes, zero except for the fields set below. The body goes in unchecked, so
  // a test can pass rows that are too short or runs that are too long.
  std::vector<uint8_t> file(128, 0);
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = 8;
  // Both limits are stored low byte first and name the last column and row, not a count: xmax 3
  // with ymax 0 is one row of four pixels.
  file[8] = static_cast<uint8_t>(xmax);
  file[9] = static_cast<uint8_t>(xmax >> 8);
  file[10] = static_cast<uint8_t>(ymax);
  file[11] = static_cast<uint8_t>(ymax >> 8);
  file.insert(file.end(), body.begin(), body.end());
  // The byte 12 marks the start of the 256-colour palette, which with its marker takes up the last
  // 769 bytes of a PCX file.
  file.push_back(12);
  const std::array<uint8_t, 768> palette = GreyPalette();
  file.insert(file.end(), palette.begin(), palette.end());
  return file;
}

// After a load, header.xmax holds the rounded width and header.ymax the row count, not the last
// column and row as in the file. Rows in the block are spaced by the rounded width.
TEST_F(PcxTest, WidthsRoundUpToEven) {
  struct Case {
    int width;
    uint16_t expectedWidth;
  };
  for (const Case c : {Case{100, 100}, Case{99, 100}, Case{101, 102}, Case{1, 2}}) {
    std::vector<uint8_t> indices(static_cast<size_t>(c.width) * 50);
    // The i / 13 term shifts the pattern along, so a row read from the wrong offset is unlikely to
    // match by chance.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 7 + i / 13);
    const std::array<uint8_t, 768> palette = GreyPalette();
    const std::string path = Write("p.pcx", MkEncodePcx(c.width, 50, indices, palette));
    MemHandle pixels = 0;
    PcxHeader header;
    ASSERT_EQ(ScrLoadPcx(path.c_str(), &pixels, &header), kErrNone) << c.width;
    EXPECT_EQ(header.xmax, c.expectedWidth);
    EXPECT_EQ(header.ymax, 50);
    const std::vector<uint8_t> got = Bytes(pixels, static_cast<size_t>(c.expectedWidth) * 50);
    // Only the picture's own columns are compared. For width 99 the block has 100 columns, and the
    // content of the added one is left open.
    for (int y = 0; y < 50; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(got[y * c.expectedWidth + x], indices[y * c.width + x]) << c.width << " " << x << "," << y;
      }
    }
    MemFreeMemory(&pixels);
  }
}

// A byte above 0xC0 is a run whose length is its low six bits, and the next byte is the value. The
// first row therefore decodes as 192, then 255, then 5 twice, which fills its four pixels exactly.
TEST_F(PcxTest, RunBytesAndLiterals) {
  // xmax 3: a row of 4. 0xC0 is a literal 192; 0xC1 a run of one; 0xC2 a run of two.
  const std::string path = Write("r.pcx", HandPcx(3, 0, {0xC0, 0xC1, 0xFF, 0xC2, 0x05}));
  MemHandle pixels = 0;
  PcxHeader header;
  ASSERT_EQ(ScrLoadPcx(path.c_str(), &pixels, &header), kErrNone);
  EXPECT_EQ(Bytes(pixels, 4), (std::vector<uint8_t>{192, 255, 5, 5}));
  // The remapped reader writes 55 for a run of 196.
  const std::string remap = Write("m.pcx", HandPcx(3, 0, {0xC2, 196, 7, 0xC1, 196}));
  // The run of two 196s and the run of one 196 both become 55, while the literal 7 passes through
  // unchanged.
  ASSERT_EQ(ScrLoadPcxRemapped(remap.c_str(), &pixels, &header), kErrNone);
  EXPECT_EQ(Bytes(pixels, 4), (std::vector<uint8_t>{55, 55, 7, 55}));
  MemFreeMemory(&pixels);
}

// The two palette readers differ in order and range: ScrLoadPcxPalette gives blue, green, red in
// eight bits, and ScrLoadPcxWithPalette gives red, green, blue in six.
TEST_F(PcxTest, Palettes) {
  const std::vector<uint8_t> indices(4, 9);
  std::array<uint8_t, 768> palette{};
  // The three channels differ in nearly every entry, so a swapped order shows up. Entry 10 is red
  // 10, green 245, blue 200.
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = static_cast<uint8_t>(i);          // red
    palette[i * 3 + 1] = static_cast<uint8_t>(255 - i);  // green
    palette[i * 3 + 2] = 200;                            // blue
  }
  const std::string path = Write("c.pcx", MkEncodePcx(2, 2, indices, palette));
  MemHandle block = 0;
  ASSERT_EQ(ScrLoadPcxPalette(path.c_str(), &block), kErrNone);
  const std::vector<uint8_t> bgr = Bytes(block, 768);
  EXPECT_EQ(bgr[10 * 3], 200);
  EXPECT_EQ(bgr[10 * 3 + 1], 245);
  EXPECT_EQ(bgr[10 * 3 + 2], 10);
  MemFreeMemory(&block);

  std::array<uint8_t, 768> six{};
  PcxHeader header;
  ASSERT_EQ(ScrLoadPcxWithPalette(path.c_str(), &block, &header, six.data()), kErrNone);
  // Six-bit values drop the two low bits, so entry 10 becomes 2, 61, 50.
  EXPECT_EQ(six[10 * 3], 10 >> 2);
  EXPECT_EQ(six[10 * 3 + 1], 245 >> 2);
  EXPECT_EQ(six[10 * 3 + 2], 200 >> 2);
  MemFreeMemory(&block);
}

TEST_F(PcxTest, P24RowsAreStoredBottomFirst) {
  // p0 p1 / p2 p3 in the file shows p2 p3 on the top row.
  std::vector<uint8_t> file(18, 0);
  // The header is 18 bytes, with the width at 12, the height at 14 and the bits per pixel at 16.
  // Pixel data starts at byte 18.
  file[2] = 2;
  file[12] = 2;
  file[14] = 2;
  file[16] = 24;
  // The four pixels become greys of 0, 40, 80 and 120, so each one can be recognised by any of its
  // bytes.
  for (const uint8_t v : {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}) file.push_back(static_cast<uint8_t>(v * 40));
  const std::string path = Write("P.P24", file);
  MemHandle pixels = 0;
  PcxHeader header;
  UseScreenFormat(3, 16, 6, 1);
  ASSERT_EQ(ScrLoadPcx(path.c_str(), &pixels, &header), kErrNone);  // redirected by the name
  EXPECT_EQ(header.xmax, 2);
  EXPECT_EQ(header.ymax, 2);
  EXPECT_EQ(Bytes(pixels, 12), (std::vector<uint8_t>{80, 80, 80, 120, 120, 120, 0, 0, 0, 40, 40, 40}));
  // Order 0: the bytes of each pixel are stored reversed.
  file[18] = 1;
  // Bytes 18 to 20 are p0, now 1, 0, 3. It lands at the left of the bottom row, which is offset 6
  // in the block, and reversed it reads 3, 0, 1.
  file[20] = 3;
  UseScreenFormat(3, 16, 6, 0);
  ASSERT_EQ(ScrLoadP24(Write("q.p24", file).c_str(), &pixels, &header), kErrNone);
  EXPECT_EQ(Bytes(pixels, 12)[6], 3);
  EXPECT_EQ(Bytes(pixels, 12)[8], 1);
  MemFreeMemory(&pixels);
}

// An odd width is kept here, unlike in the PCX reader: 5 by 3 pixels at two bytes each fill
// exactly 30 bytes, and pixel i sits at column i % 5 of row i / 5.
TEST_F(PcxTest, P24RoundTripsAtTheScreensSize) {
  const MkImage image = Pattern(5, 3);
  const std::string path = Write("r.p24", MkEncodeP24(image));
  // 16 gives green six bits and 15 gives it five, so the same file must pack differently on the
  // two screens.
  for (const u32 greenBits : {16u, 15u}) {
    UseScreenFormat(2, greenBits, 4);
    MemHandle pixels = 0;
    PcxHeader header;
    ASSERT_EQ(ScrLoadP24(path.c_str(), &pixels, &header), kErrNone);
    const std::vector<uint8_t> got = Bytes(pixels, 30);
    for (int i = 0; i < 15; ++i) {
      const uint8_t* p = image.At(i % 5, i / 5);
      ASSERT_EQ(Word(got, i), greenBits == 15 ? MkPack555(p[0], p[1], p[2]) : MkPack565(p[0], p[1], p[2]));
    }
    MemFreeMemory(&pixels);
  }
}

// Format 7 means 24-bit frames and 6 means 16-bit ones. The header returned describes the pixels
// in the block after conversion, not those in the file.
TEST_F(PcxTest, AnmFramesConvertBetweenSixteenAndTwentyFourBits) {
  const std::vector<MkImage> frames = {Pattern(3, 2), Pattern(3, 2)};
  const std::string wide = Write("w.anm", MkEncodeAnm(frames, 7));
  const std::string narrow = Write("n.anm", MkEncodeAnm(frames, 6));
  AnmHeader header;
  MemHandle pixels = 0;
  // 24-bit frames on a 16-bit screen: packed, and the format says so.
  ASSERT_EQ(ScrLoadAnm(wide.c_str(), &pixels, &header), kErrNone);
  EXPECT_EQ(header.format, 6);
  EXPECT_EQ(header.frames, 2);
  // Two frames of 3 by 2 make 12 pixels, or 24 bytes when packed. Word 11 is the last pixel of the
  // second frame, so it is right only if the whole strip was converted.
  const std::vector<uint8_t> packed = Bytes(pixels, 24);
  EXPECT_EQ(Word(packed, 11), MkPack565(frames[1].At(2, 1)[0], frames[1].At(2, 1)[1], frames[1].At(2, 1)[2]));
  // 16-bit frames on a 24-bit screen: three bytes a pixel in a block sized for them.
  UseScreenFormat(3, 16, 6);
  MemFreeMemory(&pixels);
  ASSERT_EQ(ScrLoadAnm(narrow.c_str(), &pixels, &header), kErrNone);
  EXPECT_EQ(header.format, 7);
  // The 16-bit file holds only 24 bytes of pixels, but widened to three bytes each they need 36. A
  // block sized from the file would be overrun.
  EXPECT_GE(MemGetSizeofMemoryBlock(pixels), 12u * 3);
  const std::vector<uint8_t> bgr = Bytes(pixels, 36);
  // Byte 35 is the red of the last pixel. Red had five bits in the file, so the low three come
  // back as zero.
  EXPECT_EQ(bgr[35], frames[1].At(2, 1)[0] & 0xF8);
  // No conversion: the frames as stored.
  ASSERT_EQ(ScrLoadAnm(wide.c_str(), &pixels, &header), kErrNone);
  EXPECT_EQ(header.format, 7);
  const std::vector<uint8_t> stored = MkEncodeAnm(frames, 7);
  // The pixels follow an 8-byte header, and on a 24-bit screen they must match the file byte for
  // byte.
  EXPECT_EQ(Bytes(pixels, 36), std::vector<uint8_t>(stored.begin() + 8, stored.end()));
  MemFreeMemory(&pixels);
}

// Three frames of 4 by 2 make 24 pixels, or 48 bytes. Word 23 is the last pixel of the last frame,
// which shows that the frames lie one after another without gaps.
TEST_F(PcxTest, EgbStripsThroughTheAnmReader) {
  const std::vector<MkImage> frames = {Pattern(4, 2), Pattern(4, 2), Pattern(4, 2)};
  const std::string path = Write("S.EGB", MkEncodeEgb(frames, {}));
  AnmHeader header;
  MemHandle pixels = 0;
  ASSERT_EQ(ScrLoadAnm(path.c_str(), &pixels, &header), kErrNone);
  EXPECT_EQ(header.width, 4);
  EXPECT_EQ(header.height, 2);
  EXPECT_EQ(header.frames, 3);
  EXPECT_EQ(header.format, 6);
  EXPECT_EQ(Word(Bytes(pixels, 48), 23), MkPack565(frames[2].At(3, 1)[0], frames[2].At(3, 1)[1], frames[2].At(3, 1)[2]));
  MemFreeMemory(&pixels);
}

TEST_F(PcxTest, TruncatedAndGarbledFilesAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // In order: a run of five in a row of four; bytes for one row where two are declared; a run byte
  // with no value before the palette marker; 200 zero bytes; and a last column of 0xFFFF, which
  // means 65536 columns.
  const Case pcxCases[] = {
      {"run crosses the row end", HandPcx(3, 0, {0xC5, 1})},
      {"rows run out", HandPcx(3, 1, {1, 2, 3, 4})},
      {"run byte at the end of the body", HandPcx(1, 0, {1, 0xC1})},
      {"no palette", std::vector<uint8_t>(200, 0)},
      {"width past 16 bits", HandPcx(0xFFFF, 0, {})},
  };
  for (const Case& c : pcxCases) {
    MemHandle pixels = 0;
    PcxHeader header;
    EXPECT_EQ(ScrLoadPcx(Write("bad.pcx", c.file).c_str(), &pixels, &header), kErrBadPicture) << c.what;
    MemFreeMemory(&pixels);
  }
  const std::array<uint8_t, 768> palette = GreyPalette();
  // Index 200 is 0xC8, which would read as a run byte, so each such pixel has to be stored as part
  // of a run. Some cuts then fall between a run byte and its value.
  const std::vector<uint8_t> indices(35, 200);
  const std::vector<uint8_t> pcx = MkEncodePcx(7, 5, indices, palette);
  const std::vector<uint8_t> p24 = MkEncodeP24(Pattern(7, 5));
  const std::vector<MkImage> frames = {Pattern(2, 2)};
  const std::vector<uint8_t> anm = MkEncodeAnm(frames, 7);
  // Every shorter length is tried, from an empty file up to one byte missing. Which error comes
  // back may depend on where the cut falls, so the test asks only that the load doesn't succeed.
  for (size_t length = 0; length < pcx.size(); ++length) {
    MemHandle pixels = 0;
    PcxHeader header;
    EXPECT_NE(ScrLoadPcx(Write("cut.pcx", {pcx.begin(), pcx.begin() + length}).c_str(), &pixels, &header), kErrNone) << length;
    MemFreeMemory(&pixels);
  }
  for (size_t length = 0; length < p24.size(); ++length) {
    MemHandle pixels = 0;
    PcxHeader header;
    EXPECT_NE(ScrLoadP24(Write("cut.p24", {p24.begin(), p24.begin() + length}).c_str(), &pixels, &header), kErrNone) << length;
    MemFreeMemory(&pixels);
  }
  for (size_t length = 0; length < anm.size(); ++length) {
    MemHandle pixels = 0;
    AnmHeader header;
    EXPECT_NE(ScrLoadAnm(Write("cut.anm", {anm.begin(), anm.begin() + length}).c_str(), &pixels, &header), kErrNone) << length;
    MemFreeMemory(&pixels);
  }
  std::vector<uint8_t> badFormat = anm;
  // Byte 6 of the ANM header is the format, and 3 is neither of the two the frames can have.
  badFormat[6] = 3;
  MemHandle pixels = 0;
  AnmHeader header;
  EXPECT_EQ(ScrLoadAnm(Write("f.anm", badFormat).c_str(), &pixels, &header), kErrBadPicture);
}

// ---- dissolves -----------------------------------------------------------------------------------

TEST_F(DissolveTest, AlphaVectorsOnSixteenBitScreens) {
  const std::vector<u16> a = {0xFFFF, 0xFFFF, 0xF81F, 0x1234, 0xFFFF};
  const std::vector<u16> b = {0x0000, 0x0000, 0x0000, 0x4321, 0xFFFF};
  const std::vector<u8> w = {128, 0, 100, 255, 77};
  std::vector<u16> out(5);
  ASSERT_EQ(ScrDissolveAlpha(out.data(), a.data(), b.data(), w.data(), 5), kErrNone);
  EXPECT_EQ(out, (std::vector<u16>{0x8410, 0xF81F, 0xF81F, 0x1234, 0xFFFF}));
  UseScreenFormat(2, 15, 4);
  ASSERT_EQ(ScrDissolveAlpha(out.data(), a.data(), b.data(), w.data(), 2), kErrNone);
  // With five bits of green the key is 0x7C1F, so the weight 0 pixel must follow the screen
  // format.
  EXPECT_EQ(out[1], 0x7C1F);
}

// At full weight the sprite would normally be copied as it is. 0xC638 has fields of 24, 49 and 24
// against white's 31, 63 and 31, and the result is the same for all three bright backgrounds.
TEST_F(DissolveTest, DimmedVectors) {
  const std::vector<u16> white = {0xFFFF};
  const std::vector<u8> full = {255};
  std::vector<u16> out(1);
  struct Case {
    u16 background;
    u16 expected;
  };
  // Over white, red and green the sprite is dimmed; over black it is not.
  for (const Case c : {Case{0xFFFF, 0xC638}, Case{0xF800, 0xC638}, Case{0x07E0, 0xC638}, Case{0x0000, 0xFFFF}}) {
    const std::vector<u16> b = {c.background};
    ASSERT_EQ(ScrDissolveAlphaDimmed(out.data(), white.data(), b.data(), full.data(), 1), kErrNone);
    EXPECT_EQ(out[0], c.expected) << std::hex << c.background;
  }
  // Not a 16-bit screen: the plain dissolve.
  UseScreenFormat(3, 16, 6);
  const std::vector<u8> a24 = {255, 255, 255}, b24 = {0, 0, 0}, half = {128};
  std::vector<u8> out24(3);
  ScrDissolveAlphaDimmed(out24.data(), a24.data(), b24.data(), half.data(), 1);
  EXPECT_EQ(out24, (std::vector<u8>{128, 128, 128}));
}

// One level serves for the whole vector. Level 0 makes every pixel the key, 255 copies A, and 128
// gives the same grey as a per-pixel weight of 128 while leaving key pixels alone.
TEST_F(DissolveTest, LevelVectors) {
  const std::vector<u16> a = {0x1234, 0xF81F, 0xFFFF};
  const std::vector<u16> b = {0x4321, 0x0000, 0x0000};
  std::vector<u16> out(3);
  ScrDissolveLevel(out.data(), a.data(), b.data(), 0, 3);
  EXPECT_EQ(out, (std::vector<u16>{0xF81F, 0xF81F, 0xF81F}));
  ScrDissolveLevel(out.data(), a.data(), b.data(), 255, 3);
  EXPECT_EQ(out, a);
  ScrDissolveLevel(out.data(), a.data(), b.data(), 128, 3);
  EXPECT_EQ(out[1], 0xF81F);
  EXPECT_EQ(out[2], 0x8410);
}

// In 24 bits the key is 255, 0, 255, and near matches count too: 253, 2, 254 comes through
// unblended at weight 100. The weight 0 pixel is written as the exact key.
TEST_F(DissolveTest, TwentyFourBitAndPaletteKinds) {
  UseScreenFormat(3, 16, 6);
  const std::vector<u8> a = {255, 255, 255, 253, 2, 254, 10, 20, 30};
  const std::vector<u8> b = {0, 0, 0, 9, 9, 9, 90, 80, 70};
  const std::vector<u8> w = {128, 100, 0};
  std::vector<u8> out(9);
  ScrDissolveAlpha(out.data(), a.data(), b.data(), w.data(), 3);
  EXPECT_EQ(out, (std::vector<u8>{128, 128, 128, 253, 2, 254, 255, 0, 255}));
  // Palette bytes: weight 255 takes A's next byte, any other B's; each moves only when used.
  UseScreenFormat(1, 16, 1);
  const std::vector<u8> pa = {1, 2, 3}, pb = {7, 8, 9}, pw = {255, 0, 255};
  std::vector<u8> po(3);
  ScrDissolveAlpha(po.data(), pa.data(), pb.data(), pw.data(), 3);
  // The third output is 2, not 3, because the second pixel was taken from pb and left the position
  // in pa where it was.
  EXPECT_EQ(po, (std::vector<u8>{1, 7, 2}));
}

TEST_F(DissolveTest, UnrecognisedDataEndsTheProgram) {
  // The call runs in a child process, so its memory is out of reach here. The exit code and the
  // error.txt it leaves behind are all that can be checked.
  EXPECT_EXIT(
      {
        UseScreenFormat(2, 16, 2);
        u16 pixel = 0;
        u8 weight = 1;
        std::freopen("out.txt", "w", stdout);
        ScrDissolveAlpha(&pixel, &pixel, &pixel, &weight, 1);
      },
      ::testing::ExitedWithCode(kErrFreeText), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Attempting to dissolve unrecognised data!");
}

// ---- scaling and compositing -----------------------------------------------------------------------

PictureRecord Block16(u16 width, u16 height, std::vector<u16> pixels) {
  // The caller owns the block in the returned record and has to free it. The block is sized from
  // the pixel list, not from width times height, so the two must agree unless a test wants a
  // mismatch.
  PictureRecord record;
  record.width = width;
  record.height = height;
  record.format = kPicCodeTwoBytes;
  u16* data = nullptr;
  MemAllocateMemory(static_cast<u32>(pixels.size() * 2), &record.pixels, &data, MID_SCREEN, 0);
  std::memcpy(data, pixels.data(), pixels.size() * 2);
  return record;
}

std::vector<u16> Words(const PictureRecord& record) {
  // The byte count comes from the record's width and height, so this suits only 16-bit pictures
  // whose block is as large as they claim.
  const std::vector<uint8_t> bytes = Bytes(record.pixels, static_cast<size_t>(record.width) * record.height * 2);
  std::vector<u16> words(bytes.size() / 2);
  for (size_t i = 0; i < words.size(); ++i) words[i] = Word(bytes, i);
  return words;
}

// Each destination position maps back by multiplying and rounding down. Going from 2 rows to 3
// gives source rows 0, 0, 1, and going from 4 columns to 2 gives source columns 0 and 2, hence 5
// and 7.
TEST_F(ScaleTest, NearestPixelResampling) {
  PictureRecord source = Block16(2, 2, {1, 2, 3, 4});
  PictureRecord destination;
  destination.width = 4;
  destination.height = 3;
  ASSERT_EQ(ScrScaleImage(&source, &destination), kErrNone);
  EXPECT_EQ(Words(destination), (std::vector<u16>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4}));
  PictureRecord row = Block16(4, 1, {5, 6, 7, 8});
  PictureRecord half;
  half.width = 2;
  half.height = 1;
  half.pixels = destination.pixels;  // the old block is given back
  // The handle now belongs to half, so it is cleared here to keep two records from owning one
  // block. That is also why destination is absent from the list freed at the end.
  destination.pixels = 0;
  ASSERT_EQ(ScrScaleImage(&row, &half), kErrNone);
  EXPECT_EQ(Words(half), (std::vector<u16>{5, 7}));
  // A source block smaller than its picture is refused.
  PictureRecord liar = Block16(1, 1, {9});
  // The block holds one pixel, two bytes, while the record now claims 50 pixels, which would need
  // 100.
  liar.width = 50;
  EXPECT_EQ(ScrScaleImage(&liar, &half), kErrBadPicture);
  for (PictureRecord* r : {&source, &row, &half, &liar}) MemFreeMemory(&r->pixels);
}

// The source is 1, key, 3, 4. At 1,1 the key leaves the 0 beneath it in place. At -1,-1 only the 4
// still overlaps, at the destination's first pixel, and at 2,2 only the 1 does.
TEST_F(ScaleTest, CompositingSkipsTheKeyAndClips) {
  const u16 K = 0xF81F;
  struct Case {
    i16 x, y;
    std::vector<u16> expected;
  };
  const Case cases[] = {
      {1, 1, {0, 0, 0, 0, 1, 0, 0, 3, 4}},
      {-1, -1, {4, 0, 0, 0, 0, 0, 0, 0, 0}},
      {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, -32000, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Offsets 3 and -2 are the first ones with no overlap, and -32000 is close to the lower limit of
  // i16. All three must succeed and change nothing. Fresh pictures are made for each case because
  // compositing writes into the destination.
  for (const Case& c : cases) {
    PictureRecord destination = Block16(3, 3, std::vector<u16>(9, 0));
    PictureRecord source = Block16(2, 2, {1, K, 3, 4});
    ASSERT_EQ(ScrCompositeImages(&destination, &source, c.x, c.y), kErrNone);
    EXPECT_EQ(Words(destination), c.expected) << c.x << "," << c.y;
    MemFreeMemory(&destination.pixels);
    MemFreeMemory(&source.pixels);
  }
}

TEST_F(ScaleTest, CompositingEightBitPicturesEndsTheProgram) {
  EXPECT_EXIT(
      {
        PictureRecord destination = Block16(1, 1, {0});
        PictureRecord source = Block16(1, 1, {0});
        source.format = kPicCodeOneByte;
        std::freopen("out.txt", "w", stdout);
        ScrCompositeImages(&destination, &source, 0, 0);
      },
      ::testing::ExitedWithCode(kErrFreeText), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "ScrCompositeImages doesn't handle 8 bit images");
}

// ---- the dispatch and the demo data --------------------------------------------------------------

TEST_F(DispatchTest, ByExtension) {
  const MkImage image = Pattern(3, 3);
  const std::string tga = Write("A.TGA", MkEncodeTga(image, {32, true, true}));
  const std::string egb = Write("B.EGB", MkEncodeEgb({&image, 1}, {}));
  for (const std::string& path : {tga, egb}) {
    PictureRecord record;
    ASSERT_EQ(ScrLoadPicture(path.c_str(), &record), kErrNone) << path;
    EXPECT_EQ(record.width, 3);
    EXPECT_EQ(Word(Bytes(record.pixels, 18), 8), MkPack565(image.At(2, 2)[0], image.At(2, 2)[1], image.At(2, 2)[2]));
    ReleasePicture(record);
  }
  // Without a name: the record's folder and name.
  GcfSetDataPath(3, (folder_.path() + "/").c_str());
  PictureRecord named;
  named.dataFolder = 3;
  std::strcpy(named.fileName.data(), "A.TGA");
  ASSERT_EQ(ScrLoadPicture(nullptr, &named), kErrNone);
  // The TGA was written with 32 bits per pixel, and the record reports a mask besides the pixels.
  // ScrFreePicture has to release both and set both handles to 0.
  EXPECT_EQ(named.extra, kPicExtraMask);
  ScrFreePicture(&named);
  EXPECT_EQ(named.pixels, 0);
  EXPECT_EQ(named.mask, 0);
  // The path setting outlives this test, so it must not go on pointing into the test's own folder.
  GcfSetDataPath(3, "SWINGS\\");
  // ".JPG" goes to the JPEG loader, which answers a missing file as the other readers do.
  PictureRecord photo;
  EXPECT_EQ(ScrLoadPicture(Path("C.JPG").c_str(), &photo), kErrOpenFile);
}

TEST_F(DispatchTest, OtherExtensionsEndTheProgram) {
  // The extension alone decides this: no PICTURE.BMP is written, yet the program ends with the
  // format message and not with an open error.
  EXPECT_EXIT(
      {
        PictureRecord record;
        std::freopen("out.txt", "w", stdout);
        ScrLoadPicture("PICTURE.BMP", &record);
      },
      ::testing::ExitedWithCode(kErrFreeText), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Unsupported Image format - see RMQ");
}

// The demo data's palettes, logo and cursors are read by the game's own readers.
TEST_F(DispatchTest, TheDemoDataPicturesReadBack) {
  // The DATA folder is made before the writer runs, and the pictures are then read from inside it.
  std::filesystem::create_directories(Path("DATA"));
  ASSERT_TRUE(MkWriteUiPictures(folder_.path()));
  const std::string data = Path("DATA") + "/";
  MemHandle palette = 0;
  ASSERT_EQ(ScrLoadPcxPalette((data + "TEEMARK.PCX").c_str(), &palette), kErrNone);
  const std::array<uint8_t, 768> ui = MkUiPalette();
  const std::vector<uint8_t> bgr = Bytes(palette, 768);
  for (const int index : {1, 9, 12, 18, 20, 32, 255}) {
    // The reader returns blue first while the source palette has red first, so bytes 0 and 2 are
    // compared crosswise.
    EXPECT_EQ(bgr[index * 3], ui[index * 3 + 2]) << index;
    EXPECT_EQ(bgr[index * 3 + 2], ui[index * 3]) << index;
  }
  ASSERT_EQ(ScrLoadPcxPalette((data + "SHIRT.PCX").c_str(), &palette), kErrNone);
  MemFreeMemory(&palette);

  PictureRecord logo;
  ASSERT_EQ(ScrLoadPicture((data + "VOSTRA.TGA").c_str(), &logo), kErrNone);
  EXPECT_EQ(logo.width, 640);
  EXPECT_EQ(logo.height, 480);
  const MkImage card = MkDrawTitleCard();
  const std::vector<uint8_t> shown = Bytes(logo.pixels, 640 * 480 * 2);
  // The opposite corners, 0,0 and 639,479, catch a flipped or shifted picture, and two inner
  // points sample the drawing itself.
  for (const auto& [x, y] : {std::pair{0, 0}, {320, 140}, {470, 408}, {639, 479}}) {
    const uint8_t* p = card.At(x, y);
    EXPECT_EQ(Word(shown, y * 640 + x), MkPack565(p[0], p[1], p[2])) << x << "," << y;
  }
  ScrFreePicture(&logo);

  for (const MkCursorArt& art : kMkCursors) {
    for (const char* extension : {".P24", ".PCX"}) {
      MemHandle pixels = 0;
      PcxHeader header;
      // Both kinds go through ScrLoadPcx, which picks the P24 reader by the file name.
      ASSERT_EQ(ScrLoadPcx((data + art.baseName + extension).c_str(), &pixels, &header), kErrNone)
          << art.baseName << extension;
      // After a load xmax and ymax are sizes, so a strict comparison puts the hot spot inside the
      // picture.
      EXPECT_GT(header.xmax, art.hotX) << art.baseName;
      EXPECT_GT(header.ymax, art.hotY) << art.baseName;
      MemFreeMemory(&pixels);
    }
    // The hot spot lies on the drawn shape, and the corner is transparent.
    const MkImage cursor = MkDrawCursor(art);
    // Byte 3 of a pixel is its alpha, so a value other than 0 means the hot spot is on a visible
    // pixel.
    EXPECT_NE(cursor.At(art.hotX, art.hotY)[3], 0) << art.baseName;
  }
}

}  // namespace
