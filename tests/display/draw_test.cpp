/*
 * Draws through the screen routines into plain memory buffers and checks the pixels, the dirty
 * rectangles and the lock counts that result. The fixture installs a draw target whose callbacks
 * hand out the buffers of the current MemoryScreen through gScreen, and each drawing call under
 * test reaches memory by that path. Palette, pixel format and target are state of the drawing
 * library, so the fixture sets them before each test and puts them back afterwards. Tests clear
 * the picture halfway by assigning a fresh MemoryScreen to screen_, which keeps its address, so
 * gScreen stays valid.
 */
#include "display/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/memory.h"
#include "course/camera.h"
#include "support/process.h"
#include "scene/camerascene.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
// Marks a pixel nobody wrote. The counts of changed pixels hold only while tests draw other
// values: the largest numbered block here, 40 x 30, ends at 1200, well below 0x1234 (4660).
constexpr u16 kBackground = 0x1234;

// Two plain memory screens in place of the display's surfaces, exactly 640 x 480 so that the
// address sanitizer sees any write past an edge.
struct MemoryScreen {
  std::vector<u16> back = std::vector<u16>(kW * kH, kBackground);
  std::vector<u16> front = std::vector<u16>(kW * kH, kBackground);
  std::vector<u8> back8 = std::vector<u8>(kW * kH, 0xEE);
  // Sends LockForDrawing to the front buffer; LockBackBuffer ignores it.
  bool writeToDisplay = false;
  bool indexed = false;
  // Rectangles in the order the library reported them, so a test can check both their number and
  // their extent.
  std::vector<ScrXYWH> dirty;
  // Counts both kinds of lock together, to be matched against unlocks.
  int locks = 0;
  int unlocks = 0;
};
// The callbacks take no context argument, so they find the buffers through this pointer. It is set
// only between SetUp and TearDown.
MemoryScreen* gScreen = nullptr;

// Passing on the front flag is what lets the library tell a draw to the display from one to the
// back buffer. The pitch is in bytes: 640 for a row of 8-bit indices, 1280 for a row of 16-bit
// pixels.
bool LockForDrawing(ScrSurface* surface) {
  ++gScreen->locks;
  surface->front = gScreen->writeToDisplay;
  if (gScreen->indexed) {
    surface->pixels = gScreen->back8.data();
    surface->pitch = kW;
  } else {
    surface->pixels = reinterpret_cast<u8*>(
        gScreen->writeToDisplay ? gScreen->front.data() : gScreen->back.data());
    surface->pitch = kW * 2;
  }
  return true;
}
// Reports the back buffer whatever writeToDisplay says, which the save test relies on.
bool LockBackBuffer(ScrSurface* surface) {
  ++gScreen->locks;
  surface->front = false;
  surface->pixels = gScreen->indexed ? gScreen->back8.data()
                                     : reinterpret_cast<u8*>(gScreen->back.data());
  surface->pitch = gScreen->indexed ? kW : kW * 2;
  return true;
}
void Unlock(const ScrSurface&) { ++gScreen->unlocks; }
void AddDirty(i16 x, i16 y, i16 w, i16 h) { gScreen->dirty.push_back({x, y, w, h}); }

// The two lock callbacks have the same signature, so swapping them here would still compile; keep
// the order of the fields.
constexpr ScrDrawTarget kTarget{LockForDrawing, LockBackBuffer, Unlock, AddDirty};

// Palette entries are blue, green, red.
void SetEntry(u16 palette, u8 index, u8 blue, u8 green, u8 red) {
  // Entry i takes bytes 3i to 3i + 2, so entry 42 lies at 126 to 128. The write changes the
  // library's own table and lasts until the entry is set again.
  auto table = ScrGetPaletteTable(palette);
  table[index * 3] = blue;
  table[index * 3 + 1] = green;
  table[index * 3 + 2] = red;
}

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    gScreen = &screen_;
    ScrSetDrawTarget(&kTarget);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    ScrSelectPalette(0);
    // Palette 0 becomes a grey ramp and palette 1 a red one, so an expected colour follows
    // directly from the index: 100 is (100, 100, 100) in the first and (0, 0, 100) in the second.
    // Filling them before each test also undoes entries that an earlier test changed.
    for (int i = 0; i < 256; ++i) {
      SetEntry(0, static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i));
      SetEntry(1, static_cast<u8>(i), 0, 0, static_cast<u8>(i));
    }
  }
  void TearDown() override {
    // The target goes before gScreen is cleared, so that no callback can be reached while the
    // pointer is null.
    ScrSetDrawTarget(nullptr);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    ScrSelectPalette(0);
    gScreen = nullptr;
  }

  u16 Back(int x, int y) const { return screen_.back[y * kW + x]; }
  // Scans the whole back buffer, so a stray write anywhere shows up in the count, not just one
  // near the expected area.
  int CountNot(u16 value) const {
    int n = 0;
    for (u16 p : screen_.back) n += p != value;
    return n;
  }

  MemoryScreen screen_;
};

// A block whose pixel at (col, row) is 1 + row * width + col, never the key colour.
std::vector<u16> NumberedBlock(int width, int height) {
  std::vector<u16> block(width * height);
  for (int i = 0; i < width * height; ++i) block[i] = static_cast<u16>(1 + i);
  return block;
}

struct ClipCase {
  i16 x, y, w, h;
  ScrXYWH visible;  // width 0: nothing drawn
};

const ClipCase kClipCases[] = {
    {-5, -5, 10, 10, {0, 0, 5, 5}},         // top-left corner: the block's lower-right 5 x 5
    {635, 0, 10, 10, {635, 0, 5, 10}},      // right edge: five columns
    {0, 475, 10, 10, {0, 475, 10, 5}},      // bottom edge
    {636, 477, 10, 10, {636, 477, 4, 3}},   // bottom-right corner
    {-3, 200, 10, 4, {0, 200, 7, 4}},       // left edge
    {100, -9, 10, 10, {100, 0, 10, 1}},     // top edge, one row left
    {-10, 0, 10, 10, {0, 0, 0, 0}},         // wholly off the left
    {640, 0, 10, 10, {0, 0, 0, 0}},         // wholly off the right
    {0, 480, 10, 10, {0, 0, 0, 0}},         // wholly below
    {0, -10, 10, 10, {0, 0, 0, 0}},         // wholly above
    {10, 10, 0, 5, {0, 0, 0, 0}},           // empty
    {10, 10, 5, -5, {0, 0, 0, 0}},          // negative
    {-32768, -32768, 32767, 32767, {0, 0, 0, 0}},  // far off, where i16 sums would wrap
};

TEST_F(Drawing, BlitsClipAtEveryEdgeAndAddTheVisibleRectangle) {
  for (const ClipCase& c : kClipCases) {
    SCOPED_TRACE(::testing::Message() << "block at " << c.x << "," << c.y << " " << c.w << "x" << c.h);
    // The numbered blocks hold no key colour, so the masked blit must give exactly the same
    // picture as the plain one.
    for (bool masked : {false, true}) {
      screen_ = MemoryScreen{};
      // Cases that draw nothing must not read the block, so one pixel stands in for the huge one.
      const bool small = c.w > 0 && c.h > 0 && c.w * c.h <= 10000;
      const std::vector<u16> block = small ? NumberedBlock(c.w, c.h) : std::vector<u16>(1);
      const ErrorCode result = masked ? ScrBlitMasked(block.data(), c.x, c.y, c.w, c.h)
                                      : ScrBlitBitmap(block.data(), c.x, c.y, c.w, c.h);
      // A block that is clipped away entirely still counts as success.
      EXPECT_EQ(result, 0);
      if (c.visible.width == 0) {
        EXPECT_TRUE(screen_.dirty.empty());
        EXPECT_EQ(CountNot(kBackground), 0);
        continue;
      }
      ASSERT_EQ(screen_.dirty.size(), 1u);
      EXPECT_EQ(screen_.dirty[0].x, c.visible.x);
      EXPECT_EQ(screen_.dirty[0].y, c.visible.y);
      EXPECT_EQ(screen_.dirty[0].width, c.visible.width);
      EXPECT_EQ(screen_.dirty[0].height, c.visible.height);
      EXPECT_EQ(CountNot(kBackground), c.visible.width * c.visible.height);
      for (int row = 0; row < c.visible.height; ++row) {
        for (int col = 0; col < c.visible.width; ++col) {
          // Takes a screen pixel back to its place in the block. For the block at (-5, -5), screen
          // pixel (0, 0) gives sx = sy = 5, so it must hold element 55, whose value is 56.
          const int sx = c.visible.x + col - c.x, sy = c.visible.y + row - c.y;
          ASSERT_EQ(Back(c.visible.x + col, c.visible.y + row), block[sy * c.w + sx]);
        }
      }
      // One blit takes one lock and gives it back once.
      EXPECT_EQ(screen_.locks, 1);
      EXPECT_EQ(screen_.unlocks, 1);
    }
  }
}

TEST_F(Drawing, SaveRectReadsTheVisiblePartIntoItsPlaceInTheBlock) {
  // The screen has more pixels than a u16 can number, so the values wrap; the expected value below
  // wraps by the same cast. Pixel (0, 475) is number 304000 and holds 41856.
  for (int i = 0; i < kW * kH; ++i) screen_.back[i] = static_cast<u16>(i);
  std::vector<u16> block(10 * 10, 0xAAAA);
  screen_.writeToDisplay = true;  // the save reads the back buffer all the same
  EXPECT_EQ(ScrSaveRect(block.data(), -5, 475, 10, 10), 0);
  // Saving only reads the screen, so there is nothing to report as changed.
  EXPECT_TRUE(screen_.dirty.empty());
  for (int row = 0; row < 10; ++row) {
    for (int col = 0; col < 10; ++col) {
      // With the block at x -5 and y 475, its columns 0 to 4 fall left of the screen and its rows
      // 5 to 9 below it. Those elements must keep 0xAAAA, and the visible ones must not slide to
      // the block's corner.
      const bool visible = col >= 5 && row < 5;
      const u16 expected = visible ? static_cast<u16>((475 + row) * kW + col - 5) : 0xAAAA;
      EXPECT_EQ(block[row * 10 + col], expected) << col << "," << row;
    }
  }
}

TEST_F(Drawing, PartBlitTakesItsPieceOfTheBlockAndClipsAllFourEdges) {
  // A 40 x 30 block; the part starts at (4, 3) of it.
  const std::vector<u16> block = NumberedBlock(40, 30);
  struct Case {
    ScrXYWH destination;
    ScrXYWH visible;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, {10, 10, 20, 20}},
      {{630, 470, 20, 20}, {630, 470, 10, 10}},  // right and bottom: must not run off the screen
      {{-6, -2, 20, 20}, {0, 0, 14, 18}},
      {{620, -5, 30, 10}, {620, 0, 20, 5}},
      {{700, 10, 20, 20}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    screen_ = MemoryScreen{};
    // The last number of the source part is the width of the whole block, the step from one row to
    // the next, and not the width of the part.
    EXPECT_EQ(ScrBlitBitmapPart(block.data(), ScrSourcePart{4, 3, 40}, c.destination), 0);
    EXPECT_EQ(CountNot(kBackground), c.visible.width * c.visible.height);
    if (c.visible.width == 0) continue;
    for (int row = 0; row < c.visible.height; ++row) {
      for (int col = 0; col < c.visible.width; ++col) {
        // Clipping at the left or top must move the start within the block as well. For the
        // destination (-6, -2), screen pixel (0, 0) comes from column 4 + 6 = 10 and row 3 + 2 =
        // 5, element 210.
        const int sx = 4 + c.visible.x + col - c.destination.x;
        const int sy = 3 + c.visible.y + row - c.destination.y;
        ASSERT_EQ(Back(c.visible.x + col, c.visible.y + row), block[sy * 40 + sx]);
      }
    }
  }
}

TEST_F(Drawing, CheckerFillInksEverySecondPixelOfTheClippedArea) {
  EXPECT_EQ(ScrFillRectChecker(0, 200, 0, 0, 3, 2), 0);
  const u16 ink = ScrPack565(200, 200, 200);
  EXPECT_EQ(Back(0, 0), ink);
  EXPECT_EQ(Back(1, 0), kBackground);
  EXPECT_EQ(Back(2, 0), ink);
  EXPECT_EQ(Back(0, 1), kBackground);
  EXPECT_EQ(Back(1, 1), ink);
  EXPECT_EQ(Back(2, 1), kBackground);
  EXPECT_EQ(CountNot(kBackground), 3);

  // The pattern starts at the clipped area's corner, not the rectangle's.
  screen_ = MemoryScreen{};
  // Clipping leaves columns 637 to 639 of rows 0 and 1. Counted from the rectangle's own corner,
  // (637, 0) would lie in the second row and stay blank; counted from the clipped corner it is
  // inked.
  ScrFillRectChecker(0, 200, 637, -1, 5, 3);
  EXPECT_EQ(Back(637, 0), ink);
  EXPECT_EQ(Back(638, 0), kBackground);
  EXPECT_EQ(Back(639, 0), ink);
  EXPECT_EQ(Back(638, 1), ink);
  EXPECT_EQ(CountNot(kBackground), 3);
}

TEST_F(Drawing, APlottedWorldPointIsAPlusOfFivePixelsThroughThePixelRoutine) {
  // Camera slot 0 at 2 m looking along -z; a point 20 m ahead and 1 m to the right lands on
  // the screen: wherever it projects, the five pixels of the plus around it take the colour
  // and nothing else changes.
  CamInit();
  // World positions are 16.16 fixed point, so 65536 is one metre.
  const WorldPos eye{0, 2 * 65536, 0};
  const WorldPos target{0, 2 * 65536, -100 * 65536};
  CamSetFromEyeTarget(&eye, &target, 1.0f, 0);
  const WorldPos point{65536, 2 * 65536, -20 * 65536};
  CamScreenPoint at;
  ASSERT_EQ(CamProjectPoint(&point, &at, 0), 0);
  // The point must keep one pixel away from each edge, or an arm of the plus would be clipped and
  // the count of five would fail.
  ASSERT_TRUE(at.x > 0 && at.x < 639 && at.y > 0 && at.y < 479) << at.x << ", " << at.y;
  CamPlotWorldPoint(&point, 77);
  const u16 ink = ScrPack565(77, 77, 77);
  EXPECT_EQ(Back(at.x, at.y), ink);
  EXPECT_EQ(Back(at.x - 1, at.y), ink);
  EXPECT_EQ(Back(at.x + 1, at.y), ink);
  EXPECT_EQ(Back(at.x, at.y - 1), ink);
  EXPECT_EQ(Back(at.x, at.y + 1), ink);
  EXPECT_EQ(CountNot(kBackground), 5);
}

TEST_F(Drawing, TheShirtPaletteColoursFillsAndPixelsButNotTheCheckerFill) {
  ScrSelectPalette(1);
  ScrFillRect(0, 100, 0, 0, 2, 1);
  ScrSetPixel(5, 5, 100);
  // The checker fill looks its colour up in the default palette even while palette 1 is selected,
  // so index 100 comes out grey here.
  ScrFillRectChecker(0, 100, 10, 0, 1, 1);
  EXPECT_EQ(Back(0, 0), ScrPack565(0, 0, 100));
  EXPECT_EQ(Back(1, 0), ScrPack565(0, 0, 100));
  EXPECT_EQ(Back(5, 5), ScrPack565(0, 0, 100));
  EXPECT_EQ(Back(10, 0), ScrPack565(100, 100, 100));
  u8 entry[3];
  ScrGetPaletteEntry(100, entry);
  EXPECT_EQ(entry[2], 100);
  EXPECT_EQ(entry[0], 0);
  ScrSelectPalette(7);  // anything but 1 is the default palette
  ScrGetPaletteEntry(100, entry);
  // Blue is 100 only in the grey ramp; in palette 1 it would be 0.
  EXPECT_EQ(entry[0], 100);
}

TEST_F(Drawing, ColoursPackInBothSixteenBitFormats) {
  struct Case {
    u8 blue, green, red;
    u16 p565, p555;
  };
  // For {8, 4, 8}, 5-6-5 gives red 1 << 11, green 1 << 5 and blue 1, together 0x0821. In 5-5-5
  // green keeps only five bits, so 4 drops to 0 and the sum is 0x0400 + 1 = 0x0401.
  const Case cases[] = {
      {255, 255, 255, 0xFFFF, 0x7FFF}, {0, 0, 0, 0x0000, 0x0000},
      {0, 0, 255, 0xF800, 0x7C00},     {0, 255, 0, 0x07E0, 0x03E0},
      {255, 0, 0, 0x001F, 0x001F},     {8, 4, 8, 0x0821, 0x0401},  // green's extra bit in 5-6-5
      {255, 0, 255, 0xF81F, 0x7C1F},   // full red and blue: the key colours
  };
  for (const Case& c : cases) {
    SetEntry(0, 42, c.blue, c.green, c.red);
    u16 p565 = 0, p555 = 0;
    ScrColourToPixel565(42, &p565);
    ScrColourToPixel555(42, &p555);
    EXPECT_EQ(p565, c.p565) << int(c.blue) << "," << int(c.green) << "," << int(c.red);
    EXPECT_EQ(p555, c.p555) << int(c.blue) << "," << int(c.green) << "," << int(c.red);
    // The two conversions above have a fixed format, while ScrSetPixel follows the selected draw
    // set, so the same entry is drawn once under each.
    ScrSelectDrawSet(ScrPixelFormat::k555);
    ScrSetPixel(0, 0, 42);
    EXPECT_EQ(Back(0, 0), c.p555);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    ScrSetPixel(0, 0, 42);
    EXPECT_EQ(Back(0, 0), c.p565);
  }
}

TEST_F(Drawing, MaskedDrawingSkipsTheKeyColourOfTheFormat) {
  struct Case {
    ScrPixelFormat format;
    u16 key, otherKey;
  };
  for (const Case& c : {Case{ScrPixelFormat::k565, 0xF81F, 0x7C1F},
                        Case{ScrPixelFormat::k555, 0x7C1F, 0xF81F}}) {
    screen_ = MemoryScreen{};
    ScrSelectDrawSet(c.format);
    EXPECT_EQ(ScrGetKeyColour(), c.key);
    EXPECT_EQ(ScrGetDrawBytesPerPixel(), 2);
    // Long enough for the vectorised body and its tail.
    std::vector<u16> block(37);
    // Every third pixel is the key, so gaps fall at changing positions within any group of pixels
    // handled at once.
    for (size_t i = 0; i < block.size(); ++i) block[i] = i % 3 == 0 ? c.key : static_cast<u16>(i);
    block[1] = c.otherKey;  // the other format's key is an ordinary colour here
    ScrBlitMasked(block.data(), 600, 7, 37, 1);
    for (int i = 0; i < 37; ++i) {
      const u16 expected = i % 3 == 0 ? kBackground : block[i];
      EXPECT_EQ(Back(600 + i, 7), i < 40 ? expected : kBackground) << i;
    }
  }
}

TEST_F(Drawing, ThePixelSetsOnScreenOnlyWithOneDirtyPixel) {
  SetEntry(0, 9, 0, 0, 255);
  // Each point lies just one pixel outside a different edge; (639, 479) below is the last one
  // inside.
  for (auto [x, y] : {std::array<int, 2>{-1, 0}, {0, -1}, {640, 0}, {0, 480}}) {
    ScrSetPixel(static_cast<i16>(x), static_cast<i16>(y), 9);
  }
  EXPECT_EQ(CountNot(kBackground), 0);
  EXPECT_TRUE(screen_.dirty.empty());
  ScrSetPixel(639, 479, 9);
  EXPECT_EQ(Back(639, 479), 0xF800);
  ASSERT_EQ(screen_.dirty.size(), 1u);
  EXPECT_EQ(screen_.dirty[0].x, 639);
  EXPECT_EQ(screen_.dirty[0].width, 1);
}

TEST_F(Drawing, DrawingToTheDisplayAddsNoDirtyRectangle) {
  screen_.writeToDisplay = true;
  ScrFillRect(0, 50, 10, 10, 4, 4);
  // Pixels written straight to the display need no later copy from the back buffer, so no
  // rectangle is recorded.
  EXPECT_TRUE(screen_.dirty.empty());
  EXPECT_EQ(screen_.front[10 * kW + 10], ScrPack565(50, 50, 50));
  EXPECT_EQ(CountNot(kBackground), 0);
}

TEST_F(Drawing, WithoutATargetNothingIsDrawn) {
  ScrSetDrawTarget(nullptr);
  EXPECT_EQ(ScrFillRect(0, 50, 10, 10, 4, 4), 0);
  ScrSetPixel(1, 1, 50);
  ScrDrawLine(0, 0, 10, 10, 50);
  EXPECT_EQ(CountNot(kBackground), 0);
  // The buffers are still reachable through gScreen, so a count of zero shows that the callbacks
  // were not called at all.
  EXPECT_EQ(screen_.locks, 0);
}

TEST_F(Drawing, TheEightBitSetWritesIndicesAndSkipsIndexZero) {
  screen_.indexed = true;
  ScrSelectDrawSet(ScrPixelFormat::kIndexed8);
  EXPECT_EQ(ScrGetDrawBytesPerPixel(), 1);
  EXPECT_EQ(ScrGetKeyColour(), 0);
  ScrFillRect(0, 77, 0, 0, 3, 1);
  const u8 block[4] = {0, 5, 0, 6};
  // Pixels 0 and 2 are index 0 in the block and keep the 77 of the fill, pixels 1 and 3 take 5 and
  // 6, and pixel 4 lies beyond both calls.
  ScrBlitMasked(block, 0, 0, 4, 1);
  EXPECT_EQ(screen_.back8[0], 77);
  EXPECT_EQ(screen_.back8[1], 5);
  EXPECT_EQ(screen_.back8[2], 77);
  EXPECT_EQ(screen_.back8[3], 6);
  EXPECT_EQ(screen_.back8[4], 0xEE);
}

TEST_F(Drawing, BlockEntryPointsRefuseABlockSmallerThanThePicture) {
  // The heap outlives a single test, so it is set up only if nothing has done so yet.
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  MemHandle handle = 0;
  u16* pixels = nullptr;
  ASSERT_EQ(MemAllocateMemory(4 * 4 * 2, &handle, &pixels, MID_SCREEN, 0), 0);
  std::fill_n(pixels, 16, static_cast<u16>(0x0101));
  EXPECT_EQ(ScrDrawBitmap(handle, 0, 0, 4, 4), 0);
  EXPECT_EQ(Back(3, 3), 0x0101);
  screen_ = MemoryScreen{};
  // The block has 32 bytes, enough for 16 pixels. A picture of 5 x 4 or 4 x 5 needs 40 and one of
  // 8 x 8 needs 128, so each call must return 13 before it touches a pixel.
  EXPECT_EQ(ScrDrawBitmap(handle, 0, 0, 5, 4), 13);
  EXPECT_EQ(ScrDrawMaskedBitmap(handle, 0, 0, 4, 5), 13);
  EXPECT_EQ(ScrSaveScreenArea(handle, 0, 0, 8, 8), 13);
  EXPECT_EQ(CountNot(kBackground), 0);
  EXPECT_EQ(ScrSaveScreenArea(handle, 0, 0, 4, 4), 0);
  // The save overwrote the 0x0101 put there earlier, so it really wrote to the block.
  EXPECT_EQ(pixels[0], kBackground);
  MemFreeMemory(&handle);
}

TEST_F(Drawing, RectangleHelpers) {
  ScrRect out{99, 99, 99, 99};
  EXPECT_EQ(ScrIntersectRect(&out, {0, 0, 10, 10}, {5, 5, 20, 20}), 1);
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.top, 5);
  EXPECT_EQ(out.right, 10);
  EXPECT_EQ(out.bottom, 10);
  // Right and bottom are exclusive: a rectangle ending at 10 and one starting at 10 share no
  // pixel.
  EXPECT_EQ(ScrIntersectRect(&out, {0, 0, 10, 10}, {10, 0, 20, 10}), 0);  // touching only
  EXPECT_EQ(ScrIntersectRect(&out, {0, 0, 0, 10}, {0, 0, 20, 10}), 0);    // empty
  ScrRect clip{-4, 0, 700, 481};
  ScrClipRectToScreen(&clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.right, 640);
  EXPECT_EQ(clip.bottom, 480);
  ScrRect r;
  ScrRectFromXYWH(&r, {10, 20, 30, 40});
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 60);
  ScrXYWH back;
  ScrRectToXYWH(&back, r);
  EXPECT_EQ(back.width, 30);
  EXPECT_EQ(back.height, 40);
}

TEST_F(Drawing, ALineStepsAlongItsLongerAxisAndAddsOneRectangle) {
  ScrDrawLine(2, 3, 12, 8, 200);
  // The line covers 10 columns and 5 rows, so it steps along x and draws both ends: 11 pixels,
  // within a rectangle of 11 x 6.
  EXPECT_EQ(CountNot(kBackground), 11);
  EXPECT_NE(Back(2, 3), kBackground);
  EXPECT_NE(Back(12, 8), kBackground);
  EXPECT_NE(Back(7, 6), kBackground);  // halfway: 5.5 rows down, rounded away from the start
  ASSERT_EQ(screen_.dirty.size(), 1u);
  EXPECT_EQ(screen_.dirty[0].x, 2);
  EXPECT_EQ(screen_.dirty[0].width, 11);
  EXPECT_EQ(screen_.dirty[0].height, 6);

  // A long line off the screen's edge draws only its visible points, still one rectangle.
  screen_ = MemoryScreen{};
  ScrDrawLine(-100, 10, 1000, 10, 200);
  EXPECT_EQ(CountNot(kBackground), 640);
  EXPECT_EQ(screen_.dirty.size(), 1u);
  screen_ = MemoryScreen{};
  ScrDrawLine(700, 10, 800, 500, 200);
  EXPECT_EQ(CountNot(kBackground), 0);
  EXPECT_TRUE(screen_.dirty.empty());
}

TEST_F(Drawing, ReversedPixelsCopyAndWorkInPlace) {
  // The odd length leaves a middle pixel, number 12500, that has no partner to change places with.
  std::vector<u16> source(25001);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<u16>(i);
  std::vector<u16> out(source.size());
  ScrReversePixels(source.data(), out.data(), static_cast<u32>(source.size()));
  EXPECT_EQ(out.front(), 25000);
  EXPECT_EQ(out.back(), 0);
  EXPECT_EQ(out[10000], 15000);
  // Source and destination are the same here, so a plain copy from one end would overwrite pixels
  // still to be read. Reversing twice must give back the source.
  ScrReversePixels(out.data(), out.data(), static_cast<u32>(out.size()));
  EXPECT_EQ(out, source);
}

TEST(DrawingDeath, TheMirrorBlitIsNotSupported) {
  testsupport::TempFolder folder;
  const auto previous = std::filesystem::current_path();
  // The call writes error.txt to the current folder, so the test moves to a temporary one before
  // the child process starts.
  std::filesystem::current_path(folder.path());
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ScrDisplayMirrorBitmap(0, 0, 0, 1, 1);
      },
      ::testing::ExitedWithCode(91), "");
  // The relative name works only while the temporary folder is current, so the check comes before
  // the return to the previous one.
  EXPECT_EQ(testsupport::ReadFile("error.txt"),
            "Unsupported function - ScrDisplayMirrorBitmap - see RMQ");
  std::filesystem::current_path(previous);
}

}  // namespace
