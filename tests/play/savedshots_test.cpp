// A shot played on the demo course's first hole, kept on disk: the entry the temporary shot file
// gets after each choice on the after-shot panel, the saved shot files SHOTnnnn.REC (numbering,
// gaps, the hole and course they belong to) and the replay of a stored shot, and stored shots
// cut at every length or garbled, which must give a clear error and never a crash.
//
// Expected bytes are worked from the layouts by hand: the shot header has the magic 769 at 0,
// the hole at 75, the start position at 77, the player's stroke count at 105; the recorded
// block after it carries its version 514 at its offset 80.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "course/borders.h"
#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/bytes.h"
#include "core/errors.h"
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
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "scene/sky.h"
#include "platform/files.h"
#include "platform/system.h"
#include "play/balldraw.h"
#include "play/dropback.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "screens/gameinit.h"
#include "play/holeplay.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedgames.h"
#include "play/savedshots.h"
#include "play/savedrounds.h"
#include "play/savefolders.h"
#include "sim/scoring.h"
#include "play/shotfiles.h"
#include "sim/swing.h"
#include "support/memoryscreen.h"
#include "support/process.h"
#include "window/window.h"
#include "window/winloop.h"
#include "play/courseplay.h"

namespace {

namespace fsys = std::filesystem;

constexpr u16 kPicture = 2;
constexpr u16 kText = 4;

uint64_t gNanos = 0;
void AdvanceClock() {
  gNanos += 40000000;
  os::SetTestClock(&gNanos);
}

std::vector<u8> ReadAll(const fsys::path& path) {
  const std::string s = testsupport::ReadFile(path.string());
  return {s.begin(), s.end()};
}
void WriteAll(const fsys::path& path, const std::vector<u8>& bytes) {
  testsupport::WriteFile(path.string(), std::string(bytes.begin(), bytes.end()));
}
bool Same(const WorldPos& a, const WorldPos& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
WorldPos PosAt(const std::vector<u8>& bytes, std::size_t at) {
  return {ReadLeI32(bytes.data() + at), ReadLeI32(bytes.data() + at + 4), ReadLeI32(bytes.data() + at + 8)};
}

class StoredShots : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = fsys::current_path();
    // The demo data, without any saved data a run of the program may have left beside it.
    for (const auto& entry : fsys::directory_iterator(TEEMARK_DATA_DIR)) {
      if (entry.path().filename() == "SAVED") continue;
      fsys::create_symlink(entry.path(), tree_ / entry.path().filename().string());
    }
    fsys::current_path(tree_.path());
    ASSERT_EQ(SavCreateFolders(), kErrNone);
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
    ASSERT_EQ(WinLoadTextForTests(), 0);
    CamInit();
    PrefInit();
    SplBuildCurveTable();
    CrsInit();
    PhoInitCache();
    testsupport::UseMemoryBackBuffer(&screen_);
    for (MemHandle* h : {&blocks_.coverage, &blocks_.packed}) {
      MemAllocateMemory(36, h, static_cast<void**>(nullptr), MID_GAME, 0);
    }
    MemAllocateMemory(72, &blocks_.background, static_cast<void**>(nullptr), MID_GAME, 0);
    MemAllocateMemory(2, &blocks_.shadow, static_cast<void**>(nullptr), MID_GAME, 0);
    GamSetBallDrawBlocks(blocks_, 0);
    ASSERT_EQ(BallLoadSprite(), 0);
    WinHandle play = 0;
    ASSERT_EQ(WinCreateWindow(&play, 200, kPicture, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 8), 0);
    const struct {
      WindowID wid;
      u16 classId;
      u32 style;
      u16 x, y, w, h;
    } children[] = {{225, kText, kWsEnabled, 19, 20, 20, 18},   {244, kPicture, kWsHidden, 40, 60, 200, 150},
                    {246, kPicture, kWsHidden, 0, 0, 6, 6},      {250, kPicture, kWsEnabled, 0, 0, 24, 24},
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
    WinRemoveDelayedMessages(32767, 32767);
    testsupport::UseMemoryBackBuffer(nullptr);
    for (MemHandle* h : {&blocks_.coverage, &blocks_.packed, &blocks_.background, &blocks_.shadow}) {
      MemFreeMemory(h);
    }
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
    fsys::current_path(previous_);
  }

  // Player 1 on the first tee plays toward the pin at `power` of a full swing; the flight is
  // shown to rest on the test clock.
  void PlayTeeShot(f64 power) {
    ASSERT_EQ(GamStartRound(), 0);
    for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
    PlrGetBallPosition(&tee_);
    BflSetGroundTables();
    BflSetBallStart(&tee_);
    WorldPos pin{};
    CrsGetPinPos(&pin);
    const f64 aim = std::atan2((pin.x - tee_.x) / 65536.0, -((pin.z - tee_.z) / 65536.0));
    BflLaunchBall(PlrGetClub(), power, 0, 0, aim, 1);
    rest_ = tee_;
    gNanos = 1000000000;
    os::SetTestClock(&gNanos);
    GamSetPaceWaitForTests(AdvanceClock);
    EXPECT_EQ(GamPlayLaunchedShot(&rest_), kShotShown);
    GamSetPaceWaitForTests(nullptr);
    os::SetTestClock(nullptr);
    restLie_ = BflGetLie();
  }

  testsupport::TempFolder tree_;
  fsys::path previous_;
  testsupport::MemoryBackBuffer screen_;
  BallDrawBlocks blocks_;
  WorldPos tee_{}, rest_{};
  LieWord restLie_ = 0;
};

// After "continue" the player's temporary file holds the shot as hole 1's only entry: the
// header at 0, its data at 224 and the index entry after it (size, 0, kind 0).
TEST_F(StoredShots, ContinuingWritesTheShotIntoThePlayersTemporaryFile) {
  PlayTeeShot(0.6);
  const u8 club = PlrGetClub();
  GamContinueShot();
  const std::vector<u8> file = ReadAll("SAVED/TEMP/PLR00000.TMP");
  ASSERT_GE(file.size(), 224u + 133u + 120u + 12u);
  const u32 blockSize = ReadLeU32(file.data() + 2);  // hole 1's size at 2, offset at 6
  EXPECT_EQ(ReadLeU32(file.data() + 6), 224u);
  EXPECT_EQ(ReadLeU16(file.data() + 146), 1);  // hole 1's count
  EXPECT_EQ(224u + blockSize, file.size());
  const u32 dataSize = blockSize - 12;
  EXPECT_EQ(ReadLeU32(file.data() + 224 + dataSize), dataSize);
  EXPECT_EQ(ReadLeU32(file.data() + 224 + dataSize + 4), 0u);
  EXPECT_EQ(ReadLeU32(file.data() + 224 + dataSize + 8), 0u);
  // The stored shot: header then the recorded block.
  const std::vector<u8> shot(file.begin() + 224, file.begin() + 224 + dataSize);
  EXPECT_EQ(ReadLeU16(shot.data()), 769);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(shot.data() + 34)).substr(0, 20),
            std::string(CrsGetCourseName(0)).substr(0, 20));
  EXPECT_EQ(ReadLeU16(shot.data() + 54), CrsGetCurrentCourse());
  EXPECT_EQ(shot[75], 1);
  EXPECT_EQ(shot[76], club);
  EXPECT_TRUE(Same(PosAt(shot, 77), tee_));
  EXPECT_EQ(ReadLeU16(shot.data() + 91), 0x8003);  // on the tee
  EXPECT_EQ(shot[105], 1);  // the stroke count a hole starts with: the stroke being played
  EXPECT_EQ(ReadLeU16(shot.data() + 133 + 80), 514);
  // The distances: start and rest to the pin, and the shot's length in three dimensions.
  WorldPos pin{};
  CrsGetPinPos(&pin);
  auto metres = [](i32 a, i32 b) { return (a - b) / 65536.0; };
  const f64 length = std::sqrt(std::pow(metres(rest_.x, tee_.x), 2) + std::pow(metres(rest_.y, tee_.y), 2) +
                               std::pow(metres(rest_.z, tee_.z), 2));
  EXPECT_NEAR(ReadLeI32(shot.data() + 71) / 65536.0, length, 0.01);
  EXPECT_EQ(ReadLeI32(shot.data() + 63), CrsDistanceToPin(&tee_));
  EXPECT_EQ(ReadLeI32(shot.data() + 67), CrsDistanceToPin(&rest_));
  // Read back: the same kind, and in position mode the start.
  u32 kind = 99;
  ASSERT_EQ(SavReadShot(0, 1, 1, &kind, kSavReadPosition), kErrNone);
  EXPECT_EQ(kind, 0u);
  const WorldPos start = SavGetReadPosition();
  EXPECT_TRUE(Same(start, tee_));
}

// A replay under penalty leaves the shot as kind 2 and a data-less kind-10 entry after it.
TEST_F(StoredShots, AReplayUnderPenaltyLeavesKinds2And10) {
  PlayTeeShot(0.6);
  GamReplayUnderPenalty();
  const std::vector<u8> file = ReadAll("SAVED/TEMP/PLR00000.TMP");
  ASSERT_EQ(ReadLeU16(file.data() + 146), 2);
  const u32 end = static_cast<u32>(file.size());
  EXPECT_EQ(ReadLeU32(file.data() + end - 24 + 8), 2u);
  EXPECT_EQ(ReadLeU32(file.data() + end - 12), 0u);  // size 0
  EXPECT_EQ(ReadLeU32(file.data() + end - 12 + 8), 10u);
  u32 kind = 0;
  EXPECT_EQ(SavReadShot(0, 1, 2, &kind), kErrNone);
  EXPECT_EQ(kind, 10u);
  EXPECT_EQ(SavReadShot(0, 1, 3, &kind), kErrIncompatibleFile);  // beyond the count
  EXPECT_EQ(SavReadShot(0, 2, 1, &kind), kErrSavedShotReload);   // no shot in hole 2
}

// Saved shots take the first free number, four digits wide; a gap is filled first. Loading
// number 0 reads SHOT0001.REC and puts the player's ball, lie and club back where the shot
// started, with the swing and flight loaded to show the same rest.
TEST_F(StoredShots, SavedShotsAreNumberedFromOneAndReplayFromTheirStart) {
  PlayTeeShot(0.6);
  const u8 club = PlrGetClub();
  EXPECT_EQ(GamWriteSavedShot(), 0);
  EXPECT_EQ(GamWriteSavedShot(), 0);
  EXPECT_TRUE(fsys::exists("SAVED/SHOTS/SHOT0001.REC"));
  EXPECT_TRUE(fsys::exists("SAVED/SHOTS/SHOT0002.REC"));
  const std::vector<u8> first = ReadAll("SAVED/SHOTS/SHOT0001.REC");
  fsys::remove("SAVED/SHOTS/SHOT0001.REC");
  EXPECT_EQ(GamWriteSavedShot(), 0);
  EXPECT_TRUE(fsys::exists("SAVED/SHOTS/SHOT0001.REC"));
  EXPECT_FALSE(fsys::exists("SAVED/SHOTS/SHOT0003.REC"));
  EXPECT_EQ(ReadLeU16(first.data()), 769);

  // Move the ball away and change the club, then load the shot.
  GamContinueShot();
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  PlrSetClub(static_cast<u8>(club == 1 ? 2 : 1));
  EXPECT_EQ(GamLoadSavedShot(0, 0), 0);
  EXPECT_EQ(GamGetLastSavedShotResult(), kErrNone);
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  EXPECT_TRUE(Same(ball, tee_));
  EXPECT_EQ(PlrGetLie(), 0x8003);
  EXPECT_EQ(PlrGetClub(), club);
  WorldPos recorded{};
  ASSERT_EQ(MouGetRecordedRest(&recorded), 1);
  EXPECT_TRUE(Same(recorded, rest_));
  EXPECT_EQ(GamGetLastShotHeader().hole, 1);
  // A missing number: nothing read.
  EXPECT_EQ(GamLoadSavedShot(0, 40), 0);
  EXPECT_EQ(GamGetLastSavedShotResult(), kErrOpenFile);
}

// A saved shot of another hole or course is refused with 83 and changes nothing.
TEST_F(StoredShots, AShotOfAnotherHoleOrCourseIsRefused) {
  PlayTeeShot(0.6);
  GamWriteSavedShot();
  const std::vector<u8> good = ReadAll("SAVED/SHOTS/SHOT0001.REC");
  const struct {
    std::size_t at;
    u8 value;
  } cases[] = {{75, 2}, {54, static_cast<u8>(good[54] + 1)}, {0, 0}};  // hole, course, magic
  GamContinueShot();
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  WorldPos before{};
  PlrGetBallPosition(&before);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    std::vector<u8> bad = good;
    bad[c.at] = c.value;
    WriteAll("SAVED/SHOTS/SHOT0001.REC", bad);
    GamLoadSavedShot(1, 0);
    EXPECT_EQ(GamGetLastSavedShotResult(), kErrSavedShotReload);
    WorldPos now{};
    PlrGetBallPosition(&now);
    EXPECT_TRUE(Same(now, before));
  }
}

// Stored shots cut at every length and garbled: the saved-shot reader and the temporary file's
// reader give 83 or 90 (or 0 when the garbling left a readable shot), never a crash, and a
// refused shot leaves the ball where it was.
TEST_F(StoredShots, CutAndGarbledShotsGiveAClearError) {
  PlayTeeShot(0.6);
  GamWriteSavedShot();
  const std::vector<u8> good = ReadAll("SAVED/SHOTS/SHOT0001.REC");
  WorldPos before{};
  PlrGetBallPosition(&before);
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    WriteAll("SAVED/SHOTS/SHOT0001.REC", std::vector<u8>(good.begin(), good.begin() + cut));
    GamLoadSavedShot(0, 0);
    const ErrorCode e = GamGetLastSavedShotResult();
    EXPECT_TRUE(e == kErrSavedShotReload || e == kErrIncompatibleFile) << cut << " gave " << e;
    WorldPos now{};
    PlrGetBallPosition(&now);
    ASSERT_TRUE(Same(now, before)) << cut;
  }
  std::mt19937 random(29);
  for (int copy = 0; copy < 300; ++copy) {
    std::vector<u8> bad = good;
    for (int n = 0; n < 6; ++n) bad[random() % bad.size()] = static_cast<u8>(random());
    WriteAll("SAVED/SHOTS/SHOT0001.REC", bad);
    GamLoadSavedShot(0, 0);
    const ErrorCode e = GamGetLastSavedShotResult();
    EXPECT_TRUE(e == kErrNone || e == kErrSavedShotReload || e == kErrIncompatibleFile) << copy;
    PlrSetBallPosition(&before);
  }
}

// The other entries: a data-less kind 3 and a dropback value of kind 5 read back as written.
TEST_F(StoredShots, EntriesWithoutAShotReadBackTheirKindAndValue) {
  ASSERT_EQ(GamStartRound(), 0);
  ASSERT_EQ(SavWriteShot(0, 4, 3), kErrNone);
  ASSERT_EQ(SavWriteDropbackValue(0, 4, 0x0203), kErrNone);
  u32 kind = 0;
  ASSERT_EQ(SavReadShot(0, 4, 1, &kind), kErrNone);
  EXPECT_EQ(kind, 3u);
  ASSERT_EQ(SavReadShot(0, 4, 2, &kind), kErrNone);
  EXPECT_EQ(kind, 5u);
  EXPECT_EQ(SavGetDropbackValue(), 0x0203);
  EXPECT_EQ(SavWriteShot(0, 4, 5), kErrIncompatibleFile);  // a value goes through its own writer
}

// ---- the dropback ----------------------------------------------------------------------------------

// The line of the drop, worked by hand: one yard is 0.9144 m = 59926 in 16.16; a pin 30 m
// across and 40 m along (50 m away) gives (0.6, 0.8) of a yard; a pin 0.5 m across and along
// (0.71 m away) 59926 / sqrt 2 = 42374.08 each way, truncated; a ball 0.22 m short of the pin
// (14417 in 16.16) the whole yard towards it, so that its drop goes back from the hole, not
// across it; a ball on the pin has no line and takes +z. A point's step is its distance in
// yards rounded to the nearest.
TEST(DropLine, StepsAreYardsTowardThePinRounded) {
  const WorldPos base{0, 0, 0};
  const struct {
    WorldPos pin;
    DrpStep step;
  } lines[] = {{{0, 0, 100 << 16}, {0, 59926}},
               {{30 << 16, 0, 40 << 16}, {35955, 47940}},
               {{-(20 << 16), 0, 0}, {-59926, 0}},
               {{32768, 0, 32768}, {42374, 42374}},
               {{0, 0, -14417}, {0, -59926}},
               {{0, 0, 0}, {0, 59926}}};
  for (const auto& l : lines) {
    const DrpStep d = DrpStepToward(base, l.pin);
    EXPECT_EQ(d.x, l.step.x) << l.pin.x;
    EXPECT_EQ(d.z, l.step.z) << l.pin.x;
  }
  const std::pair<i32, u32> distances[] = {{0, 0},          {29962, 0},          {29963, 1},
                                           {59926, 1},      {2 * 59926 + 29962, 2}, {2 * 59926 + 29963, 3},
                                           {1000 * 59926, 1000}};
  for (const auto& [d, step] : distances) {
    EXPECT_EQ(DrpStepOf(base, WorldPos{0, 0, d}), step) << d;
    EXPECT_EQ(DrpStepOf(base, WorldPos{d, 0, 0}), step) << d;
  }
}

// Legality by step from the base, for the searches: the steps in g_legalSteps are legal.
std::vector<u32> g_legalSteps;
u32 g_highestAsked = 0;
u16 LegalBySteps(const WorldPos* point, u16* photo) {
  const u32 step = DrpStepOf(DrpGetBase(), *point);
  g_highestAsked = std::max(g_highestAsked, step);
  *photo = 1;
  return std::find(g_legalSteps.begin(), g_legalSteps.end(), step) != g_legalSteps.end() ? 1 : 0;
}
u32 g_repaints = 0;
void CountRepaint() { ++g_repaints; }
// Every point is legal, shown in the photograph the game itself chooses for it: a fixed number
// would show the ball only where that photograph happens to look (the ball off its picture
// stops the game), and the hole's photographs are numbered from the green back to the tee.
u16 AllLegal(const WorldPos* point, u16* photo) {
  return PhoFindForPosition(point, photo, kPhoKindOrdinary, static_cast<u8>(BorderGetSurfaceCode(point) & 0xFF)) == kErrNone ? 1 : 0;
}

class Dropback : public StoredShots {
 protected:
  void SetUp() override {
    StoredShots::SetUp();
    DrpSetRepaintForTests(CountRepaint);
  }
  void TearDown() override {
    DrpSetLegalityForTests(nullptr);
    DrpSetRepaintForTests(nullptr);
    StoredShots::TearDown();
  }
  // The first player addresses on the tee with `strokes` on the hole.
  void OnTheTee(u16 strokes) {
    ASSERT_EQ(GamStartRound(), 0);
    for (u16 slot = 0; slot < 2; ++slot) PlrGetSlotRecord(slot)->statisticsOff = 1;
    PlrSetStrokes(strokes);
    PlrGetBallPosition(&tee_);
  }
};

// With one stroke and the check no drop is offered; with two a drop is, from the ball, along
// the line away from the pin.
TEST_F(Dropback, TheCheckWantsAStrokePlayedAndTheLineRunsFromThePin) {
  DrpSetLegalityForTests(AllLegal);
  OnTheTee(1);
  EXPECT_EQ(DrpStartDropBack(1, 1), 0u);
  PlrSetStrokes(2);
  EXPECT_EQ(DrpStartDropBack(1, 1), 1u);
  EXPECT_TRUE(Same(DrpGetBase(), tee_));
  WorldPos pin{};
  CrsGetPinPos(&pin);
  const DrpStep d = DrpStepToward(tee_, pin);
  EXPECT_EQ(DrpGetStep().x, d.x);
  EXPECT_EQ(DrpGetStep().z, d.z);
  // Only testing: the ball stays.
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  EXPECT_TRUE(Same(ball, tee_));
}

// The searches: backward the nearest legal step behind, forward the nearest toward the hole
// (never step 0); a search that finds nothing stops at step 1000, and while its flag stays set
// no search goes past the step it began from.
TEST_F(Dropback, SearchesStopAtAThousandAndThenAtTheirLimit) {
  DrpSetLegalityForTests(LegalBySteps);
  OnTheTee(2);
  g_legalSteps = {3, 7};
  ASSERT_EQ(DrpStartDropBack(1, 1), 1u);
  WorldPos found{};
  u16 photo = 0;
  const WorldPos at5 = DrpPointOfStep(5);
  ASSERT_EQ(DrpFindBackward(&at5, &found, &photo), 1);
  EXPECT_EQ(DrpStepOf(DrpGetBase(), found), 7u);
  ASSERT_EQ(DrpFindForward(&at5, &found, &photo), 1);
  EXPECT_EQ(DrpStepOf(DrpGetBase(), found), 3u);
  const WorldPos at3 = DrpPointOfStep(3);
  EXPECT_EQ(DrpFindForward(&at3, &found, &photo), 0);
  // Nothing behind step 7: the search runs to 1000 and remembers where it began.
  const WorldPos at7 = DrpPointOfStep(7);
  g_highestAsked = 0;
  EXPECT_EQ(DrpFindBackward(&at7, &found, &photo), 0);
  EXPECT_EQ(g_highestAsked, 1000u);
  EXPECT_EQ(DrpIsLimitSet(), 1);
  // A legal point appears at 900: not looked for past step 7 any more.
  g_legalSteps = {3, 7, 900};
  g_highestAsked = 0;
  EXPECT_EQ(DrpFindBackward(&at5, &found, &photo), 1);
  EXPECT_EQ(DrpStepOf(DrpGetBase(), found), 7u);
  EXPECT_EQ(DrpFindBackward(&at7, &found, &photo), 0);
  EXPECT_LE(g_highestAsked, 7u);
  // A new drop clears the limit.
  g_legalSteps = {900};
  EXPECT_EQ(DrpStartDropBack(1, 1), 1u);
  EXPECT_EQ(DrpIsLimitSet(), 0);
}

// Confirming counts one stroke for the in-game drop and two for the after-shot drop, and
// records the yards moved past the first point (step - 1) as a kind-5 entry; the ball rests on
// the line that many yards behind its spot. Left and right keys do nothing; up and down move.
TEST_F(Dropback, ConfirmCountsByKindAndRecordsTheYardsMoved) {
  DrpSetLegalityForTests(AllLegal);
  const struct {
    u32 kind;
    u16 backs;
    u16 strokes;
  } cases[] = {{1, 2, 1}, {2, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    OnTheTee(2);
    DrpSetDropKind(c.kind);
    const u32 repaints = g_repaints;
    ASSERT_EQ(DrpStartDropBack(1, 0), 1u);
    EXPECT_EQ(g_repaints, repaints + 1);
    WorldPos ball{};
    PlrGetBallPosition(&ball);
    EXPECT_EQ(DrpStepOf(tee_, ball), 1u);
    for (const u16 key : {203, 205}) {
      EXPECT_EQ(DrpPanelKey(key), 1);
      WorldPos now{};
      PlrGetBallPosition(&now);
      EXPECT_TRUE(Same(now, ball));
    }
    DrpPanelKey(208);
    DrpPanelKey(200);  // one back and one forward again
    for (u16 n = 0; n < c.backs; ++n) EXPECT_EQ(DrpMoveBall(1), 1);
    PlrGetBallPosition(&ball);
    const u32 yards = 1u + c.backs;
    EXPECT_EQ(DrpStepOf(tee_, ball), yards);
    // On the line from the pin through the spot: the point of that step.
    const WorldPos expected = DrpPointOfStep(yards);
    EXPECT_EQ(ball.x, expected.x);
    EXPECT_EQ(ball.z, expected.z);
    const u16 player = PlrGetCurrentPlayer();
    DrpConfirm();
    ASSERT_EQ(PlrSetCurrentPlayer(player, 1), 0);
    EXPECT_EQ(PlrGetStrokes(), 2 + c.strokes);
    u32 kind = 0;
    ASSERT_EQ(SavReadShot(player, 1, 1, &kind), kErrNone);
    EXPECT_EQ(kind, 5u);
    EXPECT_EQ(SavGetDropbackValue(), yards - 1);
    fsys::remove("SAVED/TEMP/PLR00000.TMP");
    fsys::remove("SAVED/TEMP/PLR00001.TMP");
  }
}

// The arrow keys of the drop panel as a player presses them: the after-shot panel's drop
// button had the keys (the window under the pointer) and went with the panel, leaving them to
// the root window, which no screen hears. Once the drop panel is up the keys act at once,
// without the pointer moving first; worked from the rules with every point legal: down one
// yard away from the pin, up one yard toward it, left and right nothing. Once the panel is
// hidden its keys move nothing.
TEST_F(Dropback, TheArrowKeysMoveTheBallAsSoonAsTheAfterShotDropOpens) {
  DrpSetLegalityForTests(AllLegal);
  OnTheTee(2);
  GamRegisterClasses();
  const WinHandle play = WinGetWinHandleFromWindowID(200);
  ASSERT_EQ(DrpCreateDropBackWindows(play), kErrNone);
  WinHandle dropButton = 0;
  ASSERT_EQ(WinCreateWindow(&dropButton, 296, 2, kWsEnabled, 248, 181, 64, 20, play, 0), 0);
  WinSetFocusWindow(dropButton);
  WinDestroyWindow(&dropButton);
  ASSERT_EQ(WinGetInputWindow(), kWinRootHandle);
  DrpSetDropKind(2);
  ASSERT_EQ(DrpStartDropBack(1, 0), 1u);
  const struct {
    u16 key;
    u32 step;  // of the ball after the key, from one yard behind the spot
  } cases[] = {{208, 2}, {208, 3}, {200, 2}, {203, 2}, {205, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    WinSendMessage(WinGetInputWindow(), kWmChar, c.key, 0);
    WorldPos ball{};
    PlrGetBallPosition(&ball);
    EXPECT_EQ(DrpStepOf(tee_, ball), c.step);
  }
  DrpConfirm();
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  WorldPos dropped{};
  PlrGetBallPosition(&dropped);
  for (const u16 key : {208, 200}) {
    WinSendMessage(WinGetInputWindow(), kWmChar, key, 0);
    WinSendMessageToWindowID(kDrpCancel, kWmChar, key, 0);
  }
  WorldPos now{};
  PlrGetBallPosition(&now);
  EXPECT_TRUE(Same(now, dropped));
  fsys::remove("SAVED/TEMP/PLR00000.TMP");
  fsys::remove("SAVED/TEMP/PLR00001.TMP");
}

// Cancelling the in-game drop puts the ball back where it was, without a stroke.
TEST_F(Dropback, CancelPutsTheBallBack) {
  DrpSetLegalityForTests(AllLegal);
  OnTheTee(2);
  DrpSetDropKind(1);
  ASSERT_EQ(DrpStartDropBack(1, 0), 1u);
  DrpMoveBall(1);
  DrpPanelKey(27);
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  EXPECT_TRUE(Same(ball, tee_));
  EXPECT_EQ(PlrGetStrokes(), 2);
  EXPECT_EQ(PlrGetLie(), 0x8003);
}

// ---- replays ------------------------------------------------------------------------------------

// A saved shot replayed as a one-player round: the header's player alone in the table, the
// saved-shot format 830, the ball where the shot started with the strokes it had, and the
// swing button's click waiting 100 ms.
TEST_F(StoredShots, ASavedShotReplaysAsAOnePlayerRound) {
  PlayTeeShot(0.6);
  MatchSetOption(8, 14);
  ASSERT_EQ(GamWriteSavedShot(), 0);
  ShotHeader header;
  ASSERT_EQ(DecodeShotHeader(ReadAll("SAVED/SHOTS/SHOT0001.REC"), &header), kErrNone);
  EXPECT_EQ(header.windSlider, 14);
  PlrClearAll(1);
  MatchSetOption(8, 2);
  WinRemoveDelayedMessages(32767, 32767);
  EXPECT_EQ(GamPlaySavedShot(0, header), 0);
  EXPECT_EQ(GamGetLastSavedShotResult(), kErrNone);
  EXPECT_EQ(PlrGetNumPlayers(), 1);
  EXPECT_EQ(GamIsSavedShotPlayback(), 1);
  EXPECT_EQ(MatchGetOption(0), 830u);
  EXPECT_EQ(MatchGetOption(8), 14u);
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  EXPECT_TRUE(Same(ball, tee_));
  EXPECT_EQ(PlrGetStrokes(), header.strokesBefore);
  char name[kPlrNameSize];
  PlrGetCurrentPlayerName(name, 0);
  EXPECT_STREQ(name, header.playerName.data());
  EXPECT_EQ(WinCountDelayedMessages(), 1);
  GamSetSavedShotPlayback(0);
  MatchSetOption(0, 0);
}

// A recorded-round player's temporary file is made again from its round file.
TEST_F(StoredShots, TheRecordedRoundsShotFileIsMadeAgain) {
  PlayTeeShot(0.6);
  GamContinueShot();
  ASSERT_EQ(PlrSetCurrentPlayer(0, 1), 0);
  ASSERT_EQ(SavSaveRound(), kErrNone);
  const std::vector<u8> temp = ReadAll("SAVED/TEMP/PLR00000.TMP");
  fsys::remove("SAVED/TEMP/PLR00000.TMP");
  GamClearPlayerSlotTable();
  GamGetPlayerSlotTable()[0] = {1, static_cast<i16>(SavGetLastSavedRound())};
  EXPECT_EQ(GamRecreateRecordedRound(), 0);
  EXPECT_EQ(ReadAll("SAVED/TEMP/PLR00000.TMP"), temp);
  GamClearPlayerSlotTable();
}

// A game saved after hole 1 and read back whole is taken up where it stopped: the same two
// players with their hole-1 scores and stored shot, the saved options, the demo course (3) and
// the next hole in play, which with every hole in play is hole 2; both players stand on its tee
// (stroke 1, lie class 0) and slot 0's shot file of hole 1 is back as it was saved.
TEST_F(StoredShots, ALoadedGameIsTakenUpAtTheNextHole) {
  PlayTeeShot(0.6);
  GamContinueShot();
  const std::vector<u8> temp = ReadAll("SAVED/TEMP/PLR00000.TMP");
  const i8 scores[2] = {5, 4};
  const char* const names[2] = {"Ann Example", "Bob Sample"};
  for (u16 slot = 0; slot < 2; ++slot) {
    PlrGetSlotRecord(slot)->holeStrokes[0] = scores[slot];
    std::strcpy(PlrGetSlotRecord(slot)->details.name.data(), names[slot]);
  }
  MatchSetOption(8, 5);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  GameRecord record;
  SavFillGameRecord(&record);
  ASSERT_EQ(SavSaveGame(0, &record), kErrNone);

  // Everything goes: the table, the options, the hole, the shot files.
  PlrClearAll(1);
  MatchResetSettings();
  ASSERT_NE(MatchGetOption(8), 5u);
  CrsSetCurrentHole(9);
  SavDeleteTempShotFiles();
  ASSERT_FALSE(fsys::exists("SAVED/TEMP/PLR00000.TMP"));

  GameRecord loaded;
  ASSERT_EQ(SavReadSavedGame(0, &loaded, 1), kErrNone);
  ASSERT_EQ(SavApplyLoadedGame(loaded), 1);
  EXPECT_EQ(CrsGetCurrentCourse(), 3);
  EXPECT_EQ(CrsGetCurrentHole(), 2);
  EXPECT_EQ(MatchGetOption(8), 5u);
  ASSERT_EQ(PlrGetNumPlayers(), 2);
  for (u16 slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    const PlayerRecord& r = *PlrGetSlotRecord(slot);
    EXPECT_EQ(std::string(r.details.name.data()), names[slot]);
    EXPECT_EQ(r.holeStrokes[0], scores[slot]);
    EXPECT_EQ(r.holeWord & 31, 2);
    EXPECT_EQ(r.strokes, 1);
    EXPECT_EQ((r.lie >> 8) & 0x7F, 0);
  }
  EXPECT_EQ(ReadAll("SAVED/TEMP/PLR00000.TMP"), temp);
}

}  // namespace

namespace {

// The wind a stored shot was played in comes from its swing header's wind state (seven words at
// the block's offset 48; the current speed is the sixth, 16.16 metres a second), in miles per
// hour as the play screen shows it (x 2.236936292): 237307 is the 8.1 mph of the wind slider at
// 27 (27 x 30 / 100 mph x 0.44704, truncated to 16.16), which reads 8.09999 mph; 65536 is
// 1 m/s, 2.236936 mph; still air reads 0. Bytes that hold no swing header after the shot header
// (short, or not a shot) give no wind, never a read past their end.
TEST(StoredShotWind, TheSwingHeadersCurrentSpeedInMilesPerHour) {
  const auto stored = [](u32 speed, std::size_t blockBytes) {
    std::vector<u8> bytes(kShotHeaderSize + blockBytes, 0);
    ShotHeader header;
    header.hole = 3;
    EncodeShotHeader(header, std::span<u8, kShotHeaderSize>(bytes.data(), kShotHeaderSize));
    if (blockBytes >= kMouHeaderSize) {
      MouSwingHeader swing;
      swing.wind = {12345, 0, 0, 20, 100, speed, 0};
      MouEncodeHeader(swing, std::span<u8, kMouHeaderSize>(bytes.data() + kShotHeaderSize, kMouHeaderSize));
    }
    return bytes;
  };
  struct Case {
    u32 speed;
    f64 mph;
  } cases[] = {{237307, 8.09999}, {65536, 2.236936}, {0, 0.0}};
  for (const Case& c : cases) {
    f64 mph = -1;
    ASSERT_TRUE(GamStoredShotWindMph(stored(c.speed, 120), &mph)) << c.speed;
    EXPECT_NEAR(mph, c.mph, 0.00001) << c.speed;
  }
  f64 mph = -1;
  EXPECT_FALSE(GamStoredShotWindMph(stored(237307, 87), &mph));
  EXPECT_FALSE(GamStoredShotWindMph(std::vector<u8>(kShotHeaderSize - 1, 0), &mph));
  EXPECT_FALSE(GamStoredShotWindMph({}, &mph));
  std::vector<u8> notAShot = stored(237307, 120);
  notAShot[0] = 0;  // the magic
  EXPECT_FALSE(GamStoredShotWindMph(notAShot, &mph));
  EXPECT_EQ(mph, -1);
}

}  // namespace
