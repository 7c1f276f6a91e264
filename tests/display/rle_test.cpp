// The run-length sprite codec: the byte code worked by hand from its table, the colour table
// from its formula, random round trips, and damaged pictures refused before anything is drawn.
#include "display/rle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "display/draw.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

constexpr u16 kKey = 0xF81F;  // the 5-6-5 key colour: full red plus full blue
constexpr u16 kPixel = 0x1234;

std::vector<u8> Encode(const std::vector<u16>& row) {
  std::vector<u8> out(RleLineBound(static_cast<u32>(row.size())));
  out.resize(RleEncodeLine(out.data(), row.data(), static_cast<u16>(row.size())));
  return out;
}

// `skip` key pixels, then one visible pixel.
std::vector<u16> SkipThenPixel(int skip) {
  std::vector<u16> row(skip, kKey);
  row.push_back(kPixel);
  return row;
}

class RleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ScrSelectDrawSet(ScrPixelFormat::k565);
    ASSERT_EQ(ScrGetKeyColour(), kKey);
  }
};

TEST_F(RleTest, SkipsTakeOneByteUnder63AndTwoUpTo318) {
  // A skip is count x 4 + 1 below 63, else 253 and count - 63; the pixel after it is the
  // 16-bit literal 1 x 4 + 2 = 6 with its two bytes, and the row ends with 3.
  struct Case {
    int skip;
    std::vector<u8> code;
  };
  const Case cases[] = {
      {1, {5}},
      {62, {249}},
      {63, {253, 0}},
      {318, {253, 255}},
      {319, {253, 255, 5}},  // longer than one code can say: split
  };
  for (const Case& c : cases) {
    std::vector<u8> expected = c.code;
    expected.insert(expected.end(), {6, 0x34, 0x12, 3});
    EXPECT_EQ(Encode(SkipThenPixel(c.skip)), expected) << c.skip;
  }
}

TEST_F(RleTest, LiteralRunsAndRowEnds) {
  // 63 visible pixels: 254, 0, then 126 bytes of pixels, then 3.
  const std::vector<u8> long63 = Encode(std::vector<u16>(63, kPixel));
  ASSERT_EQ(long63.size(), 2u + 126u + 1u);
  EXPECT_EQ(long63[0], 254);
  EXPECT_EQ(long63[1], 0);
  EXPECT_EQ(long63.back(), 3);
  // A row of key pixels alone is the single end-of-line code, and trailing key pixels vanish.
  EXPECT_EQ(Encode(std::vector<u16>(40, kKey)), std::vector<u8>{3});
  EXPECT_EQ(Encode({kPixel, kKey, kKey}), (std::vector<u8>{6, 0x34, 0x12, 3}));
  // 320 visible pixels: 254 255 and 318 pixels, then 2 x 4 + 2 = 10 and 2 pixels.
  const std::vector<u8> long320 = Encode(std::vector<u16>(320, kPixel));
  ASSERT_EQ(long320.size(), 2u + 636u + 1u + 4u + 1u);
  EXPECT_EQ(long320[0], 254);
  EXPECT_EQ(long320[1], 255);
  EXPECT_EQ(long320[638], 10);
  EXPECT_LE(long320.size(), RleLineBound(320));
  u8 code = 0;
  EXPECT_EQ(RleWriteEndOfImage(&code), 1);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(RleWriteEndOfLine(&code), 1);
  EXPECT_EQ(code, 3);
}

TEST_F(RleTest, TheEndOfImageAloneIsAnEmptyPicture) {
  const u8 coded[] = {7};
  u16 pixel = kPixel;
  EXPECT_EQ(RleDecodeToSurface(&pixel, coded, 1), 0);
  EXPECT_EQ(pixel, kPixel);
  u32 consumed = 99;
  EXPECT_EQ(RleCheckPicture(coded, 0, 0, &consumed), kErrNone);
  EXPECT_EQ(consumed, 0u);
}

TEST_F(RleTest, DecodesEveryKindOfCode) {
  const u8 blue[3] = {255, 0, 0};
  RleSetColourDivisor(255);
  RleSetColourTable(blue);
  // Row 0: skip 1, two 16-bit pixels. Row 1: two 8-bit shades (255 and 128 of full blue).
  // Row 2: an extended 8-bit run of 63 + 1 shades of 0.
  std::vector<u8> coded = {5, 10, 0x34, 0x12, 0x78, 0x56, 3, 8, 255, 128, 3, 252, 1};
  coded.insert(coded.end(), 64, 0);
  coded.insert(coded.end(), {3, 7});
  constexpr int kPitch = 70;
  std::vector<u16> surface(kPitch * 3, 0xAAAA);
  EXPECT_EQ(RleDecodeToSurface(surface.data(), coded.data(), kPitch),
            static_cast<i32>(coded.size() - 1));
  EXPECT_EQ(surface[0], 0xAAAA);
  EXPECT_EQ(surface[1], 0x1234);
  EXPECT_EQ(surface[2], 0x5678);
  EXPECT_EQ(surface[3], 0xAAAA);
  EXPECT_EQ(surface[kPitch + 0], 0x001F);
  EXPECT_EQ(surface[kPitch + 1], 0x0010);
  EXPECT_EQ(surface[kPitch + 2], 0xAAAA);
  for (int x = 0; x < 64; ++x) ASSERT_EQ(surface[2 * kPitch + x], 0) << x;
  EXPECT_EQ(surface[2 * kPitch + 64], 0xAAAA);

  // Row by row: the line decoder and the skipper step past the same bytes.
  const u8* source = coded.data();
  RleSkipLine(&source);
  EXPECT_EQ(source - coded.data(), 7);
  std::vector<u16> row(kPitch, 0xAAAA);
  RleDecodeLine(row.data(), &source);
  EXPECT_EQ(source - coded.data(), 11);
  EXPECT_EQ(row[0], 0x001F);
  RleSkipLine(&source);
  EXPECT_EQ(*source, 7);
  u32 consumed = 0;
  EXPECT_EQ(RleCheckLine(coded, 4, &consumed), kErrNone);
  EXPECT_EQ(consumed, 7u);
}

// 255 is odd, so a skip of 255 >> 2 = 63 pixels; only 253 among the odd codes is followed by an
// extension byte. Row: 255, then a 16-bit run of one pixel (1 x 4 + 2 = 6): the pixel lands at
// x = 63 and the code 6 is read as a code, not added to the skip (which would skip 69).
TEST_F(RleTest, ControlByte255SkipsSixtyThreeWithoutAnExtensionByte) {
  const std::vector<u8> coded = {255, 6, 0x34, 0x12, 3, 7};
  constexpr int kPitch = 80;
  std::vector<u16> surface(kPitch * 2, 0xAAAA);
  EXPECT_EQ(RleDecodeToSurface(surface.data(), coded.data(), kPitch), 5);
  for (int x = 0; x < 63; ++x) ASSERT_EQ(surface[x], 0xAAAA) << x;
  EXPECT_EQ(surface[63], 0x1234);
  EXPECT_EQ(surface[64], 0xAAAA);
  const u8* source = coded.data();
  RleSkipLine(&source);
  EXPECT_EQ(source - coded.data(), 5);
  u32 consumed = 0;
  EXPECT_EQ(RleCheckLine(coded, 64, &consumed), kErrNone);
  EXPECT_EQ(consumed, 5u);
  EXPECT_EQ(RleCheckLine(coded, 63, nullptr), kErrBadSpriteFrame);  // one pixel too wide
  // Alone at the end of the bytes it needs nothing after it to be read.
  const u8 lone[] = {255, 3};
  EXPECT_EQ(RleCheckLine(lone, 63, &consumed), kErrNone);
  EXPECT_EQ(consumed, 2u);
}

TEST_F(RleTest, ColourTableIsShadesOfTheBaseColour) {
  // Entry i = i x channel / D per channel, clamped, then 5-6-5.
  const u8 blue[3] = {255, 0, 0};
  RleSetColourDivisor(255);
  RleSetColourTable(blue);
  EXPECT_EQ(RleGetColourEntry(255), 0x001F);
  EXPECT_EQ(RleGetColourEntry(128), 0x0010);  // 128 x 255 / 255 = 128, top 5 bits 16
  EXPECT_EQ(RleGetColourEntry(0), 0);
  // D 128, base (blue 255, green 255, red 0): from 128 on every channel saturates at 255:
  // 0x07FF; entry 64 is 127 per channel: blue 15, green 31 = 0x03EF.
  const u8 cyan[3] = {255, 255, 0};
  RleSetColourDivisor(128);
  RleSetColourTable(cyan);
  for (int i = 128; i < 256; ++i) ASSERT_EQ(RleGetColourEntry(static_cast<u8>(i)), 0x07FF) << i;
  EXPECT_EQ(RleGetColourEntry(64), 0x03EF);
  // D 255, base (blue 40, green 200, red 255): entry 255 is the base, 31 << 11 | 50 << 5 | 5;
  // entry 127 is 127, 99, 19 per channel: 15 << 11 | 24 << 5 | 2.
  const u8 mixed[3] = {40, 200, 255};
  RleSetColourDivisor(255);
  RleSetColourTable(mixed);
  EXPECT_EQ(RleGetColourEntry(255), 0xFE45);
  EXPECT_EQ(RleGetColourEntry(127), 0x7B02);
  // A divisor of 0 must not divide by zero: every shade past 0 is the base colour.
  RleSetColourDivisor(0);
  RleSetColourTable(mixed);
  EXPECT_EQ(RleGetColourEntry(1), 0xFE45);
  RleSetColourDivisor(255);
}

// A random sprite: runs of key and visible pixels of every length, some past 318.
std::vector<u16> RandomSprite(std::mt19937& random, int width, int height) {
  std::vector<u16> pixels(width * height);
  std::uniform_int_distribution<int> runLength(1, 400);
  std::uniform_int_distribution<int> colour(0, 0xFFFF);
  size_t i = 0;
  bool visible = random() & 1;
  while (i < pixels.size()) {
    const int n = runLength(random) / (random() % 4 + 1);
    for (int k = 0; k < n && i < pixels.size(); ++k, ++i) {
      u16 value = static_cast<u16>(colour(random));
      if (value == kKey) value = 0;
      pixels[i] = visible ? value : kKey;
    }
    visible = !visible;
  }
  return pixels;
}

std::vector<u8> EncodePicture(const std::vector<u16>& pixels, int width, int height) {
  std::vector<u8> coded;
  std::vector<u8> line(RleLineBound(width));
  for (int y = 0; y < height; ++y) {
    const u16 n = RleEncodeLine(line.data(), pixels.data() + y * width, static_cast<u16>(width));
    coded.insert(coded.end(), line.begin(), line.begin() + n);
  }
  coded.push_back(0);
  RleWriteEndOfImage(&coded.back());
  return coded;
}

TEST_F(RleTest, RandomSpritesRoundTrip) {
  std::mt19937 random(1234);
  const int sizes[][2] = {{1, 1}, {7, 3}, {200, 300}, {640, 20}, {319, 5}};
  for (const auto& size : sizes) {
    const int width = size[0];
    const int height = size[1];
    const std::vector<u16> sprite = RandomSprite(random, width, height);
    const std::vector<u8> coded = EncodePicture(sprite, width, height);
    std::vector<u16> surface(width * height, 0x0841);
    u32 consumed = 0;
    ASSERT_EQ(RleDecodeToSurfaceChecked(surface.data(), width, height, static_cast<i16>(width),
                                        coded, &consumed),
              kErrNone);
    EXPECT_EQ(consumed, coded.size() - 1);
    for (size_t i = 0; i < sprite.size(); ++i) {
      ASSERT_EQ(surface[i], sprite[i] == kKey ? 0x0841 : sprite[i]) << width << "x" << height << " " << i;
    }
  }
}

TEST_F(RleTest, DamagedPicturesAreRefusedWithoutDrawing) {
  std::mt19937 random(99);
  constexpr int kW = 30;
  constexpr int kH = 12;
  const std::vector<u16> sprite = RandomSprite(random, kW, kH);
  const std::vector<u8> coded = EncodePicture(sprite, kW, kH);
  // Every truncation lacks the end-of-image code (or a run's bytes): refused. Each copy is its
  // own allocation so that a read past its end is caught.
  for (size_t cut = 0; cut < coded.size(); ++cut) {
    const std::vector<u8> part(coded.begin(), coded.begin() + cut);
    std::vector<u16> surface(kW * kH, 0x0841);
    ASSERT_EQ(RleDecodeToSurfaceChecked(surface.data(), kW, kH, kW, part, nullptr),
              kErrBadSpriteFrame)
        << cut;
    ASSERT_EQ(surface, std::vector<u16>(kW * kH, 0x0841));
  }
  // A destination narrower or shorter than the picture, and a pitch below the width.
  std::vector<u16> small(kW * kH);
  EXPECT_EQ(RleDecodeToSurfaceChecked(small.data(), kW - 1, kH, kW, coded, nullptr), kErrBadSpriteFrame);
  EXPECT_EQ(RleDecodeToSurfaceChecked(small.data(), kW, kH - 1, kW, coded, nullptr), kErrBadSpriteFrame);
  EXPECT_EQ(RleDecodeToSurfaceChecked(small.data(), kW, kH, kW - 1, coded, nullptr), kErrBadSpriteFrame);
  // Garbled copies either check out (and then draw inside the surface) or are refused.
  int refused = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<u8> garbled = coded;
    for (int flips = 0; flips < 3; ++flips) garbled[random() % garbled.size()] = static_cast<u8>(random());
    std::vector<u16> surface(kW * kH);
    if (RleDecodeToSurfaceChecked(surface.data(), kW, kH, kW, garbled, nullptr) != kErrNone) ++refused;
  }
  EXPECT_GT(refused, 0);
  // A row alone must close with the end-of-line code.
  const u8 imageEnd[] = {6, 1, 2, 7};
  EXPECT_EQ(RleCheckLine(imageEnd, 10, nullptr), kErrBadSpriteFrame);
  const u8 extended[] = {253};
  EXPECT_EQ(RleCheckLine(extended, 400, nullptr), kErrBadSpriteFrame);
}

TEST_F(RleTest, FileHeaderIsWrittenWithItsMarkAndReadBack) {
  os::MarkMainThread();
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  testsupport::TempFolder folder;
  std::string name = folder / "F.S16";
  testsupport::WriteFile(name, std::string(60, 'x'));
  int file = -1;
  ASSERT_EQ(FilOpen(&file, name.data(), kFilReadWrite), kErrNone);
  u8 header[kRleHeaderSize];
  for (u32 i = 0; i < kRleHeaderSize; ++i) header[i] = static_cast<u8>(i);
  EXPECT_EQ(RleWriteFileHeader(file, header), kErrNone);
  u8 back[kRleHeaderSize] = {};
  EXPECT_EQ(RleReadFileHeader(file, back), kErrNone);
  FilClose(file);
  EXPECT_EQ(back[2], 1);  // 513 = 0x0201, little-endian
  EXPECT_EQ(back[3], 2);
  EXPECT_EQ(back[47], 47);
  EXPECT_EQ(testsupport::ReadFile(name).size(), 60u);

  std::string shortName = folder / "SHORT.S16";
  testsupport::WriteFile(shortName, std::string(20, 'x'));
  ASSERT_EQ(FilOpen(&file, shortName.data(), kFilRead), kErrNone);
  EXPECT_NE(RleReadFileHeader(file, back), kErrNone);
  FilClose(file);
}

}  // namespace
