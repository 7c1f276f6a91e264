// The start of a round and of a hole and the address, on the demo course's first hole with a
// fixture window tree of the play screen (200 and the children the address writes to): the
// photograph goes into the play window, the hole number into 225, the aim marker stays in its
// band, a computer golfer decides afresh on a new hole, and the ball window follows the rest bit
// when the view is rebuilt.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/pending.h"
#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/prefetch.h"
#include "core/setup.h"
#include "course/ballsprite.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/depth.h"
#include "course/landscape.h"
#include "course/photocache.h"
#include "course/photodb.h"
#include "course/sky.h"
#include "display/screen.h"
#include "platform/files.h"
#include "platform/system.h"
#include "play/balldraw.h"
#include "play/game.h"
#include "play/holestart.h"
#include "play/matchsettings.h"
#include "play/player.h"
#include "support/memoryscreen.h"
#include "support/process.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"

namespace {

constexpr u16 kPicture = 2;
constexpr u16 kText = 4;

class Address : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    testsupport::LinkTree(TEEMARK_DATA_DIR, tree_);
    std::filesystem::current_path(tree_.path());
    fs::ClearDrives();
    fs::SetDriveRoot('C', tree_.path(), fs::DriveClass::Fixed);
    fs::SetDriveRoot('D', tree_ / "cd", fs::DriveClass::CdRom);
    GcfSetDataPath(0, "C:\\DATA\\");
    GcfSetDataPath(2, "C:\\coursexx\\");
    GcfSetDataPath(3, (std::string(TEEMARK_DATA_DIR) + "/SWINGS/").c_str());
    for (const u16 set : {1, 2}) SetupAddSwing(set);
    GcfSetDataPath(7, "D:\\TEEMARK\\");
    SetupSetCourseInstalled(3, 1);
    WinResetForTests();
    ASSERT_EQ(WinLoadTextForTests(), 0);
    CamInit();
    PrefInit();
    SplBuildCurveTable();
    CrsInit();
    PhoInitCache();
    testsupport::UseMemoryBackBuffer(&screen_);
    for (MemHandle* h : {&blocks_.coverage, &blocks_.packed}) MemAllocateMemory(36, h, static_cast<void**>(nullptr), MID_GAME, 0);
    MemAllocateMemory(72, &blocks_.background, static_cast<void**>(nullptr), MID_GAME, 0);
    MemAllocateMemory(2, &blocks_.shadow, static_cast<void**>(nullptr), MID_GAME, 0);
    GamSetBallDrawBlocks(blocks_, 0);
    ASSERT_EQ(BallLoadSprite(), 0);

    // The play screen's windows that the address writes to.
    WinHandle play = 0;
    ASSERT_EQ(WinCreateWindow(&play, 200, kPicture, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 8), 0);
    const struct {
      WindowID wid;
      u16 classId;
      u32 style;
      u16 x, y, w, h;
    } children[] = {{225, kText, kWsEnabled, 19, 20, 20, 18},    {244, kPicture, kWsHidden, 40, 60, 200, 150},
                    {246, kPicture, kWsHidden, 0, 0, 6, 6},       {250, kPicture, kWsEnabled, 0, 0, 24, 24},
                    {204, kPicture, kWsEnabled, 248, 440, 40, 30}};
    for (const auto& c : children) {
      WinHandle h = 0;
      ASSERT_EQ(WinCreateWindow(&h, c.wid, c.classId, c.style, c.x, c.y, c.w, c.h, play, 0), 0) << c.wid;
    }

    MatchResetSettings();
    MatchSetOption(1, 0);
    CrsLoadCourseData(3);
    PlrResetAll();
    for (int i = 0; i < 2; ++i) {
      PlrNewPlayerDetails(kPlrTypeHuman);
      PlrAddPlayerFromDetails();
    }
    CrsSetCurrentHole(1);
  }
  void TearDown() override {
    testsupport::UseMemoryBackBuffer(nullptr);
    GamResetBallDrawForTests();
    for (MemHandle* h : {&blocks_.coverage, &blocks_.packed, &blocks_.background, &blocks_.shadow}) MemFreeMemory(h);
    AnimFreeGolferAnims();
    AnimFreeSwingTable();
    AnimSetTargetImage(0);
    PlrClearAll(1);
    PhoFreeCache();
    SplFreeDepthSlots();
    SkyFree();
    CrsShutdown();
    PrefFree();
    for (const u16 path : {0, 2, 3, 7}) GcfSetDataPath(path, "");
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    std::filesystem::current_path(previous_);
  }

  static WinHandle H(WindowID wid) { return WinGetWinHandleFromWindowID(wid); }
  static std::string Text(WindowID wid) {
    u32 length = 0;
    WinGetWindowTextLength(H(wid), &length);
    std::string text(length + 1, '\0');
    WinGetWindowText(H(wid), text.data());
    return text.c_str();
  }

  testsupport::TempFolder tree_;
  std::filesystem::path previous_;
  testsupport::MemoryBackBuffer screen_;
  BallDrawBlocks blocks_;
};

TEST_F(Address, TheRoundStartsOnTheFirstTeeWithThePhotographAndTheGolfer) {
  const u32 decisionsBefore = AIGetDecisionFlagClearsForTests();
  ASSERT_EQ(GamStartRound(), 0);
  // The first player on the tee addresses his ball.
  EXPECT_EQ(PlrGetCurrentPlayer(), 0);
  EXPECT_EQ(PlrGetLie(), 0x8003);
  EXPECT_EQ(GamGetShotAddressMode(), kAddressFresh);
  EXPECT_EQ(GamGetFreshAddress(), 1);
  EXPECT_EQ(Text(225), "1");
  EXPECT_GT(AIGetDecisionFlagClearsForTests(), decisionsBefore);
  // The photograph for his ball is the play window's picture.
  PhotoKey key = 0;
  PhoGetCurrentKey(&key);
  u16 slot = 0;
  MemHandle picture = 0;
  WinGetWindowImageHandle(H(200), &picture);
  EXPECT_NE(picture, 0);
  EXPECT_EQ(picture, PhoLookupCache(&key, &slot));
  // His golfer is loaded for the club he holds, placed beside the ball.
  EXPECT_NE(AnimGetFrameTotal(), 0);
  EXPECT_EQ(AnimGetLoadedSwing(), PlrGetSwingID());
  // The aim marker: 12 pixels left of the aim column, 12 above the pin, inside 48..430.
  u16 x = 0, y = 0;
  WinGetWindowPos(H(250), &x, &y);
  EXPECT_EQ(static_cast<i16>(x), GamGetAimScreenX() - 12);
  EXPECT_EQ(static_cast<i16>(y), GamAimMarkerY(CamGetPinScreenY(0)));
  EXPECT_GE(y, 48);
  EXPECT_LE(y, 430);
  // The video rectangle was read from window 244.
  i16 rect[4];
  GamGetVideoRect(rect);
  EXPECT_EQ(rect[0], 40);
  EXPECT_EQ(rect[1], 60);
  EXPECT_EQ(rect[2], 200);
  EXPECT_EQ(rect[3], 150);
}

TEST_F(Address, TheBallWindowFollowsTheRestBitWhenTheViewIsRebuilt) {
  ASSERT_EQ(GamStartRound(), 0);
  WorldPos ball;
  PlrGetBallPosition(&ball);
  PlrSetLie(0x0304);  // the shot ended off the playable hole
  EXPECT_EQ(GamReplaceBallView(&ball, 46, 1), 0);
  EXPECT_EQ(WinIsWindowIDVisible(246), 0);
  PlrSetLie(0x8304);
  EXPECT_EQ(GamReplaceBallView(&ball, 46, 1), 0);
  EXPECT_EQ(WinIsWindowIDVisible(246), 1);
}

TEST_F(Address, ANewHoleMakesTheComputerGolfersDecideAfresh) {
  const u32 before = AIGetDecisionFlagClearsForTests();
  EXPECT_EQ(GamSetHole(7), 0);
  EXPECT_EQ(CrsGetCurrentHole(), 7);
  EXPECT_EQ(Text(225), "7");
  EXPECT_EQ(AIGetDecisionFlagClearsForTests(), before + 1);
}

TEST_F(Address, ReAddressingTheSamePlayerIsAnAddressAgain) {
  ASSERT_EQ(GamStartRound(), 0);
  GamSetFreshAddress(0);
  EXPECT_EQ(GamAddressNextPlayer(), 1);
  EXPECT_EQ(GamGetShotAddressMode(), kAddressAgain);
  EXPECT_EQ(PlrGetCurrentPlayer(), 0);
  GamSetShotAddressMode(kAddressRetake);
  EXPECT_EQ(GamIsShotRetaken(), 1);
  EXPECT_EQ(GamGetFreshAddress(), 1);
}

TEST_F(Address, TheGolferHidesTheBallEvenWhenTheBallIsNearer) {
  ASSERT_EQ(GamStartRound(), 0);
  ASSERT_EQ(AnimDrawFrame(0), 0);
  WinHandle golfer = 0;
  ASSERT_EQ(WinCreateWindow(&golfer, 242, kPicture, kWsEnabled, 0, 0, 0, 0, H(200), 0), 0);
  // The golfer's coverage over his area.
  i16 gx = 0;
  u16 gy = 0, gw = 0, gh = 0;
  AnimGetGolferPos(&gx, &gy);
  AnimGetFrameSize(&gw, &gh);
  MemHandle matte = 0;
  u8* m = nullptr;
  ASSERT_EQ(MemAllocateMemory(static_cast<u32>(gw) * gh, &matte, &m, MID_GAME, 0), 0);
  ASSERT_EQ(AnimBlitGolferFrame(matte, gx, static_cast<i16>(gy), static_cast<i16>(gw), static_cast<i16>(gh), 0), 0);
  m = MemPointer<u8>(matte);
  auto covered = [&](i32 x, i32 y) {
    return x >= gx && y >= gy && x < gx + gw && y < gy + gh && m[(y - gy) * gw + (x - gx)] != 0;
  };
  // A screen point whose ball rectangle (6 x 6 at its nearest, standing on the point) he covers,
  // with a pixel to spare all round for the rounding of the finer projection.
  i32 sx = -1, sy = -1;
  for (i32 y = gy + 8; y < gy + gh - 2 && sx < 0; ++y) {
    for (i32 x = gx + 4; x < gx + gw - 5 && sx < 0; ++x) {
      bool all = true;
      for (i32 dy = -7; dy <= 1 && all; ++dy) {
        for (i32 dx = -4; dx <= 4 && all; ++dx) all = covered(x + dx, y + dy);
      }
      if (all) sx = x, sy = y;
    }
  }
  ASSERT_GE(sx, 0) << "no part of the golfer is 6 pixels wide";
  // The ball halfway between the camera and the golfer, on that point's ray.
  WorldPos ball{0, 0, AnimGetGolferDepth() / 2};
  CamScreenToWorld(CamScreenPoint{static_cast<i16>(sx), static_cast<i16>(sy)}, &ball, 0);
  const std::vector<u16> before = screen_.pixels;
  BallMarkerRecord rec{};
  rec[kBallWanted] = 1;
  GamDrawPlayerBall(&ball, &ball, 1, &rec, kBallToBackBuffer);
  ASSERT_EQ(rec[kBallWanted], 1);
  EXPECT_EQ(rec[kBallHeight], 6);
  EXPECT_EQ(screen_.pixels, before) << "hidden wherever the golfer stands";
  // Without the golfer's window the same ball shows.
  WinSendMessage(golfer, 40, 0, 0);
  rec = {};
  rec[kBallWanted] = 1;
  GamDrawPlayerBall(&ball, &ball, 1, &rec, kBallToBackBuffer);
  EXPECT_NE(screen_.pixels, before);
  MemFreeMemory(&matte);
}

TEST(AimMarker, ItsTopStaysBetween48And430) {
  // 12 above the pin's row: 60 gives 48; anything at or below 48 gives 48; 431 and more 430.
  const std::pair<i16, i16> cases[] = {{-300, 48}, {0, 48}, {60, 48}, {61, 49}, {200, 188},
                                       {442, 430}, {443, 430}, {1000, 430}};
  for (const auto& [pin, top] : cases) EXPECT_EQ(GamAimMarkerY(pin), top) << pin;
}

}  // namespace
