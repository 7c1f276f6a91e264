#include "sim/scoring.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/utility.h"
#include "course/course.h"
#include "sim/ballflight.h"
#include "sim/handicaps.h"
#include "sim/matchsettings.h"
#include "sim/playertable.h"
#include "sim/simservices.h"

namespace {

constexpr u16 kLieClassHoled = 13;
constexpr u16 kLieClassTee = 0;
constexpr u8 kPutter = 18;
constexpr u16 kCoursesWithRecords = 8;

u16 LieClass(LieWord lie) { return (lie >> 8) & 0x7F; }

// The current player's record; a free record (never written back) when none is current, so
// that the unguarded accessors stay harmless.
PlayerRecord& Cur() {
  static PlayerRecord none;
  PlayerRecord* r = PlrGetSlotRecord(PlrGetCurrentPlayer());
  if (r != nullptr) return *r;
  none = PlayerRecord{};
  return none;
}

u16 Format() { return MatchGetFormat(); }
u16 Tee() { return static_cast<u16>(MatchGetOption(kMoTee)); }
i32 Par(u16 hole, u16 tee) { return CrsGetCourseInfo(5, hole, tee); }
i32 Par(u16 hole) { return Par(hole, Tee()); }
bool ValidHole(u16 hole) { return hole >= 1 && hole <= 18; }

u16 HoleOf(const PlayerRecord& r) { return r.holeWord & 0x1F; }
u16 CourseOf(const PlayerRecord& r) { return r.holeWord >> 5; }

// Ball := pin, lie class 13 with the rest bit and surface kept.
void PutInHole(PlayerRecord& r) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  r.ball = pin;
  r.distanceToPin = 0;
  r.lie = static_cast<LieWord>((r.lie & 0x80FF) | (kLieClassHoled << 8));
}

// A machine owns a player whose address is its own or empty (a local game).
// The machine is told by D and H: a player's address may carry another kind in C and L.
bool OwnAddress(const std::array<u8, 10>& a) {
  const std::array<u8, 10> empty{};
  return SimNetworkIsOwnAddress(a) != 0 || std::memcmp(&a, &empty, sizeof a) == 0;
}

// The profile of the current player into his file (when he has one), through the details
// buffer; a failed save is fatal.
void SaveProfile(PlayerRecord& r) {
  if (r.details.fileNumber == kPlrNoFileNumber) return;
  // The game saves it (a computer golfer's attributes with it); the first save gives the
  // profile its unique id, which comes back into the record.
  if (const ErrorCode error = SimSaveProfile(&r.details); error != kErrNone) ErrFatalError(error);
}

void AddLong(PlayerDetails* d, u32 offset, u32 delta) {
  PlrSetStatisticLong(d, offset, PlrGetStatisticLong(*d, offset) + delta);
}
void MaxLong(PlayerDetails* d, u32 offset, i32 value) {
  const i32 stored = static_cast<i32>(PlrGetStatisticLong(*d, offset));
  if (value > stored) PlrSetStatisticLong(d, offset, static_cast<u32>(value));
}

// The best score of `hole` on `course` (1..8): a nibble of the hole tables, hole 18 in words of
// its own.
void UpdateBestHole(PlayerDetails* d, u16 course, u16 hole, u16 strokes) {
  if (course < 1 || course > kCoursesWithRecords || !ValidHole(hole)) return;
  const u32 table = course <= 4 ? kStatBestHoles1to4 : kStatBestHoles5to8;
  const u32 hole18 = course <= 4 ? kStatBestHole18Courses1to4 : kStatBestHole18Courses5to8;
  const u32 offset = hole == 18 ? hole18 : table + 2u * hole;
  const u32 shift = 4u * ((course - 1u) % 4u);
  const u16 word = PlrGetStatisticWord(*d, offset);
  const u16 stored = (word >> shift) & 0xF;
  const u16 capped = std::min<u16>(strokes, 15);
  if (capped >= stored) return;
  PlrSetStatisticWord(d, offset, static_cast<u16>((word & ~(0xFu << shift)) | (capped << shift)));
}

void UpdateBestRound(PlayerDetails* d, u16 course, u16 total) {
  u32 offset = 0;
  if (course == 1) offset = kStatBestRoundCourse1;
  else if (course == 2) offset = kStatBestRoundCourse2;
  else if (course >= 3 && course <= kCoursesWithRecords) offset = kStatBestRounds3to8 + 2u * (course - 3u);
  else return;
  if (total < PlrGetStatisticWord(*d, offset)) PlrSetStatisticWord(d, offset, total);
}

// A hole ends for a player once its score stands on his card (holed, picked up, given or decided
// in a match): the statistics count it then, once, with the card's strokes for its par's
// average, so that the holes played and the strokes per hole read as the card does, however the
// hole ended and whether or not the round is played out (the strokes played count each stroke
// as it is made). `before` is the card's entry before it was written (0: the hole had no score
// yet). The profile is saved at once, as a shot's statistics are: a round left before its end
// keeps every finished hole.
void CountFinishedHole(u16 slot, PlayerRecord& r, u16 hole, i8 before) {
  if (before != 0 || !ValidHole(hole) || PlrKeepsStatistics(slot) == 0) return;
  const i32 k = r.holeStrokes[hole - 1u];
  if (k <= 0) return;
  PlayerDetails* d = &r.details;
  AddLong(d, kStatHolesCompleted, 1);
  const i32 p = Par(hole, static_cast<u16>(std::max<i8>(r.tee, 0)));
  if (p >= 3 && p <= 5) {
    AddLong(d, kStatParHoles + 4u * static_cast<u32>(p - 3), 1);
    AddLong(d, kStatParStrokes + 4u * static_cast<u32>(p - 3), static_cast<u32>(k));
  }
  SaveProfile(r);
}

// Round statistics of one slot at the end of a round.
void RecordRoundStatistics(u16 slot) {
  PlayerRecord* r = PlrGetSlotRecord(slot);
  if (r == nullptr || PlrKeepsStatistics(slot) == 0) return;
  bool complete = true;
  u16 total = 0;
  for (u16 h = 0; h < 18; ++h) {
    if (r->holeStrokes[h] == 0 || r->holeStatus[h] == 0) complete = false;
    total = static_cast<u16>(total + std::max<i8>(r->holeStrokes[h], 0));
  }
  PlayerDetails* d = &r->details;
  if (complete) {
    AddLong(d, kStatRoundsCompleted, 1);
    UpdateBestRound(d, CourseOf(*r) != 0 ? CourseOf(*r) : static_cast<u16>(CrsGetCurrentCourse()), total);
  }
  if (MatchGetOption(kMoStrictRules) == 1) {
    const u32 saved = PlrGetStatisticLong(*d, kStatSavedGames);
    if (saved != 0) PlrSetStatisticLong(d, kStatSavedGames, saved - 1);
  }
  const u16 previous = PlrGetCurrentPlayer();
  PlrSelectPlayer(slot);
  SaveProfile(*r);
  PlrSelectPlayer(previous);
}

}  // namespace

u32 PlrGetStatisticLong(const PlayerDetails& d, u32 offset) {
  return PlrGetStatisticWord(d, offset) | (static_cast<u32>(PlrGetStatisticWord(d, offset + 2)) << 16);
}
void PlrSetStatisticLong(PlayerDetails* d, u32 offset, u32 value) {
  PlrSetStatisticWord(d, offset, static_cast<u16>(value));
  PlrSetStatisticWord(d, offset + 2, static_cast<u16>(value >> 16));
}

// ---- strokes, Mulligans and gimmes ---------------------------------------------------------------

u16 PlrGetStrokes() { return Cur().strokes; }
void PlrSetStrokes(u16 strokes) { Cur().strokes = strokes; }

namespace {

// A stroke on the card. One the player made counts in his strokes played; the stroke the rules
// give a ball put in the hole for him (a match hole decided or conceded while he lay short) goes
// on the card only: the hall of fame counts the strokes he played.
void CountStroke(bool made) {
  PlayerRecord& r = Cur();
  if (r.strokes >= kPlrStrokeLimit) return;
  ++r.strokes;
  SimCommentaryCountStroke(r.commentary);
  if (made && PlrKeepsStatistics(PlrGetCurrentPlayer()) != 0) AddLong(&r.details, kStatStrokesPlayed, 1);
}

}  // namespace

void PlrCountStroke() { CountStroke(true); }

u8 PlrTakeMulligan() {
  PlayerRecord& r = Cur();
  if (r.mulligans == 0) return 0;
  SimCommentaryCountMulligan(r.commentary);
  if (r.mulligans != kPlrUnlimitedMulligans) --r.mulligans;
  if (r.mulligansTaken != 0xFFFF) ++r.mulligansTaken;
  return r.mulligans;
}

u16 PlrGetMulligansTaken() { return Cur().mulligansTaken; }

PlrShotOutcome PlrJudgeShotResult(LieWord lie, u16* strokes) {
  PlrShotOutcome outcome = PlrShotOutcome::kPlayOn;
  if ((lie & 0x8000) == 0) {
    outcome = PlrShotOutcome::kReplayUnderPenalty;
  } else if (LieClass(lie) == kLieClassHoled) {
    outcome = PlrShotOutcome::kHoled;
  }
  if (strokes != nullptr) *strokes = outcome == PlrShotOutcome::kReplayUnderPenalty ? 2 : 1;
  return outcome;
}

u16 PlrIsGimme() {
  const PlayerRecord& r = Cur();
  if (LieClass(BflGetLie()) == kLieClassHoled || r.gimme == 0) return 0;
  WorldPos ball;
  BflGetBallPosition(&ball);
  // Whole centimetres as 16.16 metres, the fraction dropped.
  const i32 limit = static_cast<i32>(r.gimme / 100.0 * 65536.0);
  return CrsDistanceToPin(&ball) < limit ? 1 : 0;
}

// ---- the holes -------------------------------------------------------------------------------------

void PlrSetHoleStatus(i8 status) {
  PlayerRecord& r = Cur();
  if (ValidHole(HoleOf(r))) r.holeStatus[HoleOf(r) - 1u] = status;
}

i8 PlrGetHoleStatus(u16 hole) { return ValidHole(hole) ? Cur().holeStatus[hole - 1u] : 0; }

void PlrSetHoleScore(i8 score) {
  if (PlrGetCurrentPlayer() == kPlrNoCurrent) {
    ErrFatalMessage("Requesting info from invalid current player!");
    return;
  }
  PlayerRecord& r = Cur();
  if (ValidHole(HoleOf(r))) r.holeStrokes[HoleOf(r) - 1u] = score;
}

void PlrRecordHoleScore() {
  PlayerRecord& r = Cur();
  const u16 hole = HoleOf(r);
  if (!ValidHole(hole)) return;
  const i8 before = r.holeStrokes[hole - 1u];
  r.holeStrokes[hole - 1u] = static_cast<i8>(std::min<u16>(r.strokes, kPlrStrokeLimit));
  CountFinishedHole(PlrGetCurrentPlayer(), r, hole, before);
  i16 v = PlrGetHolePoints(hole);
  if (Format() == kFormatStroke) v = static_cast<i16>(v - Par(hole));
  r.score = static_cast<i16>(r.score + v);
}

i16 PlrGetHoleScore(u16 hole) { return ValidHole(hole) ? Cur().holeStrokes[hole - 1u] : 0; }

i16 PlrGetNetHoleScore(u16 hole) {
  const i16 s = PlrGetHoleScore(hole);
  if (s == 0) return 0;
  if (MatchGetOption(kMoHandicapStrokes) != 1) return s;
  if (Format() == kFormatMatch) {
    const i16 m = PlrGetMatchStrokes(hole);
    return m > 0 ? static_cast<i16>(s - m) : s;
  }
  return static_cast<i16>(s - HcpStrokesOnHole(static_cast<u16>(Cur().details.handicap), static_cast<u8>(hole)));
}

i16 PlrGetRoundTotal(u16 net) {
  i16 total = 0;
  for (u16 h = 1; h <= 18; ++h) total = static_cast<i16>(total + (net != 0 ? PlrGetNetHoleScore(h) : PlrGetHoleScore(h)));
  return total;
}

i16 PlrGetHolePoints(u16 hole) {
  switch (Format()) {
    case kFormatStroke: return PlrGetNetHoleScore(hole);
    case kFormatMatch: {
      const u16 result = PlrGetMatchHoleResult(hole, 1);
      return result == kMatchHoleWon ? 1 : result == kMatchHoleLost ? -1 : 0;
    }
    case kFormatPoints:
      return static_cast<i16>(std::clamp<i32>(Par(hole) - PlrGetNetHoleScore(hole) + 2, 0, 10));
    default: return 0;
  }
}

i16 PlrGetTotalToPar() { return Cur().score; }
void PlrAddToPar(i16 delta) { Cur().score = static_cast<i16>(Cur().score + delta); }

// ---- match play --------------------------------------------------------------------------------

u16 PlrGetMatchOpponent() {
  const u16 current = PlrGetCurrentPlayer();
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord* r = PlrGetSlotRecord(s);
    if (s != current && r->state != 0 && r->group == 0) return s;
  }
  ErrFatalMessage("In a matchplay situation with only one player.");
  return 0xFFFF;
}

i16 PlrGetMatchStrokes(u16 hole) {
  if (MatchGetOption(kMoHandicapStrokes) != 1) return 0;
  const u16 opponent = PlrGetMatchOpponent();
  const PlayerRecord* o = PlrGetSlotRecord(opponent);
  if (o == nullptr) return 0;
  const i32 a = (HcpCourseHandicap(Cur().details.handicap) + 5) / 10;
  const i32 b = (HcpCourseHandicap(o->details.handicap) + 5) / 10;
  const i32 d = std::abs(a - b);
  const i32 si = CrsGetCourseInfo(6, hole, Tee());
  const i32 strokes = d / 18 + (d % 18 >= si ? 1 : 0);
  return static_cast<i16>(a < b ? -strokes : strokes);
}

u16 PlrGetMatchHoleResult(u16 hole, u16 final) {
  if (Format() != kFormatMatch || !ValidHole(hole)) return kMatchHoleNone;
  const i32 m = PlrGetMatchStrokes(hole);
  const PlayerRecord& own = Cur();
  const PlayerRecord* o = PlrGetSlotRecord(PlrGetMatchOpponent());
  if (o == nullptr) return kMatchHoleNone;
  i32 x = 0;
  i32 y = 0;
  bool settled = true;
  if (hole == HoleOf(own)) {
    x = own.strokes;
    y = o->strokes + m;
    // The opponent's hole is over once his ball is in the hole: holed (status 1) or picked up
    // (status 0, its ball put in the hole), before or after his score for it is written. A hole
    // that ends on a pick-up is decided for the player who finished first as for the other.
    settled = o->holeStatus[hole - 1u] != 0 || LieClass(o->lie) == kLieClassHoled ||
              (own.holeStrokes[hole - 1u] != 0 && o->holeStrokes[hole - 1u] != 0);
  } else {
    x = own.holeStrokes[hole - 1u];
    y = o->holeStrokes[hole - 1u] + m;
    final = 1;
  }
  if (final != 0) {
    if (settled) return x < y ? kMatchHoleWon : x > y ? kMatchHoleLost : kMatchHoleHalved;
    return x < y ? kMatchHoleWon : kMatchHoleNone;
  }
  return settled && x >= y ? kMatchHoleLost : kMatchHoleNone;
}

void PlrHoleOut(u16 who) {
  if (who == 0) {
    PlayerRecord& r = Cur();
    PlrSetHoleStatus(0);
    PutInHole(r);
    CountStroke(false);
    return;
  }
  const u16 previous = PlrGetCurrentPlayer();
  const u16 opponent = PlrGetMatchOpponent();
  if (PlrSelectPlayer(opponent) != kErrNone) return;
  PlayerRecord& o = Cur();
  if (LieClass(o.lie) != kLieClassHoled) {
    PlrSetHoleStatus(0);
    PutInHole(o);
    CountStroke(false);
  }
  PlrRecordHoleScore();
  PlrSelectPlayer(previous);
}

void PlrConcedeHole() {
  PlayerRecord& own = Cur();
  const u16 hole = HoleOf(own);
  if (!ValidHole(hole)) return;
  const i32 m = std::max<i32>(PlrGetMatchStrokes(hole), 0);
  const u16 previous = PlrGetCurrentPlayer();
  const u16 opponent = PlrGetMatchOpponent();
  if (PlrSelectPlayer(opponent) != kErrNone) return;
  PlayerRecord& o = Cur();
  if (LieClass(o.lie) != kLieClassHoled) {
    o.holeStatus[hole - 1u] = 0;
    PutInHole(o);
    CountStroke(false);
    const u16 par = static_cast<u16>(Par(hole));
    if (o.strokes < par) o.strokes = par;
  }
  const i8 opponentBefore = o.holeStrokes[hole - 1u];
  o.holeStrokes[hole - 1u] = static_cast<i8>(o.strokes);
  CountFinishedHole(opponent, o, hole, opponentBefore);
  o.score = static_cast<i16>(o.score + 1);
  PlrSelectPlayer(previous);
  own.holeStatus[hole - 1u] = 0;
  PutInHole(own);
  const u16 least = static_cast<u16>(o.strokes + m + 1);
  if (own.strokes < least) own.strokes = least;
  const i8 ownBefore = own.holeStrokes[hole - 1u];
  own.holeStrokes[hole - 1u] = static_cast<i8>(std::min<u16>(own.strokes, 127));
  CountFinishedHole(previous, own, hole, ownBefore);
  own.score = static_cast<i16>(own.score - 1);
  SimCommentaryPlayerPickedUp();
}

u16 PlrIsMatchDecided() {
  const i32 left = static_cast<i32>(MatchGetOption(kMoHolesLeft));
  return left == 0 || left < std::abs(static_cast<i32>(Cur().score)) ? 1 : 0;
}

// ---- the end of a round and the statistics ------------------------------------------------------

void PlrClearRoundScores() {
  const u16 count = PlrGetNumPlayers();
  for (u16 n = 1; n <= count; ++n) {
    const u16 slot = PlrGetIndexFromNumber(n);
    PlayerRecord* r = PlrGetSlotRecord(slot);
    if (r == nullptr) continue;
    RecordRoundStatistics(slot);
    r->holeStrokes.fill(0);
    r->holeWord = static_cast<u16>(r->holeWord & ~0x1F);
  }
  SimCommentaryStartHole();
}

u16 PlrKeepsStatistics(u16 slot) {
  const PlayerRecord* r = PlrGetSlotRecord(slot);
  if (r == nullptr || r->state == 0) return 0;
  return r->details.type != kPlrTypeReplay && OwnAddress(r->address) && r->statisticsOff == 0 ? 1 : 0;
}

void PlrRecordShotStatistics(const WorldPos* rest, LieWord resultLie) {
  const u16 slot = PlrGetCurrentPlayer();
  if (PlrKeepsStatistics(slot) == 0) return;
  PlayerRecord& r = Cur();
  PlayerDetails* d = &r.details;
  const bool putt = r.club == kPutter && ((r.lie & 0xFF) == 1 || (r.lie & 0xFF) == 2);
  const bool teeShot = LieClass(r.lie) == kLieClassTee;
  const u16 hole = HoleOf(r);
  // Only a ball holed by play is a holed shot: one put in the hole for the player (picked up,
  // status 0) is measured to where it came to rest and counts for nothing of the hole.
  const bool holed = LieClass(resultLie) == kLieClassHoled && ValidHole(hole) && r.holeStatus[hole - 1u] != 0;
  i32 length = 0;
  if (holed) {
    length = std::max(0, CrsDistanceToPin(&r.ball));
  } else {
    const i32 a[3] = {r.ball.x, r.ball.y, r.ball.z};
    const i32 b[3] = {rest->x, rest->y, rest->z};
    length = static_cast<i32>(UtlDistance3D(a, b));
  }
  if (teeShot) MaxLong(d, kStatLongestDrive, length);
  if (putt) AddLong(d, kStatPutts, 1);
  if (holed) {
    MaxLong(d, kStatLongestHoled, length);
    if (putt) MaxLong(d, kStatLongestPutt, length);
    // The holing stroke (the counter counts the strokes before it); the hole itself and its
    // par's average are counted as its score is written on the card (CountFinishedHole), holed
    // by play or not.
    AddLong(d, kStatStrokesPlayed, 1);
    const i32 p = Par(hole, static_cast<u16>(std::max<i8>(r.tee, 0)));
    const i32 k = r.strokes;
    if (k == 1) AddLong(d, kStatHolesInOne, 1);
    if (k - p == -1) AddLong(d, kStatBirdies, 1);
    if (k - p == -2) AddLong(d, kStatEagles, 1);
    const u16 course = CourseOf(r) != 0 ? CourseOf(r) : static_cast<u16>(CrsGetCurrentCourse());
    UpdateBestHole(d, course, hole, static_cast<u16>(k));
  }
  SaveProfile(r);
}

void PlrSaveCurrentPlayerStats() {
  if (PlrKeepsStatistics(PlrGetCurrentPlayer()) == 0) return;
  SaveProfile(Cur());
}

void PlrMarkSavedGameLoaded(u16 marker) {
  const u16 previous = PlrGetCurrentPlayer();
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    PlayerRecord* r = PlrGetSlotRecord(s);
    if (r->state == 0) continue;
    r->savedMarker = marker;
    if (MatchGetOption(kMoStrictRules) == 1) {
      AddLong(&r->details, kStatSavedGames, 1);
      PlrSelectPlayer(s);
      PlrSaveCurrentPlayerStats();
    }
  }
  if (previous < kPlrSlotCount) PlrSelectPlayer(previous);
}

void PlrClearSavedGameMarks() {
  for (u16 s = 0; s < kPlrSlotCount; ++s) PlrGetSlotRecord(s)->savedMarker = 0;
}

u16 PlrGetSavedGameMark() { return Cur().savedMarker; }
