// The score of a round, handicaps and the standings: the formats' hole values, match play's
// strokes and results, gimmes, Mulligans, concessions, the statistics written after a holed
// putt, course handicaps and new indexes, the ranking and the tournament's groups.
//
// These link the simulation alone: the players go straight into the player table with a fresh
// profile's defaults, and the game's few answers (the profiles saved, the details buffer, the
// field's saved and new computer golfers, their simulated scores) come from the tests' stand-in
// (support/tableplayers.h). What the game does around them (the handicap panel after a round,
// the players' files) is tested with the game (tests/play/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "course/course.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "sim/handicaps.h"
#include "sim/matchsettings.h"
#include "sim/playertable.h"
#include "sim/scoring.h"
#include "sim/simservices.h"
#include "sim/standings.h"
#include "support/process.h"
#include "support/tableplayers.h"
#include "support/tournament.h"

namespace {

using testsupport::ReadFile;
using testsupport::StandIn;
using testsupport::TempFolder;

constexpr i32 kOneMetre = 65536;
// A ball in play on the tee's ground (class 0, surface 3, the rest bit), where a hole starts every player.
constexpr LieWord kOnTheTee = 0x8003;

class Scoring : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    MatchResetSettings();
    MatchSetOption(1, 1);
    CrsGetHoleRecord()->pin = {0, 0, 0};
    testsupport::SetScoringCourse();
    testsupport::ClearTable();
    testsupport::InstallGameStandIn();
  }
  void TearDown() override {
    testsupport::RemoveGameStandIn();
    std::filesystem::current_path(previous_);
  }

  // A new human (or computer golfer) with a handicap index; his slot.
  static u16 Add(const char* name, i16 index = 280, u8 type = kPlrTypeHuman, u8 group = 0) {
    return testsupport::AddTablePlayer(name, index, type, group);
  }
  static PlayerRecord& Rec(u16 slot) { return *PlrGetSlotRecord(slot); }
  // The player of `slot` current, on hole `hole` with `strokes` played.
  static void OnHole(u16 slot, u16 hole, u16 strokes) {
    ASSERT_EQ(PlrSelectPlayer(slot), 0);
    Rec(slot).holeWord = static_cast<u16>((Rec(slot).holeWord & ~0x1F) | (hole & 0x1F));
    PlrSetStrokes(strokes);
  }
  // A profile's 286 bytes, as its file holds them.
  static std::string Bytes(const PlayerDetails& d) {
    std::string bytes(kPlrDetailsSize, '\0');
    PlrEncodeDetails(d, std::span<u8, kPlrDetailsSize>(reinterpret_cast<u8*>(bytes.data()), kPlrDetailsSize));
    return bytes;
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// ---- hole values -----------------------------------------------------------------------------------

TEST_F(Scoring, HoleValuesPerFormat) {
  // Worked from the rules: points = par - net + 2 in 0..10; stroke play adds net - par to the
  // running score; a handicap index of 10 tenths is a course handicap of 1, one stroke on the
  // hole of stroke index 1 (hole 1 here, but hole 2 is the par 3 of index 2, so index 20 is
  // used there: two strokes on index 1 and 2).
  struct Case {
    const char* what;
    u16 format;
    u16 handicaps;
    i16 index;
    u16 hole;
    u16 strokes;
    i16 points;
    i16 running;
  } cases[] = {
      {"points: net eagle on a par 4", 2, 1, 0, 1, 2, 4, 4},
      {"points: net 7 on a par 4 is 0, not -1", 2, 1, 0, 1, 7, 0, 0},
      {"points: net par", 2, 1, 0, 1, 4, 2, 2},
      {"points: par 3 in one with a stroke (net 0)", 2, 1, 20, 2, 1, 5, 5},
      {"points: a stroke does not count without option 11", 2, 0, 20, 2, 1, 4, 4},
      {"stroke play: a bogey", 0, 1, 0, 1, 5, 5, 1},
      {"stroke play: net par with a stroke", 0, 1, 20, 2, 4, 3, 0},
      // The lessons' format 830 lies outside the formats: it scores as stroke play.
      {"lesson format: a bogey as in stroke play", 830, 1, 0, 1, 5, 5, 1},
      {"format 8, past the last: net par with a stroke", 8, 1, 20, 2, 4, 3, 0},
  };
  for (const Case& c : cases) {
    testsupport::ClearTable();
    MatchSetOption(0, c.format);
    MatchSetOption(11, c.handicaps);
    const u16 s = Add("A", c.index);
    OnHole(s, c.hole, c.strokes);
    PlrRecordHoleScore();
    EXPECT_EQ(PlrGetHoleScore(c.hole), c.strokes) << c.what;
    EXPECT_EQ(PlrGetHolePoints(c.hole), c.points) << c.what;
    EXPECT_EQ(PlrGetTotalToPar(), c.running) << c.what;
  }
}

TEST_F(Scoring, MatchStrokesForCourseHandicapsTwelveAndFive) {
  // d = 12 - 5 = 7: one stroke on the holes of stroke index 1 to 7, none elsewhere.
  MatchSetOption(0, kFormatMatch);
  MatchSetOption(11, 1);
  const u16 high = Add("High", 120);
  const u16 low = Add("Low", 50);
  for (u16 hole = 1; hole <= 18; ++hole) {
    const i16 expected = hole <= 7 ? 1 : 0;
    PlrSelectPlayer(low);
    EXPECT_EQ(PlrGetMatchStrokes(hole), -expected) << hole;
    PlrSelectPlayer(high);
    EXPECT_EQ(PlrGetMatchStrokes(hole), expected) << hole;
  }
  MatchSetOption(11, 0);
  EXPECT_EQ(PlrGetMatchStrokes(1), 0);
}

TEST_F(Scoring, MatchHoleResultsFinalAndRunning) {
  MatchSetOption(0, kFormatMatch);
  const u16 a = Add("A");
  const u16 b = Add("B");
  // Finished hole 3: own 4 against 5 is won, 5 against 5 halved, 6 lost.
  struct Case {
    i8 own, other;
    u16 result;
  } finished[] = {{4, 5, kMatchHoleWon}, {5, 5, kMatchHoleHalved}, {6, 5, kMatchHoleLost}};
  for (const Case& c : finished) {
    Rec(a).holeStrokes[2] = c.own;
    Rec(b).holeStrokes[2] = c.other;
    OnHole(a, 1, 1);
    EXPECT_EQ(PlrGetMatchHoleResult(3, 0), c.result);
  }
  // The hole being played: the opponent not yet in the hole (status 0, no scores; his ball in
  // play, as every hole starts him on the tee).
  OnHole(b, 1, 3);
  Rec(b).lie = kOnTheTee;
  OnHole(a, 1, 2);
  EXPECT_EQ(PlrGetMatchHoleResult(1, 1), kMatchHoleWon);   // ahead, final: won
  EXPECT_EQ(PlrGetMatchHoleResult(1, 0), kMatchHoleNone);  // not final: nothing yet
  PlrSetStrokes(3);
  EXPECT_EQ(PlrGetMatchHoleResult(1, 1), kMatchHoleNone);
  // The opponent holed by playing (status 1) in 3: level is lost while running, halved final.
  Rec(b).holeStatus[0] = 1;
  EXPECT_EQ(PlrGetMatchHoleResult(1, 0), kMatchHoleLost);
  EXPECT_EQ(PlrGetMatchHoleResult(1, 1), kMatchHoleHalved);
  // Outside match play there is no result.
  MatchSetOption(0, kFormatStroke);
  EXPECT_EQ(PlrGetMatchHoleResult(1, 1), kMatchHoleNone);
}

TEST_F(Scoring, GimmesMulligansAndTheStrokeLimit) {
  const u16 s = Add("A");
  PlrSelectPlayer(s);
  // 61 cm is 39976 units (0.61 x 65536 truncated): 0.60 m (39321) is inside, 0.61 m is not.
  struct {
    u8 gimme;
    i32 distance;
    LieWord lie;
    u16 expected;
  } gimmes[] = {{61, 39321, 0x8404, 1}, {61, 39976, 0x8404, 0}, {0, 10, 0x8404, 0}, {61, 10, 0x8D01, 0}};
  for (const auto& g : gimmes) {
    Rec(s).gimme = g.gimme;
    const WorldPos ball{0, 0, -g.distance};
    BflSetBallPosition(&ball);
    BflSetLie(g.lie);
    EXPECT_EQ(PlrIsGimme(), g.expected) << static_cast<int>(g.gimme) << " " << g.distance;
  }

  Rec(s).mulligans = kPlrUnlimitedMulligans;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PlrTakeMulligan(), kPlrUnlimitedMulligans);
  EXPECT_EQ(PlrGetMulligansTaken(), 3);
  Rec(s).mulligans = 1;
  EXPECT_EQ(PlrTakeMulligan(), 0);
  EXPECT_EQ(PlrTakeMulligan(), 0);  // none left: nothing counted
  EXPECT_EQ(PlrGetMulligansTaken(), 4);

  PlrSetStrokes(48);
  for (int i = 0; i < 5; ++i) PlrCountStroke();
  EXPECT_EQ(PlrGetStrokes(), kPlrStrokeLimit);
}

TEST_F(Scoring, AMatchIsDecidedWhenTheLeadPassesTheHolesLeft) {
  const u16 s = Add("A");
  PlrSelectPlayer(s);
  struct {
    u16 left;
    i16 score;
    u16 decided;
  } cases[] = {{2, 3, 1}, {2, 2, 0}, {2, -3, 1}, {2, -2, 0}, {0, 0, 1}, {5, 0, 0}};
  for (const auto& c : cases) {
    MatchSetOption(7, c.left);
    Rec(s).score = c.score;
    EXPECT_EQ(PlrIsMatchDecided(), c.decided) << c.left << " " << c.score;
  }
}

// A match hole played out by both, as the end of a shot in the hole does it: the player's ball
// in the hole (holed, status 1, or picked up, status 0), and when that decides the hole the
// opponent's ball goes in too and both holes are recorded; else his own hole is recorded and
// the other plays on. Expected from the match rule alone: fewer strokes win the hole (+1 to the
// winner's running score, -1 to the loser's), equal strokes halve it (0 each), however the
// balls went in and whoever finished first.
TEST_F(Scoring, AMatchHoleEndingOnAPickUpScoresBothPlayers) {
  MatchSetOption(0, kFormatMatch);
  constexpr LieWord kInTheHole = 0x8D01;  // rest bit, class 13
  struct Finish {
    u16 strokes;
    bool pickedUp;
  };
  struct Case {
    const char* what;
    Finish first, second;
    u16 secondBefore;  // the second player's strokes while the first finishes
    i16 firstScore, secondScore;
  } cases[] = {
      {"holed in 6, the other picks up at 5", {6, false}, {5, true}, 4, -1, 1},
      {"holed in 5, the other picks up at 5", {5, false}, {5, true}, 4, 0, 0},
      {"holed in 6, the other holes in 5", {6, false}, {5, false}, 4, -1, 1},
      {"picked up at 6, the other holes in 5", {6, true}, {5, false}, 4, -1, 1},
      {"picked up at 5, the other picks up at 6", {5, true}, {6, true}, 4, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ClearTable();
    const u16 a = Add("A");
    const u16 b = Add("B");
    const auto finish = [&](u16 slot, const Finish& f) {
      OnHole(slot, 1, f.strokes);
      Rec(slot).lie = kInTheHole;
      PlrSetHoleStatus(f.pickedUp ? 0 : 1);
      if (PlrGetMatchHoleResult(1, 1) != kMatchHoleNone) PlrHoleOut(1);
      PlrRecordHoleScore();
    };
    OnHole(b, 1, c.secondBefore);
    Rec(b).lie = kOnTheTee;
    finish(a, c.first);
    EXPECT_EQ(Rec(a).score, 0) << "the first to finish: his hole is not decided yet";
    finish(b, c.second);
    EXPECT_EQ(Rec(a).score, c.firstScore);
    EXPECT_EQ(Rec(b).score, c.secondScore);
  }
}

TEST_F(Scoring, ConcedingPutsBothBallsInTheHole) {
  // Hole 1, par 4. The opponent stands on 2 strokes: put in the hole he has 3, raised to par 4.
  // The conceding player (no strokes received) is raised to 4 + 0 + 1 = 5.
  MatchSetOption(0, kFormatMatch);
  const u16 a = Add("A");
  const u16 b = Add("B");
  OnHole(b, 1, 2);
  Rec(b).lie = 0x8404;
  OnHole(a, 1, 3);
  PlrConcedeHole();
  EXPECT_EQ(PlrGetCurrentPlayer(), a);
  EXPECT_EQ(Rec(b).strokes, 4);
  EXPECT_EQ(Rec(b).holeStrokes[0], 4);
  EXPECT_EQ(Rec(b).score, 1);
  EXPECT_EQ((Rec(b).lie >> 8) & 0x7F, 13);
  EXPECT_EQ(Rec(b).lie & 0x8000, 0x8000);
  EXPECT_EQ(Rec(a).strokes, 5);
  EXPECT_EQ(Rec(a).holeStrokes[0], 5);
  EXPECT_EQ(Rec(a).score, -1);
  EXPECT_EQ(Rec(a).holeStatus[0], 0);
  EXPECT_EQ(Rec(b).holeStatus[0], 0);
}

TEST_F(Scoring, HolingOutTheOpponentRecordsHisHole) {
  MatchSetOption(0, kFormatStroke);
  const u16 a = Add("A");
  const u16 b = Add("B");
  OnHole(b, 1, 4);
  Rec(b).lie = 0x8404;
  OnHole(a, 1, 3);
  PlrHoleOut(1);
  EXPECT_EQ(PlrGetCurrentPlayer(), a);
  EXPECT_EQ(Rec(b).strokes, 5);
  EXPECT_EQ(Rec(b).holeStrokes[0], 5);
  EXPECT_EQ(Rec(b).score, 1);  // a bogey on the par 4
  EXPECT_EQ((Rec(b).lie >> 8) & 0x7F, 13);
  // Already in the hole: nothing is counted again, the hole is recorded once more as it stands.
  PlrHoleOut(0);
  EXPECT_EQ(Rec(a).strokes, 4);
  EXPECT_EQ((Rec(a).lie >> 8) & 0x7F, 13);
  EXPECT_EQ(Rec(a).holeStatus[0], 0);
}

TEST_F(Scoring, AHoledPuttChangesExactlyTheNamedStatistics) {
  // A saved player putts from 3 m on hole 4 (par 4, stroke index 4) on course 2 and holes it
  // for a birdie in 3. His profile's bytes before the putt are set against those of the profile
  // the game is given to save after it (its file is the game's: tests/play/).
  const u16 s = Add("Putter");
  PlayerRecord& r = Rec(s);
  r.details.fileNumber = 7;
  const std::string before = Bytes(r.details);
  OnHole(s, 4, 3);
  r.holeWord = static_cast<u16>((2 << 5) | 4);
  r.club = 18;
  r.lie = 0x8401;  // on the green
  r.tee = 1;
  r.holeStatus[3] = 1;
  r.ball = {0, 0, -3 * kOneMetre};
  const WorldPos pin{0, 0, 0};
  PlrRecordShotStatistics(&pin, 0x8D01);
  ASSERT_EQ(StandIn().saved.size(), 1u);
  EXPECT_EQ(StandIn().saved[0].fileNumber, 7);
  const std::string after = Bytes(StandIn().saved[0]);
  ASSERT_EQ(before.size(), after.size());
  std::set<u32> changed;
  for (u32 i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) changed.insert(i);
  }
  // The fields: strokes played, the best hole word of hole 4 (course 2's nibble), longest holed
  // putt and shot, birdies, putts. The hole itself (holes completed, the par-4 strokes and
  // holes) is counted when its score goes on the card, below.
  const std::vector<std::pair<u32, u32>> fields = {{134, 4}, {150, 2}, {218, 4}, {222, 4}, {230, 4}, {262, 4}};
  for (const u32 offset : changed) {
    bool inside = false;
    for (const auto& [start, size] : fields) inside |= offset >= start && offset < start + size;
    EXPECT_TRUE(inside) << "byte " << offset << " changed";
  }
  const PlayerDetails d = PlrDecodeDetails(std::span<const u8, kPlrDetailsSize>(
      reinterpret_cast<const u8*>(after.data()), kPlrDetailsSize));
  EXPECT_EQ(PlrGetStatisticLong(d, kStatHolesCompleted), 0u);
  EXPECT_EQ(PlrGetStatisticLong(d, kStatStrokesPlayed), 1u);
  EXPECT_EQ(PlrGetStatisticLong(d, kStatBirdies), 1u);
  EXPECT_EQ(PlrGetStatisticLong(d, kStatEagles), 0u);
  EXPECT_EQ(PlrGetStatisticLong(d, kStatPutts), 1u);
  EXPECT_EQ(PlrGetStatisticLong(d, kStatParStrokes + 4), 0u);
  EXPECT_EQ(PlrGetStatisticLong(d, kStatParHoles + 4), 0u);
  EXPECT_EQ(static_cast<i32>(PlrGetStatisticLong(d, kStatLongestPutt)), 3 * kOneMetre);
  EXPECT_EQ(static_cast<i32>(PlrGetStatisticLong(d, kStatLongestHoled)), 3 * kOneMetre);
  EXPECT_EQ((PlrGetStatisticWord(d, kStatBestHoles1to4 + 8) >> 4) & 0xF, 3);
  EXPECT_EQ(PlrGetStatisticWord(d, kStatBestHoles1to4 + 8) & 0xF, 0xF);  // course 1 untouched
  // The birdie in 3 on the card: one hole of par 4 finished in 3 strokes, and saved at once.
  PlrRecordHoleScore();
  ASSERT_EQ(StandIn().saved.size(), 2u);
  const PlayerDetails carded = StandIn().saved[1];
  EXPECT_EQ(PlrGetStatisticLong(carded, kStatHolesCompleted), 1u);
  EXPECT_EQ(PlrGetStatisticLong(carded, kStatParStrokes + 4), 3u);
  EXPECT_EQ(PlrGetStatisticLong(carded, kStatParHoles + 4), 1u);
}

// A hole is played once its score is on the card, however it ended: holed by play, picked up,
// decided in a match or conceded; counted once, whoever records it again. The player of the
// report: two match holes finished in 29 strokes (15 on hole 1, a par 4; 14 on hole 2, a par 3)
// and a stroke on hole 3 before he quit: 2 holes played (not 0), and his strokes per hole,
// the par averages' sums, 29 / 2.
TEST_F(Scoring, TheFinishedHolesAreCountedOnceHoweverTheyEnd) {
  MatchSetOption(0, kFormatMatch);
  constexpr LieWord kInTheHole = 0x8D01;  // rest bit, class 13
  const u16 a = Add("A");
  const u16 b = Add("B");
  // A player finishes a hole with the strokes given, holed by play or picked up; a decided hole
  // holes his opponent out (and records the opponent's hole again when he had finished).
  const auto finish = [&](u16 slot, u16 hole, u16 strokes, bool pickedUp) {
    OnHole(slot, hole, strokes);
    Rec(slot).lie = kInTheHole;
    PlrSetHoleStatus(pickedUp ? 0 : 1);
    if (PlrGetMatchHoleResult(hole, 1) != kMatchHoleNone) PlrHoleOut(1);
    PlrRecordHoleScore();
  };
  const auto holes = [&](u16 slot) { return PlrGetStatisticLong(Rec(slot).details, kStatHolesCompleted); };
  const auto strokesOnPar = [&](u16 slot, u32 par) {
    return PlrGetStatisticLong(Rec(slot).details, kStatParStrokes + 4 * (par - 3));
  };
  const auto holesOfPar = [&](u16 slot, u32 par) {
    return PlrGetStatisticLong(Rec(slot).details, kStatParHoles + 4 * (par - 3));
  };
  // Hole 1: B holes in 5 first, then A holes in 15 (the hole decided: B recorded once more).
  OnHole(a, 1, 14);
  Rec(a).lie = kOnTheTee;
  finish(b, 1, 5, false);
  finish(a, 1, 15, false);
  // Hole 2: A picks up at 14, B holes in 3.
  OnHole(b, 2, 2);
  Rec(b).lie = kOnTheTee;
  finish(a, 2, 14, true);
  finish(b, 2, 3, false);
  // Hole 3: A's first stroke, then the quit: nothing on the card, nothing counted.
  OnHole(a, 3, 2);
  EXPECT_EQ(holes(a), 2u);
  EXPECT_EQ(holes(b), 2u);
  EXPECT_EQ(strokesOnPar(a, 4), 15u);
  EXPECT_EQ(strokesOnPar(a, 3), 14u);
  EXPECT_EQ(holesOfPar(a, 4) + holesOfPar(a, 3), 2u);
  EXPECT_EQ(strokesOnPar(b, 4), 5u);
  EXPECT_EQ(strokesOnPar(b, 3), 3u);
  // Hole 4, a par 4, conceded by A with 3 strokes to B's 2: both finished (B raised to par 4,
  // A to 5), each counted once.
  OnHole(b, 4, 2);
  Rec(b).lie = 0x8404;
  OnHole(a, 4, 3);
  PlrConcedeHole();
  EXPECT_EQ(holes(a), 3u);
  EXPECT_EQ(holes(b), 3u);
  EXPECT_EQ(strokesOnPar(a, 4), 15u + 5u);
  EXPECT_EQ(strokesOnPar(b, 4), 5u + 4u);
}

// The hall of fame's strokes played are the strokes a player made. A match hole decided while he
// lies short puts his ball in the hole with one stroke more on the card (6 made, 7 written), but
// that stroke was never played: a player who made 6 and 9 on two holes, the first decided, has
// played 15 (the new player's two holes that read 16).
TEST_F(Scoring, TheStrokeGivenToHoleOutADecidedMatchHoleIsNoStrokePlayed) {
  MatchSetOption(0, kFormatMatch);
  constexpr LieWord kInTheHole = 0x8D01;  // rest bit, class 13
  const u16 a = Add("A");
  const u16 b = Add("B");
  const auto played = [&](u16 slot) { return PlrGetStatisticLong(Rec(slot).details, kStatStrokesPlayed); };
  // A has made 6 strokes (each counted as it was made) and lies on the tee's class of lie, short.
  OnHole(a, 1, 0);
  for (int stroke = 0; stroke < 6; ++stroke) PlrCountStroke();
  Rec(a).lie = kOnTheTee;
  ASSERT_EQ(played(a), 6u);
  // B holes in 3: A at 6 cannot halve, the hole is decided and A is holed out for him.
  OnHole(b, 1, 3);
  Rec(b).lie = kInTheHole;
  PlrSetHoleStatus(1);
  ASSERT_NE(PlrGetMatchHoleResult(1, 1), kMatchHoleNone);
  PlrHoleOut(1);
  PlrRecordHoleScore();
  EXPECT_EQ(Rec(a).holeStrokes[0], 7);  // the card: the 6 made and the one given
  EXPECT_EQ(played(a), 6u);             // the hall of fame: the 6 made
  // Hole 2, conceded by A with 2 strokes made to B's ball short: B is given his hole-out stroke
  // (and raised to par), A's strokes played stay as he made them.
  OnHole(b, 2, 0);
  PlrCountStroke();
  Rec(b).lie = 0x8404;
  const u32 playedByB = played(b);
  OnHole(a, 2, 0);
  PlrCountStroke();
  PlrCountStroke();
  PlrConcedeHole();
  EXPECT_EQ(played(b), playedByB);
  EXPECT_EQ(played(a), 8u);
}

// ---- handicaps ----------------------------------------------------------------------------------------

TEST_F(Scoring, CourseHandicapsAndStrokesByStrokeIndex) {
  MatchSetOption(11, 1);
  // (index / 10 x slope / 113.001 + rating - par) x 10 + 0.5, truncated, at most 364.
  struct {
    i32 slope;
    f32 rating;
    i16 index;
    i32 expected;
  } cases[] = {
      {113, 72.0f, 200, 200},   // 199.998 + 0.5
      {130, 71.5f, 100, 110},   // (11.5043 - 0.5) x 10 + 0.5 = 110.54
      {0, 72.0f, 200, 200},     // a slope of 0 counts as 113
      {113, 72.0f, 5000, 364},  // capped
      {113, 72.0f, -20, -19},   // -19.9998 + 0.5 = -19.4998, towards zero
  };
  for (const auto& c : cases) {
    testsupport::SetScoringCourse(c.slope, c.rating);
    EXPECT_EQ(HcpCourseHandicap(c.index), c.expected) << c.slope << " " << c.index;
  }
  testsupport::SetScoringCourse();
  // A course handicap of 20: two strokes on stroke index 1 and 2, one elsewhere.
  for (u8 hole = 1; hole <= 18; ++hole) EXPECT_EQ(HcpStrokesOnHole(200, hole), hole <= 2 ? 2 : 1) << +hole;
  // 0 gives none; a plus handicap (course handicap (-19 + 5) / 10 = -1) gives one back on index 1.
  for (u8 hole = 1; hole <= 18; ++hole) EXPECT_EQ(HcpStrokesOnHole(0, hole), 0);
  EXPECT_EQ(HcpStrokesOnHole(static_cast<u16>(-20), 1), -1);
  EXPECT_EQ(HcpStrokesOnHole(static_cast<u16>(-20), 2), 0);
  MatchSetOption(11, 0);
  EXPECT_EQ(HcpStrokesOnHole(200, 1), 0);
}

TEST_F(Scoring, ClampsAndKindChangesByRange) {
  struct {
    u16 kind;
    i16 value;
    i16 clamped;
  } clamps[] = {{0, 45, 200},     {0, 6000, 5000}, {0, 1000, 1000}, {1, 30, 40},  {1, 300, 220},
                {2, -6000, -5000}, {2, 100, 80},    {2, -100, -100},  {3, 100, 0}};
  for (const auto& c : clamps) EXPECT_EQ(HcpClampHandicapValue(c.kind, c.value), c.clamped) << c.kind << " " << c.value;
  struct {
    u16 from;
    i16 value;
    u16 to;
  } kinds[] = {{0, 39, 2}, {0, 40, 1}, {0, 199, 1}, {0, 200, 0}, {1, 39, 2}, {1, 220, 1},
               {1, 221, 0}, {2, 80, 2}, {2, 81, 1}, {2, 220, 1}, {2, 221, 0}, {1, 100, 1}};
  for (const auto& k : kinds) {
    PlrSetProfileOption(&StandIn().buffer, 5, k.from);
    EXPECT_EQ(HcpUpdateHandicapKind(k.value), k.to != k.from ? 1 : 0) << k.from << " " << k.value;
    EXPECT_EQ(PlrGetProfileOption(StandIn().buffer, 5), k.to) << k.from << " " << k.value;
  }
}

TEST_F(Scoring, ANewIndexFromTheHistory) {
  // 18 holes of 5 (90; the cap of 7 for index 150 leaves it), rating 72, slope 113:
  // d = 18, diff = (18 x 10848 / 113 + 5) / 10 = (1728 + 5) / 10 = 173.
  const u16 s = Add("A", 150);
  PlrSelectPlayer(s);
  PlayerRecord& r = Rec(s);
  r.holeStrokes.fill(5);
  r.holeStrokes[0] = 9;  // capped at 7: 88 + 7 = 95 ... so keep the others at 5
  EXPECT_EQ(HcpAdjustedGross(), 17 * 5 + 7);
  r.holeStrokes[0] = 5;
  const i16 history[] = {100, 120, 80, 110, 90, 130};
  for (int i = 0; i < 6; ++i) r.details.history[i] = history[i];
  r.details.roundsCounted = 6;
  // Seven rounds: weights 32768, 21845, 14564, 9709, 6473, 4315, 2877 (sum 92551) over
  // 173, 100, 120, 80, 110, 90, 130: sum of products 11852154; / 92551 = 128.06 -> 128.
  EXPECT_EQ(HcpUpdatePlayer(0), 1);
  EXPECT_EQ(r.details.handicap, 128);
  EXPECT_EQ(r.details.roundsCounted, 7);
  EXPECT_EQ(r.details.history[0], 128);
  EXPECT_EQ(r.details.history[1], 100);

  // Fewer than five rounds: one recorded (50). After this round n = 2 over 173, 50; positions 2
  // to 4 take (n + present index) = 152 with weights 14564 + 9709 + 6473 = 30746:
  // (32768 x 173 + 21845 x 50 + 30746 x 152) / 85359 = 11434506 / 85359 = 133.96 -> 134.
  r.details.handicap = 150;
  r.details.history.fill(0);
  r.details.history[0] = 50;
  r.details.roundsCounted = 1;
  EXPECT_EQ(HcpUpdatePlayer(0), 1);
  EXPECT_EQ(r.details.handicap, 134);
  // The first round ever is not written (fewer than two recorded), only shown.
  r.details.handicap = 150;
  r.details.roundsCounted = 0;
  EXPECT_EQ(HcpUpdatePlayer(0), 0);
  EXPECT_EQ(r.details.handicap, 150);
}

// ---- standings -------------------------------------------------------------------------------------------

TEST_F(Scoring, StandingsByFormat) {
  struct {
    u16 format;
    std::vector<i16> scores;
    std::vector<u32> expected;
  } cases[] = {
      {kFormatStroke, {2, -1, -1}, {1, 2, 0}},
      {kFormatPoints, {25, 30, 25}, {1, 0, 2}},
      {kFormatMatch, {-1, 1, 5}, {1, 0, 2}},
      {kFormatMatch, {1, -1, -5}, {0, 1, 2}},
      // The lessons' 830 sorts as stroke play: the lowest score leads.
      {830, {2, -1, -1}, {1, 2, 0}},
  };
  for (const auto& c : cases) {
    testsupport::ClearTable();
    MatchSetOption(0, c.format);
    for (size_t i = 0; i < c.scores.size(); ++i) Rec(Add("P")).score = c.scores[i];
    PlrSortStandings();
    for (u16 i = 0; i < c.expected.size(); ++i) EXPECT_EQ(PlrGetSortedPlayer(i), c.expected[i]) << c.format << " " << i;
  }
  // Leaders: two at -1, one of them a computer golfer.
  testsupport::ClearTable();
  MatchSetOption(0, kFormatStroke);
  Rec(Add("A")).score = 2;
  Rec(Add("B")).score = -1;
  Rec(Add("C", 0, kPlrTypeComputer)).score = -1;
  PlrSortStandings();
  u16 humans = 9;
  EXPECT_EQ(PlrCountLeaders(&humans), 2);
  EXPECT_EQ(humans, 1);
  EXPECT_EQ(PlrGetStandingsPosition(0), 2);
}

TEST_F(Scoring, TheScoreCardOrderBreaksTiesByTeeOrder) {
  MatchSetOption(0, kFormatStroke);
  const i16 scores[] = {3, -2, 3, 0};
  const u16 tee[] = {4, 3, 1, 2};
  for (int i = 0; i < 4; ++i) {
    const u16 s = Add("P");
    Rec(s).score = scores[i];
    Rec(s).teeOrder = tee[i];
  }
  const u16 expected[] = {1, 3, 2, 0};
  for (u16 p = 1; p <= 4; ++p) EXPECT_EQ(PlrGetPlayerAtPosition(p), expected[p - 1]);
  MatchSetOption(0, kFormatPoints);
  const u16 descending[] = {2, 0, 3, 1};
  for (u16 p = 1; p <= 4; ++p) EXPECT_EQ(PlrGetPlayerAtPosition(p), descending[p - 1]);
  EXPECT_EQ(PlrGetPlayerAtPosition(5), kPlrNoSlot);
}

// A tournament field of `field` players (two on the course) in groups of `size`.
class Tournament : public Scoring {
 protected:
  // Rounds left is kept by the round's start; a stored record sets it.
  static void SetRoundsLeft(u8 left) {
    testsupport::SetRoundsLeft(left);
    ASSERT_EQ(MatchGetOption(22), left);
  }
  void Build(u16 size) {
    MatchSetExtOption(24, 1);  // four rounds, a field of 64
    MatchSetExtOption(29, size);
    MatchSetExtOption(28, 2);
    Add("Me", 50);
    Add("You", 60);
    PlrBuildTournamentField();
  }
};

TEST_F(Tournament, AFieldWithoutSavedGolfersOfTheKindFillsWithNewOnes) {
  // A saved computer golfer of kind 0 exists; the wanted kind is 2, so every field golfer is new.
  PlayerRecord saved = testsupport::NewPlayer("Saved", 280, kPlrTypeComputer, 0);
  saved.details.fileNumber = 1;
  PlrSetProfileOption(&saved.details, 5, 0);
  StandIn().savedGolfers.push_back(saved);
  Build(4);
  ASSERT_EQ(PlrGetNumPlayers(), 64);
  EXPECT_EQ(MatchGetExtOption(32), 16);
  EXPECT_STREQ(Rec(0).details.name.data(), "Me");
  EXPECT_STREQ(Rec(1).details.name.data(), "You");
  for (u16 s = 2; s < 64; ++s) {
    EXPECT_EQ(Rec(s).details.type, kPlrTypeComputer) << s;
    EXPECT_EQ(Rec(s).details.fileNumber, kPlrNoFileNumber) << s;
    EXPECT_EQ(Rec(s).group, s / 4) << s;
  }
}

TEST_F(Tournament, GroupsOfFourMakeSixteenAndNeverMoreThanNineteenPlay) {
  // The simulated golfers' scores: 3 to 6 by slot and hole, a rule of the test's own.
  StandIn().holeScore = [](u16 slot, u16 hole) { return static_cast<i8>(3 + (slot + hole) % 4); };
  for (const u16 size : {4, 2}) {
    testsupport::ClearTable();
    MatchResetSettings();
    MatchSetOption(1, 1);
    for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
    MatchSaveHoles();
    MatchRestoreHolesInPlay();
    Build(size);
    const u16 groups = static_cast<u16>(MatchGetExtOption(32));
    EXPECT_EQ(groups, 64 / size);
    SetRoundsLeft(3);
    PlrStartTournamentRound();
    // Every group number appears once in the order.
    std::set<u8> seen(PlrGetGroupOrder().begin(), PlrGetGroupOrder().begin() + groups);
    EXPECT_EQ(seen.size(), groups);
    u16 most = 0;
    int calls = 0;
    while (PlrAdvanceSimulatedGroups() != 0 && calls < 200) {
      most = std::max(most, PlrGetGroupCounters().inProgress);
      ++calls;
      // The group on the course plays its holes while it is in progress.
      const StdCounters c = PlrGetGroupCounters();
      bool playing = false;
      for (u16 i = c.firstPlaying; i < c.firstPlaying + c.inProgress && i < 64; ++i) playing |= PlrGetGroupOrder()[i] == 0;
      for (u16 s = 0; s < 64 && playing; ++s) {
        if (Rec(s).group == 0) Rec(s).holeWord = static_cast<u16>(std::min(18, (Rec(s).holeWord & 0x1F) + 1));
      }
    }
    // One group starts a call and each stays 18 calls: seen after a call, once the first group
    // has finished, 17 play at most here; never above 19.
    EXPECT_LE(most, kStdMaxInProgress);
    EXPECT_EQ(most, std::min<u16>(groups, 17));
    EXPECT_EQ(PlrGetGroupCounters().finished, groups);
    // Every simulated player has played 18 holes; his score is his simulated strokes against
    // par, hole by hole (no handicap strokes in this format).
    EXPECT_EQ(Rec(63).holeWord & 0x1F, 18);
    int overPar = 0;
    for (u16 h = 1; h <= 18; ++h) {
      EXPECT_EQ(Rec(63).holeStrokes[h - 1], SimAiHoleScore(63, h)) << h;
      overPar += SimAiHoleScore(63, h) - CrsGetCourseInfo(5, h, 1);
    }
    EXPECT_EQ(Rec(63).score, overPar);
  }
}

// A tournament's first round begins as every later one does: the round's start orders the 16
// groups (each once, at random for a first round), and the card before the first hole steps
// the groups drawn ahead of the one on the course, one more starting at each step, until the
// next to start is the group on the course; the first hole's load starts it. Each step moves
// every started group a hole on, so the group at place k of the order (from 0), ahead of the
// course's group at place c, has then played c + 1 - k holes, and every later group none. Each played
// hole is the simulated score, and the running score the sum of score - par over those holes.
// The standings rank by running score, those not yet out (0) ahead of a bogey (+1) too, as
// the ranking's key (64 x score + group place) orders them. The first round used to skip the start: the order stayed all zeros, every place
// the group on the course, and after hole 1 the field stood at 0 with empty cards.
TEST_F(Tournament, TheFirstRoundOrdersTheGroupsAndTheFieldPlaysItsHoles) {
  StandIn().holeScore = [](u16 slot, u16 hole) { return static_cast<i8>(3 + (slot + hole) % 4); };
  SimGetServices().startTournamentRound = PlrStartTournamentRound;
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  Build(4);
  const u16 groups = 16;
  ASSERT_EQ(MatchGetExtOption(32), groups);
  ASSERT_EQ(MatchStartRoundHoles(1), 1u);
  const std::array<u8, 64> order = PlrGetGroupOrder();
  ASSERT_EQ(std::set<u8>(order.begin(), order.begin() + groups).size(), groups);
  const u16 courseAt = static_cast<u16>(std::find(order.begin(), order.begin() + groups, 0) - order.begin());
  int steps = 0;
  while (PlrGroupsCanAdvance() != 0 && steps < 64) {
    PlrAdvanceSimulatedGroups();
    ++steps;
  }
  EXPECT_EQ(steps, courseAt);
  PlrAdvanceSimulatedGroups();  // hole 1 loads
  const int pars[18] = {4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4};
  for (u16 s = 2; s < 64; ++s) {
    const u16 place = static_cast<u16>(std::find(order.begin(), order.begin() + groups, Rec(s).group) - order.begin());
    const int played = place < courseAt ? courseAt + 1 - place : 0;
    SCOPED_TRACE(testing::Message() << "slot " << s << " group " << int(Rec(s).group) << " starting " << place);
    EXPECT_EQ(Rec(s).holeWord & 0x1F, played);
    int toPar = 0;
    for (int h = 1; h <= 18; ++h) {
      const int strokes = h <= played ? 3 + (s + h) % 4 : 0;
      EXPECT_EQ(Rec(s).holeStrokes[h - 1], strokes) << h;
      if (h <= played) toPar += strokes - pars[h - 1];
    }
    EXPECT_EQ(Rec(s).score, toPar);
  }
  // The person's bogey on hole 1 (+1), his partner's par (0): the standings rank every
  // player by running score, whether he has played or not yet.
  Rec(0).holeStrokes[0] = 5;
  Rec(0).score = 1;
  Rec(1).holeStrokes[0] = 4;
  Rec(1).score = 0;
  PlrSortStandings();
  i16 best = 0;
  for (u16 s = 0; s < 64; ++s) best = std::min(best, Rec(s).score);
  EXPECT_EQ(Rec(static_cast<u16>(PlrGetSortedPlayer(0))).score, best);
  EXPECT_LT(PlrGetStandingsPosition(1), PlrGetStandingsPosition(0));
  for (u16 i = 1; i < 64; ++i) {
    EXPECT_LE(Rec(static_cast<u16>(PlrGetSortedPlayer(i - 1))).score, Rec(static_cast<u16>(PlrGetSortedPlayer(i))).score) << i;
  }
}

TEST_F(Tournament, GroupOrdersByRoundsLeft) {
  Build(4);
  const u16 groups = 16;
  MatchSetOption(19, 4);
  // Random (first of four rounds): the same clock gives the same order.
  std::array<std::array<u8, 64>, 2> orders;
  for (auto& order : orders) {
    const uint64_t nanos = 123456789;
    os::SetTestClock(&nanos);
    SetRoundsLeft(3);
    PlrArrangeGroups();
    order = PlrGetGroupOrder();
    os::SetTestClock(nullptr);
  }
  EXPECT_EQ(orders[0], orders[1]);
  EXPECT_EQ(std::set<u8>(orders[0].begin(), orders[0].begin() + groups).size(), groups);
  // Kept: the order reversed.
  SetRoundsLeft(2);
  PlrArrangeGroups();
  for (u16 i = 0; i < groups; ++i) EXPECT_EQ(PlrGetGroupOrder()[i], orders[0][groups - 1 - i]);
  // By standings: the course players lead at -5; the simulated ones are numbered in standings
  // order (slot 63 best, then 62 ...) and the leaders' group starts last.
  for (u16 s = 2; s < 64; ++s) Rec(s).score = static_cast<i16>(100 - s);
  Rec(0).score = -5;
  Rec(1).score = -5;
  SetRoundsLeft(1);
  PlrArrangeGroups();
  EXPECT_EQ(PlrGetGroupOrder()[groups - 1], 0);  // the leaders start last
  EXPECT_EQ(Rec(63).group, 1);
  EXPECT_EQ(Rec(60).group, 1);
  EXPECT_EQ(Rec(59).group, 2);
  EXPECT_EQ(PlrGetGroupOrder()[groups - 2], 1);
  EXPECT_EQ(Rec(0).group, 0);
}

// ---- the order block -------------------------------------------------------------------------------------

class OrderBlock : public Tournament {
 protected:
  std::string Write() {
    int f = -1;
    char name[] = "ORDER.BIN";
    EXPECT_EQ(FilOpen(&f, name, 0), kErrNone);
    EXPECT_EQ(PlrWriteTournamentOrder(f), kErrNone);
    FilClose(f);
    return ReadFile("ORDER.BIN");
  }
  ErrorCode Read(const std::string& bytes) {
    testsupport::WriteFile("IN.BIN", bytes);
    int f = -1;
    char name[] = "IN.BIN";
    EXPECT_EQ(FilOpen(&f, name, kFilRead), kErrNone);
    const ErrorCode error = PlrReadTournamentOrder(f);
    FilClose(f);
    return error;
  }
};

TEST_F(OrderBlock, RoundTripsAndRefusesBadBlocks) {
  Build(4);
  std::array<u8, 64> order{};
  for (u16 i = 0; i < 16; ++i) order[i] = static_cast<u8>((i * 7) % 16);
  PlrSetGroupOrder(order);
  PlrSetGroupCounters({3, 5, 7});
  const std::string block = Write();
  ASSERT_EQ(block.size(), 12u + 64u + 6u);
  EXPECT_EQ(ReadLeU32(reinterpret_cast<const u8*>(block.data())), 64u + 18u);
  PlrSetGroupOrder({});
  PlrSetGroupCounters({});
  EXPECT_EQ(Read(block), kErrNone);
  EXPECT_EQ(PlrGetGroupOrder(), order);
  EXPECT_EQ(PlrGetGroupCounters().inProgress, 3);
  EXPECT_EQ(PlrGetGroupCounters().firstPlaying, 5);
  EXPECT_EQ(PlrGetGroupCounters().finished, 7);
  // A longer block's extra bytes are skipped, so what follows is read from its own place.
  std::string longer = block + std::string(250, 'x');
  WriteLeU32(reinterpret_cast<u8*>(longer.data()), 64u + 18u + 250u);
  EXPECT_EQ(Read(longer + "tail"), kErrNone);

  // Cut at every length: always 90.
  for (size_t cut = 0; cut < block.size(); ++cut) EXPECT_EQ(Read(block.substr(0, cut)), kErrIncompatibleFile) << cut;
  auto garbled = [&](u32 offset, u16 value) {
    std::string b = block;
    WriteLeU16(reinterpret_cast<u8*>(b.data()) + offset, value);
    return b;
  };
  EXPECT_EQ(Read(garbled(6, 257)), kErrIncompatibleFile);   // a newer version
  EXPECT_EQ(Read(garbled(8, 65)), kErrIncompatibleFile);    // more players than the order holds
  EXPECT_EQ(Read(garbled(8, 65535)), kErrIncompatibleFile);
  EXPECT_EQ(Read(garbled(0, 10)), kErrIncompatibleFile);    // a size that does not fit n
  // Random garbage never crashes.
  std::string noise = block;
  for (int round = 0; round < 200; ++round) {
    for (char& c : noise) c = static_cast<char>(c * 31 + round * 7 + 3);
    const ErrorCode e = Read(noise);
    EXPECT_TRUE(e == kErrNone || e == kErrIncompatibleFile);
  }
}

}  // namespace
