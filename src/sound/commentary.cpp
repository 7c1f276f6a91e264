// The commentary's facts, events, bookkeeping, saved state and hole facts (see commentary.h).
#include "sound/commentary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "course/borders.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/utility.h"
#include "course/course.h"
#include "platform/statereset.h"
#include "sim/ballflight.h"
#include "sim/handicaps.h"
#include "sim/matchsettings.h"
#include "sim/scoring.h"
#include "sim/simservices.h"
#include "sim/swing.h"
#include "sound/commentaryrules.h"
#include "sound/commentarysamples.h"
#include "sound/driver.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "window/window.h"
#include "window/winloop.h"
#include "sound/soundservices.h"
#include "sim/playertable.h"

namespace {

// Keeps the facts the commentary rules choose phrases by, speaks the phrases, and saves and loads
// that knowledge. Game events write into a record per player, which is a block of numbered words,
// and into shared words; CmntSay then has a phrase built from them, plays it and notes in gCmnt
// how long it will sound. CmntInit must succeed first, since the game events are ignored while the
// commentary is inactive. CmntStartRound fills the group table and starts the first hole,
// CmntStartPlayerTurn prepares the player's counters, and CmntCountStroke and CmntEndOfHole move
// them on. Standings are kept by position in the group table, not by player slot.
constexpr SystemOption kOptCommentaryOn = 22;
constexpr f64 kTicksPerMs = 1193.0465;
constexpr u32 kSlots = 64;
constexpr u32 kContextWords = 152;  // record words 121-272
constexpr u32 kContextFirst = 121;
// The silence wanted after a phrase before another may start. CmntGetSpeechTimeLeft never goes
// below its negative, so "time left + kQuietMs <= 0" is the test for quiet.
constexpr i32 kQuietMs = 2000;

// The record word each fact id of 6..54 goes to (-1: stores nothing).
constexpr std::array<i16, 55> kFactWord = [] {
  std::array<i16, 55> w{};
  // Ids without a pair keep -1 and are dropped by CmntSetFact: 5, 40, 41, 42 and 52, for example.
  // Ids 1 to 4 go to shared words instead and never reach this table.
  w.fill(-1);
  const i16 pairs[][2] = {{6, 161},  {7, 162},  {8, 163},  {9, 164},  {10, 165}, {11, 166}, {12, 167}, {13, 168},
                          {14, 169}, {15, 170}, {16, 171}, {17, 172}, {18, 175}, {19, 176}, {20, 177}, {21, 178},
                          {22, 179}, {23, 180}, {24, 183}, {25, 184}, {26, 187}, {27, 188}, {28, 189}, {29, 190},
                          {30, 191}, {31, 192}, {32, 193}, {33, 194}, {34, 195}, {35, 196}, {36, 199}, {37, 200},
                          {38, 201}, {39, 202}, {43, 209}, {44, 210}, {45, 211}, {46, 260}, {47, 215}, {48, 186},
                          {49, 207}, {50, 212}, {51, 218}, {53, 198}, {54, 181}};
  for (const auto& p : pairs) w[static_cast<size_t>(p[0])] = p[1];
  return w;
}();

// The commentary's state: one struct, which the tests' one reset makes fresh.
struct CmntState {
  bool active = false;
  u16 speech = 0;
  // Copies of the handles in the player table, packed without gaps by FillGroupTable. They go
  // stale when a player's record is replaced, which is why CmntDecodeState rebuilds them.
  std::array<MemHandle, kSlots> group{};
  u32 groupCount = 0;
  // Standings, per position in the group table.
  std::array<i32, kSlots> total{};
  // Stored one lower than the amount it adds: a standing is total + last + 1, so the start value
  // of -1 adds nothing.
  std::array<i32, kSlots> last{};
  std::array<u8, 256> holes{};
  std::array<u16, kSlots> closed{};
  std::array<i32, kSlots> average{};
  i32 averageSum = 0;
  // The first word doubles as the key of what is loaded: CmntStartPlayerTurn compares it with the
  // hole, and kCmntUnset there forces a new load.
  std::array<i32, kCmntHoleFactWords> holeFacts{};
  ProgramTicks speakingUntil = 0;  // 64-bit: a 32-bit copy would wrap every hour
  // One flag per event, 0 to 5. Flags stay set after the event is said; the cursor, which only
  // moves forward until the queue is cleared, is what prevents a repeat.
  std::array<u8, 7> pending{};
  i16 cursor = -1;
  // Starts at a value no spoken event can have, so the first event does not count as a repeat.
  i16 lastEvent = -100;
  i32 contactA = 0;
  i32 contactB = 0;
  i32 firstTouchClass = 0;
  bool firstTouchSeen = false;
  // Words 121 to 272 of one record as they stood before a shot, with that player's standing beside
  // them, so that a mulligan can put them back.
  std::array<i32, kContextWords> context{};
  i32 contextTotal = 0;
  i32 contextLast = 0;
  bool contextSaved = false;
  MemHandle pickedUp = 0;
  CmntPhraseObserver observer = nullptr;
  CmntSpeechDonePost lastPost;
};
CmntState gCmnt;

// ---- records ----------------------------------------------------------------------------------

i32 Wrap(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }

// A record copied out of its (2-byte aligned) block and written back when done.
class Rec {
 public:
  // A handle of 0 is allowed: the words read as 0 and nothing is written back.
  explicit Rec(MemHandle h) : handle_(h) {
    if (h != 0) {
      const u8* p = MemPointer<u8>(h);
      for (u32 i = 0; i < kCmntRecordWords; ++i) w_[i] = ReadLeI32(p + 4 * i);
    }
  }
  // The whole record is written back, not just the changed words. While a Rec lives, a change made
  // to the same record elsewhere is lost when it ends, so callers close its scope before calling a
  // function that opens the record itself.
  ~Rec() { Store(); }
  Rec(const Rec&) = delete;
  Rec& operator=(const Rec&) = delete;
  i32& operator[](u32 i) { return w_[i]; }
  void Add(u32 i, i64 d) { w_[i] = Wrap(w_[i] + d); }
  void Store() {
    if (handle_ == 0) return;
    u8* p = MemPointer<u8>(handle_);
    for (u32 i = 0; i < kCmntRecordWords; ++i) WriteLeI32(p + 4 * i, w_[i]);
  }

 private:
  MemHandle handle_;
  std::array<i32, kCmntRecordWords> w_{};
};

bool SlotUsed(u16 slot) { return PlrGetPlayerRecord(slot).state != 0; }
MemHandle SlotRecord(u16 slot) { return PlrGetPlayerRecord(slot).commentary; }

// Positions follow slot order: with slots 0, 3 and 5 in use, slot 5 has position 2. A used slot
// without a record still takes a position, with handle 0.
void FillGroupTable() {
  gCmnt.group.fill(0);
  gCmnt.groupCount = 0;
  for (u16 s = 0; s < kSlots; ++s) {
    if (SlotUsed(s)) gCmnt.group[gCmnt.groupCount++] = SlotRecord(s);
  }
}

// The position a standings entry has for a record (its place in the group table).
i32 PositionOf(MemHandle record) {
  for (u32 i = 0; i < gCmnt.groupCount; ++i) {
    // Handle 0 must not match, because a player without a record has a 0 in the table.
    if (gCmnt.group[i] == record && record != 0) return static_cast<i32>(i);
  }
  return -1;
}

bool ShotRetaken() { return SndGetServices().shotRetaken() != 0; }

void PostSpeechDone(i16 event, i32 lengthMs) {
  const i32 t = std::max(0, lengthMs);
  // Time in hundredths of a second: a phrase of 3000 ms gives 500, or 400 for event 4, whose pause
  // is one second shorter. A negative length counts as 0.
  const u32 delay = static_cast<u32>((t + (event == 4 ? 1000 : 2000)) / 10);
  // Noted before the window test, so CmntGetLastSpeechDonePost reports the post even when there is
  // no play window to receive it.
  gCmnt.lastPost = CmntSpeechDonePost{event, delay, gCmnt.lastPost.count + 1};
  if (WinIsInitialised() == 0 || WinWindowIDExists(kCmntPlayWindowId) == 0) return;
  WinPostDelayedMessage(delay, WinGetWinHandleFromWindowID(kCmntPlayWindowId), kWmAfterShot,
                        static_cast<u16>(event), 0);
}

// There is a single snapshot and it does not note whose it is; a later call replaces it. A record
// outside the group table is saved with a standing of 0.
void SaveContext(MemHandle record) {
  if (record == 0) return;
  Rec r(record);
  for (u32 i = 0; i < kContextWords; ++i) gCmnt.context[i] = r[kContextFirst + i];
  const i32 pos = PositionOf(record);
  gCmnt.contextTotal = pos >= 0 ? gCmnt.total[static_cast<size_t>(pos)] : 0;
  gCmnt.contextLast = pos >= 0 ? gCmnt.last[static_cast<size_t>(pos)] : 0;
  gCmnt.contextSaved = true;
}

// Writes the snapshot into whatever record it is given, so the caller must pass the one saved
// last. The snapshot stays valid and can be restored again.
void RestoreContext(MemHandle record) {
  if (record == 0 || !gCmnt.contextSaved) return;
  Rec r(record);
  for (u32 i = 0; i < kContextWords; ++i) r[kContextFirst + i] = gCmnt.context[i];
  const i32 pos = PositionOf(record);
  if (pos >= 0) {
    gCmnt.total[static_cast<size_t>(pos)] = gCmnt.contextTotal;
    gCmnt.last[static_cast<size_t>(pos)] = gCmnt.contextLast;
  }
}

// A player's standing: the running total, the last hole's offset and the hole being played.
i64 Standing(u32 pos) { return i64{gCmnt.total[pos]} + gCmnt.last[pos] + 1; }

// Place (1 for the leader) and the number of others level, by ascending standing.
void PlaceOf(i32 pos, i32* place, i32* level) {
  *place = 1;
  *level = 0;
  if (pos < 0) return;
  const i64 mine = Standing(static_cast<u32>(pos));
  for (u32 i = 0; i < gCmnt.groupCount; ++i) {
    if (static_cast<i32>(i) == pos) continue;
    // Only strictly lower standings push the place down. Standings of -2, -2 and 0 give places 1,
    // 1 and 3, and both leaders have one player level.
    if (Standing(i) < mine) ++*place;
    if (Standing(i) == mine) ++*level;
  }
}

void UpdateStandings(i32 pos) {
  i32 place = 0, level = 0;
  PlaceOf(pos, &place, &level);
  CmntShared(6) = place;
  CmntShared(7) = level;
}

void ClearStreaks(Rec& r) {
  for (u32 w = 141; w <= 145; ++w) r[w] = 0;
}

void MarkFinished(MemHandle handle) {
  if (handle == 0) return;
  Rec r(handle);
  // Word 194 at 13 marks the ball as finished. Leaving here keeps a second call from adding
  // another 200 to word 34.
  if (r[194] == 13) return;
  r[194] = 13;
  r[250] = 1;
  r.Add(34, 200);
  for (u32 w : {200u, 201u, 205u, 206u, 207u}) r[w] = kCmntNoValue;
}

}  // namespace

// ---- start and end ------------------------------------------------------------------------------

u16 CmntInit(const char* dataPath, const char* extension) {
  // A repeated call while active changes nothing and returns 1. If the rules fail to load, the
  // state stays untouched and the commentary inactive.
  if (!gCmnt.active && CmntLoadRules(dataPath, extension) == 1) {
    gCmnt.active = true;
    gCmnt.speech = 1;
    gCmnt.cursor = -1;
    gCmnt.pending.fill(0);
    // Setting the end of speech to now makes the quiet time run from here, so queued events wait
    // two seconds after the start.
    gCmnt.speakingUntil = SysGetTicks();
    gCmnt.holeFacts.fill(kCmntUnset);
    gCmnt.total.fill(0);
    gCmnt.last.fill(-1);
    gCmnt.holes.fill(0);
    gCmnt.closed.fill(0);
    gCmnt.average.fill(0);
    gCmnt.averageSum = 0;
    gCmnt.groupCount = 0;
    gCmnt.contextSaved = false;
  }
  return gCmnt.active ? 1 : 0;
}

void CmntShutdown() {
  // A phrase still being said reads the samples: it is silenced before they are freed.
  SndStopAllEffects();
  CmntFreeAll();
  gCmnt.active = false;
  gCmnt.speech = 0;
}

u16 CmntIsEnabled() { return gCmnt.active ? 1 : 0; }
u16 CmntGetSpeechSwitch() { return gCmnt.speech; }
void CmntSetSpeechSwitch(u16 on) { gCmnt.speech = on; }

// ---- records and bookkeeping --------------------------------------------------------------------

void CmntClearPlayerRecord(MemHandle record) {
  if (record == 0) return;
  // A block shorter than a record is left alone, as the loop below would write past its end.
  if (MemGetSizeofMemoryBlock(record) < kCmntRecordBytes) return;
  u8* p = MemPointer<u8>(record);
  for (u32 i = 0; i < kCmntRecordWords; ++i) WriteLeI32(p + 4 * i, kCmntUnset);
}

// Returns 0 when the current player lies outside the table or the slot is empty; callers take that
// as nothing to do.
MemHandle CmntCurrentRecord() {
  const u16 current = PlrGetCurrentPlayer();
  if (current >= kSlots || !SlotUsed(current)) return 0;
  return SlotRecord(current);
}

i32 CmntFindRecordSlot(MemHandle record) { return PositionOf(record); }

void CmntStartRound() {
  if (!gCmnt.active) return;
  CmntShared(52) = PlrGetNumActivePlayers();
  CmntShared(35) = PlrGetNumPlayers();
  // At most one of the shared words 39 to 41 is 1, and a format above 2 leaves all three at 0. The
  // rest of the bookkeeping tests words 40 and 41 instead of the format.
  const u32 format = MatchGetFormat();
  CmntShared(39) = format == 0 ? 1 : 0;
  CmntShared(40) = format == 1 ? 1 : 0;
  CmntShared(41) = format == 2 ? 1 : 0;
  FillGroupTable();
  for (u32 i = 0; i < gCmnt.groupCount; ++i) {
    gCmnt.total[i] = 0;
    gCmnt.last[i] = -1;
    Rec r(gCmnt.group[i]);
    // With shared word 40 set the running scores in words 154 to 156 have no value, and
    // CmntCountStroke does not add to them either.
    const i32 roundStart = CmntShared(40) != 0 ? kCmntNoValue : 0;
    r[154] = roundStart;
    r[155] = roundStart;
    r[156] = roundStart;
    // The round's tallies; the words the stroke and hole bookkeeping add to start at 0.
    for (u32 w = 135; w <= 147; ++w) r[w] = 0;
    for (u32 w : {23u, 27u, 28u, 29u, 34u, 35u, 40u, 160u}) r[w] = 0;
    for (u32 w = 148; w <= 153; ++w) r[w] = kCmntNoValue;
  }
  // Must be set before CmntStartHole, which takes one off it.
  CmntShared(53) = static_cast<i32>(MatchGetOption(kMoRounds));
  CmntStartHole();
}

void CmntStartHole() {
  if (!gCmnt.active) return;
  CmntShared(53) -= 1;
  CmntShared(36) = static_cast<i32>(MatchGetOption(kMoHolesInPlay));
  CmntShared(37) = static_cast<i32>(MatchGetOption(kMoHolesInPlay));
  // Words 42 to 45 are those CmntSetFact fills for ids 1 to 4: they have no value until reported
  // for the new hole.
  for (u32 w : {42u, 43u, 44u, 45u, 51u}) CmntShared(w) = kCmntNoValue;
  CmntShared(38) = 0;
  // Simulated players beyond the group keep their standing while the group plays a hole.
  for (u32 i = static_cast<u32>(std::clamp(CmntShared(52), 0, 64)); i < kSlots; ++i) {
    // Folds the last offset into the total without moving the standing: total 3 and last 1 stand
    // at 5, and so do total 5 and last -1.
    gCmnt.total[i] = Wrap(i64{gCmnt.total[i]} + gCmnt.last[i] + 1);
    gCmnt.last[i] = -1;
  }
  // The loop makes the players current one after another, so the present one is kept here and put
  // back at the end.
  const u16 previous = PlrGetCurrentPlayer();
  FillGroupTable();
  for (u32 i = 0; i < gCmnt.groupCount; ++i) {
    u16 slot = 0;
    for (u16 s = 0, n = 0; s < kSlots; ++s) {
      // Finds the slot behind position i. The counter moves only on used slots, because the second
      // test is skipped for the others, which mirrors the packing in FillGroupTable.
      if (SlotUsed(s) && n++ == i) slot = s;
    }
    SndGetServices().setCurrentPlayer(slot, 0);
    Rec r(gCmnt.group[i]);
    r[117] = 1;
    // Holds the running score from before the hole. CmntDeriveFacts spares word 237 when it clears
    // the words around it.
    r[237] = r[156];
    // The round's result counters, streaks, best and worst (135-147) and the last scores on
    // each par (150-152) are the round's: zeroed here they could never pass one hole.
    for (u32 w : {122u, 148u, 149u, 153u, 157u, 165u, 166u, 173u, 182u, 185u, 195u, 196u, 197u, 208u, 213u, 214u}) {
      r[w] = kCmntNoValue;
    }
    for (u32 w : {129u, 167u, 174u, 216u}) r[w] = 0;
    r[263] = SndGetServices().playerDetail(32, 0) == 0 ? 1 : 0;
    gCmnt.holes[i] = 0;
  }
  if (previous < kSlots && SlotUsed(previous)) SndGetServices().setCurrentPlayer(previous, 0);
  // Forces the facts to load again at the next turn, even when the hole number is the same as
  // before.
  gCmnt.holeFacts[0] = kCmntUnset;
}

void CmntStartPlayerTurn() {
  if (!gCmnt.active) return;
  const MemHandle handle = CmntCurrentRecord();
  if (handle == 0) return;
  i32 tee = PlrGetTee();
  if (tee == 4) tee = 3;
  // The facts hold four tee lists of 7 words behind the 12 common ones, so the tee must end up in
  // 0 to 3 to stay inside them. Tee 2 reads facts 26 to 32.
  tee = std::clamp(tee, 0, 3);
  const u8 hole = PlrGetHole();
  if (gCmnt.holeFacts[0] != hole) CmntLoadHoleFacts(CrsGetCurrentCourse(), hole);
  const i32 pos = PositionOf(handle);
  Rec r(handle);
  for (u32 i = 0; i < 12; ++i) r[1 + i] = gCmnt.holeFacts[i];
  for (u32 i = 0; i < 7; ++i) r[13 + i] = gCmnt.holeFacts[12 + static_cast<u32>(tee) * 7 + i];
  const bool match = CmntShared(40) != 0;
  // A par without a value falls back to 4, so the counters below start from a usable number.
  const i32 par = CmntIsSet(r[14]) ? r[14] : 4;
  r[14] = par;
  const u16 index = SndGetServices().playerDetail(10, 0);
  r[217] = match ? std::max<i32>(0, PlrGetMatchStrokes(hole)) : HcpStrokesOnHole(index, hole);
  if (!match) {
    // Read before this hole's par is booked into word 156 below. The hole in play is carried by
    // `last`, so a later read would count its par twice.
    if (pos >= 0) gCmnt.total[static_cast<size_t>(pos)] = r[156] == kCmntNoValue ? 0 : r[156];
    r.Add(155, -par);
    r.Add(156, i64{r[217]} - par);
    if (CmntShared(41) != 0) r[158] = Wrap(i64{par} + r[217] + 1);
  }
  // Words 150 to 152 hold the last result on a par 3, 4 and 5, as CmntEndOfHole leaves them; a par
  // 4 reads word 151.
  if (par >= 3 && par <= 5) r[153] = r[150 + static_cast<u32>(par - 3)];
  r[131] = 0;
  r[194] = 0;
  // The four counters start at different offsets and all gain 1 per stroke: 131 from 0, 132 from
  // minus par, 133 from minus the strokes given and 134 from minus both. Five strokes on a par 4
  // leave word 132 at 1.
  r[133] = -r[217];
  if (pos >= 0) gCmnt.last[static_cast<size_t>(pos)] = Wrap(i64{r[133]} - par);
  r[134] = Wrap(-i64{par} - r[217]);
  r[132] = -par;
  r[159] = 0;
  r[123] = 2;
  r[218] = 0;
  r[250] = 0;
  r[128] = kCmntNoValue;
  for (u32 w = 168; w <= 172; ++w) r[w] = kCmntNoValue;
  r[220] = kCmntUnset;
  r[118] = 1;
  if (pos >= 0) gCmnt.closed[static_cast<size_t>(pos)] = 0;
}

void CmntSetFact(u32 id, i32 value) {
  if (!gCmnt.active) return;
  switch (id) {
    case 1: CmntShared(42) = value; return;
    case 2: CmntShared(45) = value / 33; return;
    case 3: CmntShared(43) = value; return;
    case 4: CmntShared(44) = value; return;
    default: break;
  }
  // The size test comes first, so an id beyond the table is never used as an index.
  if (id >= kFactWord.size() || kFactWord[id] < 0) return;
  const MemHandle handle = CmntCurrentRecord();
  if (handle == 0) return;
  Rec r(handle);
  const u32 word = static_cast<u32>(kFactWord[id]);
  if (id == 8) {
    // An unchanged value leaves at once and does not judge word 167 again. That word uses the lie
    // in word 165 as it stands, so fact 10 has to arrive before fact 8.
    if (r[163] == value) return;
    r[163] = value;
    // A putter on the fringe or the apron (lie details 1, 2, 4) is a putt from off the green.
    r[167] = value == 18 && (r[165] == 1 || r[165] == 2 || r[165] == 4) ? 1 : 0;
    return;
  }
  if (id == 24) r[119] = 1;
  if (id == 49) {
    // Word 199 comes from fact 36, which must be set first for this test to mean the same shot.
    r[207] = (r[199] == -1 || r[199] == -2) ? kCmntNoValue : value;
    return;
  }
  r[word] = value;
}

i32 CmntGetSurfaceClass(const LieWord* surface) { return BflSurfaceClass(*surface); }

void CmntNoteBallSurface(LieWord* surface, u16 phase) {
  if (!gCmnt.active || surface == nullptr) return;
  const u8 first = static_cast<u8>(*surface & 0xFF);
  const u8 second = static_cast<u8>(*surface >> 8);
  // Phase 0 clears the contact notes, phase 2 gathers them touch by touch, and phase 1 writes them
  // to the player's record. A new flight without phase 0 would keep the notes of the last one.
  if (phase == 0) {
    gCmnt.contactA = 0;
    gCmnt.contactB = 0;
    gCmnt.firstTouchClass = 0;
    gCmnt.firstTouchSeen = false;
    return;
  }
  const MemHandle handle = CmntCurrentRecord();
  if (phase == 2) {
    // A first byte of 1 sets both notes, while 2 to 4 set only the second. 5 to 7 go straight to
    // word 203, which CmntSayPreShot clears.
    if (first == 1) {
      gCmnt.contactA = 1;
      gCmnt.contactB = 1;
    } else if (first >= 2 && first <= 4) {
      gCmnt.contactB = 1;
    } else if (first >= 5 && first <= 7 && handle != 0) {
      Rec r(handle);
      r[203] = 1;
    }
    // The third flag keeps the class of the first touch-down, for the rules to test.
    if (!gCmnt.firstTouchSeen) {
      gCmnt.firstTouchSeen = true;
      gCmnt.firstTouchClass = CmntGetSurfaceClass(surface);
    }
    return;
  }
  if (phase != 1 || handle == 0) return;
  Rec r(handle);
  r[193] = first;
  // The top bit is dropped: a surface word of 0x8D07 stores 7 in word 193 and 13 in word 194.
  r[194] = second & 127;
  // A contact only counts if the ball ended elsewhere: coming to rest with a first byte of 1 or 2
  // takes the value away again.
  if (gCmnt.contactA == 1 && (first == 1 || first == 2)) gCmnt.contactA = kCmntNoValue;
  r[206] = gCmnt.contactA;
  r[205] = gCmnt.contactB;
  r[204] = gCmnt.firstTouchClass;
  if (r[199] == -2 || r[199] == -1 || r[199] == 8) {
    r[200] = kCmntNoValue;
    r[201] = kCmntNoValue;
  }
}

i32 CmntRateLaunch(f32 a, f32 b, f32 /*c*/) { return BflRatingClass(a, b, BflGetLie()); }

void CmntShotFinished() {
  if (!gCmnt.active) return;
  const MemHandle handle = CmntCurrentRecord();
  if (handle == 0) return;
  const i32 pos = PositionOf(handle);
  Rec r(handle);
  const i64 strokes = i64{r[131]} + r[40] + 1;
  // Word 34 is averaged over the counted strokes, the mulligans in word 40 and one more. A sum of
  // 240 after 2 counted strokes and no mulligan gives 240 / 3 = 80. The test guards the division
  // against a count of 0.
  r[35] = strokes != 0 ? Wrap(i64{r[34]} / strokes) : 0;
  if (pos >= 0) {
    gCmnt.average[static_cast<size_t>(pos)] = r[35];
    gCmnt.closed[static_cast<size_t>(pos)] = 1;
  }
  r.Add(27, r[35]);
  if (CmntShared(37) == 1) r[28] = Wrap(i64{r[27]} / (i64{CmntShared(38)} + 1 == 0 ? 1 : i64{CmntShared(38)} + 1));
  CmntShared(5) += 1;
  r[218] = 1;
  r[250] = 1;
}

void CmntCountStroke(MemHandle handle) {
  if (!gCmnt.active || handle == 0) return;
  const i32 pos = PositionOf(handle);
  {
    // The summary's facts as they stand before the stroke is added.
    MemHoldMemoryMutex(1);
    std::span<i32, kCmntFactCount> facts = CmntFacts();
    const u8* p = MemPointer<u8>(handle);
    for (u32 i = 0; i < kCmntRecordWords; ++i) facts[i] = ReadLeI32(p + 4 * i);
    CmntDeriveFacts(5, pos);
    u8* q = MemPointer<u8>(handle);
    for (u32 i = 0; i < kCmntRecordWords; ++i) WriteLeI32(q + 4 * i, facts[i]);
    MemHoldMemoryMutex(0);
  }
  Rec r(handle);
  r.Add(131, 1);
  r.Add(132, 1);
  if (r[167] != 0 && CmntIsSet(r[167])) r.Add(216, 1);
  // With shared word 41 set, a raised word 159 freezes the net counters and standings, while words
  // 131 and 132 go on counting strokes.
  const bool stopped = CmntShared(41) != 0 && r[159] != 0;
  if (!stopped) {
    r.Add(133, 1);
    if (pos >= 0) gCmnt.last[static_cast<size_t>(pos)] = Wrap(i64{r[133]} - r[14]);
    r.Add(134, 1);
    if (CmntShared(40) == 0) {
      for (u32 w = 154; w <= 156; ++w) r.Add(w, 1);
    }
    if (CmntShared(41) != 0 && r[194] != 13) {
      r.Add(158, -1);
      // Word 158 starts at par plus strokes given plus 1 and loses one per stroke. On a par 4 with
      // none given it reaches 0 at the fifth stroke, and later strokes no longer count.
      if (r[158] == 0) r[159] = 1;
    }
  }
  r[174] = 0;
  r[173] = r[211];
  r[123] = 1;
  r.Store();
  UpdateStandings(pos);
}

void CmntCountMulligan(MemHandle handle) {
  if (!gCmnt.active || handle == 0) return;
  {
    // The inner scope writes the record back before RestoreContext opens it. Words 40 and 23 lie
    // below the restored range from 121 on, so their new counts survive.
    Rec r(handle);
    r.Add(174, 1);
    r.Add(40, 1);
    r.Add(23, 1);
  }
  RestoreContext(handle);
}

// Puts the last snapshot back into the current record and its standing; the snapshot itself is
// taken in CmntSayPreShot.
void CmntSaveShotContext() {
  if (!gCmnt.active) return;
  RestoreContext(CmntCurrentRecord());
}

void CmntEndOfHole(u16 message) {
  if (!gCmnt.active || message != kCmntEndOfHoleMessage) return;
  CmntShared(37) -= 1;
  const u32 players = std::min<u32>(gCmnt.groupCount, static_cast<u32>(std::clamp(CmntShared(52), 0, 64)));
  for (u32 i = 0; i < players; ++i) {
    const MemHandle handle = gCmnt.group[i];
    if (handle == 0) continue;
    {
      // Word 159 is cleared so that the closing stroke is counted in full. The scope ends first
      // because CmntCountStroke reads and writes the same record.
      Rec r(handle);
      r[159] = 0;
    }
    CmntCountStroke(handle);
    // Opened only after the stroke is counted, so that it holds the new counters.
    Rec r(handle);
    if (CmntShared(41) != 0) {
      r.Add(160, r[158]);
    } else {
      // Word 146 keeps the highest result over par and word 147 the furthest under, as a positive
      // number: a 3 on a par 4 offers 1 to word 147. Both start at 0, so neither goes negative.
      r[146] = std::max(r[146], r[132]);
      r[147] = std::max(r[147], Wrap(-i64{r[132]}));
    }
    if (r[250] == 1) {
      const i64 result = i64{r[132]} + 2;  // 0 eagle .. 4 double bogey
      if (result >= 0 && result <= 4) {
        const u32 k = static_cast<u32>(result);
        // One under par gives k = 1: word 136 tallies it, streak word 142 grows and the other four
        // streaks return to 0. A result outside the five classes breaks all streaks and is not
        // tallied here.
        r.Add(135 + k, 1);
        for (u32 s = 0; s < 5; ++s) {
          if (s == k) {
            r.Add(141 + s, 1);
          } else {
            r[141 + s] = 0;
          }
        }
      } else {
        ClearStreaks(r);
      }
      // Counts all results over par, so one or two over enters here as well as in its own tally.
      if (r[132] > 0) r.Add(140, 1);
    } else {
      // A ball that was not finished leaves no score: the counters lose their value, and the lines
      // below pass that on to the last-result words.
      for (u32 w : {131u, 132u, 154u, 155u, 156u}) r[w] = kCmntNoValue;
      ClearStreaks(r);
    }
    const i32 par = r[14];
    if (par >= 3 && par <= 5) r[150 + static_cast<u32>(par - 3)] = r[132];
    r[149] = r[132];
    r[122] = r[1];
    r[148] = r[131];
    r.Add(29, r[217]);
    gCmnt.holes[i] = static_cast<u8>(gCmnt.holes[i] + 1);
  }
}

void CmntEndHoleForPair() {
  if (!gCmnt.active) return;
  // Only the first two positions of the group are marked, or fewer when the group is smaller.
  for (u32 i = 0; i < std::min<u32>(2, gCmnt.groupCount); ++i) MarkFinished(gCmnt.group[i]);
}

void CmntPlayerPickedUp() {
  if (!gCmnt.active) return;
  gCmnt.pickedUp = CmntCurrentRecord();
  CmntEndHoleForPair();
}

void CmntBallGivenHoled() {
  if (!gCmnt.active) return;
  BflPrepareShot(PlrGetFlightSetup(), 320);
  CmntWaitForSpeech();
  CmntSayPreShot(0);
  CmntSay(4, 0);
  if (WinIsInitialised() != 0 && WinWindowIDExists(kCmntPlayWindowId) != 0) {
    // CmntSayPreShot has posted its delayed after-shot message. No shot follows a ball given as
    // holed, so the message is taken back.
    WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kCmntPlayWindowId), kWmAfterShot);
  }
  // The record is closed at the end of this block, before CmntShotFinished opens its own copy.
  if (const MemHandle handle = CmntCurrentRecord(); handle != 0) {
    Rec r(handle);
    r[194] = 13;
  }
  CmntShotFinished();
}

void CmntNoteHoleScore(u16 slot, i32 score) {
  if (!gCmnt.active || slot >= kSlots) return;
  i32 pos = PositionOf(SlotUsed(slot) ? SlotRecord(slot) : 0);
  // A slot without a place in the group keeps its standing under its own number, as CmntStartHole
  // does for the players beyond the group.
  if (pos < 0) pos = slot;
  const size_t k = static_cast<size_t>(pos);
  gCmnt.total[k] = Wrap(i64{gCmnt.total[k]} + gCmnt.last[k] + 1);
  // Together with the line above this raises the standing by exactly the score: total 2 and last 0
  // stand at 3, and a score of -1 gives total 3 and last -2, which is 2.
  gCmnt.last[k] = Wrap(i64{score} - 1);
  gCmnt.holes[k] = static_cast<u8>(gCmnt.holes[k] + 1);
}

void CmntAddPhraseAge(u16 steps) {
  if (!gCmnt.active) return;
  CmntAddAgeSteps(steps);
}

// ---- derived facts -------------------------------------------------------------------------------

void CmntDeriveFacts(u32 category, i32 position) {
  // Works on the shared fact array, not on a record: the caller must have copied the record in,
  // and must copy it out again to keep the results.
  std::span<i32, kCmntFactCount> f = CmntFacts();
  auto shared = [&](u32 w) -> i32& { return f[kCmntSharedBase + w]; };
  i32 v = -1;
  if (f[15] == 18) {
    v = 0;
  } else if (f[15] == 1) {
    v = 1;
  } else if (f[16] == 18) {
    v = 2;
  } else if (f[16] == 1) {
    v = 3;
  } else if (CmntIsSet(f[12]) && f[12] > 16) {
    v = 4;
  }
  f[247] = v;
  const i32 f330 = f[330];
  const i32 f332 = f[332];
  i32 rel = 0;
  if (f330 == 1) {
    rel = f332 == 13 ? 2 : 0;
  } else if (f330 == 6 || f330 == 11) {
    rel = f332 == 2 ? 1 : -1;
  } else if (f330 == 7) {
    rel = f332 == 3 ? 1 : -2;
  } else if (f330 == 8) {
    rel = f332 == 6 ? -1 : (f332 == 7 ? -2 : 0);
  }
  f[248] = rel;
  f[249] = rel;
  if (f[193] == 7 && f[194] == 2) {
    f[251] = 1;
  } else if (f[193] == 8 && f[194] == 5) {
    f[251] = 0;
  } else if ((f[193] == 7 || f[193] == 8) && f[189] > 50 && CmntIsSet(f[189])) {
    f[251] = 2;
  } else {
    f[251] = -1;
  }
  const i32 curve = f[179];
  // Curves of up to 2 either way count as straight, and larger ones lose that margin: 5 becomes 3
  // and -5 becomes -3.
  f[252] = !CmntIsSet(curve) ? 0 : (curve < -2 ? curve + 2 : (curve > 2 ? curve - 2 : 0));
  f[253] = (f[132] >= -3 && f[132] <= -1) ? f[132] + 3 : kCmntNoValue;
  f[254] = f[166] == 3 ? 2 : (f[166] == 4 ? 1 : (f[166] == 1 ? 0 : -1));
  f[255] = f[165] == 3 ? 0 : (f[165] == 7 ? 1 : (f[165] == 8 ? 2 : -1));
  f[256] = !CmntIsSet(f[177]) ? -1 : (f[177] < 0 ? -1 : (f[177] != 0 ? 1 : 0));
  f[257] = !CmntIsSet(f[3]) ? -1 : (f[3] < 0 ? 0 : (f[3] == 0 ? -1 : 1));
  f[258] = !CmntIsSet(f[4]) ? -1 : (f[4] >= 1 ? 0 : (f[4] == 0 ? -1 : 1));
  // Counts repeats of the same event in a row, by the flag CmntSay sets in shared word 13. A
  // different event starts again at 0.
  f[259] = shared(13) != 0 && CmntIsSet(f[259]) ? Wrap(i64{f[259]} + 1) : 0;
  // Gives three numbers to a hole, one for each par from 3 to 5: a first word of 2 with par 4
  // gives 4 + 3 - 3 = 4.
  f[262] = CmntIsSet(f[14]) && CmntIsSet(f[1]) ? Wrap(i64{f[14]} + (i64{f[1]} - 1) * 3 - 3) : kCmntNoValue;
  if (category == 2 && f[211] == -3 && CmntIsSet(f[179]) && CmntIsSet(f[187]) && std::abs(i64{f[179]}) > 2 && f[187] > 30) {
    f[211] = -4;
  }
  // The category words: only the summary's standings are worked out; the rest have no value.
  for (u32 w = 221; w <= 246; ++w) {
    if (w != 237) f[w] = kCmntNoValue;
  }
  if (category == 5) {
    i32 place = 1, level = 0;
    PlaceOf(position, &place, &level);
    f[222] = place;
    f[223] = level;
  }
  // The talk bias: more talk early in a short round and for the trailing player of a group.
  i32 bias = 0;
  const i32 holesLeft = shared(37);
  // Adds 50 for each hole short of five: two left give 150. A group with shared word 49 at 1 then
  // adds 80, making 230.
  if (holesLeft < 5) bias += (5 - holesLeft) * 50;
  if (shared(35) > 1 && shared(49) < holesLeft) bias += 100 - shared(49) * 20;
  shared(50) = bias;
}

// ---- speaking -------------------------------------------------------------------------------------

i32 CmntGetSpeechTimeLeft() {
  // Positive while a phrase sounds and negative once it is over. Both times are 64-bit, and the
  // signed difference keeps the order right.
  const i64 diff = static_cast<i64>(gCmnt.speakingUntil) - static_cast<i64>(SysGetTicks());
  const i64 ms = static_cast<i64>(static_cast<f64>(diff) / kTicksPerMs);
  // Long after the last phrase (or a time from before a wrap of the clock) counts as quiet.
  if (ms > 20000 || ms < -kQuietMs) return -kQuietMs;
  return static_cast<i32>(ms);
}

void CmntWaitForSpeech() {
  const i32 left = CmntGetSpeechTimeLeft();
  if (gCmnt.active && left > 0) WinWaitMilliseconds(static_cast<u16>(std::min(left, 65535)));
}

u32 CmntSay(i16 event, u32 maxMs) {
  if (!gCmnt.active || event < 0) return 0;
  const MemHandle record = CmntCurrentRecord();
  if (record == 0) return 0;
  // 11.025 bytes make a millisecond, so 2000 ms allow 22050 bytes. The length is worked back from
  // the bytes with the same factor further down.
  u32 maxBytes = static_cast<u32>(std::trunc(static_cast<f64>(maxMs) * 22.05 / 2.0));
  // While a phrase still sounds, or with the speech switch off, the builder gets a limit of 0
  // bytes.
  if (CmntGetSpeechTimeLeft() >= 1 || gCmnt.speech == 0) maxBytes = 0;
  // Must compare before lastEvent is overwritten on the next line, or every event would look like
  // a repeat.
  CmntShared(13) = event == gCmnt.lastEvent ? 1 : 0;
  gCmnt.lastEvent = event;
  CmntSampleList list;
  i32 link = -1;
  // Events above 5 share category 5.
  const u32 category = static_cast<u32>(std::min<i16>(event, 5));
  const u32 first = CmntBuildPhrase(&list, record, category, maxBytes, &link);
  if (CmntChosenRecord(0) >= 0 && link != -1) {
    CmntSampleList second;
    i32 secondLink = link;
    // The linked phrase gets only the bytes the first one left over, and 0 when the first used
    // them all, since the unsigned difference would wrap.
    CmntBuildPhrase(&second, record, category, maxBytes > first ? maxBytes - first : 0, &secondLink);
    if (CmntJoinSampleLists(&list, second) == 0) {
      CmntCommitPhrase(0, category, 0);
      return 0;
    }
  }
  std::array<i32, kCmntListParts> samples{};
  const u32 count = list.count;
  // Taken before the list is handed on by pointer for measuring and reading, so that the observer
  // gets the values as they were chosen.
  for (u32 i = 0; i < count; ++i) samples[i] = list.parts[i].negativeBytes;
  u32 result = 0;
  if (OptGetOption(kOptCommentaryOn) == 1) {
    const u32 entries = CmntMeasureSamples(&list);
    if (CmntReadSamples(&list, entries) == 1) {
      // With no entries the phrase is still committed, but nothing plays, the end of speech stays
      // put and the result is 0.
      CmntCommitPhrase(record, category, 1);
      if (entries > 0) {
        SndSetStreamFormat(CmntSampleRate(), SndGetServices().swingFlag() > 0 ? 60 : 6);
        SndPlaySpeech(list.parts.data(), 0);
        const f64 ms = static_cast<f64>(CmntListBytes(list)) * 2.0 / 22.05;
        const u32 ticks = static_cast<u32>(std::trunc(ms * kTicksPerMs));
        gCmnt.speakingUntil = SysGetTicks() + ticks;
        result = ticks / 1193;
        if (gCmnt.observer != nullptr) gCmnt.observer(event, static_cast<u32>(SysGetTicks() / 1193), samples.data(), count);
      }
    } else {
      CmntCommitPhrase(0, category, 0);
    }
  } else {
    // Chosen and committed, but nobody hears it: the phrase is not aged.
    CmntCommitPhrase(record, category, 0);
    if (count > 0 && gCmnt.observer != nullptr) gCmnt.observer(event, static_cast<u32>(SysGetTicks() / 1193), samples.data(), 0);
  }
  return result;
}

void CmntSayPreShot(u32 maxMs) {
  if (!gCmnt.active || ShotRetaken()) return;
  const MemHandle handle = CmntCurrentRecord();
  if (handle != 0) {
    Rec r(handle);
    const i32 inches = static_cast<i32>(std::trunc(static_cast<f64>(PlrGetDistanceToPin()) * 0.0006007397268700786));
    // Whole yards and feet, cut off and not rounded: 100 inches give 2 yards and 8 feet.
    r[124] = inches / 36;
    r[125] = inches / 12;
    r[126] = inches;
    WorldPos ball{};
    PlrGetBallPosition(&ball);
    // Without border data (a lesson's practice ground) the edge has no distance.
    r[127] = BorderHasNoData() != 0 ? kCmntNoValue : static_cast<i32>(std::trunc(BorderGetDistanceToEdge(&ball) / 0.9144));
    r[120] = 1;
    r[203] = 0;
    // The pre-shot mode survives only for a long shot from the tee or fairway.
    if (!(r[123] == 2 || (r[124] >= 250 && CmntIsSet(r[187]) && r[187] < 31))) r[123] = 0;
  }
  // Taken after the scope above has written the distances, so a restored record still has them,
  // and before the phrase for this shot is chosen.
  SaveContext(handle);
  CmntQueueEvent(-1);
  const u32 length = CmntSay(0, maxMs);
  PostSpeechDone(0, static_cast<i32>(length));
  CmntAgePhrases();
}

void CmntQueueEvent(i32 event) {
  if (!gCmnt.active || event < -1 || event > 5) return;
  if (event == -1) {
    gCmnt.pending.fill(0);
    gCmnt.cursor = -1;
    return;
  }
  gCmnt.pending[static_cast<size_t>(event)] = 1;
  // The flight supplies no limit of its own here; the game flow's pass says the event.
  CmntSayPending(0);
}

u32 CmntSayPending(u32 maxMs) {
  if (!gCmnt.active || maxMs == 0 || ShotRetaken()) return 2000;
  // Returns 0 while a phrase sounds or its two quiet seconds last: ended 1500 ms ago, -1500 + 2000
  // is still above 0.
  if (CmntGetSpeechTimeLeft() + kQuietMs > 0) return 0;
  // Event 0 is skipped because CmntSayPreShot says it directly.
  if (gCmnt.cursor < 0) gCmnt.cursor = 0;
  // Event 5 is the last: nothing follows it.
  if (gCmnt.cursor >= 5 || gCmnt.pending[static_cast<size_t>(gCmnt.cursor) + 1] == 0) return 0;
  ++gCmnt.cursor;
  return CmntSay(gCmnt.cursor, maxMs) + 2000;
}

void CmntSayIfQuiet(i16 event) {
  if (!gCmnt.active) return;
  i32 length = CmntGetSpeechTimeLeft();
  // When something is still being said, the event is dropped and the message is timed by what is
  // left of that phrase.
  if (!ShotRetaken() && length + kQuietMs <= 0) length = static_cast<i32>(CmntSay(event, kCmntNoLimitMs));
  PostSpeechDone(event, length);
}

void CmntPlayTestPhrase() {
  // Goes round the rules and leaves speakingUntil alone, so the test phrase does not count as
  // speech for the quiet time.
  if (!gCmnt.active) return;
  CmntSampleList list;
  list.parts[0] = SndSpeechPart{kCmntTestPhraseSample, nullptr};
  list.count = 1;
  const u32 entries = CmntMeasureSamples(&list);
  if (entries == 0 || CmntReadSamples(&list, entries) == 0) return;
  SndSetStreamFormat(CmntSampleRate(), 6);
  SndPlaySpeech(list.parts.data(), 0);
}

// ---- saved state ---------------------------------------------------------------------------------

namespace {

// Four bytes of identifier, four of version and two of player count, which is why CmntLoadState
// finds the count at offset 8.
constexpr u32 kHeaderBytes = 10;
constexpr u32 kTailBytes = 256 * 4 + 128 + 256 + 4;  // shared, A, B, C, flags, averages, sum

// The order and widths here must match DecodeTail and the sum in kTailBytes; a change to one needs
// the same change in the others.
void EncodeTail(ByteWriter& w) {
  for (u32 i = 0; i < kCmntSharedWords; ++i) w.I32(CmntShared(i));
  for (i32 v : gCmnt.total) w.I32(v);
  for (i32 v : gCmnt.last) w.I32(v);
  for (u8 v : gCmnt.holes) w.U8(v);
  for (u16 v : gCmnt.closed) w.U16(v);
  for (i32 v : gCmnt.average) w.I32(v);
  w.I32(gCmnt.averageSum);
}

void DecodeTail(ByteReader& r) {
  for (u32 i = 0; i < kCmntSharedWords; ++i) CmntShared(i) = r.I32();
  for (i32& v : gCmnt.total) v = r.I32();
  for (i32& v : gCmnt.last) v = r.I32();
  for (u8& v : gCmnt.holes) v = r.U8();
  for (u16& v : gCmnt.closed) v = r.U16();
  for (i32& v : gCmnt.average) v = r.I32();
  gCmnt.averageSum = r.I32();
}

u16 UsedSlotCount() {
  u16 n = 0;
  for (u16 s = 0; s < kSlots; ++s) n = static_cast<u16>(n + (SlotUsed(s) ? 1 : 0));
  return n;
}

}  // namespace

std::string CmntEncodeState() {
  const u16 players = PlrGetNumPlayers();
  std::vector<u8> bytes(kHeaderBytes + size_t{players} * kCmntRecordBytes + kTailBytes, 0);
  ByteWriter w(bytes);
  w.Bytes(std::span<const u8>(reinterpret_cast<const u8*>("CMTS"), 4));
  w.U32(kCmntStateVersion);
  w.U16(players);
  u16 written = 0;
  const u16 previous = PlrGetCurrentPlayer();
  for (u16 s = 0; s < kSlots; ++s) {
    if (!SlotUsed(s) || SndGetServices().setCurrentPlayer(s, 0) != kErrNone) continue;
    ++written;
    // The buffer has room for `players` records only. Further slots are counted for the message
    // but not written.
    if (written > players) continue;  // reported below
    const MemHandle handle = SlotRecord(s);
    // A player whose record is absent or too short is saved as zeros, which keeps the later
    // records at their places.
    std::array<u8, kCmntRecordBytes> record{};
    if (handle != 0 && MemGetSizeofMemoryBlock(handle) >= kCmntRecordBytes) {
      std::memcpy(record.data(), MemPointer<u8>(handle), kCmntRecordBytes);
    }
    w.Bytes(record);
  }
  if (previous < kSlots) SndGetServices().setCurrentPlayer(previous, 0);
  if (written != players) {
    ErrFatalMessage("Mismatch saving commentary state file (saved %d players of %d)!", written, players);
    return {};
  }
  EncodeTail(w);
  return std::string(bytes.begin(), bytes.end());
}

u32 CmntStateSize(u16 players) { return kHeaderBytes + u32{players} * kCmntRecordBytes + kTailBytes; }

bool CmntDecodeState(std::span<const u8> bytes, std::string* error) {
  ByteReader r(bytes);
  std::array<u8, 4> magic{};
  r.Bytes(magic);
  if (!r.Ok() || std::memcmp(magic.data(), "CMTS", 4) != 0) {
    *error = "Identifier not found in commentary state file!";
    return false;
  }
  r.U32();  // the version is not checked
  const u16 players = r.U16();
  const u16 used = UsedSlotCount();
  // A count unlike the table's used slots would read records into the wrong players.
  if (!r.Ok() || players > kSlots || players != used ||
      r.Remaining() != size_t{players} * kCmntRecordBytes + kTailBytes) {
    char text[96];
    std::snprintf(text, sizeof text, "Corrupt commentary state file! (#Players=%d)", players);
    *error = text;
    return false;
  }
  // The checks are all behind us here, so a refused file has left records and standings as they
  // were.
  gCmnt.group.fill(0);
  gCmnt.groupCount = 0;
  for (u16 s = 0; s < kSlots; ++s) {
    if (!SlotUsed(s)) continue;
    MemHandle fresh = 0;
    void* block = nullptr;
    const ErrorCode code = MemAllocateMemory(kCmntRecordBytes, &fresh, &block, MID_CMNT_PP, 0);
    if (code != kErrNone) ErrFatalError(code);
    r.Bytes(std::span<u8>(static_cast<u8*>(block), kCmntRecordBytes));
    MemHandle old = SlotRecord(s);
    // The player table gets the new handle before the old block is freed, so it never points to
    // freed memory.
    PlrSetCommentaryHandle(s, fresh);
    if (old != 0 && old != fresh) MemFreeMemory(&old);
    gCmnt.group[gCmnt.groupCount++] = fresh;
  }
  DecodeTail(r);
  // Speech times, the queue and the hole facts are not in the file. They are reset so that nothing
  // from before the load carries on.
  gCmnt.speakingUntil = SysGetTicks();
  gCmnt.holeFacts[0] = kCmntUnset;
  gCmnt.pending.fill(0);
  gCmnt.cursor = -1;
  return true;
}

ErrorCode CmntSaveState(int file) {
  const u16 previous = PlrGetCurrentPlayer();
  const std::string bytes = CmntEncodeState();
  if (FilWrite(file, bytes.data(), static_cast<u32>(bytes.size())) != static_cast<i32>(bytes.size())) {
    ErrFatalMessage("Mismatch saving commentary state file (saved %d players of %d)!", 0, PlrGetNumPlayers());
  }
  return previous < kSlots ? SndGetServices().setCurrentPlayer(previous, 0) : ErrorCode{kErrNone};
}

ErrorCode CmntLoadState(int file) {
  const u16 previous = PlrGetCurrentPlayer();
  std::vector<u8> bytes(kHeaderBytes);
  const i32 got = FilRead(file, bytes.data(), kHeaderBytes);
  u16 players = 0;
  if (got == static_cast<i32>(kHeaderBytes) && std::memcmp(bytes.data(), "CMTS", 4) == 0) {
    players = ReadLeU16(&bytes[8]);
    if (players <= kSlots) {
      bytes.resize(kHeaderBytes + size_t{players} * kCmntRecordBytes + kTailBytes);
      const u32 rest = static_cast<u32>(bytes.size() - kHeaderBytes);
      // A short read cuts the buffer back to the header, so the size check in CmntDecodeState
      // refuses it. Unread bytes are never taken for records.
      if (FilRead(file, bytes.data() + kHeaderBytes, rest) != static_cast<i32>(rest)) bytes.resize(kHeaderBytes);
    }
  }
  std::string error;
  if (!CmntDecodeState(bytes, &error)) {
    // The file is closed here only on failure; after a good load it is left open for the caller.
    FilClose(file);
    ErrFatalMessage("%s", error.c_str());
  }
  return previous < kSlots ? SndGetServices().setCurrentPlayer(previous, 0) : ErrorCode{kErrNone};
}

// ---- hole facts ------------------------------------------------------------------------------------

bool CmntParseHoleFacts(std::string_view text, std::array<i32, kCmntHoleFactWords>* facts, std::string* error) {
  const size_t key = text.find("PW_PerHoleGeneral");
  if (key == std::string_view::npos) {
    *error = "no PW_PerHoleGeneral";
    return false;
  }
  // 17 is the length of the key just found.
  size_t at = key + 17;
  // The next significant character: only digits, signs, braces and '/' count; "//" starts a
  // comment that runs to the end of the line.
  auto next = [&]() -> int {
    while (at < text.size()) {
      const char c = text[at];
      if (c == '/' && at + 1 < text.size() && text[at + 1] == '/') {
        while (at < text.size() && text[at] != '\n') ++at;
        continue;
      }
      // The test for 0 is needed because strchr also finds the terminator of its string. Commas,
      // letters and blanks are simply passed over.
      if (std::strchr("0123456789+-{}", c) != nullptr && c != 0) return c;
      ++at;
    }
    return -1;
  };
  auto expect = [&](char c) {
    if (next() != c) return false;
    ++at;
    return true;
  };
  auto number = [&](i32* out) {
    const int c = next();
    if (c < 0 || c == '{' || c == '}') return false;
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++at;
    }
    // A sign must be followed directly by a digit, since next() is not asked again.
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    i64 v = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      v = v * 10 + (text[at] - '0');
      // Checked after each digit, so `v` is small enough that the next multiplication fits in 64
      // bits.
      if (v > INT32_MAX) return false;
      ++at;
    }
    *out = static_cast<i32>(negative ? -v : v);
    return true;
  };
  if (!expect('{')) {
    *error = "no opening brace";
    return false;
  }
  u32 k = 0;
  for (u32 list = 0; list < 5; ++list) {
    // One list of 12 and four of 7 make 40 numbers. They are stored as they are read, so a failed
    // parse leaves the output partly filled.
    const u32 count = list == 0 ? 12 : 7;
    if (!expect('{')) {
      *error = "list " + std::to_string(list) + " has no opening brace";
      return false;
    }
    for (u32 i = 0; i < count; ++i) {
      i32 v = 0;
      if (!number(&v)) {
        *error = "list " + std::to_string(list) + " is short";
        return false;
      }
      (*facts)[k++] = v == -100 ? kCmntNoValue : v;
    }
    if (!expect('}')) {
      *error = "list " + std::to_string(list) + " is long";
      return false;
    }
  }
  if (!expect('}')) {
    *error = "no closing brace";
    return false;
  }
  return true;
}

void CmntLoadHoleFacts(u32 course, u32 hole) {
  char folder[512];
  CrsBuildDataPath(static_cast<i32>(course), folder, sizeof folder);
  char name[600];
  // The number is padded to two digits: hole 7 gives HOLE07.CIF.
  std::snprintf(name, sizeof name, "%sHOLE%02u.CIF", folder, hole);
  MemHandle handle = 0;
  if (FilLoadFile(name, &handle, 0) == 0) {
    ErrFatalError(kErrIncompatibleFile, name);
    return;
  }
  u32 length = FilGetLastLoadSize();
  const ErrorCode cipher = UtlDecipherFile(&handle, &length);
  // Code 28 is accepted like success, and the text goes on to the parser.
  if (cipher != kErrNone && cipher != 28) {
    MemFreeMemory(&handle);
    ErrFatalError(cipher, name);
    return;
  }
  // Copied by length, so the block needs no closing zero and can be freed before parsing.
  const std::string text(MemPointer<char>(handle), length);
  MemFreeMemory(&handle);
  std::array<i32, kCmntHoleFactWords> facts{};
  std::string error;
  if (!CmntParseHoleFacts(text, &facts, &error)) {
    ErrFatalError(kErrIncompatibleFile, name);
    return;
  }
  // Only a complete parse reaches this line, so after an error the facts loaded before remain.
  gCmnt.holeFacts = facts;
}

// ---- views -------------------------------------------------------------------------------------

CmntStandingsView CmntViewStandings(u16 slot) {
  if (slot >= kSlots) return {};
  // The number is used as a position in the standings, which differs from the player's slot when
  // the table has gaps; CmntFindRecordSlot gives the position of a record.
  return CmntStandingsView{gCmnt.total[slot], gCmnt.last[slot], gCmnt.holes[slot], gCmnt.closed[slot], gCmnt.average[slot]};
}
i32 CmntGetRecordWord(MemHandle record, u32 word) {
  if (record == 0 || word >= kCmntRecordWords) return 0;
  return ReadLeI32(MemPointer<u8>(record) + 4 * word);
}
void CmntSetRecordWord(MemHandle record, u32 word, i32 value) {
  if (record == 0 || word >= kCmntRecordWords) return;
  // Writes straight into the block, so a Rec open on the same record would undo it when it closes.
  WriteLeI32(MemPointer<u8>(record) + 4 * word, value);
}
i32 CmntGetHoleFact(u32 index) { return index < kCmntHoleFactWords ? gCmnt.holeFacts[index] : 0; }
ProgramTicks CmntGetSpeakingUntil() { return gCmnt.speakingUntil; }
i16 CmntGetPendingCursor() { return gCmnt.cursor; }
void CmntSetPhraseObserver(CmntPhraseObserver observer) { gCmnt.observer = observer; }
CmntSpeechDonePost CmntGetLastSpeechDonePost() { return gCmnt.lastPost; }

// The swing, the wind and the score of a hole tell their facts through the simulation's table (sim/simservices.h).
const SimServicesFiller kCommentaryFillsSimServices([](SimServices& s) {
  s.commentaryFact = CmntSetFact;
  s.commentaryPhraseAge = CmntAddPhraseAge;
  s.commentaryStartHole = CmntStartHole;
  s.commentaryCountStroke = CmntCountStroke;
  s.commentaryCountMulligan = CmntCountMulligan;
  s.commentaryPlayerPickedUp = CmntPlayerPickedUp;
  s.commentaryNoteHoleScore = CmntNoteHoleScore;
});

// Joins the tests' one reset (platform/statereset.h); a phrase still sounding stops with the
// driver's device, its memory goes with the memory manager's reset (see the sound manager's).
const StateReset kCmntReset(kStateLayerSound, [] { gCmnt = CmntState{}; });
