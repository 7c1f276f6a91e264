#include "core/gamecfg.h"
#include "scene/sky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory.h"
#include "course/camera.h"
#include "display/draw.h"
#include "platform/system.h"
#include "sim/wind.h"
#include "render.h"
#include "skyfiles.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

using Mask = std::array<u8, kSkyMaskBytes>;

std::vector<u8> SkyFile(u16 lastRow, std::vector<u8> codes) {
  std::vector<u8> f(16, 0);
  f[2] = static_cast<u8>(lastRow);
  f[3] = static_cast<u8>(lastRow >> 8);
  f.insert(f.end(), codes.begin(), codes.end());
  return f;
}

bool Sky(const Mask& m, int x, int y) { return (m[static_cast<size_t>(y) * 80 + x / 8] >> (x & 7)) & 1; }

int RowCount(const Mask& m, int y) {
  int n = 0;
  for (int x = 0; x < 640; ++x) n += Sky(m, x, y);
  return n;
}

TEST(SkyMask, Codes) {
  struct Case {
    const char* what;
    std::vector<u8> codes;
    int y;
    int first, last;  // the sky pixels expected in row y, -1 for none
  };
  const Case cases[] = {
      {"sky to the end of the row", {0x20}, 0, 0, 639},
      {"n sky pixels", {0x45, 0x80}, 0, 0, 4},
      {"a gap, then sky to the end", {0xA3, 0x20}, 0, 3, 639},
      {"long runs", {0xC1, 0x02, 0x61, 0x00, 0x80}, 0, 258, 513},
      {"no sky to the end, then the next row", {0x80, 0x42, 0x80}, 1, 0, 1},
      {"a zero byte ends the mask", {0x80, 0x00, 0x20}, 1, -1, -1},
      {"0xE0 ends the mask", {0x80, 0xE5, 0x20}, 1, -1, -1},
      {"a run past the row end stops at it", {0x7F, 0xFF, 0x20}, 0, 0, 639},
  };
  for (const Case& c : cases) {
    Mask m;
    m.fill(0xAA);
    SkyDecodeMask(SkyFile(2, c.codes), m);
    std::vector<int> xs;
    for (int x = 0; x < 640; ++x) {
      if (Sky(m, x, c.y)) xs.push_back(x);
    }
    if (c.first < 0) {
      EXPECT_TRUE(xs.empty()) << c.what;
    } else {
      ASSERT_FALSE(xs.empty()) << c.what;
      EXPECT_EQ(xs.front(), c.first) << c.what;
      EXPECT_EQ(xs.back(), c.last) << c.what;
      EXPECT_EQ(static_cast<int>(xs.size()), c.last - c.first + 1) << c.what;
    }
  }
  // The long run past the row end does not spill into the next row.
  Mask m{};
  SkyDecodeMask(SkyFile(2, {0x7F, 0xFF, 0x80, 0x80}), m);
  EXPECT_EQ(RowCount(m, 0), 640);
  EXPECT_EQ(RowCount(m, 1), 0);
}

TEST(SkyMask, EveryRowWithoutSkyGivesAnEmptyMask) {
  std::vector<u8> codes(480, 0x80);
  Mask m;
  m.fill(0xFF);
  EXPECT_EQ(SkyDecodeMask(SkyFile(479, codes), m), 480u);
  for (u8 b : m) ASSERT_EQ(b, 0);
}

TEST(SkyMask, RowCountIsClampedAndTheLastSkyRowIsDecoded) {
  // The last sky row (R - 1) is decoded too.
  Mask m{};
  EXPECT_EQ(SkyDecodeMask(SkyFile(2, {0x20, 0x20, 0x20, 0x20}), m), 3u);
  EXPECT_EQ(RowCount(m, 2), 640);
  EXPECT_EQ(RowCount(m, 3), 0);
  // A row count far beyond the picture is held to its 480 rows (the sanitizer sees no overrun).
  std::vector<u8> codes(700, 0x20);
  EXPECT_EQ(SkyDecodeMask(SkyFile(0xFFFF, codes), m), 480u);
  EXPECT_EQ(RowCount(m, 479), 640);
}

TEST(SkyMask, TruncatedAndGarbledFilesStopQuietly) {
  Mask m{};
  EXPECT_EQ(SkyDecodeMask(std::vector<u8>{0, 0}, m), 0u);
  EXPECT_EQ(SkyDecodeMask(SkyFile(5, {0x45, 0x61}), m), 6u);  // a long run without its byte
  EXPECT_EQ(RowCount(m, 0), 5);
  // Random bytes: every call ends, inside the mask.
  u32 seed = 7;
  for (int round = 0; round < 200; ++round) {
    std::vector<u8> bytes(static_cast<size_t>(round * 7 % 300));
    for (u8& b : bytes) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<u8>(seed >> 24);
    }
    EXPECT_LE(SkyDecodeMask(bytes, m), 480u);
  }
}

TEST(SkyMask, WriterRoundTrip) {
  std::vector<u8> sky(640 * 480, 0);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 640; ++x) {
      // A ragged horizon with gaps between tree crowns and a short run at the row's end.
      const int horizon = 200 + static_cast<int>(40 * std::sin(x / 37.0)) + (x % 97 < 9 ? 30 : 0);
      sky[static_cast<size_t>(y) * 640 + x] = (y < horizon && !(x > 300 && x < 340 && y > 120)) || x == 639;
    }
  }
  const std::vector<u8> file = MkEncodeSkyMask(sky);
  Mask m{};
  EXPECT_EQ(SkyDecodeMask(file, m), 300u);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(Sky(m, x, y), sky[static_cast<size_t>(y) * 640 + x] != 0) << x << "," << y;
    }
  }
}

class SkyDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    CamInit();
    ASSERT_TRUE(MkWriteCloudPictures(folder_.path()));
    data_ = folder_.path() + "/";
    GcfSetDataPath(0, data_.c_str());
    SkyInit();
    ASSERT_EQ(MemAllocateMemory(640 * 480 * 2, &picture_, nullptr, MID_ZB3, 0), 0);
  }
  void TearDown() override {
    MemFreeMemory(&picture_);
    MemFreeMemory(&sky_);
    SkyFree();
  }
  void SetSky(const std::vector<u8>& file) {
    MemFreeMemory(&sky_);
    void* p = nullptr;
    ASSERT_EQ(MemAllocateMemory(static_cast<u32>(file.size()), &sky_, &p, MID_ZB3, 0), 0);
    std::memcpy(p, file.data(), file.size());
  }
  u16* Pixels() {
    void* p = nullptr;
    MemGetPointerFromID(picture_, &p);
    return static_cast<u16*>(p);
  }

  TempFolder folder_;
  std::string data_;
  MemHandle picture_ = 0;
  MemHandle sky_ = 0;
};

TEST_F(SkyDrawTest, GradientIsPaintedIntoTheSkyPixelsOnly) {
  EXPECT_EQ(SkyGetCloudCount(), 1224u);  // cloud scale 0 at start-up
  // Rows 0 to 99 sky on the left half only.
  std::vector<u8> codes;
  for (int r = 0; r < 100; ++r) {
    codes.push_back(0x61);
    codes.push_back(0x40);  // 320 sky pixels
    codes.push_back(0x80);
  }
  SetSky(SkyFile(99, codes));
  // The clouds are scattered afresh each run: clear them so that only the gradient is painted.
  SkySetClouds({});
  u16* px = Pixels();
  std::fill(px, px + 640 * 480, u16{0x1234});
  SkyPrepare(1, picture_, sky_);
  EXPECT_EQ(SkyGetRowCount(), 100u);
  EXPECT_EQ(SkyDrawStep(1, picture_, sky_, ~ProgramTicks{0} / 2), 0);
  // Row 0 with Q = 100: g = 37.5, so both colours are red 18, green 37; the blue follows the
  // weather: tint = 0.6 x scale + 102.4 (102 at scale 0), blue = 18 + (13 x tint >> 8).
  const int tint = static_cast<int>(0.6 * std::min<int>(WndGetCloudScale(), 256) + 102.4);
  const int blue = 18 + ((13 * tint) >> 8);
  const u16 expected = ScrGetPixelFormat() == ScrPixelFormat::k555
                           ? static_cast<u16>((18 << 10) | (18 << 5) | blue)
                           : static_cast<u16>((18 << 11) | (37 << 5) | blue);
  EXPECT_EQ(px[0], expected);
  EXPECT_EQ(px[319], expected);
  EXPECT_EQ(px[320], 0x1234);
  EXPECT_EQ(px[100 * 640], 0x1234);
  // The lower rows of the sky are lighter (more green and red).
  EXPECT_GT(px[99 * 640] >> 11, px[0] >> 11);
}

TEST_F(SkyDrawTest, PaintingStopsAtTheDeadline) {
  SetSky(SkyFile(9, std::vector<u8>(10, 0x20)));
  u16* px = Pixels();
  std::fill(px, px + 640 * 480, u16{0x1234});
  SkyPrepare(1, picture_, sky_);
  EXPECT_NE(SkyDrawStep(1, picture_, sky_, 0), 0);
  EXPECT_EQ(px[0], 0x1234);
  EXPECT_EQ(SkyDrawStep(1, picture_, sky_, ~ProgramTicks{0} / 2), 0);
  EXPECT_NE(px[0], 0x1234);
}

TEST_F(SkyDrawTest, CloudsOfTheViewAndTheirPlace) {
  SkyCloud ahead;
  ahead.bearing = static_cast<i16>(CamGetYaw(0));
  ahead.elevation = -1000;
  SkyCloud behind = ahead;
  behind.bearing = static_cast<i16>(ahead.bearing + 20000);
  SkyCloud high = ahead;
  high.elevation = -8000;
  const std::array<SkyCloud, 3> clouds = {ahead, behind, high};
  SkySetClouds(clouds);
  SetSky(SkyFile(0, {0x20}));
  SkyPrepare(1, picture_, sky_);
  EXPECT_EQ(SkyGetVisibleCloudCount(), 1u);
  // A cloud whose bearing is the camera's yaw has its left edge at column 320.
  i32 x = 0, y = 0;
  SkyGetCloudOrigin(ahead, ahead.bearing, 0, &x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, -1000 * 240 / 3186 + 240);
  EXPECT_EQ(SkyDrawStep(1, picture_, sky_, ~ProgramTicks{0} / 2), 0);
  EXPECT_EQ(SkyGetVisibleCloudCount(), 0u);  // the list is freed when the picture is done
}

}  // namespace
