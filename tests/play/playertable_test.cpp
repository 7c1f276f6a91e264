// The player table: adding and removing players, the record's layout, who plays next, the
// honour, the automatic club choice and the guarded accessors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/course.h"
#include "groundfx.h"
#include "platform/system.h"
#include "sim/clubdist.h"
#include "sim/groundfx.h"
#include "sim/matchsettings.h"
#include "play/game.h"
#include "play/player.h"
#include "sim/scoring.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// World lengths are 16.16 fixed point, so one metre is 65536 units and an i32 reaches just under
// 32768 m.
constexpr i32 kMetre = 65536;

// Fixture for the player table, which is global state shared by the whole process. SetUp resets it
// and TearDown clears it, so no player carries over from one test to the next. The working
// directory is a temporary folder meanwhile.
class PlayerTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    // The memory manager outlives a single test, so it is set up only by the first fixture that
    // finds it missing.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    // With the pin at the origin, a ball's distance to the pin is simply its distance from zero,
    // which Place relies on.
    CrsGetHoleRecord()->pin = {0, 0, 0};
    PlrResetAll();
  }
  void TearDown() override {
    PlrClearAll(1);
    // folder_ is a member and is destroyed after TearDown, so the process has to step out of that
    // folder here first.
    std::filesystem::current_path(previous_);
  }

  // Adds a new human named `name`; his slot.
  static u16 Add(const char* name, u8 group = 0) {
    PlayerRecord r;
    // The null AI record is accepted only while the details buffer holds a human. For a computer
    // golfer the same call ends the program.
    PlrGetPlayerFromNewPlayer(&r, nullptr);
    std::snprintf(r.details.name.data(), r.details.name.size(), "%s", name);
    r.group = group;
    // The slot works both ways: kPlrFirstFreeSlot asks for a free one, and PlrAddPlayer writes
    // back the slot it took.
    u16 slot = kPlrFirstFreeSlot;
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
    // void.
    EXPECT_EQ(PlrAddPlayer(&r, nullptr, &slot), 0);
    return slot;
  }
  // Puts slot s at `metres` from the pin on the fairway.
  static void Place(u16 s, i32 metres, LieWord lie = 0x8104) {
    // The setters below act on the current player, so the slot is selected first. It stays
    // selected on return, and callers such as the club test depend on that.
    ASSERT_EQ(PlrSelectPlayer(s), 0);
    // The ball lies on the negative z axis: 100 metres gives z = -6553600 and a distance of 100 m
    // from the pin at the origin.
    const WorldPos ball{0, 0, -metres * kMetre};
    PlrSetBallPosition(&ball);
    // In a lie word the low byte is the surface and bits 8 to 14 are the class. The default 0x8104
    // is surface 4, class 1, with bit 15 set; 0x8D04 is the same surface with class 13, in the
    // hole.
    PlrSetLie(lie);
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// Pins the packed layout byte by byte. The 286-byte profile sits at offset 2, so its own offsets
// move by two: the name from 8 to 10, the golfer byte from 44 to 46, and the next field starts at
// 288.
TEST_F(PlayerTable, ARecordIsFourHundredAndFortyFourBytesLaidOutByField) {
  PlayerRecord r;
  r.state = 2;
  r.details.version = 514;
  std::snprintf(r.details.name.data(), 32, "Jane Doe");
  r.details.golfer = 0x85;
  r.address = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  r.group = 3;
  r.club = 11;
  r.lie = 0x8504;
  // The course sits above bit 4 and the hole in the low five bits: course 3, hole 7 is 96 + 7 =
  // 103.
  r.holeWord = (3 << 5) | 7;
  r.ball = {-1, 2, 0x7FFFFFFF};
  r.photoBefore = 0xBEEF;
  r.distanceToPin = 123456;
  r.holeStrokes[17] = -2;
  r.score = -4;
  r.teeOrder = 9;
  r.mulligansTaken = 65535;
  r.spare = 0x1234;
  std::array<u8, kPlrRecordSize> bytes{};
  PlrEncodeRecord(r, bytes);
  EXPECT_EQ(ReadLeU16(&bytes[0]), 2);
  EXPECT_EQ(ReadLeU16(&bytes[2]), 514);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[10]), "Jane Doe");
  EXPECT_EQ(bytes[46], 0x85);
  EXPECT_EQ(bytes[288], 1);
  EXPECT_EQ(bytes[297], 10);
  EXPECT_EQ(bytes[298], 3);
  EXPECT_EQ(bytes[302], 11);
  EXPECT_EQ(ReadLeU16(&bytes[304]), 0x8504);
  EXPECT_EQ(ReadLeU16(&bytes[310]), (3 << 5) | 7);
  EXPECT_EQ(ReadLeI32(&bytes[314]), -1);
  EXPECT_EQ(ReadLeI32(&bytes[322]), 0x7FFFFFFF);
  EXPECT_EQ(ReadLeU16(&bytes[345]), 0xBEEF);  // unaligned, as packed
  EXPECT_EQ(ReadLeI32(&bytes[349]), 123456);
  // One signed byte per hole: hole 18 is at 372, so the strokes begin at 355.
  EXPECT_EQ(static_cast<i8>(bytes[372]), -2);
  EXPECT_EQ(ReadLeI16(&bytes[391]), -4);
  EXPECT_EQ(ReadLeU16(&bytes[395]), 9);
  EXPECT_EQ(ReadLeU16(&bytes[400]), 65535);
  EXPECT_EQ(ReadLeU16(&bytes[402]), 0x1234);
  for (u32 i = 404; i < kPlrRecordSize; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // Decoding and encoding again must give identical bytes, which also covers fields set above but
  // not checked by offset, provided both directions carry them.
  std::array<u8, kPlrRecordSize> again{};
  PlrEncodeRecord(PlrDecodeRecord(bytes), again);
  EXPECT_EQ(again, bytes);
}

TEST_F(PlayerTable, AddingMarksTheGolferByteAndPutsThePlayerInTheHole) {
  PlayerRecord r;
  PlrGetPlayerFromNewPlayer(&r, nullptr);
  // Flag bit 0 decides the golfer byte's top bit: clear turns 5 into 0x85, while set, as for the
  // second player below, leaves 0x05.
  r.details.flags = 0x06;  // bit 0 clear
  r.details.golfer = 5;
  r.lie = 0x8104;
  r.statisticsOff = 1;
  u16 slot = kPlrFirstFreeSlot;
  ASSERT_EQ(PlrAddPlayer(&r, nullptr, &slot), 0);
  EXPECT_EQ(slot, 0);
  const PlayerRecord in = PlrGetPlayerRecord(0);
  EXPECT_EQ(in.details.golfer, 0x85);
  EXPECT_EQ(in.lie, 0x8D04);  // class 13, bit 15 and the surface kept
  EXPECT_EQ(in.state, 1);
  // The incoming 1 is discarded: a player enters the table with statistics on.
  EXPECT_EQ(in.statisticsOff, 0);
  EXPECT_NE(in.commentary, 0);
  EXPECT_EQ(MemGetSizeofMemoryBlock(in.commentary), kPlrCommentaryRecordSize);
  r.details.flags = 0x07;
  // A state that is already set is kept; the first player, added with the record's default, came
  // out as 1.
  r.state = 2;
  slot = kPlrFirstFreeSlot;
  ASSERT_EQ(PlrAddPlayer(&r, nullptr, &slot), 0);
  EXPECT_EQ(PlrGetPlayerRecord(1).details.golfer, 0x05);
  EXPECT_EQ(PlrGetPlayerRecord(1).state, 2);
  // Not chosen until a hole starts.
  u16 next = 0;
  // Both players were given lie class 13 on being added, so there is nobody left to play.
  PlrChooseNextPlayer(&next);
  EXPECT_EQ(next, kPlrNoSlot);
  EXPECT_EQ(PlrAllHoledOut(), 1);
}

TEST_F(PlayerTable, TheSixtyFifthPlayerIsRefusedAndCompactionKeepsTheOrder) {
  for (int i = 0; i < 64; ++i) Add(("P" + std::to_string(i)).c_str());
  EXPECT_EQ(PlrGetNumPlayers(), 64);
  PlayerRecord r;
  PlrGetPlayerFromNewPlayer(&r, nullptr);
  u16 slot = kPlrFirstFreeSlot;
  EXPECT_EQ(PlrAddPlayer(&r, nullptr, &slot), kErrTooManyPlayers);
  // A refusal overwrites the slot with 0, which is also a valid slot, so a caller must go by the
  // error code and not by the slot.
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(PlrGetNumPlayers(), 64);
  EXPECT_EQ(PlrSetPlayerRecord(64, &r), kErrTooManyPlayers);
  PlrClearAll(1);
  Add("A");
  Add("B");
  Add("C");
  ASSERT_EQ(PlrSelectPlayer(1), 0);
  // Removing B leaves a gap: C stays in slot 2, so player number 2 is found at index 2. Only
  // PlrCompactTable closes the gap and moves C to slot 1.
  PlrRemoveCurrentPlayer();
  EXPECT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(PlrGetIndexFromNumber(2), 2);
  PlrCompactTable();
  EXPECT_STREQ(PlrGetPlayerRecord(0).details.name.data(), "A");
  EXPECT_STREQ(PlrGetPlayerRecord(1).details.name.data(), "C");
  EXPECT_EQ(PlrGetPlayerRecord(2).state, 0);
  EXPECT_EQ(PlrGetIndexFromNumber(2), 1);
  EXPECT_EQ(PlrGetIndexFromNumber(3), kPlrNoSlot);
  // Two refusals with the same code: slot 2 is inside the table but empty after compaction, and 64
  // is the first index past its end.
  EXPECT_EQ(PlrSetCurrentPlayer(2, 0), kErrBadPlayerIndex);
  EXPECT_EQ(PlrSetCurrentPlayer(64, 0), kErrBadPlayerIndex);
  EXPECT_EQ(PlrGetCurrentPlayer(), 1);
}

TEST_F(PlayerTable, TheFarthestPlaysNextThenTheTeeOrderThenTheSlot) {
  for (const char* n : {"A", "B", "C", "D", "E"}) Add(n);
  Add("Other group", 1);
  // Numbers group 0 from 1 in slot order, so A to E get 1 to 5.
  PlrNumberTeeOrder();
  EXPECT_EQ(PlrGetPlayerRecord(5).teeOrder, 0);  // only the group on the course is numbered
  Place(0, 100);
  Place(1, 150);
  Place(2, 150);
  // D is the farthest of the group at 200 m but has holed out, so distance alone must not choose
  // him.
  Place(3, 200, 0x8D01);  // in the hole
  Place(4, 0);            // at the pin but not holed: still plays
  Place(5, 300);          // another group
  u16 next = 0;
  PlrChooseNextPlayer(&next);
  EXPECT_EQ(next, 1);  // 150 m, tee order 2 before 3
  ASSERT_EQ(PlrSelectPlayer(1), 0);
  PlayerRecord r = PlrGetPlayerRecord(2);
  // Slot 2 is now the current player, so the answer 1 below cannot come from simply keeping
  // whoever is current.
  ASSERT_EQ(PlrSelectPlayer(2), 0);
  // Equal tee orders fall to the lower slot.
  for (u16 s : {1, 2}) {
    PlayerRecord copy = PlrGetPlayerRecord(s);
    copy.teeOrder = 7;
    ASSERT_EQ(PlrSetPlayerRecord(s, &copy), 0);
  }
  PlrChooseNextPlayer(&next);
  EXPECT_EQ(next, 1);
  for (u16 s : {0, 1, 2}) Place(s, 0, 0x8D01);
  PlrChooseNextPlayer(&next);
  // E is the only one of the group still playing, at distance 0, so a zero distance has to count
  // as a candidate.
  EXPECT_EQ(next, 4);
  Place(4, 0, 0x8D01);
  PlrChooseNextPlayer(&next);
  EXPECT_EQ(next, kPlrNoSlot);
  // The player in group 1 is still 300 m out, yet the answer is 1: only the group on the course is
  // considered.
  EXPECT_EQ(PlrAllHoledOut(), 1);
  (void)r;
}

TEST_F(PlayerTable, TheLowestScoreOfTheHoleTakesTheHonourTiesKeepTheOrder) {
  for (const char* n : {"A", "B", "C"}) Add(n);
  PlrNumberTeeOrder();
  const i8 scores[] = {5, 4, 4};
  for (u16 s = 0; s < 3; ++s) {
    PlayerRecord r = PlrGetPlayerRecord(s);
    r.holeWord = 1;
    // Hole numbers start at 1 and the stroke array at 0, so hole 1 is entry 0.
    r.holeStrokes[0] = scores[s];
    ASSERT_EQ(PlrSetPlayerRecord(s, &r), 0);
  }
  // B and C tie on 4 and keep their earlier order, 2 before 3, becoming 1 and 2; A with 5 drops to
  // 3.
  PlrSetHonourOrder();
  EXPECT_EQ(PlrGetPlayerRecord(1).teeOrder, 1);
  EXPECT_EQ(PlrGetPlayerRecord(2).teeOrder, 2);
  EXPECT_EQ(PlrGetPlayerRecord(0).teeOrder, 3);
}

TEST_F(PlayerTable, TheClubIsChosenBySurfaceAndShortGame) {
  // Club n carries 250 - 10 n metres; the putter 25 m. The lie class is the fairway's, so the
  // distances are the maxima; the surface type alone picks the rule.
  std::string cfg = "ClubMaxDistances\r\n";
  // Eighteen values, from 250 m for club 0 down to 80 m for club 17; the putter follows as the
  // nineteenth.
  for (int n = 0; n < 18; ++n) cfg += std::to_string((250 - 10 * n) * kMetre) + " ";
  cfg += std::to_string(25 * kMetre) + "\r\nDistances\r\n";
  for (int k = 0; k <= 25; ++k) cfg += std::to_string(k * kMetre) + " ";
  cfg += "\r\nEnd\r\n";
  ASSERT_TRUE(MouParseClubDistances(cfg));
  ASSERT_TRUE(GndParseGroundEffectsText(MkGroundEffectsText(), nullptr));
  const u16 s = Add("A");  // bag: clubs 0, 2, 4 and 8 to 18
  struct Case {
    LieWord lie;
    i32 metres;
    u8 club;
    // Whether bit 15 of the shot setting is expected to be set.
    bool flag;
  };
  // The distance to the pin is raised by 5% before matching: 150 m becomes 157.5 m, which is 2.5 m
  // from club 9's 160 m and 7.5 m from club 10's 150 m. The surface then caps the longest club:
  // 300 m from the fairway would call for the driver, but club 2 is the limit there.
  const Case cases[] = {
      {0x8101, 150, 18, false},  // the green: the putter
      {0x8102, 150, 18, false},  // the apron: the putter
      {0x8104, 150, 9, false},   // 157.5 m: 3-iron (160 m)
      {0x8104, 300, 2, false},   // limited to the 3-wood's 230 m
      {0x8103, 300, 0, false},   // from the tee nothing limits: the driver
      {0x8108, 250, 4, false},   // sand: at most the 5-wood
      {0x8108, 40, 17, true},    // sand under 50 m: the wedge with the shot flag
      {0x8106, 250, 11, false},  // limited to club 11
      {0x8107, 250, 13, false},  // limited to club 13
      {0x8104, 40, 16, true},    // 42 m: the nearest is PW; under the short game: the flag
      {0x8104, 50, 16, false},   // 52.5 m: above 45.80 m, no flag
  };
  for (const Case& c : cases) {
    Place(s, c.metres, c.lie);
    PlrChooseClub();
    u16 setting = 0;
    // One slot serves all the cases, so an unflagged case after a flagged one also shows that bit
    // 15 does not linger.
    PlrGetShotSetting(&setting);
    EXPECT_EQ(PlrGetClub(), c.club) << std::hex << c.lie << std::dec << " " << c.metres;
    EXPECT_EQ((setting & 0x8000) != 0, c.flag) << std::hex << c.lie << std::dec << " " << c.metres;
  }
  // A player who keeps his own choice keeps it.
  PlrSetCurrentPlayerDetail(4, 1);
  // Club 5 is not in the bag and the automatic choice at this distance would be club 9, so finding
  // 5 afterwards proves that nothing was chosen.
  PlrSetClub(5);
  Place(s, 150, 0x8104);
  PlrChooseClub();
  EXPECT_EQ(PlrGetClub(), 5);
  EXPECT_EQ(PlrGetClubClass(6), 0);
  EXPECT_EQ(PlrGetClubClass(7), 1);
  EXPECT_EQ(PlrGetClubClass(17), 2);
  EXPECT_EQ(PlrGetClubClass(18), 3);
  // Clubs 0, 2 and 4 plus the eleven from 8 to 18.
  EXPECT_EQ(PlrCountClubs(0), 14);
  // Counts from 1, so the third club is 4 and the fourth is 8. PlrGetCurrentClubBagIndex below
  // counts from 0 and gives 3 for the same club 8.
  EXPECT_EQ(PlrGetNthBagClub(3), 4);
  EXPECT_EQ(PlrGetNthBagClub(4), 8);
  PlrSetClub(8);
  EXPECT_EQ(PlrGetCurrentClubBagIndex(), 3);
}

TEST_F(PlayerTable, NamesSplitAtTheFirstBlank) {
  char out[kPlrNameSize];
  const struct {
    const char* name;
    const char* first;
    const char* rest;
  } cases[] = {{"Jane Doe", "Jane", "Doe"}, {"Cher", "", "Cher"}, {"Ann Mary Lee", "Ann", "Mary Lee"}};
  // Mode 1 gives the part before the first blank, mode 2 the rest, mode 0 the whole name. A name
  // without a blank counts as all rest, leaving the first part empty.
  for (const auto& c : cases) {
    PlrClearAll(1);
    ASSERT_EQ(PlrSelectPlayer(Add(c.name)), 0);
    PlrGetCurrentPlayerName(out, 1);
    EXPECT_STREQ(out, c.first);
    PlrGetCurrentPlayerName(out, 2);
    EXPECT_STREQ(out, c.rest);
    PlrGetCurrentPlayerName(out, 0);
    EXPECT_STREQ(out, c.name);
  }
  PlrClearAll(1);
  PlrGetCurrentPlayerName(out, 1);
  EXPECT_STREQ(out, "No ");
  PlrGetCurrentPlayerName(out, 2);
  EXPECT_STREQ(out, "Player");
  PlrGetCurrentPlayerName(out, 3);
  EXPECT_STREQ(out, "No Player");
}

TEST_F(PlayerTable, TheBackTeeIsForAGroupOfGoodHumansInTheChampionshipSetting) {
  MatchResetSettings();
  MatchSetOption(1, 3);
  MatchSetOption(12, 0);
  EXPECT_EQ(PlrUseBackTee(), 0);  // nobody
  const u16 a = Add("A");
  PlayerRecord r = PlrGetPlayerRecord(a);
  // 80 is the highest handicap that still qualifies; the 81 given to B below is enough to deny the
  // back tee to the whole group.
  r.details.handicap = 80;
  ASSERT_EQ(PlrSetPlayerRecord(a, &r), 0);
  // The expected answer is worked out from the options as they read back, so it follows the values
  // the settings really hold.
  EXPECT_EQ(PlrUseBackTee(), MatchGetOption(1) == 3 && MatchGetOption(12) != 1 ? 1 : 0);
  const u16 b = Add("B");
  r = PlrGetPlayerRecord(b);
  r.details.handicap = 81;
  ASSERT_EQ(PlrSetPlayerRecord(b, &r), 0);
  EXPECT_EQ(PlrUseBackTee(), 0);
}

}  // namespace

// Runs without the fixture and needs a table with no current player. The fixture's TearDown
// provides that, since PlrClearAll(1) leaves none selected.
TEST(PlayerTableGuard, GuardedAccessorsAreFatalWithoutACurrentPlayer) {
  ::testing::FLAGS_gtest_death_test_style = "fast";
  TempFolder folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const struct {
    const char* what;
    void (*run)();
  } cases[] = {
      {"set the ball", [] {
         const WorldPos p{};
         PlrSetBallPosition(&p);
       }},
      {"toggle the shot flag", [] { PlrToggleShotSettingFlag(); }},
      {"ask the pre-shot position", [] { PlrGetPreShotPosition(nullptr); }},
  };
  for (const auto& c : cases) {
    // A message left by the previous case would be identical and could hide a case that writes
    // nothing.
    std::filesystem::remove("error.txt");
    // The body runs in a child process that must exit with code 91. The message goes to error.txt
    // and not to stderr, so the stderr pattern is empty and the parent reads the file afterwards.
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          c.run();
        },
        ::testing::ExitedWithCode(91), "")
        << c.what;
    EXPECT_EQ(ReadFile("error.txt"), "Requesting info from invalid current player!") << c.what;
  }
  std::filesystem::current_path(previous);
}

namespace {

TEST_F(PlayerTable, AShotStateIsSavedAndPutBack) {
  const u16 s = Add("A");
  Place(s, 100, 0x8104);
  PlrSetClub(9);
  PlrSaveShotState();
  WorldPos before{};
  // The answer is 1 only when a saved position exists and the ball has since left it.
  EXPECT_EQ(PlrGetPreShotPosition(&before), 0);  // the ball has not moved yet
  Place(s, 20, 0x8101);
  PlrSetClub(18);
  ASSERT_EQ(PlrGetPreShotPosition(&before), 1);
  EXPECT_EQ(before.z, -100 * kMetre);
  PlrRestoreShotState();
  WorldPos now{};
  PlrGetBallPosition(&now);
  EXPECT_EQ(now.z, -100 * kMetre);
  EXPECT_EQ(PlrGetClub(), 9);
  EXPECT_EQ(PlrGetLie(), 0x8104);
  // Once cleared, moving the ball again no longer yields a pre-shot position; with the answer 0, a
  // null output is accepted.
  PlrClearShotState();
  Place(s, 20, 0x8101);
  EXPECT_EQ(PlrGetPreShotPosition(nullptr), 0);
}

TEST_F(PlayerTable, TheBallStateComesBackWholeForTheDropback) {
  const u16 s = Add("A");
  Place(s, 100, 0x8104);
  PlrSetClub(9);
  const u16 setting = 0x3123;
  PlrSetShotSetting(&setting);
  // The aim is reached through the game's own functions and not the player's, but the stored ball
  // state has to include it.
  GamSetAimScreenX(311);
  PlrSetPhoto(17);
  PlrBallState kept;
  PlrStoreBallState(&kept);
  // Every field counts: 12 bytes of ball, lie, club, setting, aim and photograph.
  Place(s, 20, 0x8101);
  PlrSetClub(18);
  const u16 other = 0x0001;
  PlrSetShotSetting(&other);
  GamSetAimScreenX(12);
  PlrSetPhoto(3);
  PlrRestoreBallState(&kept);
  WorldPos now{};
  PlrGetBallPosition(&now);
  EXPECT_EQ(now.z, -100 * kMetre);
  // Place made this 20 m in between, so the distance must return together with the ball.
  EXPECT_EQ(PlrGetDistanceToPin(), 100 * kMetre);
  EXPECT_EQ(PlrGetLie(), 0x8104);
  EXPECT_EQ(PlrGetClub(), 9);
  u16 back = 0;
  PlrGetShotSetting(&back);
  EXPECT_EQ(back, setting);
  EXPECT_EQ(GamGetAimScreenX(), 311);
  EXPECT_EQ(PlrGetPhotoNumber(), 17);
}

TEST_F(PlayerTable, RestoringTheSwingPhotographCountsAStroke) {
  const u16 s = Add("A");
  ASSERT_EQ(PlrSelectPlayer(s), 0);
  PlrSetStrokes(2);
  PlrSetPhoto(5);
  PlrSaveSwingPhoto(5);
  PlrSetPhoto(9);  // the flight's view
  // More than a change of view: it also adds a stroke, 2 becoming 3 here, so calling it just to
  // show the photograph would alter the score.
  PlrRestoreSwingPhoto();
  EXPECT_EQ(PlrGetPhotoNumber(), 5);
  EXPECT_EQ(PlrGetSwingPhoto(), 5);
  EXPECT_EQ(PlrGetStrokes(), 3);
}

TEST_F(PlayerTable, TheGolferBoxesShareOneProjection) {
  CamInit();
  // The camera stands 2 m up and 12 m along positive z, looking at the origin, so anything well
  // beyond z = 12 m is behind it.
  const WorldPos eye{0, 2 * kMetre, 12 * kMetre};
  const WorldPos target{0, 0, 0};
  CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
  const u16 s = Add("A");
  ASSERT_EQ(PlrSelectPlayer(s), 0);
  const WorldPos ball{0, 0, 0};
  PlrSetBallPosition(&ball);
  for (const u16 right : {1, 0}) {
    // Detail 2 is the handedness, 1 for right-handed.
    PlrSetCurrentPlayerDetail(2, right);
    PlrGolferBox box2;
    PlrGolferBox box4;
    i16 x = 0;
    i32 depth = 0;
    ASSERT_EQ(PlrGetGolferBoxes(&box2, &box4, &x, &depth), 0);
    const i32 scale = box2.scale;
    // The extents are whole-number percentages of the scale; below 10 they would shrink to almost
    // nothing and the comparisons would show little.
    ASSERT_GE(scale, 10);
    // Right-handed: the swing reaches s x 1.8 to the left and s x 0.2 to the right; the stance
    // 0.6 and 0.08; left-handed the mirror image.
    const i32 back2 = scale * 180 / 100, front2 = scale * 20 / 100;
    // Multiplied before dividing, so only the final result is cut: a scale of 50 gives 30 and 4
    // here, and 90 and 10 for the swing.
    const i32 back4 = scale * 60 / 100, front4 = scale * 8 / 100;
    EXPECT_EQ(box2.left, x - (right ? back2 : front2));
    EXPECT_EQ(box2.right, x + (right ? front2 : back2));
    EXPECT_EQ(box4.left, x - (right ? back4 : front4));
    EXPECT_EQ(box4.right, x + (right ? front4 : back4));
    // The photo chooser's form at the same depth gives the same swing extent.
    i16 left = 0, rightEdge = 0, height = 0;
    ASSERT_EQ(PlrGetGolferScreenBox(&left, &rightEdge, &height, depth), 0);
    EXPECT_EQ(left, box2.left);
    EXPECT_EQ(rightEdge, box2.right);
    EXPECT_EQ(height, scale);
  }
  // A ball behind the camera does not fit.
  const WorldPos behind{0, 0, 40 * kMetre};
  PlrSetBallPosition(&behind);
  PlrGolferBox box;
  EXPECT_EQ(PlrGetGolferScreenBox(&box, 2), kErrPositionNotInPhoto);
}

}  // namespace

namespace {

TEST_F(PlayerTable, RecordsFromTheNetworkAreTakenSafelyWhateverTheirBytes) {
  // The fixed seed makes each run produce the same records, so a failing round can be repeated.
  uint32_t random = 444;
  for (int round = 0; round < 300; ++round) {
    std::array<u8, kPlrRecordSize> bytes{};
    for (u8& b : bytes) {
      random = random * 1664525u + 1013904223u;
      // Takes the top byte because the low bits of this kind of generator repeat after short
      // periods.
      b = static_cast<u8>(random >> 24);
    }
    const PlayerRecord r = PlrDecodeRecord(bytes);
    EXPECT_LT(std::strlen(r.details.name.data()), 32u);
    // Slots run from 0 to 69: the last six must be refused, and 300 rounds write each valid slot
    // at least four times, so filled slots are overwritten too.
    const u16 slot = static_cast<u16>(round % 70);
    const ErrorCode code = PlrSetPlayerRecord(slot, &r);
    ASSERT_EQ(code, slot < 64 ? 0 : kErrTooManyPlayers) << round;
    if (code == 0) {
      // The slot has a commentary record of its own, whatever handle the bytes carried.
      EXPECT_EQ(MemGetSizeofMemoryBlock(PlrGetPlayerRecord(slot).commentary), kPlrCommentaryRecordSize);
    }
  }
  EXPECT_EQ(PlrGetNumPlayers(), 64);
  u16 next = 0;
  PlrChooseNextPlayer(&next);  // whatever the records say, an answer within the table
  // kPlrNoSlot is a legal answer, as random lies and groups may leave nobody to play.
  EXPECT_LE(next, kPlrNoSlot);
}

}  // namespace
