// The start of a round and of a hole and the address, on the demo course's first hole with a
// fixture window tree of the play screen (200 and the children the address writes to): the
// photograph goes into the play window, the hole number into 225, the aim marker stays in its
// band, a computer golfer decides afresh on a new hole, and the ball window follows the rest bit
// when the view is rebuilt. Then the play of the hole: a shot from the tee is shown to rest and
// the next player addressed; the next hole among those still in play.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <mutex>
#include <thread>
#include <atomic>
#include <algorithm>

#include "ai/aicore.h"
#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "anim/video.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "core/lessonstate.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "core/prefetch.h"
#include "core/setup.h"
#include "core/textids.h"
#include "course/ballsprite.h"
#include "course/borders.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/depth.h"
#include "course/landscape.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "play/planview.h"
#include "scene/sky.h"
#include "display/screen.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/netcore.h"
#include "screens/screentable.h"
#include "net/router.h"
#include "net/support/testlink.h"
#include "net/zamp.h"
#include "netscreens/netwindow.h"
#include "play/netservices.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/system.h"
#include "play/balldraw.h"
#include "sim/clubdist.h"
#include "play/game.h"
#include "play/gametexts.h"
#include "screens/gameinit.h"
#include "play/afterpanel.h"
#include "play/holeplay.h"
#include "play/perform.h"
#include "core/automsg.h"
#include "screens/clubpanel.h"
#include "screens/playscreen.h"
#include "play/holestart.h"
#include "sim/ballflight.h"
#include "sim/scoring.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "support/memoryscreen.h"
#include "support/process.h"
#include "display/font.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/window.h"
#include "window/winloop.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "play/courseplay.h"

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
    WinInitialiseWithoutData();
    ASSERT_EQ(WinCreateRootWindow(8), 0);
    ASSERT_EQ(WinLoadTextForTests(), 0);
    CamInit();
    // The game opens and fills its screens through their table, installed as the program does.
    GscInstallGameTable();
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
    ASSERT_EQ(WinCreateWindow(&play, 200, kPicture, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 20), 0);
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

  // "Strokes played" as player 0's file holds it (0 before the file is first written).
  static u32 FileStrokesPlayed() {
    const PlayerRecord* r = PlrGetSlotRecord(0);
    char name[64];
    std::snprintf(name, sizeof name, "SAVED/PLAYERS/%08u.PLR", static_cast<unsigned>(r->details.fileNumber));
    const std::string bytes = testsupport::ReadFile(name);
    if (bytes.size() < kPlrDetailsSize) return 0;
    const PlayerDetails d = PlrDecodeDetails(std::span<const u8, kPlrDetailsSize>(
        reinterpret_cast<const u8*>(bytes.data()), kPlrDetailsSize));
    return PlrGetStatisticLong(d, kStatStrokesPlayed);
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

// The ball window is tested against the play panels where the ball now lies, not where the
// last ball was drawn: the window stands at the last ball's place until the paint moves it, and
// a ball once drawn under the plan view (the panel's rectangle, 10..121 by 100..299, as the play
// screen places it) kept every later ball from being drawn. Worked from the projection: the tee
// ball lies in the middle of its own photograph, well right of the plan view, and the window's
// 6-pixel box stands on its screen point.
TEST_F(Address, TheBallWindowIsTestedAgainstThePanelsWhereTheBallNowLies) {
  ASSERT_EQ(GamStartRound(), 0);
  WinHandle plan = 0;
  ASSERT_EQ(WinCreateWindow(&plan, 218, kPicture, kWsEnabled, 10, 100, 112, 200, H(200), 0), 0);
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  CamScreenPoint at{};
  ASSERT_EQ(CamProjectPoint(&ball, &at, 0), 0);
  ASSERT_GT(at.x, 130) << "the tee ball lies right of the plan view";
  const WinHandle window = H(246);
  ASSERT_EQ(WinSetWindowBitmap(window, 0, "GOLFBALL.TGA", 1), 0);  // its picture, as the play screen gives it
  WinSendMessage(window, kWmShow, 0, 0);
  WinSetWindowPos(window, 60, 200);  // the last ball's place, under the plan view
  ASSERT_NE(GamOverlapsPlayPanels(window), 0);
  GamBallWindowProc(window, kWmCommand, 42, 0);
  GamBallWindowProc(window, kWmPaint, 0, 0);
  u16 x = 0, y = 0;
  WinGetWindowPos(window, &x, &y);
  EXPECT_LE(x, at.x);
  EXPECT_GE(x + 6, at.x);
  EXPECT_LE(y, at.y);
  EXPECT_GE(y + 6, at.y);
  EXPECT_EQ(GamOverlapsPlayPanels(window), 0);
  WinDestroyWindow(&plan);
  WinRemoveDelayedMessages(32767, 32767);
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

// The address fills the player plate: the name's two parts, the distance to the pin, the
// stroke, the par of hole 1 (4 in the demo course's card) and the score (level par: text
// 171); the lie window names the tee.
TEST_F(Address, TheAddressWritesThePlayersPlate) {
  for (const WindowID wid : {228, 202, 226, 227, 271, 265, 278}) {
    WinHandle h = 0;
    ASSERT_EQ(WinCreateWindow(&h, wid, kText, kWsEnabled, 40, 8, 0, 0, H(200), 0), 0) << wid;
    ASSERT_EQ(WinSetWindowString(h, "-", 0), 0);
  }
  ASSERT_EQ(GamStartRound(), 0);
  char first[kPlrNameSize], rest[kPlrNameSize], name[kPlrNameSize];
  PlrGetCurrentPlayerName(first, 1);
  PlrGetCurrentPlayerName(rest, 2);
  PlrGetCurrentPlayerName(name, 0);
  EXPECT_EQ(Text(228) + " " + Text(202), std::string(name));
  EXPECT_EQ(Text(228), std::string(first));
  EXPECT_EQ(Text(271), " 1");
  EXPECT_EQ(Text(226), std::string(WinGetTextFromID(kTxtParLabel)) + " 4");
  EXPECT_EQ(Text(227), std::string(WinGetTextFromID(kTxtLevelPar)));
  EXPECT_EQ(Text(278), std::string(WinGetTextFromID(kTxtLieTee)));
  char distance[32];
  GamFormatDistance(distance, sizeof distance, PlrGetDistanceToPin(), 8);
  EXPECT_EQ(Text(265), std::string(distance));
  EXPECT_GT(PlrGetDistanceToPin(), 300 * 65536) << "the back tee of a par 4";

  // Two over par after a hole shows "+2".
  PlrAddToPar(2);
  ASSERT_EQ(GamRefreshPlayerPanel(), 0);
  EXPECT_EQ(Text(227), "+2  ");

  // In a lesson the score's place names the pupil's level (texts 34 to 36 by player detail 5),
  // never "Level" nor strokes against par, which a lesson does not count.
  LesSetLessonFlags(1, 0, 0);
  for (const u16 skill : {0, 1, 2}) {
    PlrSetCurrentPlayerDetail(kPlrDetailSkillLevel, skill);
    ASSERT_EQ(GamRefreshPlayerPanel(), 0);
    EXPECT_EQ(Text(227), std::string(WinGetTextFromID(static_cast<TextID>(kTxtLevelBeginner + skill)))) << skill;
  }
  LesClearLessonState();
}

// Window 265 on the player plate is the distance from the ball to the pin, whoever writes it:
// the plate at the address and the distance panel after a shot both write it (the table's
// "length of the last shot" is the after-shot panel's line, not the plate's). After a shot of
// 120 m straight at the pin from the tee, 265 shows what is left, not the 120 m played.
TEST_F(Address, ThePlatesDistanceIsTheDistanceToThePin) {
  for (const WindowID wid : {228, 202, 226, 227, 271, 265, 278, 284, 285, 287}) {
    WinHandle h = 0;
    ASSERT_EQ(WinCreateWindow(&h, wid, kText, kWsEnabled, 40, 8, 0, 0, H(200), 0), 0) << wid;
    ASSERT_EQ(WinSetWindowString(h, "-", 0), 0);
  }
  ASSERT_EQ(GamStartRound(), 0);
  WorldPos tee, pin;
  PlrGetBallPosition(&tee);
  CrsGetPinPos(&pin);
  const f64 dx = static_cast<f64>(pin.x) - tee.x, dz = static_cast<f64>(pin.z) - tee.z;
  const f64 length = std::hypot(dx, dz);
  ASSERT_GT(length, 200 * 65536.0);
  WorldPos ball = tee;
  ball.x = static_cast<Fixed>(tee.x + dx * 120 * 65536.0 / length);
  ball.z = static_cast<Fixed>(tee.z + dz * 120 * 65536.0 / length);
  PlrSetBallPosition(&ball);
  GamShowDistanceToHole();
  const f64 left = std::hypot(static_cast<f64>(pin.x) - ball.x, static_cast<f64>(pin.z) - ball.z);
  char expected[32], played[32];
  GamFormatDistance(expected, sizeof expected, static_cast<i32>(left), 1);
  GamFormatDistance(played, sizeof played, static_cast<i32>(120 * 65536), 1);
  EXPECT_EQ(Text(265), std::string(expected));
  EXPECT_NE(Text(265), std::string(played));
}

// The new-photograph button goes round the photographs that show the ball best. The rule: of
// the ordinary photographs (numbered up to the hole's highest ordinary number) whose eye stands
// within 32 m of the ball in x and z, at least 4 m in front of the ball, and which show the ball
// more than 10 pixels inside the viewport, each scores a cost: twice how far the golfer's height
// on screen is from 110 pixels (he must be 30..150 pixels tall and lie inside the left and right
// edges), plus the pin-hiding penalty when the pin stands in the band over his back swing and
// below his head, plus a^2 / 100 for the aim angle a (at most 50 degrees). The three cheapest
// are kept in order, earlier records first among equal costs. The button takes the entry after
// the player's own (his own sought among the first two, else taken as the third), going back to
// the first past the third or at a cost of 121 or more; its number is the rank of the player's
// own. So it goes round the leading entries that cost 120 or less and comes back to the first.
// The test works that list itself from the hole's photo database file, for the tee and for a
// ball down the demo's first hole that more than one photograph shows, so that it holds
// whatever cameras the demo course has: the button must go round every photograph of that
// round, each click giving the next with its own aim column and number, and come back.
struct ButtonEntry {
  u16 photo = 0;
  i32 cost = 30000;
};

std::array<ButtonEntry, 3> BestThreeForTheBall(const WorldPos& ball) {
  std::array<ButtonEntry, 3> best{};
  char name[600];
  PhoBuildDatabasePath(CrsGetCurrentHole(), name, sizeof name);
  std::vector<u8> file;
  int handle = -1;
  FilOpen(&handle, name, kFilRead);
  if (handle >= 0) {
    file.resize(static_cast<size_t>(std::max(FilLength(handle), 0)));
    const i32 got = file.empty() ? 0 : FilRead(handle, file.data(), static_cast<u32>(file.size()));
    file.resize(static_cast<size_t>(std::max(got, 0)));
    FilClose(handle);
  }
  u16 count = 0;
  char problem[700];
  if (PhoCheckDatabase(file, name, &count, problem, sizeof problem) != kErrNone) {
    ADD_FAILURE() << problem;
    return best;
  }
  u16 highestOrdinary = 0, second = 0;
  CrsGetHolePhotoParams(&highestOrdinary, &second);
  WorldPos pin;
  CrsGetPinPos(&pin);
  const f64 dx = static_cast<f64>(ball.x) - pin.x, dz = static_cast<f64>(ball.z) - pin.z;
  const f64 d = std::sqrt(dx * dx + dz * dz) / 65536.0;  // metres
  const i32 penalty = d < 10.0 ? 100 : d < 20.0 ? 70 : d < 30.0 ? 40 : 10;
  constexpr i64 kWindow = 32 * 65536;
  const CameraSlot kept = *CamGetSlot(0);
  for (u16 i = 0; i < count; ++i) {
    const PhotoDbRecord r = PhoDecodeRecord(
        std::span<const u8>(file).subspan(kPhoHeaderBytes + i * kPhoRecordBytes).first<kPhoRecordBytes>());
    if (r.photoNumber > highestOrdinary) continue;
    if (std::abs(static_cast<i64>(r.camera.eye.z) - ball.z) > kWindow ||
        std::abs(static_cast<i64>(r.camera.eye.x) - ball.x) > kWindow) {
      continue;
    }
    CamSetSlot(&r.camera, 0);
    WorldPos c;
    CamWorldToCamera(&c, &ball, 0);
    if (c.z >= -4 * 65536) continue;
    CamScreenPoint at;
    CamProjectPoint(&ball, &at, 0);
    const ViewportSlot& view = *CamGetViewport(0);
    if (at.x <= view.clipLeft + 10 || at.x >= view.clipRight - 10 || at.y <= view.clipTop + 10 ||
        at.y >= view.clipBottom - 10) {
      continue;
    }
    i16 left = 0, right = 0, height = 0;
    if (PlrGetGolferScreenBox(&left, &right, &height, c.z) != 0) continue;
    if (left <= view.clipLeft || right >= view.clipRight || height < 30 || height > 150) continue;
    i32 cost = std::abs((110 - height) * 2);
    const i32 w = right - left;
    const i32 bandLeft = PlrIsRightHanded() != 0 ? left - w / 4 : right - (3 * w) / 4;
    const i32 bandRight = PlrIsRightHanded() != 0 ? left + (3 * w) / 4 : right + w / 4;
    const i16 pinX = CamGetPinScreenX(0);
    if (pinX > bandLeft && pinX < bandRight) {
      WorldPos head = ball;
      head.y += 0x1B000;  // 1.6875 m
      CamScreenPoint headAt;
      CamProjectPoint(&head, &headAt, 0);
      if (CamGetPinScreenY(0) > headAt.y) cost += penalty;
    }
    const i32 a = std::abs(static_cast<i32>(PlrGetAimAngleFromView(&ball, pinX)));
    if (a > 50) continue;
    cost += static_cast<i32>(a * a * 0.01);
    if (d < 20.0) cost += static_cast<i32>(a * a * a * 0.001);
    // Into the list before the first strictly dearer entry.
    for (size_t j = 0; j < best.size(); ++j) {
      if (best[j].cost > cost) {
        for (size_t k = best.size() - 1; k > j; --k) best[k] = best[k - 1];
        best[j] = {r.photoNumber, cost};
        break;
      }
    }
  }
  CamSetSlot(&kept, 0);
  return best;
}

// The button's round for the three best: the leading entries that cost 120 or less (the first
// always); the number shown for a photograph, and the photograph its click gives.
struct ButtonRound {
  std::array<ButtonEntry, 3> best;
  std::vector<u16> round;
  explicit ButtonRound(const std::array<ButtonEntry, 3>& three) : best(three), round{three[0].photo} {
    for (size_t j = 1; j < best.size() && best[j].cost <= 120; ++j) round.push_back(best[j].photo);
  }
  size_t Place(u16 photo) const {
    for (size_t j = 0; j < 2; ++j) {
      if (best[j].cost != 30000 && best[j].photo == photo) return j;
    }
    return 2;
  }
  std::string Rank(u16 photo) const {
    const size_t j = Place(photo);
    return j < round.size() ? std::to_string(j + 1) : "1";  // else taken as the first
  }
  u16 Next(u16 photo) const {
    const size_t j = Place(photo) + 1;
    return j < round.size() ? round[j] : round[0];
  }
};

TEST_F(Address, TheNewPhotographButtonGoesRoundThePhotographsOfTheBall) {
  WinRegisterClass(32, 4, &GamPanelWindowProc);  // the button is a plain panel of the game
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 338, 32, kWsEnabled | kWsHidden, 439, 451, 30, 20, H(200), 1), 0);
  WinHandle number = 0;
  ASSERT_EQ(WinCreateWindow(&number, 339, kText, kWsEnabled, 475, 453, 0, 0, button, 0), 0);
  ASSERT_EQ(GamStartRound(), 0);
  WorldPos tee;
  PlrGetBallPosition(&tee);
  {
    // On the tee the button is offered only when its click would give another photograph.
    const ButtonRound onTee(BestThreeForTheBall(tee));
    EXPECT_EQ(WinIsWindowIDVisible(338), onTee.Next(PlrGetPhotoNumber()) != PlrGetPhotoNumber());
  }
  // The ball: the first of the points every twentieth of the way down the line to the pin
  // (from a fifth on) that the rule shows from more than one place at the cost the round takes.
  WorldPos pin;
  CrsGetPinPos(&pin);
  WorldPos ball{};
  std::optional<ButtonRound> rule;
  for (int k = 4; k < 20 && !rule; ++k) {
    ball = {tee.x + static_cast<i32>((static_cast<i64>(pin.x) - tee.x) * k / 20), 0,
            tee.z + static_cast<i32>((static_cast<i64>(pin.z) - tee.z) * k / 20)};
    ball.y = SplGetGroundHeight(&ball);
    PlrSetBallPosition(&ball);
    PlrSetLie(0x8004);
    // The golfer's size follows the club the address takes: the round is worked after it.
    if (ButtonRound(BestThreeForTheBall(ball)).round.size() < 2) continue;
    GamAddressNextPlayer();
    ButtonRound here(BestThreeForTheBall(ball));
    if (here.round.size() >= 2) rule = here;
  }
  ASSERT_TRUE(rule) << "the demo course shows some ball down the first hole from more than one place";
  const u16 first = PlrGetPhotoNumber();
  ASSERT_NE(rule->Next(first), first);
  ASSERT_TRUE(WinIsWindowIDVisible(338));
  EXPECT_EQ(Text(339), rule->Rank(first));
  // From the address's photograph, then once round and back to where the round began.
  u16 shown = first;
  std::vector<u16> seen;
  for (size_t click = 0; click <= rule->round.size(); ++click) {
    const u16 expected = rule->Next(shown);
    WinSendMessage(button, kWmLeftUp, 0, 0);
    shown = PlrGetPhotoNumber();
    EXPECT_EQ(shown, expected) << "click " << click;
    EXPECT_EQ(GamGetAimScreenX(), static_cast<i16>(PhoGetCurrentPhotoField())) << "click " << click;
    ASSERT_TRUE(WinIsWindowIDVisible(338)) << "click " << click;
    EXPECT_EQ(Text(339), rule->Rank(shown)) << "click " << click;
    seen.push_back(shown);
  }
  // Every photograph of the round was shown, and the round came back to its start.
  for (const u16 photo : rule->round) EXPECT_NE(std::find(seen.begin(), seen.end(), photo), seen.end()) << photo;
  EXPECT_EQ(seen.front(), seen.back());
  // The view was rebuilt round the photograph: it is the play window's picture.
  PhotoKey key = 0;
  PhoGetCurrentKey(&key);
  u16 slot = 0;
  MemHandle picture = 0;
  WinGetWindowImageHandle(H(200), &picture);
  EXPECT_EQ(picture, PhoLookupCache(&key, &slot));
}

}  // namespace

// A shot played from the first tee: the flight is shown over the photograph until every
// computed step is on screen, the ball rests on the hole with a photograph for it, the panel's
// hand-over is posted, and the next to play is the other player, whose ball is still on the tee
// (the farther ball plays first).
// Player 1 on the first tee plays a shot at `power` of a full swing toward the pin; the flight
// is shown to rest. Gives the tee and the resting place.
// The flight is shown on the test clock, which moves 40 ms while a frame waits: about one frame
// in three is drawn and no real time is waited.
uint64_t gShotNanos = 0;
void AdvanceShotClock() {
  gShotNanos += 40000000;
  os::SetTestClock(&gShotNanos);
}
struct ShotClock {
  ShotClock() {
    gShotNanos = 1000000000;
    os::SetTestClock(&gShotNanos);
    GamSetPaceWaitForTests(AdvanceShotClock);
  }
  ~ShotClock() {
    GamSetPaceWaitForTests(nullptr);
    os::SetTestClock(nullptr);
  }
};

// The players are unsaved new players, so they keep no statistics (those have their own tests).
void PlayTeeShot(f64 power, WorldPos* tee, WorldPos* rest) {
  ASSERT_EQ(GamStartRound(), 0);
  for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
  ASSERT_EQ(PlrGetCurrentPlayer(), 0);
  PlrGetBallPosition(tee);
  BflSetGroundTables();
  BflSetBallStart(tee);
  WorldPos pin{};
  CrsGetPinPos(&pin);
  const f64 aim = std::atan2((pin.x - tee->x) / 65536.0, -((pin.z - tee->z) / 65536.0));
  BflLaunchBall(PlrGetClub(), power, 0, 0, aim, 1);
  *rest = *tee;
  ShotClock clock;
  EXPECT_EQ(GamPlayLaunchedShot(rest), kShotShown);
}

bool Same(const WorldPos& a, const WorldPos& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(Address, AShotFromTheTeeRestsAndTheOtherPlayerIsAddressedNext) {
  WorldPos tee{}, rest{};
  PlayTeeShot(0.6, &tee, &rest);
  // The hand-over to the after-shot panel waits 1800 ms.
  EXPECT_GE(WinCountDelayedMessages(), 1);
  EXPECT_EQ(BflIsAtRest(), 1);
  EXPECT_EQ(BflHasStepsToShow(), 0);
  // It went somewhere toward the pin and stopped on the ground with the rest bit set.
  const f64 dx = (rest.x - tee.x) / 65536.0, dz = (rest.z - tee.z) / 65536.0;
  EXPECT_GT(std::sqrt(dx * dx + dz * dz), 20.0);
  EXPECT_NE(BflGetLie() & 0x8000, 0);
  // Continue: the stroke counts and the ball is where it rests; then the player on the tee.
  const u16 strokes = PlrGetStrokes();
  GamContinueShot();
  EXPECT_EQ(PlrGetCurrentPlayer(), 1);
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  EXPECT_EQ(PlrGetStrokes(), strokes + 1);
  WorldPos now{};
  PlrGetBallPosition(&now);
  EXPECT_TRUE(Same(now, rest));
}

// The choices on the after-shot panel, one shot each (worked from the rules' table): strokes
// added, whether the ball is played from the tee again, who plays next and the address mode.
TEST_F(Address, EachChoiceAfterAShotAppliesItsRule) {
  enum Choice { kContinue, kMulligan, kRetake, kReplay, kLostContinue, kPickUp };
  const struct {
    Choice choice;
    u16 addedStrokes;
    bool fromTee;
    u16 nextPlayer;
  } cases[] = {
      {kContinue, 1, false, 1},    {kMulligan, 0, true, 0}, {kRetake, 0, true, 0},
      {kReplay, 2, true, 0},       {kPickUp, 1, false, 1},
      // Stroke and distance: both balls are on the tee again, and the tee order decides.
      {kLostContinue, 2, true, 0},
  };
  // Player 0 keeps his statistics here (the tee shot's helper turns them off), in his file
  // where the game writes it (the tree holds no saved folder).
  std::filesystem::create_directories(std::filesystem::path(tree_.path()) / "SAVED" / "PLAYERS");
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.choice));
    WorldPos tee{}, rest{};
    PlayTeeShot(0.6, &tee, &rest);
    PlrGetSlotRecord(0)->statisticsOff = 0;
    const u16 strokes = PlrGetStrokes();
    const u32 filedStrokes = FileStrokesPlayed();
    WinHandle play = H(200);
    WinPostDelayedMessage(1800, play, 528, 4, 0);  // a stale hand-over must go with the choice
    PlrSetPlayOption(127);
    switch (c.choice) {
      case kContinue: GamContinueShot(); break;
      case kMulligan: GamTakeMulligan(); break;
      case kRetake: GamRetakeShot(); break;
      case kReplay: GamReplayUnderPenalty(); break;
      case kLostContinue:
        BflSetLie(static_cast<LieWord>(BflGetLie() & 0x7FFF));
        GamContinueShot();
        break;
      case kPickUp: GamPickUpBall(); break;
    }
    EXPECT_EQ(PlrGetCurrentPlayer(), c.nextPlayer);
    ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
    EXPECT_EQ(PlrGetStrokes(), strokes + c.addedStrokes);
    // The player's file holds every stroke the choice counted at once, so that the hall of
    // fame's "Shots played" misses none when the round is left before the next shot.
    EXPECT_EQ(FileStrokesPlayed() - filedStrokes, c.addedStrokes);
    WorldPos now{};
    PlrGetBallPosition(&now);
    EXPECT_EQ(Same(now, tee), c.fromTee);
    if (c.choice == kMulligan) {
      EXPECT_EQ(PlrGetPlayOption(), 127);
    }
    if (c.choice == kRetake) {
      EXPECT_EQ(GamIsShotRetaken(), 1);
    }
    if (c.choice == kPickUp) {
      EXPECT_EQ(PlrGetHoleScore(1), strokes + 1);
      EXPECT_EQ(GamGetPickedUp(), 0);
    }
    // No after-shot hand-over is left pending: once the address's own timed messages are
    // taken away, nothing remains.
    for (const WindowMessage other : {512, 516, 520, 524}) WinRemoveDelayedMessages(32767, other);
    EXPECT_EQ(WinCountDelayedMessages(), 0);
    WinRemoveDelayedMessages(32767, 32767);
  }
}

// The views chosen for a tee shot's flight (more than 5 s, not a putt) by the system options,
// worked from the rules: the cut needs option 5 and a flight over 2 s; the fly-over follow
// needs option 6, the hole's fly-over open (the hole start opened it) and a shot not played
// from the green (lie detail 1) or the fringe (2); the putt follow needs option 7 and the
// putter. With every option off the flight only plays over its photograph.
TEST_F(Address, TheFlightsViewsFollowTheSystemOptions) {
  WorldPos tee{}, rest{};
  PlayTeeShot(0.6, &tee, &rest);
  ASSERT_GT(BflGetComputedTimeMs(), 5001u);
  ASSERT_EQ(VidIsOpen(), 1);
  const struct {
    u16 option5, option6, option7;
    LieWord from;
    u16 views;
  } cases[] = {
      {0, 0, 0, 0x8003, 0},
      {1, 0, 0, 0x8003, kViewLandingCut},
      {0, 1, 0, 0x8003, kViewFlyoverFollow},
      {0, 1, 0, 0x8001, 0},
      {0, 1, 0, 0x8002, 0},
      {1, 1, 1, 0x8003, kViewLandingCut | kViewFlyoverFollow},
      {0, 0, 1, 0x8003, 0},  // not the putter
  };
  for (const auto& c : cases) {
    OptSetOption(5, c.option5);
    OptSetOption(6, c.option6);
    OptSetOption(7, c.option7);
    EXPECT_EQ(GamChooseFlightViews(&rest, c.from), c.views) << c.option5 << c.option6 << c.option7 << std::hex << c.from;
  }
}

// A mulligan with none left changes nothing.
TEST_F(Address, AMulliganWithNoneLeftCountsNothing) {
  WorldPos tee{}, rest{};
  PlayTeeShot(0.6, &tee, &rest);
  PlrSetPlayOption(0);
  const u16 taken = PlrGetMulligansTaken();
  GamTakeMulligan();
  EXPECT_EQ(PlrGetPlayOption(), 0);
  EXPECT_EQ(PlrGetMulligansTaken(), taken);
}

// The resting checks: a place no photograph shows gives class 22. This one, 5 km off the hole,
// no view can show the golfer at either: the rest bit goes, and the player's photograph for the
// next swing stays the one he has.
TEST_F(Address, ARestWithoutAPhotographIsClass22) {
  ASSERT_EQ(GamStartRound(), 0);
  WorldPos far{};
  far.x = 5000 << 16;
  far.z = 5000 << 16;
  BflSetLie(0x8101);
  const u16 swingPhoto = PlrGetSwingPhoto();
  GamCheckRestingPlace(&far, kShotNone);
  EXPECT_EQ(BflGetLie(), 0x1601);
  EXPECT_EQ(PlrGetSwingPhoto(), swingPhoto);
  // A lost ball (rest bit clear) is left as it is.
  BflSetLie(0x0E01);
  GamCheckRestingPlace(&far, kShotNone);
  EXPECT_EQ(BflGetLie(), 0x0E01);
  // A holed ball (class 13) is not played again, so no view need show a golfer there: it stays
  // holed even where none could (a putt that drops is holed whatever the photographs).
  BflSetLie(0x8D01);
  GamCheckRestingPlace(&far, kShotNone);
  EXPECT_EQ(BflGetLie(), 0x8D01);
  EXPECT_EQ(PlrGetSwingPhoto(), swingPhoto);
}

// With nobody left on hole 1 play moves to the next hole in play: its tee, the first player.
TEST_F(Address, WhenNobodyIsLeftThePlayMovesToTheNextHole) {
  ASSERT_EQ(GamStartRound(), 0);
  MatchSetOption(5, 0);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, h != 0);
  EXPECT_EQ(GamMoveToNextHole(), 1);
  EXPECT_EQ(CrsGetCurrentHole(), 2);
  EXPECT_EQ(Text(225), "2");
  EXPECT_EQ(PlrGetLie(), 0x8003);  // on the tee
  // No hole left: the round cannot go on.
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 0);
  EXPECT_EQ(GamMoveToNextHole(), 0);
}

// The honour: the second tee is played first by whoever scored better on the first hole; with
// equal scores the old tee order stays. (Worked from the rule: lowest score first, ties by the
// previous tee order.)
TEST_F(Address, TheBetterScoreOfAHoleTeesOffFirstOnTheNext) {
  const struct {
    i8 first, second;
    u16 expected;
  } cases[] = {{5, 4, 1}, {3, 4, 0}, {4, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.first) << " " << int(c.second));
    ASSERT_EQ(GamStartRound(), 0);
    MatchSetOption(5, 0);
    for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, h != 0);
    PlrGetSlotRecord(0)->holeStrokes[0] = c.first;
    PlrGetSlotRecord(1)->holeStrokes[0] = c.second;
    ASSERT_EQ(GamMoveToNextHole(), 1);
    EXPECT_EQ(PlrGetCurrentPlayer(), c.expected);
  }
}

// The next hole among those still in play, in course order; none left gives 0.
TEST_F(Address, TheNextHoleIsTheNextStillInPlay) {
  MatchSetOption(5, 0);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  EXPECT_EQ(GamPickNextHole(0), 1);
  EXPECT_EQ(GamPickNextHole(1), 2);
  EXPECT_EQ(GamPickNextHole(18), 1);
  MatchSetHoleInPlay(1, 0);  // hole 2 is done
  EXPECT_EQ(GamPickNextHole(1), 3);
  // Random order: every pick is a hole in play, and none is left at the end.
  MatchSetOption(5, 1);
  GamSetRandomStartFlag(1);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, h == 4 || h == 11);
  for (int i = 0; i < 5; ++i) {
    const u8 next = GamPickNextHole(static_cast<u8>(1 + i));
    EXPECT_TRUE(next == 5 || next == 12) << int(next);
  }
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 0);
  EXPECT_EQ(GamPickNextHole(3), 0);
  // The random start comes from the platform's generator: seeded with 7, its first draw is
  // ((7 * 214013 + 2531011) >> 16) & 0x7FFF = 61, and 61 mod 18 = 7, so the search starts after
  // index 7 and the round opens on hole 9; the same seed gives the same hole again.
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  for (int run = 0; run < 2; ++run) {
    os::Srand(7);
    GamSetRandomStartFlag(1);
    EXPECT_EQ(GamPickNextHole(0), 9);
  }
}

// The right button over the 3-D view opens the plan view: the view of the target last set on
// the plan comes back in window 200 (after the way back had left it); with no target set,
// nothing opens.
TEST_F(Address, TheRightButtonBringsBackTheViewOfThePlansTarget) {
  ASSERT_EQ(GamStartRound(), 0);
  WinHandle plan = 0, back = 0;
  ASSERT_EQ(WinCreateWindow(&plan, 218, kPicture, kWsEnabled, 10, 100, 112, 200, H(200), 0), 0);
  ASSERT_EQ(WinCreateWindow(&back, 266, kPicture, kWsHidden, 248, 440, 40, 30, H(200), 0), 0);
  ASSERT_EQ(PlanLoadCamera(), 0);
  MemHandle ball = 0;
  ASSERT_EQ(WinGetWindowImageHandle(H(200), &ball), 0);
  GamSetPlanViewOpen(0);
  GamOpenPlanView();
  EXPECT_EQ(GamIsPlanViewOpen(), 0);
  // A click on the middle of the plan (the fairway) sets a target and shows its view.
  PlanClickTarget(66u | 150u << 16);
  WorldPos target{};
  ASSERT_EQ(PlanGetTarget(&target), 1);
  MemHandle targetView = 0;
  ASSERT_EQ(WinGetWindowImageHandle(H(200), &targetView), 0);
  EXPECT_NE(targetView, ball);
  // The way back: the ball's photograph again, the plan view closed.
  GamSetPlanViewOpen(0);
  ASSERT_EQ(WinSetWindowImageHandle(H(200), ball), 0);
  GamOpenPlanView();
  EXPECT_EQ(GamIsPlanViewOpen(), 1);
  MemHandle now = 0;
  ASSERT_EQ(WinGetWindowImageHandle(H(200), &now), 0);
  EXPECT_EQ(now, targetView);
  EXPECT_EQ(WinIsWindowIDVisible(266), 1);
  GamSetPlanViewOpen(0);
}

// ---- the after-shot panel and the end of a hole ------------------------------------------------

// The panel's flags, worked from the rules: 2 only when the rest bit is clear; the match
// result adds 32, 64 or 128 whatever the ball did.
TEST(AfterShotFlags, RestBitAndMatchResult) {
  const struct {
    LieWord lie;
    u16 match;
    u32 flags;
  } cases[] = {
      {0x8306, kMatchHoleNone, 0},   {0x0306, kMatchHoleNone, 2},   {0x8D01, kMatchHoleWon, 32},
      {0x8D01, kMatchHoleHalved, 64}, {0x0E01, kMatchHoleLost, 130}, {0x9601, kMatchHoleNone, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GamAfterShotFlags(c.lie, c.match), c.flags) << std::hex << c.lie;
}

// The end of a hole hands over to the score card: a pending hand-over to the panel goes, the
// hole leaves the holes in play when nobody is left, and the card becomes the current screen.
// The score card is built of buttons, sliders and texts: their pictures and fonts.
void LoadScoreCardLooks() {
  GamRegisterClasses();
  for (u16 id = 0; id < kScrFontCount; ++id) {
    ASSERT_EQ(ScrLoadFont(id, (std::string(TEEMARK_DATA_DIR) + "/DATA/" + ScrGetFontFileName(id)).c_str()), 0);
  }
  ASSERT_EQ(WinLoadPushButtonPictures(), 0);
  ASSERT_EQ(WinLoadButtonPictureSets(), 0);
  ASSERT_EQ(WinLoadLabelledControlPictures(), 0);
  ASSERT_EQ(GadInitialise(), 0);
}
void FreeScoreCardLooks() {
  if (WinWindowIDExists(400)) {
    WinHandle card = WinGetWinHandleFromWindowID(400);
    WinDestroyWindow(&card);
  }
  GadShutdown();
  WinFreeButtonPictures();
  ScrFreeFonts();
}

// After a network game's shot: the after-shot panel closed, the network and the game's services
// for it taken down, the score card's looks freed.
void EndNetworkGame() {
  if (WinWindowIDExists(251)) {
    WinHandle panel = WinGetWinHandleFromWindowID(251);
    WinDestroyWindow(&panel);
  }
  WinRemoveDelayedMessages(32767, 32767);
  NETShutdown();
  GclInstallGameServices(nullptr);
  FreeScoreCardLooks();
}

TEST_F(Address, TheEndOfAHoleHandsOverToTheScoreCard) {
  LoadScoreCardLooks();
  ASSERT_EQ(GamStartRound(), 0);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  ScreenSetCurrentID(200);
  // Both players hole out: nobody is left.
  for (u16 slot = 0; slot < 2; ++slot) {
    ASSERT_EQ(PlrSetCurrentPlayer(slot, 1), 0);
    PlrGetSlotRecord(slot)->statisticsOff = 1;
    PlrSetHoleStatus(1);
    PlrSetLie(0x8D01);  // in the hole
  }
  WinPostDelayedMessage(1800, H(200), 528, 4, 0);
  const u32 shotCalls = GclGetPacketsBuilt();
  EXPECT_EQ(GamEndHole(1), 0);
  EXPECT_EQ(ScreenGetCurrentID(), 400);
  EXPECT_EQ(ScreenGetPreviousID(), 200);
  EXPECT_EQ(WinIsWindowIDVisible(400), 1);
  EXPECT_EQ(WinIsWindowIDVisible(200), 0);
  EXPECT_EQ(MatchGetHoleInPlay(0), 0);  // hole 1 is over
  EXPECT_EQ(MatchGetHoleInPlay(1), 1);
  EXPECT_EQ(GamGetLastCardMode(), 0);   // outside a tournament the group page
  for (const WindowMessage other : {512, 516, 520, 524}) WinRemoveDelayedMessages(32767, other);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
  // Offline no network step was taken.
  EXPECT_EQ(GclGetPacketsBuilt(), shotCalls);
  // In a tournament the card shows the finished hole and its timer starts.
  ScreenSetCurrentID(200);
  MatchSetExtOption(24, 1);
  EXPECT_EQ(GamEndHole(1), 0);
  EXPECT_EQ(GamGetLastCardMode(), 2);
  EXPECT_EQ(WinCountDelayedMessages(), 1);
  WinRemoveDelayedMessages(32767, 32767);
  MatchSetExtOption(24, 0);
  FreeScoreCardLooks();
}

// Match play: the player holes out in 2 while his opponent lies 4 and has not finished, so the
// hole is won (worth 1) whatever the opponent does. Continue puts the opponent's ball in the
// hole, records the hole once (a second recording would make the running score 2) and ends
// the hole on the score card, with no move to the next hole after it.
TEST_F(Address, ContinueOnADecidedMatchHoleScoresItOnceAndEndsTheHole) {
  LoadScoreCardLooks();
  MatchSetOption(0, 1);
  ASSERT_EQ(GamStartRound(), 0);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  ScreenSetCurrentID(200);
  for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
  ASSERT_EQ(PlrSetCurrentPlayer(1, 1), 0);
  for (int i = 0; i < 3; ++i) PlrCountStroke();  // the opponent lies 4
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  PlrCountStroke();  // the holing stroke is his second
  BflSetLie(0x8D01);  // the flight ended in the hole
  WinPostDelayedMessage(1800, H(200), 528, 4, 0);
  GamContinueShot();
  EXPECT_EQ(ScreenGetCurrentID(), 400);
  EXPECT_EQ(CrsGetCurrentHole(), 1);
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  EXPECT_EQ(PlrGetHoleScore(1), 2);
  EXPECT_EQ(PlrGetSlotRecord(0)->score, 1);
  // The opponent's ball was put in the hole for him.
  ASSERT_EQ(PlrSetCurrentPlayer(1, 1), 0);
  EXPECT_EQ((PlrGetLie() >> 8) & 0x7F, 13);
  for (const WindowMessage other : {512, 516, 520, 524}) WinRemoveDelayedMessages(32767, other);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
  MatchSetOption(0, 0);
  FreeScoreCardLooks();
}

// Stroke play: player 1 holes out while player 2 is still out. Worked from the rule: somebody
// left plays on, whatever the holes left (1 on the round's last hole, 2 before it); the card
// comes only when nobody is left. Before the mend the last hole ended on the card at the first
// ball holed, so the other player's last hole was never played nor scored.
TEST_F(Address, AHoledBallHandsTheTurnToThePlayerStillOutOnTheLastHoleToo) {
  LoadScoreCardLooks();
  for (const u16 holesLeft : {2, 1}) {
    SCOPED_TRACE(holesLeft);
    ASSERT_EQ(GamStartRound(), 0);
    for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
    MatchSetOption(7, holesLeft);
    ScreenSetCurrentID(200);
    for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
    ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
    PlrCountStroke();
    BflSetLie(0x8D01);  // the flight ended in the hole
    GamContinueShot();
    EXPECT_EQ(ScreenGetCurrentID(), 200);  // no card
    EXPECT_EQ(PlrGetCurrentPlayer(), 1);
    EXPECT_EQ(PlrGetLie(), 0x8003);  // still on the tee
    EXPECT_EQ(PlrGetSlotRecord(0)->holeStrokes[0], 2);
    // He holes out too: nobody is left and the hole ends on the card.
    PlrCountStroke();
    BflSetLie(0x8D01);
    GamContinueShot();
    EXPECT_EQ(ScreenGetCurrentID(), 400);
    EXPECT_EQ(PlrGetSlotRecord(1)->holeStrokes[0], 2);
    WinRemoveDelayedMessages(32767, 32767);
  }
  FreeScoreCardLooks();
}

namespace {

f64 Metres(const WorldPos& a, const WorldPos& b) {
  const f64 dx = (a.x - b.x) / 65536.0, dy = (a.y - b.y) / 65536.0, dz = (a.z - b.z) / 65536.0;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The current player's shot from his ball toward the pin at `power`, computed to rest but not
// shown: what a swing leaves for the flight display. Gives the start and the resting place.
void ComputeShot(f64 power, WorldPos* start, WorldPos* rest) {
  PlrGetBallPosition(start);
  BflSetGroundTables();
  BflSetBallStart(start);
  WorldPos pin{};
  CrsGetPinPos(&pin);
  const f64 aim = std::atan2((pin.x - start->x) / 65536.0, -((pin.z - start->z) / 65536.0));
  BflLaunchBall(PlrGetClub(), power, 0, 0, aim, 1);
  for (int i = 0; i < 5000 && BflStep(0) == 0; ++i) {
  }
  BflGetBallPosition(rest);
}

}  // namespace

// A shot shown again is not computed again: a retake, and a swing that arrives from another
// machine (its swing and flight loaded from the shot block it carries, then played through the
// swing button's steps by GamPlayNetworkSwing), play the recorded swing with the fresh-address
// flag 0 (the swing is replayed, not read from the mouse) and the ball comes to rest where the
// shot rested, not where it was struck; the after-shot panel opens for it. Real time: the
// recorded swing takes its samples by the clock (about 2 s for a short swing).
TEST_F(Address, ARetakeAndASwingFromAnotherMachineRestWhereTheShotRested) {
  LoadScoreCardLooks();
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network ? "from another machine" : "retake");
    ASSERT_EQ(GamStartRound(), 0);
    for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
    WorldPos tee{}, rest{};
    ComputeShot(0.3, &tee, &rest);
    ASSERT_GT(Metres(tee, rest), 10.0);
    // The swing that made it, as a computer golfer's swing header describes one (version 513).
    MouSetAISwingHeader(0.3f, 0.3f, 0.0f, 0);
    if (network) {
      const MemHandle block = MouBuildShotRecord();
      ASSERT_NE(block, 0);
      // The receiving machine's flight is another's until the block arrives.
      BflSetBallStart(&tee);
      BflSetFlightAtRest();
      WorldPos lost{};
      BflGetBallPosition(&lost);
      ASSERT_LT(Metres(lost, tee), 0.01);
      ASSERT_EQ(MouReplaySwing(block, &tee), 0);
      MemHandle owned = block;
      MemFreeMemory(&owned);
      GamSetFreshAddress(1);
      GamPlayNetworkSwing();
    } else {
      // The shot was shown and its panel answered with retake; the fixture's swing button is a
      // plain picture, so its click is made here as the button's own run.
      GamRetakeShot();
      EXPECT_EQ(GamIsShotRetaken(), 1);
      EXPECT_EQ(GamGetFreshAddress(), 0);
      GamRunNetworkSwing();
    }
    EXPECT_EQ(GamGetFreshAddress(), 0);
    WorldPos now{};
    BflGetBallPosition(&now);
    EXPECT_LT(Metres(now, rest), 0.01) << "rests " << Metres(now, tee) << " m from the tee";
    EXPECT_NE(BflGetLie() & 0x8000, 0);
    EXPECT_TRUE(WinWindowIDExists(251)) << "the after-shot panel";
    if (WinWindowIDExists(251)) {
      WinHandle panel = H(251);
      WinDestroyWindow(&panel);
    }
    WinRemoveDelayedMessages(32767, 32767);
  }
  FreeScoreCardLooks();
}

// A network game: the current player plays at the peer's machine (behind TESTLINK), this machine
// hosts the game server. The swing button's run waits in PerformSwing at semaphore 7, then for
// the remote swing; the peer, once the server released the semaphore to it, sends its recorded
// driver shot from hole 1's back tee in pieces through the game server. This machine replays it
// inside the wait (GamPlayNetworkSwing), the ball rests where the header says, with its lie (both
// made to differ from this machine's own flight: 2 m further along x, another surface type of
// the same class), and the after-shot panel is handed the shot once: the wait's return hands
// over nothing more. Real time: the recorded swing takes its samples by the clock.
TEST_F(Address, AShotFromTheTurnOwnersMachineIsReplayedInTheWaitAndHandedOverOnce) {
  LoadScoreCardLooks();
  GamInstallNetworkServices();
  MatchSetOption(kMoTee, 4);  // the back tee
  ASSERT_EQ(GamStartRound(), 0);
  for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
  ASSERT_EQ(CrsGetCurrentHole(), 1);
  ASSERT_EQ(PlrGetClub(), 0);  // the driver, from the tee
  ASSERT_EQ(PlrGetTee(), 4);
  WorldPos backTee{}, tee{}, computed{};
  CrsGetTeePos(&backTee, 4);
  ComputeShot(0.5, &tee, &computed);
  ASSERT_LT(Metres(tee, backTee), 0.01);
  ASSERT_GT(Metres(tee, computed), 30.0);
  // Where the peer's ball came to rest, as its header says: not quite where this machine's
  // arithmetic puts it.
  WorldPos rest = computed;
  rest.x += 2 * 65536;
  const LieWord computedLie = BflGetLie();
  const LieWord restLie = static_cast<LieWord>(computedLie ^ 0x0001);
  MouSetAISwingHeader(0.5f, 0.5f, 0.0f, 0);
  MemHandle record = MouBuildShotRecord();
  ASSERT_NE(record, 0);
  u8* recordBytes = nullptr;
  MemGetPointerFromID(record, &recordBytes);
  const std::vector<u8> shot(recordBytes, recordBytes + MemGetSizeofMemoryBlock(record));
  MemFreeMemory(&record);
  BflSetBallStart(&tee);
  BflSetFlightAtRest();

  // The network: this machine hosts, the peer plays the current player.
  ASSERT_EQ(NETStartup(), 0);
  ASSERT_NE(testlink::Install(), kNoLink);
  const NetAddress peer = NetAddrMake(7, 0xBEEF0001, 0, 0);
  testlink::AddMachine(peer);
  NetAddress own{};
  NETGetOwnAddress(&own);
  ASSERT_EQ(GameServerInit(), 0);
  GameServerAddMember(own);
  GameServerAddMember(peer);
  const NetAddress game = GameServerAddress();
  const LinkRecord link = testlink::Record();
  ASSERT_EQ(NETOpenRole(&link, kRoleGameServer), 0);
  ASSERT_EQ(NETOpenRole(&link, kRoleGameClient), 0);
  NETStopServerThread();  // the peer's thread below runs the dispatcher
  GclStart(game);
  NETSetGameActive(1);
  NetInstallWindowTable();
  PlrGetSlotRecord(0)->address = peer;
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  ASSERT_EQ(NETIsHost(), 0);

  // The peer's side of the wire, built with TESTLINK's encoder.
  auto fromPeer = [&](u8 command, std::vector<testlink::Element> payload) {
    std::vector<testlink::Element> e{{1, {command}}, {134, testlink::Addr(game)}, {135, testlink::Addr(peer)}};
    e.insert(e.end(), payload.begin(), payload.end());
    e.push_back({136, {kClassGameServer}});
    testlink::Deliver(testlink::Encode(e));
  };
  std::vector<u8> semaphore = testlink::U32(7);
  semaphore.resize(14, 0);
  fromPeer(kGameSemaphore, {{ZAMP_ID_SEMAPHORE, semaphore}});
  auto put = [](std::vector<u8>& b, size_t at, u32 v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
  };
  std::atomic<bool> stop{false};
  std::thread peerThread([&] {
    bool released = false;
    for (int round = 0; round < 4000 && !stop.load(); ++round) {
      GameServer();
      for (const auto& bytes : testlink::TakeInbox()) {
        std::vector<testlink::Element> e;
        if (!released && testlink::Decode(bytes, &e) && testlink::Find(e, 1)->data[0] == kGameSemaphore) {
          released = true;
          // The turn is the peer's: its shot goes out in pieces.
          const u32 total = static_cast<u32>(shot.size());
          const u32 n = GclShotPieceCount(total);
          u32 size = GclShotPieceSize(total);
          for (u32 i = 0, offset = 0; i < n; ++i, offset += size) {
            size = std::min(size, total - offset);
            std::vector<u8> h(kNetShotHeaderSize, 0);
            put(h, 0, 0x301, 2);
            put(h, 2, 3, 2);
            h[4] = 1;
            h[5] = 0;
            put(h, 6, static_cast<u32>(tee.x), 4);
            put(h, 10, static_cast<u32>(tee.y), 4);
            put(h, 14, static_cast<u32>(tee.z), 4);
            h[24] = static_cast<u8>((n > 1 ? 1 : 0) | ((n - 1 - i) << 1));
            put(h, 25, size, 2);
            put(h, 27, total, 4);
            put(h, 31, offset, 4);
            put(h, 35, 4, 2);
            put(h, 37, static_cast<u32>(rest.x), 4);
            put(h, 41, static_cast<u32>(rest.y), 4);
            put(h, 45, static_cast<u32>(rest.z), 4);
            put(h, 49, restLie, 2);
            h.insert(h.end(), shot.begin() + offset, shot.begin() + offset + size);
            fromPeer(kGameShot, {{ZAMP_ID_SHOT, h}});
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  testing::internal::CaptureStdout();
  GamRunNetworkSwing();
  const std::string printed = testing::internal::GetCapturedStdout();
  stop = true;
  peerThread.join();

  WorldPos now{};
  BflGetBallPosition(&now);
  EXPECT_LT(Metres(now, rest), 0.01) << "rests " << Metres(now, tee) << " m from the tee, "
                                     << Metres(now, computed) << " m from this machine's own rest";
  EXPECT_EQ(BflGetLie(), restLie);
  EXPECT_TRUE(WinWindowIDExists(251)) << "the after-shot panel";
#ifdef TEEMARK_TEST_BUILD
  // The result is handed over once: the test build prints a line for each result it opens.
  size_t results = 0;
  for (size_t at = printed.find("play: result"); at != std::string::npos; at = printed.find("play: result", at + 1)) ++results;
  EXPECT_EQ(results, 1u) << printed;
#endif
  EndNetworkGame();
}

// Random hole order in a network game: the turn owner's draw is the one both machines play.
// This machine hosts the game server; the peer stands behind TESTLINK, and a thread runs the
// game server's dispatcher as its server thread would. Worked from the rules: the platform's
// generator seeded with 7 draws 61 first, 61 mod 18 = 7, so the search for a hole in play
// starts after index 7 and gives hole 9; the peer's draw of 2 starts after index 2: hole 4.
// Owning the turn, this machine sends its draw, the server relays it to the peer too, and both
// take it from the relay (hole 9); when the peer owns the turn, its relayed draw (2) is the one
// played here (hole 4), whatever this machine's own generator would have drawn (hole 9 again).
TEST_F(Address, ARandomNextHoleDrawnByTheTurnOwnerIsTheOneBothPlay) {
  LoadScoreCardLooks();
  GamInstallNetworkServices();
  ASSERT_EQ(GamStartRound(), 0);
  MatchSetOption(5, 1);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  ASSERT_EQ(NETStartup(), 0);
  ASSERT_NE(testlink::Install(), kNoLink);
  const NetAddress peer = NetAddrMake(7, 0xBEEF0001, 0, 0);
  testlink::AddMachine(peer);
  NetAddress own{};
  NETGetOwnAddress(&own);
  ASSERT_EQ(GameServerInit(), 0);
  GameServerAddMember(own);
  GameServerAddMember(peer);
  const NetAddress game = GameServerAddress();
  const LinkRecord link = testlink::Record();
  ASSERT_EQ(NETOpenRole(&link, kRoleGameServer), 0);
  ASSERT_EQ(NETOpenRole(&link, kRoleGameClient), 0);
  NETStopServerThread();
  GclStart(game);
  NETSetGameActive(1);
  NetInstallWindowTable();
  // The game server's dispatcher; the holes it relays to the peer.
  std::mutex lock;
  std::vector<u16> toPeer;
  std::atomic<bool> stop{false};
  std::thread server([&] {
    for (int round = 0; round < 4000 && !stop.load(); ++round) {
      GameServer();
      for (const auto& bytes : testlink::TakeInbox()) {
        std::vector<testlink::Element> e;
        if (!testlink::Decode(bytes, &e) || testlink::Find(e, 1)->data[0] != kGameNextHole) continue;
        const testlink::Element* hole = testlink::Find(e, ZAMP_ID_HOLE);
        std::lock_guard<std::mutex> held(lock);
        if (hole != nullptr && hole->data.size() == 2) toPeer.push_back(static_cast<u16>(hole->data[0] | hole->data[1] << 8));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  // This machine owns the turn.
  PlrGetSlotRecord(0)->address = own;
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  ASSERT_EQ(NETIsHost(), 1);
  os::Srand(7);
  GamSetRandomStartFlag(1);
  EXPECT_EQ(GamPickNextHole(0), 9);
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard<std::mutex> held(lock);
      if (!toPeer.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  {
    std::lock_guard<std::mutex> held(lock);
    EXPECT_EQ(toPeer, std::vector<u16>{7});  // the peer is told the same draw
  }

  // The peer owns the turn: its draw of 2 comes through the server.
  PlrGetSlotRecord(0)->address = peer;
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  ASSERT_EQ(NETIsHost(), 0);
  std::vector<testlink::Element> e{{1, {kGameNextHole}}, {134, testlink::Addr(game)}, {135, testlink::Addr(peer)},
                                   {ZAMP_ID_HOLE, {2, 0}}, {136, {kClassGameServer}}};
  testlink::Deliver(testlink::Encode(e));
  os::Srand(7);
  GamSetRandomStartFlag(1);
  EXPECT_EQ(GamPickNextHole(0), 4);
  stop = true;
  server.join();
  EndNetworkGame();
}

// System option 6: while the hole's fly-over video is open the video window follows the tee
// shot (shown, the follow word set); with the option off it stays hidden.
// A network game whose turn is this machine's (a game of one machine: its own request at
// semaphore 7 releases it): while the swing is read and the shot flies, window messages stay on
// this machine; once the shot has gone out, forwarding is as it was before the swing, both the
// requested and the current state. Real time: the planned swing is replayed by the clock.
TEST_F(Address, AfterAnOwnSwingInANetworkGameForwardingIsAsBefore) {
  LoadScoreCardLooks();
  GamInstallNetworkServices();
  ASSERT_EQ(GamStartRound(), 0);
  for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
  ASSERT_EQ(NETStartup(), 0);
  NetAddress own{};
  NETGetOwnAddress(&own);
  ASSERT_EQ(GameServerInit(), 0);
  GameServerAddMember(own);
  ASSERT_EQ(NETOpenRole(nullptr, kRoleGameServer), 0);  // its server thread releases the turn
  ASSERT_EQ(NETOpenRole(nullptr, kRoleGameClient), 0);
  GclStart(GameServerAddress());
  NETSetGameActive(1);
  NetInstallWindowTable();
  PlrGetSlotRecord(0)->address = own;
  NETNoteCurrentPlayer(own);
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  NETSetHost(own);
  ASSERT_EQ(NETIsHost(), 1);
  NETSetSendWinMsgs(1);
  NETApplySendWinMsgs();
  ASSERT_EQ(NETGetCurrentSendWinMsgs(), 1);
  const u32 built = GclGetPacketsBuilt();
  WorldPos tee{}, pin{};
  PlrGetBallPosition(&tee);
  CrsGetPinPos(&pin);
  const f64 aim = std::atan2((pin.x - tee.x) / 65536.0, -((pin.z - tee.z) / 65536.0));
  ASSERT_NE(AIPlanShot(PlrGetClub(), 0.4, aim, 0), 0);
  MouReplayPlannedShot();
  GamSetFreshAddress(0);
  GamRunNetworkSwing();
  WorldPos rest{};
  BflGetBallPosition(&rest);
  EXPECT_GT(Metres(tee, rest), 10.0) << "the shot flew";
  EXPECT_GT(GclGetPacketsBuilt(), built) << "the shot went out";
  EXPECT_EQ(NETGetSendWinMsgs(), 1);
  EXPECT_EQ(NETGetCurrentSendWinMsgs(), 1);
  EndNetworkGame();
}

TEST_F(Address, WithOption6TheFlyOverFollowsTheFlight) {
  for (const u16 option : {0, 1}) {
    SCOPED_TRACE(option);
    OptSetOption(5, 0);
    OptSetOption(6, option);
    OptSetOption(7, 0);
    WorldPos tee{}, rest{};
    PlayTeeShot(0.6, &tee, &rest);
    EXPECT_EQ(GamGetFlightViews() & kViewFlyoverFollow, option != 0 ? kViewFlyoverFollow : 0);
    EXPECT_EQ(WinIsWindowIDVisible(244), option);
    EXPECT_EQ(GamGetVideoFollow(), option);
    WinSendMessageToWindowID(244, 40, 0, 0);
    GamSetVideoFollow(0);
    WinRemoveDelayedMessages(32767, 32767);
  }
  OptSetOption(6, 0);
}

// System option 7: a putt the crowd reacts to (reaction 1, "pleased") is followed by the
// golfer's reaction, the special animation after the swings with that number (swing count +
// 1), loaded while the ball rolls and played to its end; with the option off no special is
// loaded. Real time: the reaction plays by its own clock.
TEST_F(Address, WithOption7TheGolferReactsToHisPutt) {
  for (const u16 option : {0, 1}) {
    SCOPED_TRACE(option);
    OptSetOption(5, 0);
    OptSetOption(6, 0);
    OptSetOption(7, option);
    ASSERT_EQ(GamStartRound(), 0);
    for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
    PlrSetClub(18);
    // The swing button loads the golfer's swing for the club in hand.
    GamLoadPlayerGolferAnimation(H(200));
    WorldPos start{}, rest{};
    ComputeShot(0.1, &start, &rest);
    // The crowd's reaction is the fixture's: the track carries it, and the flight is shown again
    // from its start.
    BflGetTrackForReplay()->reaction = 1;
    BflRewindFlight();
    WorldPos shown = start;
    EXPECT_EQ(GamPlayLaunchedShot(&shown), kShotShown);
    EXPECT_LT(Metres(shown, rest), 0.01);
    if (option != 0) {
      EXPECT_EQ(GamGetFlightViews() & kViewPuttFollow, kViewPuttFollow);
      EXPECT_EQ(AnimIsSpecialLoaded(), 1);
      EXPECT_EQ(AnimGetLoadedSwing(), AnimGetSwingCount() + 1);
    } else {
      EXPECT_EQ(GamGetFlightViews() & kViewPuttFollow, 0);
      EXPECT_EQ(AnimIsSpecialLoaded(), 0);
    }
    WinRemoveDelayedMessages(32767, 32767);
  }
  OptSetOption(7, 0);
}

// The match result the after-shot panel carries, worked from the rule (x the player's counter,
// y the opponent's; a holed ball's score is final, a ball still out takes at least one more
// stroke): holed in 3 against the opponent's 4, won; holed in 4 against 4, halved; at rest after
// 4 against 4, lost; holed in 4 while the opponent, on his fourth, may still halve, nothing yet;
// holed in 3 while the opponent has played 4 and is still out, won. The panel's end button reads
// "won" (273), "halved" (274) or "lost" (275); without a result it is the plain continue (4).
TEST_F(Address, TheMatchPanelsResultWonHalvedOrLost) {
  MatchSetOption(0, 1);
  const struct {
    u16 own;
    bool ownHoled;
    u16 opponent;
    bool opponentHoled;
    u16 result;
    TextID text;
  } cases[] = {
      {3, true, 4, true, kMatchHoleWon, 273},   {4, true, 4, true, kMatchHoleHalved, 274},
      {4, false, 4, true, kMatchHoleLost, 275}, {4, true, 4, false, kMatchHoleNone, 4},
      {3, true, 5, false, kMatchHoleWon, 273},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << (c.ownHoled ? " in" : " out") << " v " << c.opponent
                                    << (c.opponentHoled ? " in" : " out"));
    ASSERT_EQ(GamStartRound(), 0);
    for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
    ASSERT_EQ(PlrSetCurrentPlayer(1, 1), 0);
    for (u16 i = 1; i < c.opponent; ++i) PlrCountStroke();
    // Each case starts the hole afresh: the opponent's status of it is his holing or nothing.
    PlrSetHoleStatus(c.opponentHoled ? 1 : 0);
    if (c.opponentHoled) PlrSetLie(0x8D01);
    ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
    for (u16 i = 1; i < c.own; ++i) PlrCountStroke();
    const LieWord lie = c.ownHoled ? 0x8D01 : 0x8101;
    const u16 result = GamPanelMatchResult(lie);
    EXPECT_EQ(result, c.result);
    const PsAfterShotLayout layout = PsGetAfterShotLayout(GamAfterShotFlags(lie, result), 3, 0);
    TextID text = 0;
    for (u16 i = 0; i < layout.count; ++i) {
      if (layout.buttons[i].wid == 262) text = layout.buttons[i].text;
    }
    EXPECT_EQ(text, c.text);
  }
  MatchSetOption(0, 0);
}

// The after-shot panel's shot length: a shot that ends on the green is told in feet only when it
// was played on the green (a putt); an approach from 120 m that ends there is as long as its
// flight in yards (120 / 0.9144 = 131.2: "131"), not 394 feet. A putt of 3 m is 9.8 feet: "9'".
// Both start on hole 1's line from the pin back to its tee, the approach where the ground is
// not green, the putt on the green, and rest at the pin.
TEST_F(Address, AShotsLengthIsInFeetOnlyForAShotPlayedOnTheGreen) {
  ASSERT_EQ(GamStartRound(), 0);
  OptSetOption(11, 1);  // yards and feet
  const WinHandle play = WinGetWinHandleFromWindowID(200);
  for (const WindowID wid : {273, 275, 268, 294}) {
    WinHandle h = 0;
    ASSERT_EQ(WinCreateWindow(&h, wid, kText, kWsEnabled, 10, 10, 80, 18, play, 0), 0);
    ASSERT_EQ(WinSetWindowString(h, " ", 0), 0);
  }
  WorldPos pin{}, tee{};
  CrsGetPinPos(&pin);
  CrsGetTeePos(&tee, 1);
  const f64 dx = (static_cast<f64>(tee.x) - pin.x) / 65536.0, dz = (static_cast<f64>(tee.z) - pin.z) / 65536.0;
  const f64 length = std::sqrt(dx * dx + dz * dz);
  ASSERT_GT(length, 130.0);
  const auto back = [&](f64 metres) {
    WorldPos p{static_cast<Fixed>(pin.x + dx / length * metres * 65536.0), pin.y,
               static_cast<Fixed>(pin.z + dz / length * metres * 65536.0)};
    p.y = SplGetGroundHeight(&p);
    return p;
  };
  WorldPos rest = pin;
  rest.y = SplGetGroundHeight(&rest);
  ASSERT_EQ(BorderGetSurfaceType(&rest), 1u);  // the pin stands on the green
  const struct {
    f64 from;
    bool onGreen;
    std::string figure;
  } cases[] = {{120.0, false, "131"}, {3.0, true, "9'"}};
  for (const auto& c : cases) {
    WorldPos start = back(c.from);
    start.y = rest.y;  // level: the figure is the distance along the ground
    ASSERT_EQ(BorderGetSurfaceType(&start) == 1u, c.onGreen) << c.from;
    BflSetBallPosition(&rest);
    GamFillShotLines(&start, 0x8101);  // at rest on the green
    const WinHandle lengthBox = WinGetWinHandleFromWindowID(275);
    u32 size = 0;
    ASSERT_EQ(WinGetWindowTextLength(lengthBox, &size), 0);
    std::string shown(size, '\0');
    if (size != 0) WinGetWindowText(lengthBox, shown.data());
    shown = shown.c_str();
    EXPECT_NE(shown.find(c.figure), std::string::npos) << c.from << " m: " << shown;
    EXPECT_EQ(shown.find('\''), c.onGreen ? shown.find(c.figure) + c.figure.size() - 1 : std::string::npos) << shown;
  }
  OptSetOption(11, 0);
}

// The way back from the plan's target view (button 266) brings the ball's photograph back into
// the play window, and the plan view is closed.
TEST_F(Address, TheWayBackFromThePlanViewShowsTheBallsPhotographAgain) {
  LoadScoreCardLooks();  // the way back is a labelled push button
  ASSERT_EQ(GamStartRound(), 0);
  WinHandle plan = 0, back = 0;
  ASSERT_EQ(WinCreateWindow(&plan, 218, kPicture, kWsEnabled, 10, 100, 112, 200, H(200), 0), 0);
  ASSERT_EQ(WinCreateWindow(&back, 266, 55, kWsHidden, 248, 440, 0, 0, H(200), 0), 0);
  ScrSetFont(8);
  ASSERT_EQ(WinSetNavButtonText(back, 23, 0x1208 | kTxfTextId), 0);
  WinSetTextColours(back, 32, 33);
  ASSERT_EQ(PlanLoadCamera(), 0);
  MemHandle ball = 0;
  ASSERT_EQ(WinGetWindowImageHandle(H(200), &ball), 0);
  PlanClickTarget(66u | 150u << 16);
  MemHandle target = 0;
  ASSERT_EQ(WinGetWindowImageHandle(H(200), &target), 0);
  ASSERT_NE(target, ball);
  ASSERT_EQ(GamIsPlanViewOpen(), 1);
  WinSendMessage(back, kWmLeftUp, 0, 0);
  EXPECT_EQ(GamIsPlanViewOpen(), 0);
  EXPECT_FALSE(WinIsWindowIDVisible(266));
  // The ball's photograph is the current one and the play window's picture.
  PhotoKey key = 0;
  PhoGetCurrentKey(&key);
  EXPECT_EQ(key, PhoMakeKey(PlrGetPhotoNumber(), CrsGetCurrentHole(), CrsGetCurrentCourse()));
  u16 slot = 0;
  MemHandle now = 0;
  ASSERT_EQ(WinGetWindowImageHandle(H(200), &now), 0);
  EXPECT_EQ(now, PhoLookupCache(&key, &slot));
  WinRemoveDelayedMessages(32767, 32767);
  FreeScoreCardLooks();
}

// When the round is over, worked from the rule: not while anybody of the group is still to play
// the hole; then over when no next hole can be picked; in match play also over once the match is
// decided (more holes up than are left to play); otherwise not.
TEST_F(Address, WhenTheRoundIsOver) {
  const struct {
    bool allIn;
    bool nextHole;
    bool match;
    i16 score;
    u16 holesLeft;
    u16 over;
  } cases[] = {
      {false, false, false, 0, 0, 0},  // the other player is still on the last hole
      {true, true, false, 0, 1, 0},    // all in, another hole to come
      {true, false, false, 0, 0, 1},   // all in, no hole left
      {true, true, true, 3, 2, 1},     // match play, 3 up with 2 to play: decided
      {true, true, true, 1, 2, 0},     // 1 up with 2 to play: the match goes on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allIn << c.nextHole << c.match << " " << c.score);
    MatchSetOption(0, c.match ? 1 : 0);
    ASSERT_EQ(GamStartRound(), 0);
    MatchSetOption(5, 0);
    // The hole just played has left the holes in play, as the end of a hole leaves it.
    for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, c.nextHole && h == 1);
    MatchSetOption(7, c.holesLeft);
    for (u16 slot = 0; slot < 2; ++slot) {
      if (!c.allIn && slot == 1) continue;
      ASSERT_EQ(PlrSetCurrentPlayer(slot, 1), 0);
      PlrSetLie(0x8D01);
    }
    ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
    PlrGetSlotRecord(0)->score = c.score;
    PlrGetSlotRecord(1)->score = static_cast<i16>(-c.score);
    EXPECT_EQ(GamIsRoundOver(), c.over);
  }
  MatchSetOption(0, 0);
}

// A new address of the same player drops a pending hand-over to the after-shot panel, so that
// no stale panel opens over it.
TEST_F(Address, ANewAddressDropsAPendingHandOver) {
  ASSERT_EQ(GamStartRound(), 0);
  WinPostDelayedMessage(1800, H(200), 528, 4, 0);
  EXPECT_EQ(GamAddressNextPlayer(), 1);
  for (const WindowMessage other : {512, 516, 520, 524}) WinRemoveDelayedMessages(32767, other);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
}

// A ball at rest where the golfer has no room to swing: the resting checks give lie class 17
// and keep the rest bit (the verdict itself is the swing-space module's, tested with it; here a
// fixture result stands for it). The ball is in play, so the after-shot panel is an ordinary
// one: continue and save shot offered, no drop; its lie line names the lie "No room" (the
// glyph "-" with frame 14). Continue counts the stroke and leaves the ball there with its lie,
// rest bit and all: the next address of the player shows the same frame.
TEST_F(Address, ARestWithNoRoomToSwingIsPlayedOnFromThere) {
  LoadScoreCardLooks();
  WorldPos tee{}, rest{};
  PlayTeeShot(0.6, &tee, &rest);
  const LieWord noRoom = static_cast<LieWord>((BflGetLie() & 0x80FF) | (17 << 8));
  BflSetLie(noRoom);
  const u16 strokes = PlrGetStrokes();
  ASSERT_EQ(GamShowShotResult(&tee, noRoom), 0);
  ASSERT_TRUE(WinWindowIDExists(251));
  const auto enabled = [](WindowID wid) {
    return WinWindowIDExists(wid) && (WinGetWindowStyle(WinGetWinHandleFromWindowID(wid)) & kWsEnabled) != 0;
  };
  EXPECT_TRUE(enabled(262)) << "continue";
  EXPECT_TRUE(enabled(254)) << "save shot";
  EXPECT_FALSE(enabled(296)) << "drop";
  EXPECT_EQ(Text(294), "No room");
  GamContinueShot();
  EXPECT_FALSE(WinWindowIDExists(251));
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  EXPECT_EQ(PlrGetStrokes(), strokes + 1);
  EXPECT_EQ(PlrGetLie(), noRoom);
  WorldPos now{};
  PlrGetBallPosition(&now);
  EXPECT_TRUE(Same(now, rest));
  const GamLieGlyph shown = GamGetLieGlyph(PlrGetLie());
  EXPECT_EQ(shown.glyph, '-');
  EXPECT_EQ(shown.frame, 14);
  WinRemoveDelayedMessages(32767, 32767);
  FreeScoreCardLooks();
}

// A swing given up at address (Esc before the club has moved) is no shot: the swing button's
// run ends with result 3, hides the FB bar and addresses the same player again where he
// stands (the aim marker goes back to its place); nothing is counted, no panel opens and the
// stale hand-over to it is gone.
TEST_F(Address, ACancelledSwingAddressesTheBallAgainWithoutAStroke) {
  ASSERT_EQ(GamStartRound(), 0);
  WinHandle bar = 0;
  ASSERT_EQ(WinCreateWindow(&bar, 359, kPicture, kWsEnabled, 100, 440, 200, 30, H(200), 0), 0);
  WinSendMessage(bar, 96, 0, 0);
  in::SetHeadlessForTests(true);
  ASSERT_EQ(InpInitDirectInput(), 1u);
  KeySetAcquired();
  const u16 player = PlrGetCurrentPlayer();
  const u16 strokes = PlrGetStrokes();
  WorldPos tee{};
  PlrGetBallPosition(&tee);
  const WindowRecord marker = WinGetRecord(H(250));
  WinSendMessage(H(250), 3, 0, 0);  // moved away: the address puts it back
  ASSERT_NE(WinGetRecord(H(250)).x, marker.x);
  WinPostDelayedMessage(1800, H(200), 528, 4, 0);
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  in::HandleEvent(escape);
  GamSetFreshAddress(1);
  GamRunNetworkSwing();  // the swing button's run, the swing read from the player's mouse
  EXPECT_EQ(MouGetSwingFlag(), 0);
  EXPECT_EQ(PlrGetCurrentPlayer(), player);
  EXPECT_EQ(PlrGetStrokes(), strokes);
  WorldPos now{};
  PlrGetBallPosition(&now);
  EXPECT_TRUE(Same(now, tee));
  EXPECT_FALSE(WinWindowIDExists(251));
  EXPECT_EQ(WinIsWindowIDVisible(359), 0) << "the FB bar";
  EXPECT_EQ(WinGetRecord(H(250)).x, marker.x);
  EXPECT_EQ(WinGetRecord(H(250)).y, marker.y);
  for (const WindowMessage other : {512, 516, 520, 524}) WinRemoveDelayedMessages(32767, other);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
  WinRemoveDelayedMessages(32767, 32767);
  InpReleaseDirectInput();
}

// A ball that rests where no photograph fits (class 22, rest bit kept): with no photograph
// chosen the current one is kept for the next swing where it shows the golfer, which after a
// cut to the landing photograph is that photograph (the view the flight ended in), not the one
// the shot was struck from. The place is found near the landing: one that the landing
// photograph shows the golfer at and the chooser fits no photograph to.
TEST_F(Address, AClass22BallKeepsTheViewTheFlightEndedIn) {
  ASSERT_EQ(GamStartRound(), 0);
  const u16 struck = PlrGetPhotoNumber();
  // The landing view: the photograph of a place a fifth of the way to the pin.
  WorldPos tee{}, pin{};
  PlrGetBallPosition(&tee);
  CrsGetPinPos(&pin);
  WorldPos landing{tee.x + static_cast<i32>((static_cast<i64>(pin.x) - tee.x) / 5), 0,
                   tee.z + static_cast<i32>((static_cast<i64>(pin.z) - tee.z) / 5)};
  landing.y = SplGetGroundHeight(&landing);
  u16 landingPhoto = 0;
  ASSERT_EQ(PhoFindForPosition(&landing, &landingPhoto, kPhoKindOrdinary, 0), 0);
  ASSERT_NE(landingPhoto, struck);
  PhotoRequest request;
  ASSERT_EQ(CrsLoadPhotoByNumber(landingPhoto, &request), 0);  // the cut makes it current
  // The ball rolls on to a place no photograph fits.
  WorldPos far{};
  bool found = false;
  for (int a = -12; a <= 12 && !found; ++a) {
    for (int b = -12; b <= 12 && !found; ++b) {
      WorldPos p{landing.x + a * 10 * 65536, 0, landing.z + b * 10 * 65536};
      p.y = SplGetGroundHeight(&p);
      u16 photo = 0;
      if (PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0) == kErrNone) continue;
      if (GamCanShowGolferAt(landingPhoto, &p)) {
        far = p;
        found = true;
      }
    }
  }
  ASSERT_TRUE(found);
  BflSetBallPosition(&far);
  BflSetLie(0x8101);
  GamCheckRestingPlace(&far, kShotNone);
  ASSERT_EQ(BflGetLie(), 0x9601);  // class 22, rest bit kept
  EXPECT_EQ(PlrGetSwingPhoto(), landingPhoto);
  WinRemoveDelayedMessages(32767, 32767);
}

// The club bag holds the club distance panel of the player in turn: each address of a new
// player builds it with one line a club of his bag (the demo player's 14), and the line of
// the club in hand is the selected one, so that the player can choose another there.
TEST_F(Address, TheClubBagListsThePlayersClubsWithTheClubInHandSelected) {
  LoadScoreCardLooks();
  WinHandle bag = 0;
  ASSERT_EQ(WinCreateWindow(&bag, kPsClubBag, kPicture, kWsEnabled | kWsHidden, 460, 325, 180, 115, H(200), 1), 0);
  ASSERT_EQ(GamStartRound(), 0);
  ASSERT_TRUE(WinWindowIDExists(kCdpPanel));
  const u16 clubs = PlrCountClubs(0);
  EXPECT_EQ(clubs, 14);
  for (u16 i = 0; i < clubs; ++i) {
    SCOPED_TRACE(i);
    const WindowID line = static_cast<WindowID>(kCdpFirstLine + i);
    ASSERT_TRUE(WinWindowIDExists(line));
    const bool inHand = PlrGetNthBagClub(static_cast<u16>(i + 1)) == PlrGetClub();
    EXPECT_EQ((WinGetWindowStyle(H(line)) & kWsSelected) != 0, inHand);
  }
  EXPECT_FALSE(WinWindowIDExists(static_cast<WindowID>(kCdpFirstLine + clubs)));
  WinRemoveDelayedMessages(32767, 32767);
  FreeScoreCardLooks();
}

// Whether the golfer can be stood at a place in a photograph, worked from the geometry and the
// sprite scale (0.8 x 0.7 v + 30 for the depth scale v = 75000000 / -depth, so never below 30
// per cent, and above 200 nearer than about 3.8 m): the tee in its own photograph is where
// every round's first address stands him; 2 km straight ahead of that camera he is small but
// on screen; 2 m in front of its eye far above twice his size; a place 5 km off the hole is not
// on screen at all.
TEST_F(Address, TheGolferCanBeStoodOnlyWhereThePhotographShowsHimAtASize) {
  ASSERT_EQ(GamStartRound(), 0);
  const u16 photo = PlrGetPhotoNumber();
  WorldPos tee{};
  PlrGetBallPosition(&tee);
  WorldPos eye{};
  const Angle16 yaw = PhoGetPhotoEye(photo, &eye);
  // The camera looks along its yaw; the tee lies ahead of it, so the direction to the tee
  // gives "straight ahead" without reading the yaw's convention.
  static_cast<void>(yaw);
  const f64 dx = (tee.x - eye.x) / 65536.0, dz = (tee.z - eye.z) / 65536.0;
  const f64 length = std::sqrt(dx * dx + dz * dz);
  ASSERT_GT(length, 2.0);
  const auto ahead = [&](f64 metres) {
    WorldPos p{eye.x + static_cast<i32>(dx / length * metres * 65536.0), 0,
               eye.z + static_cast<i32>(dz / length * metres * 65536.0)};
    p.y = SplGetGroundHeight(&p);
    return p;
  };
  WorldPos far{};
  far.x = 5000 << 16;
  far.z = 5000 << 16;
  const struct {
    const char* place;
    WorldPos at;
    bool fits;
  } cases[] = {{"the tee", tee, true}, {"2 km ahead", ahead(2000.0), true}, {"off the hole", far, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(GamCanShowGolferAt(photo, &c.at), c.fits) << c.place;
  }
  // 2 m ahead of the eye and 1.6 m below it: at the golfer's feet he would fill the view.
  WorldPos near = ahead(2.0);
  near.y = eye.y - static_cast<i32>(1.6 * 65536.0);
  EXPECT_FALSE(GamCanShowGolferAt(photo, &near)) << "2 m from the eye";
  // The view the address uses is left as it was.
  CamScreenPoint before{}, after{};
  CamProjectPoint(&tee, &before, 0);
  GamCanShowGolferAt(photo, &far);
  CamProjectPoint(&tee, &after, 0);
  EXPECT_EQ(before.x, after.x);
  EXPECT_EQ(before.y, after.y);
  WinRemoveDelayedMessages(32767, 32767);
}

// A ball at rest where no photograph fits (class 22) after a tee shot, three kinds of place
// found on the hole: where the photograph the shot was struck from still shows the golfer,
// where only the ball's own view does, and where none does (a place 5 km off the hole, and one
// behind the tee). Worked from the rules: a ball that can be played lies with its rest bit, the
// panel offers continue and save shot, continue counts one stroke and the player addresses it
// there in that view; a ball no view can show cannot be played: as a lost ball its panel
// offers neither but replay under penalty, and continue counts the stroke and a penalty stroke
// and plays it again from the tee (stroke and distance). Each address of the player after it
// must stand the golfer in his photograph, which the address would otherwise end the program
// over.
TEST_F(Address, AClass22BallIsPlayedFromAViewThatShowsTheGolferOrReplayedUnderPenalty) {
  LoadScoreCardLooks();
  enum Kind { kKeptView, kOwnView, kNoView };
  // The places: a search over the hole, a 10 m grid from 50 m behind the tee to 1.5 times the
  // way to the pin, 120 m each side.
  WorldPos places[3]{};
  bool found[3] = {false, false, true};
  places[kNoView].x = 5000 << 16;
  places[kNoView].z = 5000 << 16;
  WorldPos behind{};
  bool behindFound = false;
  {
    ASSERT_EQ(GamStartRound(), 0);
    const u16 struck = PlrGetPhotoNumber();
    WorldPos tee{}, pin{};
    PlrGetBallPosition(&tee);
    CrsGetPinPos(&pin);
    for (int a = -10; a <= 30; ++a) {
      for (int b = -12; b <= 12; ++b) {
        WorldPos p{tee.x + static_cast<i32>((static_cast<f64>(pin.x) - tee.x) * a / 20.0 + b * 10.0 * 65536.0), 0,
                   tee.z + static_cast<i32>((static_cast<f64>(pin.z) - tee.z) * a / 20.0)};
        p.y = SplGetGroundHeight(&p);
        u16 photo = 0;
        if (PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0) == kErrNone) continue;
        u16 own = 0;
        const bool ownFits = PhoFindForPosition(&p, &own, kPhoKindBall, 0) == kErrNone && GamCanShowGolferAt(own, &p);
        if (GamCanShowGolferAt(struck, &p)) {
          if (!found[kKeptView]) places[kKeptView] = p;
          found[kKeptView] = true;
        } else if (ownFits) {
          if (!found[kOwnView]) places[kOwnView] = p;
          found[kOwnView] = true;
        } else if (a < 0 && !behindFound) {
          behind = p;
          behindFound = true;
        }
      }
    }
    WinRemoveDelayedMessages(32767, 32767);
  }
  ASSERT_TRUE(found[kKeptView] && found[kOwnView] && behindFound);
  const struct {
    const char* place;
    Kind kind;
    WorldPos at;
  } cases[] = {{"in the struck view", kKeptView, places[kKeptView]},
               {"in its own view", kOwnView, places[kOwnView]},
               {"off the hole", kNoView, places[kNoView]},
               {"behind the tee", kNoView, behind}};
  const auto enabled = [](WindowID wid) {
    return WinWindowIDExists(wid) && (WinGetWindowStyle(WinGetWinHandleFromWindowID(wid)) & kWsEnabled) != 0;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    WorldPos tee{}, rest{};
    PlayTeeShot(0.6, &tee, &rest);
    WinRemoveDelayedMessages(32767, 32767);
    const u16 struck = PlrGetPhotoNumber();
    const u16 strokes = PlrGetStrokes();
    WorldPos at = c.at;
    BflSetBallPosition(&at);
    GamCheckRestingPlace(&at, kShotNone);
    const LieWord lie = BflGetLie();
    EXPECT_EQ((lie >> 8) & 0x7F, 22);
    const bool playable = c.kind != kNoView;
    EXPECT_EQ((lie & 0x8000) != 0, playable);
    if (c.kind == kKeptView) {
      EXPECT_EQ(PlrGetSwingPhoto(), struck);
    }
    if (c.kind == kOwnView) {
      u16 own = 0;
      ASSERT_EQ(PhoFindForPosition(&at, &own, kPhoKindBall, 0), 0);
      EXPECT_EQ(PlrGetSwingPhoto(), own);
      EXPECT_NE(own, struck);
    }
    ASSERT_EQ(GamShowShotResult(&tee, lie), 0);
    EXPECT_EQ(enabled(262), playable) << "continue";
    EXPECT_EQ(enabled(254), playable) << "save shot";
    EXPECT_EQ(enabled(295), !playable) << "replay under penalty";
    EXPECT_EQ(Text(294), "Out of view");
    GamContinueShot();
    ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
    EXPECT_EQ(PlrGetStrokes(), strokes + (playable ? 1 : 2));
    WorldPos now{};
    PlrGetBallPosition(&now);
    EXPECT_TRUE(Same(now, playable ? at : tee));
    // The player's next address, where the ball now lies.
    EXPECT_EQ(GamAddressBall(0), 1);
    WinRemoveDelayedMessages(32767, 32767);
  }
  FreeScoreCardLooks();
}

// Each tee is a new lie, and the club for it is chosen there: the distance to the pin (plus 5
// per cent) against the full distances of the clubs in the bag for the tee, the nearest one
// (clubs 0 to 16). Hole 1 of the demo course is a par 4 beyond every club's reach: the driver.
// The putter that holed out on it does not stay in hand on the next tee, a par 3 of some 150 m
// whose nearest club is an iron.
TEST_F(Address, EachTeeChoosesItsClubAfresh) {
  ASSERT_EQ(GamStartRound(), 0);
  MatchSetOption(5, 0);
  const auto nearest = [] {
    std::array<i32, kMouClubCount> full{};
    MouGetClubDistancesForLie(full, 0);
    const i64 d = static_cast<i64>(PlrGetDistanceToPin() * 1.05);
    u8 best = 0;
    for (u8 club = 1; club <= 16; ++club) {
      if (PlrHasClub(club) != 0 && std::llabs(full[club] - d) < std::llabs(full[best] - d)) best = club;
    }
    return best;
  };
  EXPECT_EQ(PlrGetClub(), 0);
  EXPECT_EQ(nearest(), 0);
  for (u16 slot = 0; slot < 2; ++slot) {
    ASSERT_EQ(PlrSetCurrentPlayer(slot, 1), 0);
    PlrSetClub(18);
  }
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, h == 2);
  ASSERT_EQ(GamMoveToNextHole(), 1);
  ASSERT_EQ(CrsGetCurrentHole(), 3);
  for (u16 slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    ASSERT_EQ(PlrSetCurrentPlayer(slot, 1), 0);
    EXPECT_NE(PlrGetClub(), 18);
    EXPECT_GE(PlrGetClub(), 7) << "an iron for a par 3";
    EXPECT_EQ(PlrGetClub(), nearest());
  }
}
