// Ball drawing into the scene on a back buffer in plain memory: sizes by distance, the scene
// hiding the ball, the screen edges, the shadow, the video window, undoing a drawing bit for
// bit, the repaint-again rotation, and the frame timing of the scene's redraw and pacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "course/ballsprite.h"
#include "course/camera.h"
#include "course/solidworld.h"
#include "scene/viewsolids.h"
#include "display/draw.h"
#include "play/overlay.h"
#include "display/screen.h"
#include "platform/system.h"
#include "play/balldraw.h"
#include "play/holestart.h"
#include "support/memoryscreen.h"
#include "support/picturedwindow.h"
#include "core/memoryids.h"
#include "window/screenids.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"

namespace {

using solidworld::At;

// Every ball image an opaque white disc filling its square.
std::vector<u8> WhiteBall() {
  std::vector<u8> bytes(kBallFileBytes, 255);
  return bytes;
}

class BallDraw : public solidworld::SolidWorld {
 protected:
  void SetUp() override {
    SolidWorld::SetUp();
    WinInitialiseWithoutData();
    MkHoleSolids s;
    MkShapePicture shape = solidworld::Filled(kMkSolidTree, 1, 8, 16, 0);
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 4; ++column) shape.pixels[static_cast<size_t>(row * 8 + column)] = 1;
    }
    s.shapes.push_back(shape);
    s.pictures = {solidworld::Picture(1, 0, 0, -20, 8, 2)};
    Load(s);
    Look(At(0, 1.5, 0), At(0, 1.5, -100));
    CamSetSlot(CamGetSlot(0), 1);
    ColBuildViewSolids(0);
    ASSERT_EQ(BallUseImages(WhiteBall()), 0);
    for (MemHandle* h : {&blocks_.coverage, &blocks_.packed}) MemAllocateMemory(36, h, static_cast<void**>(nullptr), MID_GAME, 0);
    for (MemHandle* h : {&blocks_.background, &blocks_.secondBackground}) MemAllocateMemory(72, h, static_cast<void**>(nullptr), MID_GAME, 0);
    for (MemHandle* h : {&blocks_.shadow, &blocks_.secondShadow}) MemAllocateMemory(2, h, static_cast<void**>(nullptr), MID_GAME, 0);
    GamSetBallDrawBlocks(blocks_, 0);
    UseFormat(ScrPixelFormat::k565);
  }
  void TearDown() override {
    testsupport::UseMemoryBackBuffer(nullptr);
    for (MemHandle* h : {&blocks_.coverage, &blocks_.packed, &blocks_.background, &blocks_.secondBackground,
                         &blocks_.shadow, &blocks_.secondShadow}) {
      MemFreeMemory(h);
    }
    SolidWorld::TearDown();
  }
  void UseFormat(ScrPixelFormat format) {
    testsupport::UseMemoryBackBuffer(&screen_);
    ScrSelectDrawSet(format);
    ScrSetModeWordsForTests(2, format == ScrPixelFormat::k565 ? 16 : 15, 4, 1);
    // A photograph: every pixel different, so that a restored one is known.
    for (size_t i = 0; i < screen_.pixels.size(); ++i) screen_.pixels[i] = static_cast<u16>(i * 2654435761u >> 17) & 0x7BEF;
    photo_ = screen_.pixels;
  }
  // Draws a ball (and its shadow at `shadowY` when asked); the record.
  BallMarkerRecord Draw(WorldPos ball, bool shadow = false, f64 shadowY = 0) {
    BallMarkerRecord rec{};
    rec[kBallWanted] = 1;
    rec[kShadowWanted] = shadow ? 1 : 0;
    WorldPos ground = ball;
    ground.y = static_cast<i32>(shadowY * 65536.0);
    GamDrawPlayerBall(&ball, &ground, 1, &rec, kBallToBackBuffer);
    return rec;
  }
  // Pixels that differ from the photograph, and whether all lie in the rectangle.
  // (A screen equal to the photograph, the most usual answer, is found by one comparison of the
  // whole: the pixel by pixel walk in the tests' unoptimised code cost a few milliseconds.)
  int Changed(i32 x0 = 0, i32 y0 = 0, i32 w = 640, i32 h = 480, bool* inside = nullptr) {
    int n = 0;
    bool all = true;
    const u16* now = screen_.pixels.data();
    const u16* photo = photo_.data();
    const bool same = screen_.pixels == photo_;
    for (i32 y = 0; y < 480 && !same; ++y) {
      const size_t row = static_cast<size_t>(y) * 640;
      if (std::memcmp(now + row, photo + row, 640 * sizeof(u16)) == 0) continue;
      for (i32 x = 0; x < 640; ++x) {
        if (now[row + static_cast<size_t>(x)] == photo[row + static_cast<size_t>(x)]) continue;
        ++n;
        all = all && x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
      }
    }
    if (inside != nullptr) *inside = all;
    return n;
  }

  testsupport::MemoryBackBuffer screen_;
  std::vector<u16> photo_;
  BallDrawBlocks blocks_;
};

TEST(BallSize, TheSizeTableByDistance) {
  // 60, 30, 15, 7, 0: n = 2 + the index of the first entry not above the distance.
  const std::pair<u16, u16> cases[] = {{100, 2}, {60, 2}, {59, 3}, {30, 3}, {29, 4}, {15, 4},
                                       {14, 5},  {7, 5},  {6, 6},  {5, 6},  {0, 6}};
  for (const auto& [metres, n] : cases) EXPECT_EQ(GamBallSizeForDistance(metres), n) << metres;
}

TEST_F(BallDraw, SizesByDistanceInBothFormatsAndUndoingRestoresTheBuffer) {
  for (const ScrPixelFormat format : {ScrPixelFormat::k565, ScrPixelFormat::k555}) {
    UseFormat(format);
    // 5 m off (left of the tree): 6 pixels; 100 m: 2 pixels.
    const std::pair<WorldPos, u16> cases[] = {{At(-1, 1.5, -5), 6}, {At(-20, 1.5, -100), 2}};
    for (const auto& [ball, n] : cases) {
      BallMarkerRecord rec = Draw(ball);
      ASSERT_EQ(rec[kBallWanted], 1);
      EXPECT_EQ(rec[kBallWidth], 6);
      EXPECT_EQ(rec[kBallHeight], n);
      bool inside = false;
      const int changed = Changed(static_cast<i16>(rec[kBallX]), static_cast<i16>(rec[kBallY]), n, n, &inside);
      EXPECT_GT(changed, 0);
      EXPECT_LE(changed, n * n);
      EXPECT_TRUE(inside) << "only the sprite's own pixels change";
      GamDrawMarkerPair(&rec);
      EXPECT_EQ(screen_.pixels, photo_) << "undone bit for bit";
    }
  }
}

TEST_F(BallDraw, TheSceneHidesABallBehindItButNotOneInFront) {
  // Straight at the tree's opaque half: at 30 m behind the tree (20 m), at 10 m in front.
  Draw(At(1, 1.5, -30));
  EXPECT_EQ(Changed(), 0);
  Draw(At(1, 1.5, -10));
  EXPECT_GT(Changed(), 0);
}

TEST_F(BallDraw, ARectangleAtOrPastTheScreenEdgesIsNotDrawn) {
  // The ball swept across the right and the bottom edge: drawn only while its rectangle lies
  // inside (x + n < 640, y + n < 480); nothing outside the screen is ever touched (the buffer is
  // exactly the screen).
  int drawn = 0;
  int refused = 0;
  for (int step = 0; step < 400; ++step) {
    const f64 x = -0.2 + step * 0.01;
    for (const WorldPos ball : {At(x * 4.6, 1.5, -5), At(-1, 1.5 - x * 3.45, -5)}) {
      screen_.pixels = photo_;
      const BallMarkerRecord rec = Draw(ball);
      const i32 bx = static_cast<i16>(rec[kBallX]);
      const i32 by = static_cast<i16>(rec[kBallY]);
      const i32 n = rec[kBallHeight];
      const bool fits = bx >= 0 && by >= 0 && bx + n < 640 && by + n < 480;
      if (rec[kBallWanted] != 0) {
        EXPECT_TRUE(fits) << bx << "," << by;
        ++drawn;
      } else {
        if (!fits) ++refused;
        EXPECT_EQ(Changed(), 0);
      }
    }
  }
  EXPECT_GT(drawn, 10);
  EXPECT_GT(refused, 10);
}

TEST_F(BallDraw, AShadowOnlyTwoCentimetresBelowTheBall) {
  // 1.5 m above the ground: the shadow pixel is drawn darker; 1 cm above: none.
  BallMarkerRecord rec = Draw(At(-1, 1.5, -5), true, 0.0);
  ASSERT_EQ(rec[kShadowWanted], 1);
  const i32 sx = rec[kShadowX], sy = rec[kShadowY];
  EXPECT_NE(screen_.At(sx, sy), photo_[static_cast<size_t>(sy) * 640 + sx]);
  GamDrawMarkerPair(&rec);
  EXPECT_EQ(screen_.pixels, photo_);
  rec = Draw(At(-1, 1.5, -5), true, 1.49);
  EXPECT_EQ(rec[kShadowWanted], 0);
}

TEST_F(BallDraw, NothingInsideTheVideoWindowWhileItFollows) {
  const i16 rect[4] = {0, 0, 640, 480};
  GamSetVideoRect(rect);
  GamSetVideoFollow(1);
  BallMarkerRecord rec = Draw(At(-1, 1.5, -5), true, 0.0);
  EXPECT_EQ(rec[kBallWanted], 0);
  EXPECT_EQ(rec[kShadowWanted], 0);
  EXPECT_EQ(Changed(), 0);
  GamSetVideoFollow(0);
  rec = Draw(At(-1, 1.5, -5));
  EXPECT_EQ(rec[kBallWanted], 1);
}

// A question asked during a flight ("Do you really want to quit?" while a computer golfer plays
// on) stands in front of the view: the balls drawn at each frame straight into the screen (the
// one in flight, the others at rest) and the shadow's pixel stay off it, as the golfer's frames
// do. Before, a ball at rest down the fairway stood as a dot in the question's words.
TEST_F(BallDraw, AQuestionInFrontOfTheViewKeepsTheBallsAndTheShadowOffIt) {
  ASSERT_EQ(WinCreateRootWindow(4), 0);
  constexpr u16 kPictureClass = 301;
  WinRegisterClass(kPictureClass, 4, WinDefWindowProc);
  WinHandle golfer = 0;
  ASSERT_EQ(WinCreateWindow(&golfer, kPsGolferWindow, kPictureClass, kWsEnabled, 0, 0, 0, 0, kWinRootHandle, 0), 0);
  // Where the ball and its shadow fall with nothing in front of the view.
  const WorldPos ball = At(-1, 1.5, -5);
  BallMarkerRecord rec = Draw(ball, true, 0.0);
  ASSERT_EQ(rec[kBallWanted], 1);
  ASSERT_EQ(rec[kShadowWanted], 1);
  const i16 bx = static_cast<i16>(rec[kBallX]), by = static_cast<i16>(rec[kBallY]);
  const u16 n = rec[kBallHeight];
  const i16 sx = static_cast<i16>(rec[kShadowX]), sy = static_cast<i16>(rec[kShadowY]);
  GamDrawMarkerPair(&rec);
  ASSERT_EQ(screen_.pixels, photo_);
  // A question made after the golfer, with a picture, over the ball's left half and the shadow.
  const auto question = [&](WindowID wid, i16 x, i16 y, u16 w, u16 h) {
    return testsupport::PicturedWindow(wid, kWinRootHandle, x, y, w, h, kPictureClass, 0);
  };
  question(100, static_cast<i16>(bx - 10), static_cast<i16>(by - 10), static_cast<u16>(10 + n / 2), static_cast<u16>(n + 20));
  question(101, static_cast<i16>(sx - 1), static_cast<i16>(sy - 1), 3, 3);
  rec = Draw(ball, true, 0.0);
  EXPECT_EQ(rec[kShadowWanted], 0) << "the shadow's pixel lies under a question";
  EXPECT_EQ(screen_.At(sx, sy), photo_[static_cast<size_t>(sy) * 640 + sx]);
  bool inside = false;
  EXPECT_GT(Changed(bx + n / 2, by, n - n / 2, n, &inside), 0) << "the half clear of the question is drawn";
  EXPECT_TRUE(inside) << "nothing under the question changed";
  GamDrawMarkerPair(&rec);
  EXPECT_EQ(screen_.pixels, photo_);
}

TEST_F(BallDraw, WithRepaintAgainTheRecordsRotateAndThePairsAlternate) {
  GamSetBallDrawBlocks(blocks_, 1);
  BallMarkerRecord first{};
  first[kBallWanted] = 1;
  const WorldPos ball = At(-1, 1.5, -5);
  GamDrawPlayerBall(&ball, &ball, 1, &first, kBallToBackBuffer);
  // The caller gets the module's earlier record (nothing drawn, the second pair); the module
  // keeps this drawing with the first pair.
  EXPECT_EQ(first[kBallWanted], 0);
  EXPECT_EQ(first[kBallBackground], blocks_.secondBackground);
  EXPECT_EQ(GamGetBallModuleRecordForTests()[kBallBackground], blocks_.background);
  EXPECT_EQ(GamGetBallModuleRecordForTests()[kBallWanted], 1);
  BallMarkerRecord second{};
  second[kBallWanted] = 1;
  const WorldPos moved = At(-1.1, 1.5, -5);
  GamDrawPlayerBall(&moved, &moved, 0, &second, kBallToBackBuffer);
  EXPECT_EQ(second[kBallWanted], 1);
  EXPECT_EQ(second[kBallBackground], blocks_.background) << "the previous drawing, with its own pair";
  EXPECT_EQ(GamGetBallModuleRecordForTests()[kBallBackground], blocks_.secondBackground);
}

TEST_F(BallDraw, AWindowTargetGetsTheBallAsItsPicture) {
  WinHandle window = 0;
  ASSERT_EQ(WinCreateWindow(&window, 246, 2, kWsEnabled, 0, 0, 6, 6, kWinRootHandle, 0), 0);
  BitmapInfo look;
  look.format = WinScreenFormatCode();
  look.width = 6;
  look.height = 6;
  void* pixels = nullptr;
  ASSERT_EQ(MemAllocateMemory(72, &look.pixels, &pixels, MID_WIN, 0), 0);
  ASSERT_EQ(WinSetWindowImage(window, &look), 0);
  BallMarkerRecord rec{};
  rec[kBallWanted] = 1;
  const WorldPos ball = At(-20, 1.5, -100);  // 2 pixels
  GamDrawPlayerBall(&ball, &ball, 1, &rec, window);
  ASSERT_EQ(rec[kBallWanted], 1);
  EXPECT_EQ(Changed(), 0) << "nothing goes to the back buffer";
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowPos(window, &x, &y);
  WinGetWindowSize(window, &w, &h);
  EXPECT_EQ(x, rec[kBallX]);
  EXPECT_EQ(y, rec[kBallY]);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 2);
  BitmapInfo info;
  ASSERT_EQ(WinGetWindowImage(window, &info), 0);
  EXPECT_EQ(info.width, 6);
  EXPECT_EQ(info.height, 2);
  EXPECT_NE(info.format & kBmiFormatKeyed, 0) << "the ball's uncovered pixels are left out";
  const u16* p = MemPointer<u16>(info.pixels);
  int white = 0;
  for (int i = 0; i < 12; ++i) white += p[i] != ScrGetKeyColour() ? 1 : 0;
  EXPECT_GT(white, 0);
}

// The ball's dot in the fly-over: a pixel of colour 83 one up and left of where the ball
// projects through camera slot 2, inside the video's inner rectangle (vx + 4 .. vx + vw - 8
// and vy + 4 .. vy + vh - 8, both ends in); the next frame first puts the video's own pixel
// back under the last dot. A ball off the camera draws nothing; the first frame of the
// fly-over puts nothing back.
TEST_F(BallDraw, TheVideoDotStandsInsideTheVideoAndGivesItsPixelBack) {
  constexpr i16 kVx = 200, kVy = 150, kVw = 240, kVh = 180;
  // Camera slot 2 sees the scene inside the video's frame, as the fly-over places it.
  CamSetSlot(CamGetSlot(0), 2);
  CamSetViewport(kVw - 8, kVh - 8, kVx + 4, kVy + 4, 2);
  WinHandle video = 0;
  ASSERT_EQ(WinCreateWindow(&video, 244, 2, kWsEnabled, kVx, kVy, kVw, kVh, kWinRootHandle, 0), 0);
  BitmapInfo look;
  look.format = WinScreenFormatCode();
  look.width = kVw;
  look.height = kVh;
  u16* pixels = nullptr;
  ASSERT_EQ(MemAllocateMemory(kVw * kVh * 2, &look.pixels, &pixels, MID_WIN, 0), 0);
  // The video's picture: every pixel its own value, none like the photograph's.
  const auto videoPixel = [](i32 x, i32 y) { return static_cast<u16>(0x8000 | ((x - kVx) * 131 + (y - kVy))); };
  for (i32 y = 0; y < kVh; ++y) {
    for (i32 x = 0; x < kVw; ++x) pixels[y * kVw + x] = videoPixel(kVx + x, kVy + y);
  }
  ASSERT_EQ(WinSetWindowImage(video, &look), 0);
  const i16 rect[4] = {kVx, kVy, kVw, kVh};
  GamSetVideoRect(rect);
  // Colour 83 as the screen's point routine writes it.
  const u16 keep = screen_.At(0, 0);
  ScrSetPixel(0, 0, 83);
  const u16 dot = screen_.At(0, 0);
  screen_.At(0, 0) = keep;

  const auto dotOf = [](const WorldPos& ball) {
    CamScreenPoint at;
    EXPECT_EQ(CamProjectPoint(&ball, &at, 2), 0);
    return std::pair<i32, i32>{at.x - 1, at.y - 1};
  };
  const WorldPos near = At(0.5, 1.2, -60), other = At(-1.5, 1.3, -60);
  const auto [x1, y1] = dotOf(near);
  const auto [x2, y2] = dotOf(other);
  ASSERT_TRUE(x1 > kVx + 4 && x1 < kVx + kVw - 8 && y1 > kVy + 4 && y1 < kVy + kVh - 8) << x1 << "," << y1;
  ASSERT_TRUE(x2 != x1 || y2 != y1);

  GamDrawVideoBallDotAt(&near, 1);
  EXPECT_EQ(screen_.At(x1, y1), dot);
  EXPECT_EQ(Changed(), 1);
  GamDrawVideoBallDotAt(&other, 0);
  EXPECT_EQ(screen_.At(x1, y1), videoPixel(x1, y1)) << "the video's pixel, not the photograph's";
  EXPECT_EQ(screen_.At(x2, y2), dot);
  // Behind the camera: nothing drawn, the last dot put back.
  const WorldPos behind = At(0, 1.5, 10);
  GamDrawVideoBallDotAt(&behind, 0);
  EXPECT_EQ(screen_.At(x2, y2), videoPixel(x2, y2));
  // The first frame puts nothing back.
  GamDrawVideoBallDotAt(&near, 0);
  GamDrawVideoBallDotAt(&other, 1);
  EXPECT_EQ(screen_.At(x1, y1), dot);
  EXPECT_EQ(screen_.At(x2, y2), dot);

  // The inner rectangle's edges: the dot on vx + 4 is drawn, on vx + 3 not; on vx + vw - 8
  // drawn, one further not; the same down the video.
  struct Edge {
    i16 vx, vy;
    bool drawn;
  };
  const Edge edges[] = {
      {static_cast<i16>(x1 - 4), kVy, true},           {static_cast<i16>(x1 - 3), kVy, false},
      {static_cast<i16>(x1 + 8 - kVw), kVy, true},     {static_cast<i16>(x1 + 7 - kVw), kVy, false},
      {kVx, static_cast<i16>(y1 - 4), true},           {kVx, static_cast<i16>(y1 - 3), false},
      {kVx, static_cast<i16>(y1 + 8 - kVh), true},     {kVx, static_cast<i16>(y1 + 7 - kVh), false},
  };
  for (const Edge& e : edges) {
    screen_.At(x1, y1) = photo_[static_cast<size_t>(y1) * 640 + x1];
    const i16 moved[4] = {e.vx, e.vy, kVw, kVh};
    GamSetVideoRect(moved);
    GamDrawVideoBallDotAt(&near, 1);
    EXPECT_EQ(screen_.At(x1, y1) == dot, e.drawn) << e.vx << "," << e.vy;
  }
}

TEST_F(BallDraw, TheVideoWindowMovesToTheHalfAwayFromTheGolfer) {
  // No golfer is loaded: his area's top-left is (0, 0), the left half. A video window on the left
  // moves to x 360; one already on the right stays.
  const i16 rect[4] = {100, 50, 200, 150};
  GamSetVideoRect(rect);
  WinHandle video = 0;
  ASSERT_EQ(WinCreateWindow(&video, 244, 2, kWsEnabled, 100, 50, 200, 150, kWinRootHandle, 0), 0);
  for (const auto& c : {std::pair<u16, u16>{100, 360}, std::pair<u16, u16>{400, 400}}) {
    WinSetWindowPos(video, c.first, 50);
    EXPECT_EQ(GamPlaceVideoWindow(), 1);
    u16 x = 0, y = 0;
    WinGetWindowPos(video, &x, &y);
    EXPECT_EQ(x, c.second);
    EXPECT_EQ(y, 50);
    if (c.second == 360) {
      // Camera viewport 2 is the video's inside: 4 pixels in, 8 narrower and lower.
      EXPECT_EQ(CamGetViewport(2)->clipLeft, 364);
      EXPECT_EQ(CamGetViewport(2)->clipTop, 54);
      EXPECT_EQ(CamGetViewport(2)->clipRight, 364 + 192 - 1);
      EXPECT_EQ(CamGetViewport(2)->clipBottom, 54 + 142 - 1);
    }
  }
}

// Frame timing: the scene's redraw against the pacing's deadline.
class SceneTiming : public ::testing::Test {
 protected:
  static void NoPace(u16) {}
  static void NoLoads() {}
  static u16 NoFlight(i32, WorldPos*, WorldPos*) { return 0; }
  void SetUp() override {
    hooks_.paceFrame = NoPace;
    hooks_.startLoads = NoLoads;
    hooks_.advanceFlight = NoFlight;
    OvlSetFrameHooksForTests(&hooks_);
  }
  void TearDown() override {
    OvlSetFrameHooksForTests(nullptr);
    GamSetFrameDeadlineForTests(0);
    os::SetTestClock(nullptr);
    GamSetPaceWaitForTests(nullptr);
  }
  OvlFrameHooks hooks_;
};

TEST_F(SceneTiming, AStallOfTenPeriodsMovesTheShotStartByTwo) {
  const u32 period = GamGetFramePeriod();
  GamSetFrameDeadlineForTests(500000);
  GamSetShotStartFrame(100000);
  GamRedrawScene(1);
  EXPECT_EQ(GamGetShotStartFrame(), 100000u);
  // One period later: no stall.
  GamSetFrameDeadlineForTests(500000 + period);
  GamRedrawScene(0);
  EXPECT_EQ(GamGetShotStartFrame(), 100000u);
  // Ten periods between two redraws: only eight count.
  GamSetFrameDeadlineForTests(500000 + 11 * period);
  GamRedrawScene(0);
  EXPECT_EQ(GamGetShotStartFrame(), 100000u + 2 * period);
}

uint64_t gNanos = 0;
void AdvanceOneMillisecond() {
  gNanos += 1000000;
  os::SetTestClock(&gNanos);
}

TEST_F(SceneTiming, PacingNeverAdvancesMoreThanTenPeriods) {
  const u32 period = GamGetFramePeriod();
  gNanos = 1000000000;
  os::SetTestClock(&gNanos);
  GamSetPaceWaitForTests(AdvanceOneMillisecond);
  GamPaceFrame(1);
  // Frames that take longer and longer: the deadline moves on by at most ten periods a frame.
  for (int frame = 1; frame < 12; ++frame) {
    const u32 before = GamGetFrameDeadline();
    gNanos += static_cast<uint64_t>(frame) * 50 * 1000000;  // frame x 50 ms of work
    os::SetTestClock(&gNanos);
    const u32 deadline = GamPaceFrame(0);
    const u32 now = static_cast<u32>(gNanos / 1000000 * 1193.046);
    EXPECT_LE(static_cast<i32>(deadline - now), static_cast<i32>(10 * period + period)) << frame;
    EXPECT_GT(static_cast<i32>(deadline - before), 0) << frame;
  }
}

}  // namespace
