// The alternative views' facing angle: the aim bearing less the eye's bearing, mirrored for a
// left-hander, corrected for sets 2 and 129, rounded to the nearest still (every 30 degrees).
#include "anim/altview.h"

#include <gtest/gtest.h>

#include <string>

#include "anim/swingtable.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/setup.h"
#include "course/camera.h"
#include "display/screen.h"
#include "play/player.h"
#include "support/memoryscreen.h"
#include "window/window.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"

namespace {

TEST(AltViewAngle, RoundsToTheNearestStillWithTheSetCorrections) {
  struct Case {
    i32 aim;
    f64 eye;
    bool right;
    u8 set;
    u16 still;
  };
  // Worked by hand: a = aim - eye (truncated), negated for a left-hander, less 15 (set 2) or
  // 5 (set 129), brought into 0..359, then (a + 15) / 30 x 30 mod 360.
  for (const Case& c : {Case{14, 0, true, 1, 0},       // 14 -> 29 / 30 = 0
                        Case{15, 0, true, 1, 30},      // 15 -> 30
                        Case{352, 0, true, 1, 0},      // 367 / 30 = 12 -> 360 -> 0
                        Case{-8, 0, true, 1, 0},       // -8 -> 352 -> 0
                        Case{44, 0, true, 1, 30},      // 59 / 30 = 1
                        Case{45, 0, true, 1, 60},
                        Case{30, 0, true, 2, 30},      // 30 - 15 = 15 -> 30
                        Case{29, 0, true, 2, 0},       // 14 -> 0
                        Case{20, 0, true, 129, 30},    // 15 -> 30
                        Case{19, 0, true, 129, 0},     // 14 -> 0
                        Case{100, 10.5, true, 1, 90},  // 89.5 truncates to 89
                        Case{90, 0, false, 1, 270},    // mirrored: -90 -> 270
                        Case{-200, 0, true, 1, 150}}) {  // -200 -> 160 -> 175 / 30 = 5
    EXPECT_EQ(AnimAltViewAngleFrom(c.aim, c.eye, c.right, c.set), c.still)
        << c.aim << " " << c.eye << " " << c.right << " set " << int(c.set);
  }
}

}  // namespace

namespace {

inline WorldPos At(double x, double y, double z) {
  return {static_cast<i32>(x * 65536), static_cast<i32>(y * 65536), static_cast<i32>(z * 65536)};
}

// The demo set's stills seen through camera slots 4 and 2, over flat ground, in the real window
// system on a back buffer in memory.
class AltViewSprite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    ASSERT_EQ(WinCreateRootWindow(4), kErrNone);
    // The game registers the sprite's class at start; a plain picture window here.
    WinRegisterClass(kAnimAltViewClass, 4, &WinDefWindowProc);
    testsupport::UseMemoryBackBuffer(&screen_);
    ScrSetModeWordsForTests(2, 16, 4, 1);
    const std::string swings = std::string(TEEMARK_DATA_DIR) + "/SWINGS/";
    GcfSetDataPath(3, swings.c_str());
    SetupAddSwing(1);
    SetupAddSwing(2);
    CamInit();
    for (const i16 slot : {2, 4}) {
      const WorldPos eye = At(0, 1.6, 0), target = At(0, 0, -20);
      CamSetFromEyeTarget(&eye, &target, 0.8f, slot);
    }
    PlrResetAll();
    PlrAddPlayerFromDetails();
  }
  void TearDown() override {
    AnimCloseAltView();
    AnimFreeSwingTable();
    PlrClearAll(1);
    testsupport::UseMemoryBackBuffer(nullptr);
  }
  testsupport::MemoryBackBuffer screen_;
};

TEST_F(AltViewSprite, ViewOneShowsTheStillScaledAtTheBall) {
  const WorldPos ball = At(0, 0, -10);
  PlrSetBallPosition(&ball);
  // Flags 3: view 1 wins.
  ASSERT_EQ(AnimOpenAltViewSprite(&ball, 3, kWinRootHandle), kErrNone);
  EXPECT_EQ(AnimGetAltViewMode(), 1);
  EXPECT_EQ(AnimIsAltViewHidden(), 0);
  const WinHandle hwnd = WinGetWinHandleFromWindowID(kAnimAltViewWindow);
  ASSERT_NE(hwnd, 0);
  BitmapInfo look;
  ASSERT_EQ(WinGetWindowImage(hwnd, &look), kErrNone);
  // The stills are 150 x 152 at 100 per cent; view 1 takes the depth scale at the ball.
  CamScreenPoint at;
  ASSERT_EQ(CamProjectPoint(&ball, &at, 4), 0);
  const u16 percent = static_cast<u16>(CamDepthScale(CamGetLastDepth()));
  EXPECT_EQ(AnimGetAltViewPercent(), percent);
  EXPECT_EQ(look.width, 150 * percent / 100);
  EXPECT_EQ(look.height, 152 * percent / 100);
  // The window stands with the still's hot spot (75, 148) on the ball.
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  EXPECT_EQ(x, at.x - 75 * percent / 100);
  EXPECT_EQ(y, at.y - 148 * percent / 100);
  ASSERT_EQ(AnimMaskAltViewSprite(1), kErrNone);
  AnimCloseAltView();
  EXPECT_EQ(AnimGetAltViewMode(), 0);
  EXPECT_EQ(WinWindowIDExists(kAnimAltViewWindow), 0);
}

TEST_F(AltViewSprite, NoViewAndTooSmallAreRefusedHidden) {
  const WorldPos ball = At(0, 0, -10);
  PlrSetBallPosition(&ball);
  EXPECT_EQ(AnimOpenAltViewSprite(&ball, 0, kWinRootHandle), kErrReverseViewOnly);
  EXPECT_EQ(AnimGetAltViewMode(), 0);
  EXPECT_EQ(AnimIsAltViewHidden(), 1);
  // Far down the fairway the golfer stands under 10 pixels tall in view 2: not shown.
  const WorldPos far = At(0, 0, -400);
  PlrSetBallPosition(&far);
  EXPECT_EQ(AnimOpenAltViewSprite(&far, 2, kWinRootHandle), kErrPositionNotInPhoto);
  EXPECT_EQ(AnimGetAltViewMode(), 2);
  EXPECT_EQ(AnimIsAltViewHidden(), 1);
  // Behind the camera view 1 cannot see him either.
  const WorldPos behind = At(0, 0, 5);
  PlrSetBallPosition(&behind);
  EXPECT_EQ(AnimOpenAltViewSprite(&behind, 1, kWinRootHandle), kErrPositionNotInPhoto);
  EXPECT_EQ(AnimIsAltViewHidden(), 1);
}

}  // namespace
