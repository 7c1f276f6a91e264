/*
 * Keeps the computer golfers' attributes, shot memory and simulated scores by player slot, and
 * makes new golfers from a name file. The state sits in one struct: the slot records, a separate
 * block of current attributes that is edited and then read out, an encoded backup of the table,
 * and the loaded names. Records go to files and backups through one fixed byte layout. Generating
 * a field needs the name file loaded first, then one creation call for each golfer, which fills
 * the current block and the new-player buffer but no slot record. Round scores are drawn
 * afterwards from a golfer's record, his handicap and the course card.
 */
#include "ai/aiplayers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "anim/golferlist.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/utility.h"
#include "course/course.h"
#include "platform/system.h"
#include "sim/handicaps.h"
#include "platform/statereset.h"
#include "ai/aiservices.h"
#include "sim/playertable.h"

namespace {

// The result is at least 0 and below 1, so trunc(Draw() * n) stays within 0 to n - 1 and needs no
// clamp.
f64 Draw() { return os::Rand() / 32768.0; }

constexpr std::array<i32, 7> kAttributeOrder = {0, 5, 2, 6, 1, 3, 4};

// Row r: a hole whose expected score is about r strokes; column s: how often s strokes.
constexpr f64 kWeightRows[10][12] = {
    {0, 100, 15, 5, 3, 1, 0, 0, 0, 0, 0, 0},   {0, 100, 25, 8, 5, 4, 1, 0, 0, 0, 0, 0},
    {0, 1, 100, 15, 8, 5, 4, 1, 0, 0, 0, 0},   {0, 0.2, 10, 100, 10, 5, 4, 1, 0, 0, 0, 0},
    {0, 0, 1, 13, 100, 15, 10, 8, 5, 1, 0, 0}, {0, 0, 0, 5, 17, 100, 17, 14, 10, 6, 1, 0},
    {0, 0, 0, 2, 10, 15, 100, 14, 10, 6, 1, 0}, {0, 0, 0, 1, 4, 5, 17, 100, 15, 10, 1, 0},
    {0, 0, 0, 1, 3, 6, 17, 19, 100, 6, 1, 0},  {0, 0, 0, 1, 1, 5, 5, 15, 50, 100, 1, 0},
};
// The weights are kept in single precision, as the table is.
using WeightTable = std::array<std::array<f32, 12>, 10>;
// The rows are raw and their sums differ (row 0 adds up to 124, row 1 to 143), so neighbouring
// rows are on a common scale only after AIPlrNormaliseScoreTables. A reset of the module brings
// the raw rows back.
WeightTable BuiltInWeights() {
  WeightTable w{};
  for (int r = 0; r < 10; ++r) {
    for (int s = 0; s < 12; ++s) w[r][s] = static_cast<f32>(kWeightRows[r][s]);
  }
  return w;
}

// The name file: its text, where each line starts, and the shuffled names of the field.
struct NameFile {
  std::vector<char> text;
  // Offsets into text, not pointers; each line there ends in a zero byte put in place of its line
  // feed.
  std::vector<u32> lines;
  u32 count = 0;
  // Indices into lines, in shuffled order; used counts how many of them have already become
  // golfers.
  std::vector<u32> field;
  u32 used = 0;
  i32 ability = 0;
  bool loaded = false;
};
// The module's state: one struct, which the tests' one reset makes fresh.
struct AIPlayersState {
  std::array<AIPlrRecord, kAIPlrSlotCount> records{};
  // A working copy tied to no slot: changing it leaves the records alone, and spare holds a single
  // saved copy of it.
  AIAttributes current{};
  AIAttributes spare{};
  // Owned here; 0 means that no backup exists.
  MemHandle backup = 0;
  std::array<u32, kAIPlrStatCount> stats{};
  WeightTable weights = BuiltInWeights();
  NameFile names;
};
AIPlayersState gAIPlayers;

AIPlrRecord* SlotRecord(u16 slot) { return slot < kAIPlrSlotCount ? &gAIPlayers.records[slot] : nullptr; }

AIPlrRecord& CheckedSlot(u16 slot) {
  if (slot >= kAIPlrSlotCount) ErrFatalMessage("Corrupt AI player record!");
  return gAIPlayers.records[slot];
}

// The current player's record, when he is a computer golfer.
AIPlrRecord* CurrentAIRecord() {
  // Null for an empty slot or a player who is not a computer golfer, which makes the player
  // attribute calls return 0. The shot memory calls don't come through here, so they work for
  // whoever is the current player.
  const u16 slot = PlrGetCurrentPlayer();
  const PlayerRecord* r = PlrGetSlotRecord(slot);
  if (r == nullptr || r->state == 0 || r->details.type != kPlrTypeComputer) return nullptr;
  return SlotRecord(slot);
}

// Ability 0 gives 280 (a handicap of 28), 0.5 gives 120 and 1 gives -40, four strokes better than
// scratch. The fraction of a tenth is cut towards zero.
i16 HandicapTenths(f32 ability) { return static_cast<i16>(std::trunc(10.0 * (28.0 - 32.0 * ability))); }

// The ability of a golfer of a level (skills 0-2, field abilities 0-3): a fresh draw in the
// level's range; `highest` is the last level the caller accepts.
f32 AbilityForLevel(i32 level, i32 highest, const char* fatal) {
  // The ranges overlap: level 0 draws from 0 to 0.45, level 1 from 0.25 to 0.65, level 2 from 0.6
  // to 0.85 and level 3 from 0.8 to 1. A level 1 golfer thus has a handicap between about 20 and
  // 7.2. A refused level uses up no random number.
  if (level < 0 || level > highest) {
    ErrFatalMessage("%s", fatal);
    return 0.0f;
  }
  constexpr f64 kBase[4] = {0.0, 0.25, 0.6, 0.8};
  constexpr f64 kSpan[4] = {0.45, 0.4, 0.25, 0.2};
  return static_cast<f32>(kBase[level] + Draw() * kSpan[level]);
}

void FatalNames(const char* message) { ErrFatalMessage("%s", message); }

}  // namespace

// ---- encoding ------------------------------------------------------------------------------

void AIPlrEncodeAttributes(const AIAttributes& attributes, std::span<u8, kAIPlrAttributeBytes> out) {
  for (u32 i = 0; i < kAIPlrAttributeCount; ++i) WriteLeF32(out.data() + 4 * i, attributes[i]);
}

AIAttributes AIPlrDecodeAttributes(std::span<const u8, kAIPlrAttributeBytes> bytes) {
  AIAttributes a{};
  for (u32 i = 0; i < kAIPlrAttributeCount; ++i) a[i] = ReadLeF32(bytes.data() + 4 * i);
  return a;
}

// The offsets are the stored format and must match AIPlrDecodeRecord byte for byte. Fields are
// written singly because the layout differs from the struct's order: point B comes before point A,
// and value1 follows kept2 at offset 202, which is not a multiple of four. The kept bytes pass
// through unchanged, so decoding and encoding again loses nothing of them.
void AIPlrEncodeRecord(const AIPlrRecord& r, std::span<u8, kAIPlrRecordSize> out) {
  u8* p = out.data();
  AIPlrEncodeAttributes(r.attributes, std::span<u8, kAIPlrAttributeBytes>(p, kAIPlrAttributeBytes));
  std::copy(r.kept1.begin(), r.kept1.end(), p + 56);
  for (int i = 0; i < 3; ++i) WriteLeI32(p + 156 + 4 * i, r.memoryB[i]);
  for (int i = 0; i < 3; ++i) WriteLeI32(p + 168 + 4 * i, r.memoryA[i]);
  WriteLeU32(p + 180, r.value2);
  WriteLeU32(p + 184, r.value3);
  WriteLeU32(p + 188, r.value4);
  std::copy(r.kept2.begin(), r.kept2.end(), p + 192);
  WriteLeU32(p + 202, r.value1);
  std::copy(r.holeScores.begin(), r.holeScores.end(), p + 206);
}

AIPlrRecord AIPlrDecodeRecord(std::span<const u8, kAIPlrRecordSize> bytes) {
  const u8* p = bytes.data();
  AIPlrRecord r;
  r.attributes = AIPlrDecodeAttributes(std::span<const u8, kAIPlrAttributeBytes>(p, kAIPlrAttributeBytes));
  std::copy(p + 56, p + 156, r.kept1.begin());
  for (int i = 0; i < 3; ++i) r.memoryB[i] = ReadLeI32(p + 156 + 4 * i);
  for (int i = 0; i < 3; ++i) r.memoryA[i] = ReadLeI32(p + 168 + 4 * i);
  r.value2 = ReadLeU32(p + 180);
  r.value3 = ReadLeU32(p + 184);
  r.value4 = ReadLeU32(p + 188);
  std::copy(p + 192, p + 202, r.kept2.begin());
  r.value1 = ReadLeU32(p + 202);
  std::copy(p + 206, p + 225, r.holeScores.begin());
  return r;
}

// ---- the record table ----------------------------------------------------------------------

void AIPlrReadRecord(int file, u16 slot) {
  AIPlrRecord& record = CheckedSlot(slot);
  // The bytes go to a local buffer first, so a short read leaves the slot's record as it was.
  std::array<u8, kAIPlrRecordSize> bytes{};
  if (FilRead(file, bytes.data(), kAIPlrRecordSize) != static_cast<i32>(kAIPlrRecordSize)) {
    ErrFatalMessage("Corrupt AI player record!");
    return;
  }
  record = AIPlrDecodeRecord(bytes);
}

void AIPlrWriteRecord(int file, u16 slot) {
  if (slot >= kAIPlrSlotCount) ErrFatalMessage("Error writing AI player record!");
  std::array<u8, kAIPlrRecordSize> bytes{};
  AIPlrEncodeRecord(gAIPlayers.records[slot], bytes);
  if (FilWrite(file, bytes.data(), kAIPlrRecordSize) != static_cast<i32>(kAIPlrRecordSize)) {
    ErrFatalMessage("Error writing AI player record!");
  }
}

// The pointer must lead to kAIPlrRecordSize bytes in the encoded layout, not to an AIPlrRecord. A
// slot out of range is ignored, while a null pointer is fatal.
void AIPlrSetPlayer(const void* record, u16 slot) {
  if (record == nullptr) {
    ErrFatalMessage("AIPlrSetPlayer called with null pointer");
    return;
  }
  if (AIPlrRecord* r = SlotRecord(slot)) {
    *r = AIPlrDecodeRecord(std::span<const u8, kAIPlrRecordSize>(static_cast<const u8*>(record), kAIPlrRecordSize));
  }
}

void AIPlrGetRecordBytes(u16 slot, std::span<u8, kAIPlrRecordSize> out) {
  if (const AIPlrRecord* r = SlotRecord(slot)) {
    AIPlrEncodeRecord(*r, out);
  } else {
    // A slot out of range yields zeros, so the caller's buffer is filled either way.
    std::fill(out.begin(), out.end(), u8{0});
  }
}

void AIPlrCopyRecord(u16 from, u16 to) {
  const AIPlrRecord* source = SlotRecord(from);
  AIPlrRecord* target = SlotRecord(to);
  if (source != nullptr && target != nullptr && source != target) *target = *source;
}

AIPlrRecord* AIPlrGetRecord(u16 slot) { return SlotRecord(slot); }

// ---- the current attribute block -----------------------------------------------------------

void AIPlrWriteCurrentAttributes(std::span<u8, kAIPlrAttributeBytes> out) { AIPlrEncodeAttributes(gAIPlayers.current, out); }
void AIPlrReadCurrentAttributes(std::span<const u8, kAIPlrAttributeBytes> in) { gAIPlayers.current = AIPlrDecodeAttributes(in); }

void AIPlrLoadCurrentAttributes(u16 slot) {
  if (const AIPlrRecord* r = SlotRecord(slot)) gAIPlayers.current = r->attributes;
}

void AIPlrGetCurrentAttributes(f32 out[kAIPlrAttributeCount]) { std::copy(gAIPlayers.current.begin(), gAIPlayers.current.end(), out); }
void AIPlrBackupCurrentAttributes() { gAIPlayers.spare = gAIPlayers.current; }
void AIPlrRestoreCurrentAttributes() { gAIPlayers.current = gAIPlayers.spare; }

u16 AIPlrSetNewAttribute(u16 n, f32 value) {
  if (n >= kAIPlrAttributeCount) return 0;
  gAIPlayers.current[n] = value;
  // Attribute 0 is the ability, and the handicap is derived from it, so both must change together.
  // A negative handicap passes through the unsigned parameter as its 16-bit pattern: -40 goes in
  // as 65496.
  if (n == 0) {
    const i16 tenths = HandicapTenths(value);
    AiGetServices().setBufferDetail(10, static_cast<u16>(tenths));
    HcpUpdateHandicapKind(tenths);
  }
  return 1;
}

u16 AIPlrGetNewAttribute(u16 n, f32* out) {
  if (n >= kAIPlrAttributeCount || out == nullptr) return 0;
  *out = gAIPlayers.current[n];
  return 1;
}

u16 AIPlrSetPlayerAttribute(u16 n, f32 value) {
  AIPlrRecord* r = CurrentAIRecord();
  if (r == nullptr || n >= kAIPlrAttributeCount) return 0;
  r->attributes[n] = value;
  // Keeps the player's handicap in step with his ability, as AIPlrSetNewAttribute does for the
  // new-player buffer. The slot record can't be null here, since CurrentAIRecord has already
  // tested it.
  if (n == 0) PlrGetSlotRecord(PlrGetCurrentPlayer())->details.handicap = HandicapTenths(value);
  return 1;
}

u16 AIPlrGetPlayerAttribute(u16 n, f32* out) {
  const AIPlrRecord* r = CurrentAIRecord();
  if (r == nullptr || n >= kAIPlrAttributeCount || out == nullptr) return 0;
  *out = r->attributes[n];
  return 1;
}

i32 AIPlrGetAttributeOrder(u16 i) { return i < kAttributeOrder.size() ? kAttributeOrder[i] : 0; }

void AIPlrSetDefaultNewPlr(u16 skill) {
  gAIPlayers.current.fill(0.0f);
  for (u32 n = 1; n <= 6; ++n) gAIPlayers.current[n] = 0.5f;
  gAIPlayers.current[9] = 1.0f;
  const char* fatal = "AIPlrSetDefaultNewPlr() in AIPlayrs called with unsupported skill level! \n";
  if (skill > 2) {
    ErrFatalMessage("%s", fatal);
    return;
  }
  AiGetServices().setBufferDetail(5, skill);
  // Set through the setter rather than directly, so that the handicap follows the drawn ability.
  // Two calls with the same skill therefore give different golfers of one range.
  AIPlrSetNewAttribute(0, AbilityForLevel(skill, 2, fatal));
  gAIPlayers.current[7] = kAIPlrLowNotSet;
  gAIPlayers.current[8] = kAIPlrHighNotSet;
}

// ---- backups of the table ------------------------------------------------------------------

void AIPlrBackupRecords() {
  // Only one backup is held at a time; the older block is released before its handle is
  // overwritten.
  AIPlrFreeRecordBackup();
  u8* block = nullptr;
  const ErrorCode error =
      MemAllocateMemory(kAIPlrRecordSize * kAIPlrSlotCount, &gAIPlayers.backup, &block, MID_MERRIT3, 0);
  if (error != kErrNone || block == nullptr) {
    ErrFatalError(error != kErrNone ? error : static_cast<ErrorCode>(kErrInsufficientMemory));
    return;
  }
  for (u16 s = 0; s < kAIPlrSlotCount; ++s) {
    AIPlrEncodeRecord(gAIPlayers.records[s], std::span<u8, kAIPlrRecordSize>(block + s * kAIPlrRecordSize, kAIPlrRecordSize));
  }
}

// Restores a single record, and the two slots may differ, so a golfer can come back in another
// slot. The backup stays allocated for further calls until AIPlrFreeRecordBackup. Without a
// backup, or with a slot out of range, nothing changes.
void AIPlrRestoreRecord(u16 slot, u16 backupSlot) {
  if (gAIPlayers.backup == 0 || slot >= kAIPlrSlotCount || backupSlot >= kAIPlrSlotCount) return;
  const u8* block = MemPointer<u8>(gAIPlayers.backup);
  if (block == nullptr) return;
  gAIPlayers.records[slot] = AIPlrDecodeRecord(
      std::span<const u8, kAIPlrRecordSize>(block + backupSlot * kAIPlrRecordSize, kAIPlrRecordSize));
}

void AIPlrFreeRecordBackup() {
  if (gAIPlayers.backup != 0) MemFreeMemory(&gAIPlayers.backup);
  gAIPlayers.backup = 0;
}

// ---- shot memory and statistics ------------------------------------------------------------

void AIPlrGetShotMemory(u32* value1, u32* value2, u32* value3, u32* value4, WorldPos* pointA,
                        WorldPos* pointB) {
  // Stands in when the current slot is out of range, so the outputs are still written. Each output
  // pointer may be null on its own.
  static const AIPlrRecord kEmpty{};
  const AIPlrRecord* r = SlotRecord(PlrGetCurrentPlayer());
  if (r == nullptr) r = &kEmpty;
  if (value1 != nullptr) *value1 = r->value1;
  if (value2 != nullptr) *value2 = r->value2;
  if (value3 != nullptr) *value3 = r->value3;
  if (value4 != nullptr) *value4 = r->value4;
  if (pointA != nullptr) *pointA = WorldPos{r->memoryA[0], r->memoryA[1], r->memoryA[2]};
  if (pointB != nullptr) *pointB = WorldPos{r->memoryB[0], r->memoryB[1], r->memoryB[2]};
}

void AIPlrSetShotMemory(u32 value1, u32 value2, u32 value3, u32 value4, const WorldPos* pointA,
                        const WorldPos* pointB) {
  AIPlrRecord* r = SlotRecord(PlrGetCurrentPlayer());
  if (r == nullptr) return;
  r->value1 = value1;
  r->value2 = value2;
  r->value3 = value3;
  r->value4 = value4;
  // A null point keeps the stored one, whereas the four values are always replaced.
  if (pointA != nullptr) r->memoryA = {pointA->x, pointA->y, pointA->z};
  if (pointB != nullptr) r->memoryB = {pointB->x, pointB->y, pointB->z};
}

u32 AIPlrGetStatValue(u16 n) { return n < kAIPlrStatCount ? gAIPlayers.stats[n] : 0; }
void AIPlrSetStatValue(u16 n, u32 value) {
  if (n < kAIPlrStatCount) gAIPlayers.stats[n] = value;
}

// ---- simulated scores ----------------------------------------------------------------------

void AIPlrNormaliseScoreTables() {
  // Divides each row by its own sum, so 100 in row 0 becomes 100 / 124, about 0.81. Running it
  // again changes nothing beyond rounding, and a row without weight is left alone to avoid
  // dividing by zero.
  for (auto& row : gAIPlayers.weights) {
    f64 sum = 0.0;
    for (const f32 w : row) sum += w;
    if (sum <= 0.0) continue;
    for (f32& w : row) w = static_cast<f32>(w / sum);
  }
}

f64 AIPlrScoreWeight(i32 s, f64 e) {
  // The outer columns hold 0 in every row: a score outside them never happens.
  if (s < 0 || s > 11 || !std::isfinite(e)) return 0.0;
  // The expected score rarely falls on a whole row, so the weight is interpolated between rows i
  // and i + 1. With the raw table, s = 4 and e = 4.5 take 100 from row 4 and 17 from row 5, which
  // gives 58.5.
  i32 i = static_cast<i32>(std::trunc(e));
  f64 f = e - std::trunc(e);
  if (i < 0) {
    i = 0;
    f = 0.0;
  }
  // Row i + 1 must exist, so i stops at 8 and the excess moves into f. For e = 9.5 this gives i =
  // 8 and f = 1.5, continuing the line through the last two rows.
  while (i >= 9) {
    --i;
    f += 1.0;
  }
  return gAIPlayers.weights[i][s] + (static_cast<f64>(gAIPlayers.weights[i + 1][s]) - gAIPlayers.weights[i][s]) * f;
}

void AIPlrCalcRoundScores(u16 slot) {
  const PlayerRecord* player = PlrGetSlotRecord(slot);
  AIPlrRecord* record = SlotRecord(slot);
  if (player == nullptr || record == nullptr || player->details.type != kPlrTypeComputer) {
    ErrFatalMessage("AIPlrCalcRoundScores called for a non-AI player!");
    return;
  }
  const u16 tee = player->tee >= 0 ? static_cast<u16>(player->tee) : 0;
  const f64 h10 = player->details.handicap;
  const f64 par = CrsGetCourseInfo(1, 0, tee);
  f64 lo = record->attributes[7];
  f64 hi = record->attributes[8];
  // Attributes 7 and 8 are the low and high ends of the handicap range, in tenths like h10. An end
  // that is not set is put 0.08 x par away: a handicap of 120 on a par of 72 gives 114.24 and
  // 125.76.
  if (lo >= 5000.0) lo = h10 - 0.08 * par;
  if (hi < -5000.0) hi = h10 + 0.08 * par;
  const f64 r = Draw();
  // Half the draws fall between lo and h10 and half between h10 and hi, even when the two sides
  // differ in width. A draw of 0 gives lo, 0.5 gives h10 itself, and values near 1 approach hi.
  const f64 h = r >= 0.5 ? h10 + (hi - h10) * (r - 0.5) * 2.0 : lo + (h10 - lo) * r * 2.0;
  const f64 ch = HcpCourseHandicap(static_cast<i16>(std::clamp(std::trunc(h), -32768.0, 32767.0))) / 10.0;
  const f64 target = par + ch;
  // The ratio stretches every hole's expectation alike. Par 72 and a course handicap of 12 give a
  // target of 84 and k of about 1.167.
  const f64 k = par > 0.0 ? target / par : 1.0;

  std::array<i32, 19> score{};
  std::array<f64, 19> expected{};
  i32 holeSum = 0;
  for (u16 hole = 1; hole <= 18; ++hole) {
    score[hole] = std::max<i32>(CrsGetCourseInfo(5, hole, tee), 1);
    holeSum += score[hole];
  }
  // The count starts from the tee's par, not from the sum of the holes' pars: on a card whose
  // two differ the holes end that difference away from the target, as the tee's par says.
  i32 running = static_cast<i32>(std::trunc(par));
  // No hole goes below one stroke: the count can fall no further than that allows.
  const i32 total = std::max(static_cast<i32>(std::trunc(target)), running - (holeSum - 18));
  // The difference goes on one stroke at a time, hole after hole.
  for (u16 hole = 1; running != total; hole = static_cast<u16>(hole % 18 + 1)) {
    // Twelve strokes over par put one more on each of holes 1 to 12. When strokes come off, holes
    // already at 1 are passed over; the limit on total leaves enough strokes on the others, so the
    // loop ends.
    if (running < total) {
      ++score[hole];
      ++running;
    } else if (score[hole] > 1) {
      --score[hole];
      --running;
    }
  }
  for (u16 hole = 1; hole <= 18; ++hole) {
    const f64 si = CrsGetCourseInfo(6, hole, tee);
    // A stroke index of 1 adds 0.425 to the par and 18 takes 0.425 off, so the harder holes expect
    // more; over the indices 1 to 18 these shifts cancel out. A par 4 of index 1 with k = 84 / 72
    // expects about 5.16.
    expected[hole] = (CrsGetCourseInfo(5, hole, tee) + (9.5 - si) * 0.05) * k;
  }
  const auto pick = [] {
    i32 hole = 0;
    do {
      // The draw covers -2 to just under 19, and values outside 1 to 18 are drawn again. Each hole
      // owns an equally wide stretch, so all are equally likely: 0.5 gives 8.5 and thus hole 8.
      hole = static_cast<i32>(std::trunc(Draw() * 21.0 - 2.0));
    } while (hole < 1 || hole > 18);
    return hole;
  };
  // Each pass may move one stroke between two different holes, which spreads the even card into a
  // believable one while the total stays fixed. The choice weighs three outcomes by how likely
  // both holes' scores would be together: a stroke from b to a, no change, or a stroke from a to
  // b.
  for (int pass = 0; pass < 150; ++pass) {
    const i32 a = pick();
    i32 b = pick();
    while (b == a) b = pick();
    f64 up = AIPlrScoreWeight(score[a] + 1, expected[a]) * AIPlrScoreWeight(score[b] - 1, expected[b]);
    f64 stay = AIPlrScoreWeight(score[a], expected[a]) * AIPlrScoreWeight(score[b], expected[b]);
    f64 down = AIPlrScoreWeight(score[b] + 1, expected[b]) * AIPlrScoreWeight(score[a] - 1, expected[a]);
    const f64 sum = up + stay + down;
    // All three outcomes have no weight, so there is nothing to choose by and the division below
    // would fail.
    if (sum == 0.0) continue;
    up /= sum;
    stay /= sum;
    // The third share needs no scaling, being what is left above up + stay. With shares of 0.2 and
    // 0.5, a draw of 0.1 moves a stroke to a, 0.6 changes nothing and 0.75 moves one to b.
    const f64 d = Draw();
    if (d < up) {
      ++score[a];
      --score[b];
    } else if (d >= up + stay) {
      --score[a];
      ++score[b];
    }
  }
  record->holeScores[0] = 0;
  // The upper limit is 127 because AIPlrGetHoleScore hands the byte back as a signed one. That
  // call returns 0 for a bad slot or hole, which no simulated hole can score.
  for (u16 hole = 1; hole <= 18; ++hole) record->holeScores[hole] = static_cast<u8>(std::clamp(score[hole], 1, 127));
}

i8 AIPlrGetHoleScore(u16 slot, u16 hole) {
  const AIPlrRecord* r = SlotRecord(slot);
  if (r == nullptr || hole < 1 || hole > 18) return 0;
  return static_cast<i8>(r->holeScores[hole]);
}

// ---- generated golfers ---------------------------------------------------------------------

void AIPlrLoadNameFile(i32 fieldAbility) {
  AIPlrFreeNameFile();
  gAIPlayers.names.ability = fieldAbility;
  char name[] = ".\\aidata\\plrtxt.nam";
  u32 size = 0;
  if (FilGetFileSize(name, &size) != kErrNone) FatalNames("Error reading size of plrtxt.nam");
  int file = -1;
  if (FilOpen(&file, name, kFilRead) != kErrNone) FatalNames("Error opening plrtxt.nam");
  MemHandle handle = 0;
  u8* block = nullptr;
  if (size == 0 || MemAllocateMemory(size, &handle, &block, MID_MERRIT4, 0) != kErrNone || block == nullptr) {
    FilClose(file);
    FatalNames(size == 0 ? "Corrupt EOF marker in plrtxt.nam" : "Error allocating memory for MID_MERRIT4");
    return;
  }
  const i32 got = FilRead(file, block, size);
  // Closed before the length is checked, so a short read does not leave the file open.
  FilClose(file);
  if (got != static_cast<i32>(size)) {
    MemFreeMemory(&handle);
    FatalNames("Error reading plrtxt.nam");
    return;
  }
  u32 length = size;
  // The first four bytes tell an enciphered file from plain text, which is taken as it is.
  // Deciphering gets the handle and the length by address, so the text pointer is fetched from the
  // handle again afterwards.
  const bool enciphered = size >= 4 && ReadLeU32(block) == kUtlCipherMagic;
  if (enciphered && UtlDecipherFile(&handle, &length) != kErrNone) {
    MemFreeMemory(&handle);
    FatalNames("The file plrtxt.nam has been corrupted!");
    return;
  }
  const u8* text = MemPointer<u8>(handle);
  if (text == nullptr) FatalNames("Error retrieving name text pointer");
  gAIPlayers.names.text.assign(text, text + std::min(length, MemGetSizeofMemoryBlock(handle)));
  MemFreeMemory(&handle);

  // Lines end in LF or CR LF; a name longer than the player-name limit is cut.
  gAIPlayers.names.lines.clear();
  u32 at = 0;
  bool ended = false;
  for (u32 i = 0; i < kAIPlrMaxNames && !ended; ++i) {
    const auto begin = gAIPlayers.names.text.begin() + at;
    const auto feed = std::find(begin, gAIPlayers.names.text.end(), '\n');
    if (feed == gAIPlayers.names.text.end()) FatalNames("Corrupt EOF marker in plrtxt.nam");
    const u32 end = static_cast<u32>(feed - gAIPlayers.names.text.begin());
    gAIPlayers.names.text[end] = '\0';
    // The carriage return must go before the comparison below, or a file with CR LF endings would
    // never match END.
    if (end > at && gAIPlayers.names.text[end - 1] == '\r') gAIPlayers.names.text[end - 1] = '\0';
    const u32 limit = at + kPlrNameSize;  // sex letter and at most 31 characters
    if (limit < end) gAIPlayers.names.text[limit] = '\0';
    // END closes the list and is not counted as a name. It must come within the first
    // kAIPlrMaxNames lines, else the load is fatal.
    if (std::strcmp(&gAIPlayers.names.text[at], "END") == 0) {
      ended = true;
    } else {
      gAIPlayers.names.lines.push_back(at);
      at = end + 1;
    }
  }
  if (!ended) FatalNames("Corrupt EOF marker in plrtxt.nam");
  gAIPlayers.names.count = static_cast<u32>(gAIPlayers.names.lines.size());

  gAIPlayers.names.field.clear();
  for (u32 i = fieldAbility >= 0 ? static_cast<u32>(fieldAbility) : gAIPlayers.names.count; i < gAIPlayers.names.count; i += 4) {
    gAIPlayers.names.field.push_back(i);
  }
  // Seeded from the clock, so the same field comes in a different order from one load to the next.
  os::Srand(static_cast<u32>(SysGetTicks()) & 0xFFFF);
  const u32 n = static_cast<u32>(gAIPlayers.names.field.size());
  for (u32 i = 0; i < n; ++i) {
    u32 j = 0;
    do {
      // Scales the draw to an index below n: with 25 names, 16384 gives 12.
      j = static_cast<u32>(std::trunc(os::Rand() * static_cast<f64>(n) / 32768.0));
    } while (j >= n);
    std::swap(gAIPlayers.names.field[i], gAIPlayers.names.field[j]);
  }
  gAIPlayers.names.used = 0;
  gAIPlayers.names.loaded = true;
}

// Also releases the text, so pointers from AIPlrGetNameLine last only until this call or the next
// load.
void AIPlrFreeNameFile() { gAIPlayers.names = NameFile{}; }

u32 AIPlrGetNameCount() { return gAIPlayers.names.count; }

const char* AIPlrGetNameLine(u32 i) { return i < gAIPlayers.names.count ? &gAIPlayers.names.text[gAIPlayers.names.lines[i]] : ""; }

void AIPlrCreatePlrToFill() {
  if (!gAIPlayers.names.loaded || gAIPlayers.names.used >= gAIPlayers.names.field.size()) {
    ErrFatalMessage("Not enough player names to create players!");
    return;
  }
  const u32 n = gAIPlayers.names.field[gAIPlayers.names.used];
  // The seed and the number of skipped draws depend on the name's index alone (index 2 seeds with
  // 10920 and skips 7), so a name's draws repeat whenever it comes up. Adding, removing or
  // reordering draws below would change every generated golfer.
  os::Srand(n * 3 + 10914);
  for (u32 i = 0; i < n + 5; ++i) os::Rand();
  AiGetServices().createNewPlayer(kPlrTypeComputer);
  const char* line = AIPlrGetNameLine(n);
  u16 sex = 0;
  if (line[0] == 'f') {
    sex = 0;
  } else if (line[0] == 'm') {
    sex = 1;
  } else {
    ErrFatalMessage("File plrtxt.nam has been corrupted!");
    return;
  }
  AiGetServices().setBufferDetail(1, sex);
  // Golfers are numbered from 1 within their sex, and bit 0x80 marks those of sex 0. With four
  // golfers, a draw of 0.5 gives number 3.
  u16 golfer = static_cast<u16>(std::trunc(AnimGetGolferCount(sex) * Draw()) + 1);
  if (sex == 0) golfer |= 0x80;
  AiGetServices().detailsBuffer().golfer = static_cast<u8>(golfer);
  AiGetServices().setPlayerName(line + 1);
  AiGetServices().setBufferDetail(12, static_cast<u16>(std::trunc(Draw() * 24.0)));
  // About 11 draws in 100 fall below 3500 and give 0.
  AiGetServices().setBufferDetail(2, os::Rand() >= 3500 ? 1 : 0);
  AIPlrSetNewAttribute(0, AbilityForLevel(gAIPlayers.names.ability, 3, "AIPlrCreatePlrToFill() in AIPlayrs called with illegal field ability! \n"));
  // The sequence 2, 3, 4, 6, 5, 1 decides which draw each attribute gets, so sorting it would
  // alter the golfers.
  for (const u16 a : {2, 3, 4, 6, 5, 1}) gAIPlayers.current[a] = static_cast<f32>(Draw());
  gAIPlayers.current[7] = kAIPlrLowNotSet;
  gAIPlayers.current[8] = kAIPlrHighNotSet;
  // Counted only once the golfer is complete; a line with a bad sex letter returns earlier and
  // does not use up its name.
  ++gAIPlayers.names.used;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kAIPlayersReset(kStateLayerAi, [] { gAIPlayers = AIPlayersState{}; });
