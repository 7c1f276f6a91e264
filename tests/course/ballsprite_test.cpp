// The ball sprite: its file as mkdata draws it, the samples each size and phase takes, the
// image picked by depth, the pixel formats, and the answers to short and garbled files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ballsprite.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "course/ballsprite.h"
#include "course/camera.h"
#include "display/draw.h"
#include "platform/files.h"
#include "support/process.h"

namespace {

// Images whose every sample names itself: red = image, green = row, blue = column, alpha =
// row x 12 + column.
std::vector<u8> LabelledImages() {
  std::vector<u8> bytes(kBallFileBytes);
  for (u32 i = 0; i < kBallImageCount; ++i) {
    for (u32 r = 0; r < 12; ++r) {
      for (u32 c = 0; c < 12; ++c) {
        u8* s = &bytes[i * kBallImageBytes + (r * 12 + c) * 4];
        s[0] = static_cast<u8>(i << 3);
        s[1] = static_cast<u8>(r << 2);
        s[2] = static_cast<u8>(c << 3);
        s[3] = static_cast<u8>(r * 12 + c);
      }
    }
  }
  return bytes;
}

// Makes the last projected depth `depth` (16.16, in front of the camera).
void ProjectAtDepth(i32 depth) {
  CamInit();
  CameraSlot camera;  // at the origin looking along -z
  camera.scaleX = camera.scaleY = 500;
  CamSetSlot(&camera, 3);
  const WorldPos p{0, 0, depth};
  CamScreenPoint at;
  CamProjectPoint(&p, &at, 3);
  ASSERT_EQ(CamGetLastDepth(), depth);
}

TEST(BallSprite, EachSizeAndPhaseTakesItsSamples) {
  ScrSelectDrawSet(ScrPixelFormat::k565);
  ASSERT_EQ(BallUseImages(LabelledImages()), 0);
  ProjectAtDepth(-8847 * 8);  // seed 0: image 10
  constexpr std::array<std::array<u32, 6>, 5> kRows = {{
      {1, 5}, {0, 2, 5}, {0, 1, 4, 5}, {0, 1, 2, 4, 5}, {0, 1, 2, 3, 4, 5}}};
  constexpr std::array<std::array<u32, 2>, 4> kPhaseStart = {{{1, 1}, {1, 0}, {0, 1}, {0, 0}}};
  for (u16 size = 2; size <= 6; ++size) {
    for (i16 phase = 0; phase < 4; ++phase) {
      std::array<u16, 40> pixels;
      std::array<u8, 40> mask;
      pixels.fill(0xABCD);
      mask.fill(0xAB);
      ASSERT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), size, phase), 0);
      for (u32 r = 0; r < 6; ++r) {
        for (u32 c = 0; c < 6; ++c) {
          const size_t at = r * 6 + c;
          if (r >= size || c >= size) {
            EXPECT_EQ(pixels[at], 0);
            EXPECT_EQ(mask[at], 0);
            continue;
          }
          const u32 row = kPhaseStart[phase][0] + 2 * kRows[size - 2][r];
          const u32 column = kPhaseStart[phase][1] + 2 * kRows[size - 2][c];
          EXPECT_EQ(mask[at], row * 12 + column) << size << " " << phase << " " << r << "," << c;
          EXPECT_EQ(pixels[at], ((80 & 248) << 8) | (((row << 2) >> 2) << 5) | ((column << 3) >> 3));
        }
      }
      EXPECT_EQ(pixels[36], 0xABCD);  // nothing past the 6 x 6 block
      EXPECT_EQ(mask[36], 0xAB);
    }
  }
  // Size 2 in phase 3: samples (2, 2), (2, 10), (10, 2) and (10, 10).
  std::array<u16, 36> pixels;
  std::array<u8, 36> mask;
  ASSERT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 2, 3), 0);
  EXPECT_EQ(mask[0], 2 * 12 + 2);
  EXPECT_EQ(mask[1], 2 * 12 + 10);
  EXPECT_EQ(mask[6], 10 * 12 + 2);
  EXPECT_EQ(mask[7], 10 * 12 + 10);
  // Sizes and phases outside the tables are refused, not read past them.
  EXPECT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 1, 0), kErrBadSpriteFrame);
  EXPECT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 7, 0), kErrBadSpriteFrame);
  EXPECT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 3, 4), kErrBadSpriteFrame);
  EXPECT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 3, -1), kErrBadSpriteFrame);
  std::array<u8, 36> bytes;
  EXPECT_EQ(BallMakeSpriteFrame8(bytes.data(), 0, 0), kErrBadSpriteFrame);
  // The byte form: rows of 24 bytes, every second byte; (0, 1) of size 2 is byte 1 x 24 + 5 x 2.
  ASSERT_EQ(BallMakeSpriteFrame8(bytes.data(), 2, 3), 0);
  EXPECT_EQ(bytes[1], LabelledImages()[10 * kBallImageBytes + 34]);
}

TEST(BallSprite, TheDepthPicksTheImage) {
  ASSERT_EQ(BallUseImages(LabelledImages()), 0);
  constexpr std::array<u16, 12> kOrder = {10, 10, 10, 9, 9, 8, 8, 7, 6, 5, 5, 5};
  for (i32 i = 0; i < 12; ++i) {
    ProjectAtDepth(-(8847 * 9 + i));
    EXPECT_EQ(BallPickImage(), kOrder[i]);
  }
  ProjectAtDepth(-8847 * 8);
  EXPECT_EQ(BallPickImage(), 10);  // depth 0 after the 8847 fold
  // A point behind the camera is recorded at depth -250: 250 % 12 = 10.
  const WorldPos behind{0, 0, 5 * 65536};
  CamScreenPoint at;
  CamProjectPoint(&behind, &at, 3);
  EXPECT_EQ(BallPickImage(), 5);
}

TEST(BallSprite, FifteenAndSixteenBitScreensPackTheirWay) {
  std::vector<u8> bytes(kBallFileBytes, 0);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    bytes[i] = 0xC8;      // red
    bytes[i + 1] = 0x64;  // green
    bytes[i + 2] = 0x37;  // blue
    bytes[i + 3] = 0x80;
  }
  ASSERT_EQ(BallUseImages(bytes), 0);
  std::array<u16, 36> pixels;
  std::array<u8, 36> mask;
  ScrSelectDrawSet(ScrPixelFormat::k555);
  ASSERT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 4, 0), 0);
  EXPECT_EQ(pixels[0], ((0xC8 & 248) << 7) | ((0x64 >> 3) << 5) | (0x37 >> 3));
  ScrSelectDrawSet(ScrPixelFormat::k565);
  ASSERT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 4, 0), 0);
  EXPECT_EQ(pixels[0], ((0xC8 & 248) << 8) | ((0x64 >> 2) << 5) | (0x37 >> 3));
  EXPECT_EQ(mask[0], 0x80);
}

TEST(BallSprite, TheDemoBallIsRoundWithASoftEdgeAndSpins) {
  const std::vector<uint8_t> images = MkBuildBallImages();
  ASSERT_EQ(images.size(), kBallFileBytes);
  for (u32 i = 5; i <= 10; ++i) {
    const u8* image = &images[i * kBallImageBytes];
    const auto alpha = [&](u32 r, u32 c) { return image[(r * 12 + c) * 4 + 3]; };
    EXPECT_EQ(alpha(5, 5), 255) << i;
    EXPECT_EQ(alpha(0, 0), 0) << i;
    bool soft = false;
    for (u32 c = 0; c < 12; ++c) soft |= alpha(0, c) > 0 && alpha(0, c) < 255;
    EXPECT_TRUE(soft) << i;
    EXPECT_GT(image[(5 * 12 + 5) * 4], 150) << i;  // a light ball
  }
  // The images the flight steps through are not all alike: the ball turns.
  EXPECT_NE(std::vector<u8>(images.begin() + 5 * kBallImageBytes, images.begin() + 6 * kBallImageBytes),
            std::vector<u8>(images.begin() + 9 * kBallImageBytes, images.begin() + 10 * kBallImageBytes));
}

class BallFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(root_ / "DATA");
    std::filesystem::current_path(root_.path());
    fs::ClearDrives();
    fs::SetDriveRoot('C', root_.path(), fs::DriveClass::Fixed);
    GcfSetDataPath(0, "C:\\DATA\\");
  }
  void TearDown() override {
    GcfSetDataPath(0, "");
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    std::filesystem::current_path(previous_);
  }
  void Write(const std::vector<u8>& bytes) {
    testsupport::WriteFile(root_ / "DATA/BALL.B24", std::string(bytes.begin(), bytes.end()));
  }
  std::string CrashText() const { return testsupport::ReadFile(root_ / "error.txt"); }

  testsupport::TempFolder root_;
  std::filesystem::path previous_;
};

TEST_F(BallFile, TheDemoFileLoadsAndALongerOneIsReadToItsFirstImages) {
  ASSERT_TRUE(MkWriteBallSprite(root_ / "DATA"));
  ASSERT_EQ(BallLoadSprite(), 0);
  std::vector<u8> longer = LabelledImages();
  longer.resize(kBallFileBytes + 100, 0xEE);
  Write(longer);
  ASSERT_EQ(BallLoadSprite(), 0);
  ProjectAtDepth(-8847 * 8);
  std::array<u16, 36> pixels;
  std::array<u8, 36> mask;
  ASSERT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 6, 3), 0);
  EXPECT_EQ(mask[35], 10 * 12 + 10);
  // Garbled bytes are still 15 images: they load and draw within the sprite.
  std::mt19937 random(3);
  std::vector<u8> noise(kBallFileBytes);
  for (u8& b : noise) b = static_cast<u8>(random());
  Write(noise);
  ASSERT_EQ(BallLoadSprite(), 0);
  ASSERT_EQ(BallMakeSpriteFrame(pixels.data(), mask.data(), 5, 1), 0);
}

TEST_F(BallFile, ShortOrMissingFilesEndTheProgramNamingThem) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"one image", std::vector<u8>(kBallImageBytes, 7)},
      {"one byte short", std::vector<u8>(kBallFileBytes - 1, 7)},
  };
  for (const Case& c : cases) {
    Write(c.bytes);
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          BallLoadSprite();
        },
        ::testing::ExitedWithCode(91), "")
        << c.name;
    EXPECT_EQ(CrashText(), "C:\\DATA\\BALL.B24 ball sprite file is the wrong size\n") << c.name;
  }
  std::filesystem::remove(root_ / "DATA/BALL.B24");
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        BallLoadSprite();
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_NE(CrashText().find("BALL.B24"), std::string::npos) << CrashText();
  // A short buffer handed over in memory leaves the images as they were.
  EXPECT_EQ(BallUseImages(std::vector<u8>(100)), kErrIncompatibleFile);
}

}  // namespace
