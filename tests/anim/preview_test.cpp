// The hole previews' script parser, chalk reader, chalk lines and wipes, worked from the
// preview's rules: what each script line sets, where a chalk file ends, which pixels the pen
// may touch, and that every wipe brings in every pixel of the photograph.
#include "anim/preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

u32 Seven() { return 12; }  // 12 mod 7 = 5

std::string Str(const char* field) { return field; }

TEST(PreviewScript, LinesFillTheirFramesAndBadScriptsFail) {
  EcbScript s;
  ASSERT_TRUE(EcbParseScriptText(
      "frame=0\nPhotoNo=12\nTIME=2500\nWipe=3\nChalkFile=HOLE01A.CHK\nSoundFile=H01F0\n"
      "Commentary=Intro one\n"
      "Frame=1\nPhotoNo = 4\nWipe=9\n"
      "Frame=3\nphotono=7\nWipe=-1\nTime=9000\n"
      "no equals sign here\nab\n",
      &s, Seven));
  EXPECT_EQ(s.lastFrame, 3);
  EXPECT_EQ(s.frames[0].photo, 12);
  EXPECT_EQ(s.frames[0].timeMs, 2500u);
  EXPECT_EQ(s.frames[0].wipe, 3);
  EXPECT_EQ(Str(s.frames[0].chalk.data()), "HOLE01A.CHK");
  EXPECT_EQ(Str(s.frames[0].sound.data()), "H01F0");
  EXPECT_EQ(Str(s.commentary.data()), "Intro one");
  // The number is read from the first character that can start one.
  EXPECT_EQ(s.frames[1].photo, 4);
  // Wipe 9 and -1 choose at random: 12 mod 7.
  EXPECT_EQ(s.frames[1].wipe, 5);
  EXPECT_EQ(s.frames[3].wipe, 5);
  // Frame 2 has no PhotoNo: no photograph, the defaults otherwise.
  EXPECT_EQ(s.frames[2].photo, 0xFFFF);
  EXPECT_EQ(s.frames[2].timeMs, 1000u);
  EXPECT_EQ(s.frames[2].wipe, 255);
  EXPECT_EQ(s.frames[1].timeMs, 1000u);
  EXPECT_EQ(s.frames[3].timeMs, 9000u);

  // Frame 49 is the last there may be; 50 and -1 fail, and so does a 40-character key.
  EXPECT_TRUE(EcbParseScriptText("Frame=49\nPhotoNo=1\n", &s, Seven));
  EXPECT_EQ(s.lastFrame, 49);
  EXPECT_FALSE(EcbParseScriptText("Frame=50\n", &s, Seven));
  EXPECT_FALSE(EcbParseScriptText("Frame=-1\n", &s, Seven));
  EXPECT_FALSE(EcbParseScriptText(std::string(40, 'K') + "=1\n", &s, Seven));
  EXPECT_TRUE(EcbParseScriptText(std::string(39, 'K') + "=1\n", &s, Seven));

  // Long values are cut to their fields: 19, 12 and 23 characters.
  ASSERT_TRUE(EcbParseScriptText("SoundFile=" + std::string(60, 's') + "\nChalkFile=" + std::string(60, 'c') +
                                     "\r\nCommentary=" + std::string(60, 'm') + "\n",
                                 &s, Seven));
  EXPECT_EQ(Str(s.frames[0].sound.data()), std::string(19, 's'));
  EXPECT_EQ(Str(s.frames[0].chalk.data()), std::string(12, 'c'));
  EXPECT_EQ(Str(s.commentary.data()), std::string(23, 'm'));
  // A line longer than 120 characters is read to its 120th.
  ASSERT_TRUE(EcbParseScriptText("Commentary=" + std::string(200, 'x') + "\nPhotoNo=3\n", &s, Seven));
  EXPECT_EQ(s.frames[0].photo, 3);
}

TEST(PreviewScript, GarbledScriptsNeverReachOutsideTheirFields) {
  std::mt19937 random(270);
  const std::string good = "Frame=0\nPhotoNo=1\nWipe=2\nChalkFile=A.CHK\nSoundFile=S\nFrame=1\nPhotoNo=2\n";
  for (int i = 0; i < 300; ++i) {
    std::string text = good;
    for (int k = 0; k < 6; ++k) text[random() % text.size()] = static_cast<char>(random());
    EcbScript s;
    if (EcbParseScriptText(text, &s, Seven)) {
      EXPECT_LT(s.lastFrame, kEcbFrames);
      for (const EcbFrame& f : s.frames) {
        EXPECT_LE(std::strlen(f.sound.data()), 19u);
        EXPECT_LE(std::strlen(f.chalk.data()), 12u);
        EXPECT_TRUE(f.wipe <= 6 || f.wipe == 255);
      }
    }
  }
}

std::vector<u8> Chalk(const std::vector<EcbChalkPoint>& points) {
  std::vector<u8> bytes;
  for (const EcbChalkPoint& p : points) {
    const u8 b[8] = {static_cast<u8>(p.x), static_cast<u8>(p.x >> 8), static_cast<u8>(p.y), static_cast<u8>(p.y >> 8),
                     static_cast<u8>(p.word), static_cast<u8>(p.word >> 8), static_cast<u8>(p.word >> 16),
                     static_cast<u8>(p.word >> 24)};
    bytes.insert(bytes.end(), b, b + 8);
  }
  return bytes;
}

TEST(PreviewChalk, TheDrawingEndsAtMinusOneOrAtTheEndOfItsData) {
  const std::vector<u8> marked = Chalk({{10, 20, 100}, {30, 40, 101}, {-1, -1, 0}, {50, 60, 1}});
  const auto points = EcbReadChalk(marked);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 30);
  EXPECT_EQ(points[1].word, 101u);
  // No end point: the data's end ends it; a cut point is not read.
  std::vector<u8> open = Chalk({{1, 2, 3}, {4, 5, 6}});
  open.resize(open.size() - 3);
  EXPECT_EQ(EcbReadChalk(open).size(), 1u);
  // At most 8000 bytes (1000 points) are read.
  std::vector<EcbChalkPoint> many(1500, {5, 5, 1});
  EXPECT_EQ(EcbReadChalk(Chalk(many)).size(), 1000u);
  EXPECT_TRUE(EcbReadChalk({}).empty());
}

TEST(PreviewChalk, LinesStayInsideThePhotographAndUseAPlusPen) {
  std::vector<u16> picture(kEcbPictureWidth * kEcbPictureHeight, 0);
  auto at = [&](int x, int y) { return picture[static_cast<size_t>(y) * kEcbPictureWidth + x]; };
  // One point: the pen's five pixels at (x + 4, y + 4).
  EcbDrawChalkLine(picture.data(), 10, 20, 10, 20, 7);
  EXPECT_EQ(at(14, 24), 7);
  EXPECT_EQ(at(13, 24), 7);
  EXPECT_EQ(at(15, 24), 7);
  EXPECT_EQ(at(14, 23), 7);
  EXPECT_EQ(at(14, 25), 7);
  EXPECT_EQ(at(13, 23), 0);
  // A horizontal line from (0, 50) to (9, 50): the pen at x = 0 would reach into the frame
  // (picture x 3), so the line starts at x = 1, whose pen reaches picture x 4.
  EcbDrawChalkLine(picture.data(), 0, 50, 9, 50, 9);
  EXPECT_EQ(at(3, 54), 0);
  EXPECT_EQ(at(4, 54), 9);
  EXPECT_EQ(at(13, 54), 9);
  // Lines far off the photograph (and off the screen) touch nothing outside it.
  std::vector<u16> before = picture;
  EcbDrawChalkLine(picture.data(), -3000, -40, 3000, -40, 5);
  EcbDrawChalkLine(picture.data(), 300, 0, 900, 479, 5);
  EXPECT_EQ(picture, before);
  // A line across the whole photograph and beyond: only pixels of the 256 x 192 area change.
  EcbDrawChalkLine(picture.data(), -100, -100, 700, 500, 3);
  for (int y = 0; y < kEcbPictureHeight; ++y) {
    for (int x = 0; x < kEcbPictureWidth; ++x) {
      if (at(x, y) == 3) {
        EXPECT_TRUE(x >= 4 && x < 260 && y >= 4 && y < 196) << x << "," << y;
      }
    }
  }
  // It passes (100, 50): -100 + 200 x 600 / 800.
  EXPECT_EQ(at(4 + 100, 4 + 50), 3);
}

// Every wipe writes every pixel of the 256 x 192 photograph into the photograph's area (the
// sliding rows end on their last step, 249 columns in, the final copy bringing the rest).
TEST(PreviewWipe, EveryWipeBringsInEveryPixel) {
  for (u8 wipe = 0; wipe <= 7; ++wipe) {
    std::vector<int> writes(kEcbPhotoWidth * kEcbPhotoHeight, 0);
    int repaints = 0;
    bool outside = false;
    EcbWipePattern(
        wipe, 0xBEEF,
        [&](i16 fx, i16 fy, i16 tx, i16 ty) {
          if (fx < 0 || fy < 0 || tx < 0 || ty < 0 || fx >= kEcbPhotoWidth || tx >= kEcbPhotoWidth ||
              fy >= kEcbPhotoHeight || ty >= kEcbPhotoHeight) {
            outside = true;
            return;
          }
          if (wipe != 5) {
            EXPECT_TRUE(fx == tx && fy == ty);
          }
          ++writes[static_cast<size_t>(ty) * kEcbPhotoWidth + tx];
        },
        [&] { ++repaints; });
    EXPECT_FALSE(outside) << "wipe " << int{wipe};
    EXPECT_GT(repaints, 0) << "wipe " << int{wipe};
    // The sliding rows leave 7 columns of each row to the copy that ends every wipe.
    int missed = 0;
    for (int w : writes) missed += w == 0 ? 1 : 0;
    EXPECT_EQ(missed, wipe == 5 ? 7 * kEcbPhotoHeight : 0) << "wipe " << int{wipe};
  }
}

TEST(PreviewWipe, TheDissolvesRegisterVisitsEveryPixelAndComesBack) {
  // 2^18 - 1 steps: every 18-bit value but 0 once; x is its low 8 bits and y bits 9-16 (less
  // 192 at 192 and above), so rows 0-63 are written twice as often as rows 64-191.
  std::vector<int> writes(kEcbPhotoWidth * kEcbPhotoHeight, 0);
  long steps = 0;
  EcbWipePattern(0, 0x1234, [&](i16 x, i16 y, i16, i16) { ++writes[static_cast<size_t>(y) * kEcbPhotoWidth + x]; ++steps; },
                 [] {});
  EXPECT_EQ(steps, (1 << 18) - 1);
  EXPECT_EQ(*std::min_element(writes.begin(), writes.end()) > 0, true);
  EXPECT_EQ(writes[100 * kEcbPhotoWidth + 7], 4);
  EXPECT_EQ(writes[10 * kEcbPhotoWidth + 7], 8);
}

TEST(PreviewWipe, SlidingRowsComeInFromOppositeSides) {
  // At the first step (s = 0) an even row shows its rightmost pixel at its left edge and an
  // odd row its leftmost pixel at its right edge.
  std::vector<std::array<i16, 4>> first;
  EcbWipePattern(5, 0, [&](i16 fx, i16 fy, i16 tx, i16 ty) {
    if (first.size() < 2) first.push_back({fx, fy, tx, ty});
  }, [] {});
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (std::array<i16, 4>{255, 0, 0, 0}));
  EXPECT_EQ(first[1], (std::array<i16, 4>{0, 1, 255, 1}));
}

}  // namespace
