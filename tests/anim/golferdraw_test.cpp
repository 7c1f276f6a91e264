// The golfer drawn into a back buffer in memory: the demo set's driver swing placed on a ball
// in front of a camera over flat ground, with a clean "photograph" of one colour to restore
// from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/setup.h"
#include "course/camera.h"
#include "support/fatal.h"
#include "display/draw.h"
#include "play/player.h"
#include "support/memoryscreen.h"
#include "support/process.h"
#include "window/screenids.h"
#include "window/window.h"
#include "window/winlooks.h"

namespace {

inline WorldPos At(double x, double y, double z) {
  return {static_cast<i32>(x * 65536), static_cast<i32>(y * 65536), static_cast<i32>(z * 65536)};
}

constexpr u16 kBackColour = 0x1234;
constexpr u16 kCleanColour = 0x0841;

class GolferDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    testsupport::UseMemoryBackBuffer(&screen_);
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), kBackColour);
    const std::string swings = std::string(TEEMARK_DATA_DIR) + "/SWINGS/";
    GcfSetDataPath(3, swings.c_str());
    SetupAddSwing(1);
    CamInit();
    const WorldPos eye = At(0, 1.6, 0), target = At(0, 0, -20);
    CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
    PlrResetAll();
    PlrAddPlayerFromDetails();
    PlrSetCurrentPlayerDetail(11, 1);
    ASSERT_EQ(AnimLoadSwingTable(1), 0);
    ASSERT_EQ(AnimGetSwingCount(), 15);
    u16* clean = nullptr;
    ASSERT_EQ(MemAllocateMemory(640 * 480 * 2, &clean_, &clean, MID_SWING, 0), 0);
    std::fill(clean, clean + 640 * 480, kCleanColour);
    AnimSetTargetImage(clean_);
  }
  void TearDown() override {
    AnimFreeGolferAnims();
    AnimFreeSwingTable();
    AnimSetTargetImage(0);
    MemFreeMemory(&clean_);
    PlrClearAll(1);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    testsupport::UseMemoryBackBuffer(nullptr);
  }
  void Ball(const WorldPos& ball) {
    WorldPos b = ball;
    PlrSetBallPosition(&b);
  }
  // Pixels of the area that differ from the back colour.
  int Changed(u16 colour) const {
    i16 x;
    u16 y, w, h;
    AnimGetGolferPos(&x, &y);
    AnimGetFrameSize(&w, &h);
    int n = 0;
    for (int r = std::max<int>(0, static_cast<i16>(y)); r < std::min<int>(480, static_cast<i16>(y) + h); ++r) {
      for (int c = std::max<int>(0, x); c < std::min<int>(640, x + w); ++c) {
        n += screen_.pixels[size_t(r) * 640 + c] == colour;
      }
    }
    return n;
  }

  testsupport::MemoryBackBuffer screen_;
  MemHandle clean_ = 0;
};

TEST_F(GolferDraw, FramesDrawAndTheLastFramesPixelsAreRestored) {
  Ball(At(0, 0, -8));
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);  // DR000
  EXPECT_EQ(AnimGetLoadedSwing(), 1u);
  EXPECT_EQ(AnimGetFrameCount(), 48);  // stamps 0 .. 47
  u16 w, h;
  AnimGetFrameSize(&w, &h);
  ASSERT_GT(w, 0);
  // The first frame also cleans the whole area from the clean picture (the matte starts
  // covering all of it): every pixel of the area is the golfer's or the clean colour.
  ASSERT_EQ(AnimDrawFrame(0), 0);
  std::vector<u16> address(screen_.pixels);
  const int area = int(w) * h;
  const int golfer = area - Changed(kCleanColour);
  EXPECT_GT(golfer, 300);
  EXPECT_EQ(Changed(kBackColour), 0);
  // The finish covers other pixels: those the address covered alone come back from the clean
  // picture, and nothing outside the area is touched.
  u16 frame = 0;
  ASSERT_EQ(AnimShowFrameAtTime(1000, &frame), 0);
  EXPECT_EQ(frame, 47);
  int restored = 0;
  for (size_t i = 0; i < address.size(); ++i) {
    restored += address[i] != kCleanColour && address[i] != kBackColour && screen_.pixels[i] == kCleanColour;
  }
  EXPECT_GT(restored, 50);
  i16 x;
  u16 y;
  AnimGetGolferPos(&x, &y);
  for (int r = 0; r < 480; ++r) {
    for (int c = 0; c < 640; ++c) {
      const bool inside = c >= x && c < x + w && r >= static_cast<i16>(y) && r < static_cast<i16>(y) + h;
      if (!inside) {
        ASSERT_EQ(screen_.pixels[size_t(r) * 640 + c], kBackColour) << c << "," << r;
      }
    }
  }
  EXPECT_EQ(AnimDrawFrame(48), kErrBadSpriteFrame);
}

// A golfer's work buffer that cannot be had ends the game through its error report, with the
// buffer's message: "Unable to allocate animation image memory" (the decode image), "data"
// (the frames), "matte channel" (the matte), not as an exit nobody explains. A ball 8 m away
// scales the golfer, so every buffer is made.
TEST_F(GolferDraw, AWorkBufferThatCannotBeHadEndsThroughTheErrorReport) {
  for (const char* which : {"image", "data", "matte channel"}) {
    SCOPED_TRACE(which);
    testsupport::ExpectFatal(
        [&] {
          Ball(At(0, 0, -8));
          AnimFailWorkBufferForTests(which);
          AnimLoadSwingAnimation(1);
        },
        std::string("Unable to allocate animation ") + which + " memory\n");
  }
}

TEST_F(GolferDraw, TheSameSwingAtTheSamePlaceReadsNoFile) {
  Ball(At(0, 0, -8));
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  const u32 reads = AnimGetFileReadsForTests();
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  EXPECT_EQ(AnimGetFileReadsForTests(), reads);
  Ball(At(0.5, 0, -8));  // another ball position reads again
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  EXPECT_EQ(AnimGetFileReadsForTests(), reads + 1);
  ASSERT_EQ(AnimLoadSwingAnimation(2), 0);  // another swing too
  EXPECT_EQ(AnimGetFileReadsForTests(), reads + 2);
  AnimSetForceReload(1);
  ASSERT_EQ(AnimLoadSwingAnimation(2), 0);
  EXPECT_EQ(AnimGetFileReadsForTests(), reads + 3);
}

// A left-hander's frame is the right-hander's mirrored about the area.
TEST_F(GolferDraw, ALeftHanderIsMirrored) {
  Ball(At(0, 0, -8));
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  ASSERT_EQ(AnimDrawFrame(20), 0);
  i16 x;
  u16 y, w, h;
  AnimGetGolferPos(&x, &y);
  AnimGetFrameSize(&w, &h);
  std::vector<u16> right(screen_.pixels);
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), kBackColour);
  PlrSetCurrentPlayerDetail(2, 0);
  ASSERT_EQ(PlrIsRightHanded(), 0);
  AnimFreeGolferAnims();
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  ASSERT_EQ(AnimDrawFrame(20), 0);
  i16 lx;
  u16 ly, lw, lh;
  AnimGetGolferPos(&lx, &ly);
  AnimGetFrameSize(&lw, &lh);
  ASSERT_EQ(lw, w);
  int same = 0, opaque = 0;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const int sy = static_cast<i16>(y) + r;
      const u16 a = right[size_t(sy) * 640 + x + c];
      const u16 b = screen_.pixels[size_t(static_cast<i16>(ly) + r) * 640 + lx + (w - 1 - c)];
      if (a != kBackColour && a != kCleanColour) {
        ++opaque;
        same += a == b;
      }
    }
  }
  EXPECT_GT(opaque, 200);
  EXPECT_EQ(same, opaque);
}

// Balls at every edge of the view: the area runs off the screen and is clipped.
TEST_F(GolferDraw, AreasOffEveryEdgeAreClipped) {
  for (const WorldPos& ball : {At(-3.6, 0, -8), At(3.6, 0, -8), At(0, 0, -2.6), At(0, 0, -60)}) {
    AnimFreeGolferAnims();
    Ball(ball);
    const ErrorCode e = AnimLoadSwingAnimation(1);
    if (e != 0) continue;  // too near or too far to draw: nothing to clip
    for (u16 f = 0; f < 48; f += 7) ASSERT_EQ(AnimDrawFrame(f), 0);
  }
}

TEST_F(GolferDraw, FifteenBitScreensGetConvertedColours) {
  ScrSelectDrawSet(ScrPixelFormat::k555);
  Ball(At(0, 0, -8));
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  ASSERT_EQ(AnimDrawFrame(0), 0);
  // No pixel keeps a 5-6-5 value with the top bit set (5-5-5 leaves bit 15 clear).
  for (u16 p : screen_.pixels) {
    if (p != kBackColour && p != kCleanColour) {
      ASSERT_EQ(p & 0x8000, 0);
    }
  }
}

TEST_F(GolferDraw, CoverageIsCopiedOrClearedInTheCallersImage) {
  Ball(At(0, 0, -8));
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  MemHandle image = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(640 * 480, &image, &bytes, MID_SWING, 0), 0);
  EXPECT_EQ(AnimBlitGolferFrame(image, 0, 0, 640, 480, 0), kErrBadSpriteFrame);  // nothing drawn
  ASSERT_EQ(AnimDrawFrame(0), 0);
  ASSERT_EQ(MemGetPointerFromID(image, &bytes), 0);
  std::fill(bytes, bytes + 640 * 480, 7);
  ASSERT_EQ(AnimBlitGolferFrame(image, 0, 0, 640, 480, 1), 0);
  int cleared = 0;
  for (int i = 0; i < 640 * 480; ++i) {
    const bool drawn = screen_.pixels[size_t(i)] != kBackColour && screen_.pixels[size_t(i)] != kCleanColour;
    EXPECT_EQ(bytes[i], drawn ? 0 : 7) << i;
    cleared += drawn;
    if (HasFailure()) break;
  }
  EXPECT_GT(cleared, 300);
  MemFreeMemory(&image);
}

// The golfer at address alone: only frame 0 of the swing is read and placed where the whole
// swing would stand, drawn as the whole swing's frame 0 is; the next swing load reads the file
// again and brings every frame. Before any frame is drawn, the matte made from frame 0 is good
// for the coverage copy.
TEST_F(GolferDraw, ASingleFrameStandsWhereTheSwingStartsAndTheSwingLoadsWhole) {
  Ball(At(0, 0, -8));
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  ASSERT_EQ(AnimDrawFrame(0), 0);
  const std::vector<u16> whole(screen_.pixels);
  i16 wholeX;
  u16 wholeY, wholeW, wholeH;
  AnimGetGolferPos(&wholeX, &wholeY);
  AnimGetFrameSize(&wholeW, &wholeH);
  AnimFreeGolferAnims();
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), kBackColour);

  const u32 reads = AnimGetFileReadsForTests();
  ASSERT_EQ(AnimLoadSingleAnimation(clean_, 1), 0);
  EXPECT_EQ(AnimGetFileReadsForTests(), reads + 1);
  EXPECT_EQ(AnimIsSingleFrame(), 1);
  EXPECT_EQ(AnimGetFrameTotal(), 1);
  EXPECT_EQ(AnimGetLoadedSwing(), 1u);
  i16 x;
  u16 y, w, h;
  AnimGetGolferPos(&x, &y);
  AnimGetFrameSize(&w, &h);
  EXPECT_EQ(x, wholeX);
  EXPECT_EQ(y, wholeY);
  EXPECT_EQ(w, wholeW);
  EXPECT_EQ(h, wholeH);

  ASSERT_EQ(AnimDrawFrame(0), 0);
  EXPECT_TRUE(screen_.pixels == whole) << "frame 0 alone draws as the whole swing's frame 0";
  EXPECT_EQ(AnimDrawFrame(1), kErrBadSpriteFrame);

  // Loaded again (every single load reads), no frame drawn: the coverage copy waits for the
  // matte of frame 0.
  ASSERT_EQ(AnimLoadSingleAnimation(clean_, 1), 0);
  EXPECT_EQ(AnimGetFileReadsForTests(), reads + 2);
  MemHandle image = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(640 * 480, &image, &bytes, MID_SWING, 0), 0);
  EXPECT_EQ(AnimBlitGolferFrame(image, 0, 0, 640, 480, 0), kErrBadSpriteFrame);
  ASSERT_EQ(AnimMatteFromFirstFrame(), 0);
  EXPECT_EQ(AnimBlitGolferFrame(image, 0, 0, 640, 480, 0), 0);
  MemFreeMemory(&image);

  // Nothing about the place changed, yet the swing is read whole.
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  EXPECT_EQ(AnimGetFileReadsForTests(), reads + 3);
  EXPECT_EQ(AnimIsSingleFrame(), 0);
  EXPECT_EQ(AnimGetFrameCount(), 48);
}

// A swing file cut or garbled where the single frame reads it (header, first index entry,
// first frame) gives 53 and loads nothing; a missing one too. Nothing is read outside the file
// (the sanitizers watch).
TEST_F(GolferDraw, ADamagedFileGivesNoSingleFrame) {
  const std::string data = std::string(TEEMARK_DATA_DIR) + "/SWINGS/MPLR0001/";
  const std::string good = testsupport::ReadFile(data + "DR000.S16");
  ASSERT_GT(good.size(), 200u);
  const u32 indexOffset = static_cast<u8>(good[26]) | static_cast<u8>(good[27]) << 8 |
                          static_cast<u8>(good[28]) << 16 | static_cast<u32>(static_cast<u8>(good[29])) << 24;
  ASSERT_LT(indexOffset, good.size());
  std::string frameEndPastIndex = good;  // frame 0 said to end beyond the index
  frameEndPastIndex[indexOffset + 2] = static_cast<char>(0x7F);
  std::string frameEndInHeader = good;  // frame 0 said to end inside the header
  for (int i = 0; i < 4; ++i) frameEndInHeader[indexOffset + i] = i == 0 ? 20 : 0;
  std::string garbled = good;  // the first frame's codes run wild
  for (size_t at = 48; at < 48 + 400 && at < indexOffset; ++at) garbled[at] = static_cast<char>(0xFF);
  std::string noFrames = good;
  noFrames[12] = noFrames[13] = 0;
  struct Case {
    const char* what;
    std::string bytes;  // "" no file
  };
  const Case cases[] = {
      {"header cut short", good.substr(0, 30)},
      {"cut before the index", good.substr(0, indexOffset + 3)},
      {"first frame ends past the index", frameEndPastIndex},
      {"first frame ends in the header", frameEndInHeader},
      {"first frame garbled", garbled},
      {"no frames", noFrames},
      {"no file", ""},
  };
  testsupport::TempFolder folder;
  const std::string set = folder.path() + "/MPLR0001/";
  std::filesystem::create_directories(set);
  std::filesystem::copy_file(data + "SWING.BIN", set + "SWING.BIN");
  GcfSetDataPath(3, (folder.path() + "/").c_str());
  Ball(At(0, 0, -8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(set + "DR000.S16");
    if (!c.bytes.empty()) testsupport::WriteFile(set + "DR000.S16", c.bytes);
    AnimFreeGolferAnims();
    EXPECT_EQ(AnimLoadSingleAnimation(clean_, 1), kErrBadSpriteFrame);
    EXPECT_EQ(AnimGetFrameTotal(), 0);
    EXPECT_EQ(AnimIsSingleFrame(), 0);
  }
  GcfSetDataPath(3, (std::string(TEEMARK_DATA_DIR) + "/SWINGS/").c_str());
}

}  // namespace

// The golfer's frames are drawn alone, between paints of the whole screen (each frame of a swing,
// the frame he stands in once his whole swing has loaded): a window that stands in front of him
// (the plan inset, the Swing button, the lie box, a question) keeps its pixels, frame after frame,
// where he stands behind it; a window of the scene itself (his ball) and a hidden panel do not.
// Expected: under the panel the back colour the test put there, elsewhere his pixels or the clean
// photograph's, as the first test finds them without windows.
TEST_F(GolferDraw, WindowsInFrontOfHimKeepTheirPixels) {
  Ball(At(0, 0, -8));
  WinInitialiseWithoutData();
  ASSERT_EQ(WinCreateRootWindow(4), 0);
  constexpr u16 kPlainClass = 300;
  WinRegisterClass(kPlainClass, 4, &WinDefWindowProc);
  // Each window paints a picture of its size (a window that paints nothing hides nothing).
  const auto make = [](WindowID wid, WinHandle parent, i32 x, i32 y, i32 w, i32 h, u32 style) {
    WinHandle hwnd = 0;
    EXPECT_EQ(WinCreateWindow(&hwnd, wid, kPlainClass, style, static_cast<u16>(x), static_cast<u16>(y),
                              static_cast<u16>(w), static_cast<u16>(h), parent, 2),
              0);
    if (w > 0 && h > 0) {
      BitmapInfo look;
      look.format = WinScreenFormatCode();
      look.width = static_cast<u16>(w);
      look.height = static_cast<u16>(h);
      void* pixels = nullptr;
      EXPECT_EQ(MemAllocateMemory(static_cast<u32>(w * h * 2), &look.pixels, &pixels, MID_WIN, 0), 0);
      EXPECT_EQ(WinSetWindowImage(hwnd, &look), 0);
    }
    return hwnd;
  };
  const WinHandle screen = make(kPsScreen, kWinRootHandle, 0, 0, 640, 480, kWsEnabled);
  make(kPsGolferWindow, screen, 0, 0, 0, 0, kWsEnabled);
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  i16 x;
  u16 y, w, h;
  AnimGetGolferPos(&x, &y);
  AnimGetFrameSize(&w, &h);
  const i32 top = static_cast<i16>(y);
  // The left half of his area behind a panel; its right half's top third behind his ball's
  // window and its bottom third behind a hidden panel.
  const i32 half = x + w / 2;
  make(kPsLiePicture, screen, x, top, w / 2, h, kWsEnabled);
  make(kPsBallWindow, screen, half, top, w - w / 2, h / 3, kWsEnabled);
  make(kPsChipBar, screen, half, top + 2 * h / 3, w - w / 2, h - 2 * h / 3, kWsHidden);
  const auto count = [&](i32 c0, i32 r0, i32 c1, i32 r1, auto test) {
    int n = 0;
    for (i32 r = std::max(0, r0); r < std::min(480, r1); ++r) {
      for (i32 c = std::max(0, c0); c < std::min(640, c1); ++c) n += test(screen_.pixels[size_t(r) * 640 + c]);
    }
    return n;
  };
  const auto back = [](u16 p) { return p == kBackColour; };
  const auto drawn = [](u16 p) { return p != kBackColour; };
  for (const u32 time : {0u, 500u, 1000u}) {
    SCOPED_TRACE(time);
    ASSERT_EQ(AnimShowFrameAtTime(time, nullptr), 0);
    EXPECT_EQ(count(x, top, half, top + h, back), (half - std::max<i32>(x, 0)) * h) << "the panel in front";
    EXPECT_EQ(count(half, top, x + w, top + h / 3, drawn), (x + w - half) * (h / 3)) << "the ball's window";
    EXPECT_EQ(count(half, top + 2 * h / 3, x + w, top + h, drawn), (x + w - half) * (h - 2 * h / 3))
        << "the hidden panel";
  }
  WinHandle root = kWinRootHandle;
  WinDestroyWindow(&root);
}
