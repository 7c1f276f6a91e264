/*
 * Keeps the one player table and converts a saved profile to and from its 286 stored bytes.
 * Profile options are addressed by number, and a getter and setter pair maps each number onto a
 * packed flag or a field. Questions about the player at play go through PlrGetCurrentRecord, which
 * follows the table's currentIndex, so a slot must be made current first, as PlrSelectPlayer does.
 * Without one, PlrGetBallPosition and PlrSetBallPosition raise the fatal error, while plain
 * getters such as PlrGetClub quietly read a blank record.
 */
#include "sim/playertable.h"

#include <algorithm>
#include <cmath>

#include "core/bytes.h"
#include "core/errors.h"
#include "course/course.h"
#include "sim/ballflight.h"
#include "platform/statereset.h"

namespace {

// The module's state: the table and the free record read while no player is current, which the
// tests' one reset makes fresh.
struct PlayerTableState {
  PlrTable table;
  PlayerRecord noRecord;
};
PlayerTableState gPlayerTable;

// `bit` is a mask, not a bit number, and any non-zero `on` sets it: option 3 passes 4.
void SetBit(u8* byte, u8 bit, u16 on) { *byte = static_cast<u8>(on != 0 ? (*byte | bit) : (*byte & ~bit)); }

}  // namespace

PlrTable& PlrGetTable() { return gPlayerTable.table; }

u16 PlrGetStatisticWord(const PlayerDetails& d, u32 offset) {
  // Offsets count from the start of the whole profile, so 126 is the block's first byte and 138
  // reads its bytes 12 and 13. The last whole word starts at 284; 285 would run one byte past the
  // end and gives 0.
  if (offset < 126 || offset + 2 > kPlrDetailsSize) return 0;
  return ReadLeU16(d.statistics.data() + (offset - 126));
}

void PlrSetStatisticWord(PlayerDetails* d, u32 offset, u16 value) {
  if (offset < 126 || offset + 2 > kPlrDetailsSize) return;
  WriteLeU16(d->statistics.data() + (offset - 126), value);
}

void PlrEncodeDetails(const PlayerDetails& d, std::span<u8, kPlrDetailsSize> out) {
  // Bytes 94 to 99 and 103 to 125 belong to no field; without this fill they would carry whatever
  // the caller's buffer held into the profile.
  std::fill(out.begin(), out.end(), u8{0});
  u8* p = out.data();
  WriteLeU16(p + 0, d.version);
  WriteLeU16(p + 2, d.fileNumber);
  WriteLeU32(p + 4, d.uniqueId);
  std::copy(d.name.begin(), d.name.end(), reinterpret_cast<char*>(p + 8));
  // A name that fills all 32 bytes loses its last character here, so the stored name always ends
  // inside its field.
  p[8 + kPlrNameSize - 1] = 0;
  p[40] = d.flags;
  p[41] = d.option8;
  WriteLeU16(p + 42, d.option9);
  p[44] = d.golfer;
  p[45] = d.option12;
  WriteLeU32(p + 46, d.bag);
  WriteLeU16(p + 50, static_cast<u16>(d.handicap));
  WriteLeU16(p + 52, d.shortGame);
  for (size_t i = 0; i < d.history.size(); ++i) WriteLeU16(p + 54 + 2 * i, static_cast<u16>(d.history[i]));
  WriteLeU16(p + 100, d.roundsCounted);
  p[102] = d.type;
  std::copy(d.statistics.begin(), d.statistics.end(), p + 126);
}

PlayerDetails PlrDecodeDetails(std::span<const u8, kPlrDetailsSize> bytes) {
  const u8* p = bytes.data();
  PlayerDetails d;
  d.version = ReadLeU16(p + 0);
  d.fileNumber = ReadLeU16(p + 2);
  d.uniqueId = ReadLeU32(p + 4);
  std::copy(p + 8, p + 8 + kPlrNameSize, reinterpret_cast<u8*>(d.name.data()));
  d.name[kPlrNameSize - 1] = 0;  // a name from a file ends inside its field
  d.flags = p[40];
  d.option8 = p[41];
  d.option9 = ReadLeU16(p + 42);
  d.golfer = p[44];
  d.option12 = p[45];
  d.bag = ReadLeU32(p + 46);
  d.handicap = ReadLeI16(p + 50);
  d.shortGame = ReadLeU16(p + 52);
  for (size_t i = 0; i < d.history.size(); ++i) d.history[i] = ReadLeI16(p + 54 + 2 * i);
  d.roundsCounted = ReadLeU16(p + 100);
  d.type = p[102];
  std::copy(p + 126, p + kPlrDetailsSize, d.statistics.begin());
  return d;
}

// What every fresh profile starts with: right-handed with the other options 1, 3 and 7 on,
// the middle of the mouse range (125 x 16^(12/18) = 793), a bag of 14 clubs (driver, 3- and
// 5-wood, 2-iron to 9-iron, both wedges, putter), handicap 28.0, short game 45.80 m.
void PlrSetProfileDefaults(PlayerDetails* d, u8 type, u8 golfer, u8 option12) {
  d->flags = 0x01 | 0x02 | 0x04 | 0x40 | 0x80;
  d->type = type;
  d->option8 = 1;
  d->option9 = static_cast<u16>(std::exp(std::log(125.0) + std::log(16.0) * 12 / 18));
  d->golfer = golfer;
  d->option12 = option12;
  // Bits 0, 2, 4 and 8 to 18 are set, 14 in all, so PlrHasClub gives 1 for club 4 and 0 for club
  // 5.
  d->bag = 0x7FF15;
  d->handicap = 280;
  d->shortGame = 4580;
  // roundsCounted and the statistics block are not touched, so a reused PlayerDetails keeps its
  // old ones.
  d->history.fill(0);
}

void PlrSetNewProfileStatistics(PlayerDetails* d) {
  for (const u32 offset : {138u, 140u, 142u, 178u}) PlrSetStatisticWord(d, offset, kPlrNoStatistic);
  for (u32 i = 0; i < 6; ++i) PlrSetStatisticWord(d, 270 + 2 * i, kPlrNoStatistic);
  // Fills the rest of two 18-word rows, 144 to 176 and 180 to 212, with 0xFFFF. Their first words,
  // 142 and 178, were given kPlrNoStatistic above and must stay outside this loop.
  for (u32 h = 1; h <= 17; ++h) {
    PlrSetStatisticWord(d, 142 + 2 * h, 0xFFFF);
    PlrSetStatisticWord(d, 178 + 2 * h, 0xFFFF);
  }
  PlrSetStatisticWord(d, 282, 0xFFFF);
  PlrSetStatisticWord(d, 284, 0xFFFF);
}

u16 PlrGetProfileOption(const PlayerDetails& d, u16 option) {
  switch (option) {
    case 1: case 2: case 3: case 4: return (d.flags >> (option - 1)) & 1;
    case 5: return (d.flags >> 4) & 3;
    case 6: return d.type;
    case 7: return (d.flags >> 7) & 1;
    case 8: return d.option8;
    case 9: return d.option9;
    // A negative handicap comes back as its 16-bit pattern, -15 as 65521; the setter's cast to i16
    // restores the sign.
    case 10: return static_cast<u16>(d.handicap);
    case 11: return d.golfer;
    case 12: return d.option12;
    case 13: return d.shortGame;
    case 14: return d.fileNumber;
    default: return 0;
  }
}

void PlrSetProfileOption(PlayerDetails* details, u16 option, u16 value) {
  PlayerDetails& d = *details;
  switch (option) {
    case 1: case 2: case 3: case 4: SetBit(&d.flags, static_cast<u8>(1 << (option - 1)), value); break;
    // Clears bits 4 and 5 before putting in the new value, of which two bits are kept: 6 is stored
    // as 2.
    case 5: d.flags = static_cast<u8>((d.flags & ~0x30) | ((value & 3) << 4)); break;
    // Bit 6 records that the type has been set, so it goes on whatever the type is.
    case 6: d.type = static_cast<u8>(value); d.flags |= 0x40; break;
    case 7: SetBit(&d.flags, 0x80, value); break;
    case 9: d.option9 = value; break;
    case 10: d.handicap = static_cast<i16>(value); break;
    // Replaces the figure in bits 0 to 6 and keeps bit 7: 0x85 set to 3 becomes 0x83.
    case 11: d.golfer = static_cast<u8>((d.golfer & 0x80) | (value & 0x7F)); break;
    case 12: d.option12 = static_cast<u8>(value); break;
    case 13: d.shortGame = value; break;
    default: break;  // 8 and the rest are read only
  }
}

// The stored count, not recounted from the slots: code that fills or frees a slot must keep it in
// step.
u16 PlrGetNumPlayers() { return gPlayerTable.table.count; }

u16 PlrGetNumActivePlayers() {
  return static_cast<u16>(std::count_if(gPlayerTable.table.slots.begin(), gPlayerTable.table.slots.end(), [](const PlayerRecord& r) {
    return r.state != 0 && r.group == 0;
  }));
}

// n counts from 1 over the used slots. With slots 0, 3 and 7 used, n = 2 gives 3; n = 0 or n = 4
// gives kPlrNoSlot.
u16 PlrGetIndexFromNumber(u16 n) {
  u16 seen = 0;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    if (gPlayerTable.table.slots[s].state != 0 && ++seen == n) return s;
  }
  return kPlrNoSlot;
}

// A refused index leaves the present player current.
ErrorCode PlrSelectPlayer(u16 index) {
  if (index >= kPlrSlotCount || gPlayerTable.table.slots[index].state == 0) return kErrBadPlayerIndex;
  gPlayerTable.table.currentIndex = index;
  return kErrNone;
}

u16 PlrGetCurrentPlayer() { return gPlayerTable.table.currentIndex; }

PlayerRecord PlrGetPlayerRecord(u16 slot) { return slot < kPlrSlotCount ? gPlayerTable.table.slots[slot] : PlayerRecord{}; }
PlayerRecord* PlrGetSlotRecord(u16 slot) { return slot < kPlrSlotCount ? &gPlayerTable.table.slots[slot] : nullptr; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlayerTableReset(kStateLayerSim, [] { gPlayerTable = PlayerTableState{}; });

// ---- the current player's record --------------------------------------------------------------------

PlayerRecord& PlrGetCurrentRecord() {
  if (gPlayerTable.table.currentIndex < kPlrSlotCount) return gPlayerTable.table.slots[gPlayerTable.table.currentIndex];
  // Wiped on each such call, so anything written through an earlier reference is gone and cannot
  // be read as a player's data.
  gPlayerTable.noRecord = PlayerRecord{};
  return gPlayerTable.noRecord;
}

bool PlrGuardCurrentPlayer() {
  if (gPlayerTable.table.currentIndex != kPlrNoCurrent) return true;
  ErrFatalMessage("Requesting info from invalid current player!");
  return false;
}

void PlrGetBallPosition(WorldPos* out) {
  if (!PlrGuardCurrentPlayer()) {
    // Only while the machine is being taken down does the fatal error return; the caller
    // still reads *out.
    *out = WorldPos{kPlrDefaultBallCoordinate, kPlrDefaultBallCoordinate, kPlrDefaultBallCoordinate};
    return;
  }
  *out = PlrGetCurrentRecord().ball;
}

i32* PlrGetBallPositionOrDefault(i32 out[3]) {
  // Tests the index directly instead of calling PlrGuardCurrentPlayer, so asking for the position
  // raises no fatal error of its own.
  if (gPlayerTable.table.currentIndex == kPlrNoCurrent) {
    out[0] = out[1] = out[2] = kPlrDefaultBallCoordinate;
  } else {
    const WorldPos& b = PlrGetCurrentRecord().ball;
    out[0] = b.x;
    out[1] = b.y;
    out[2] = b.z;
  }
  return out;
}

ErrorCode PlrSetBallPosition(const WorldPos* position) {
  if (!PlrGuardCurrentPlayer()) return kErrNone;
  PlayerRecord& r = PlrGetCurrentRecord();
  r.ball = *position;
  // The distance is worked out only here, so writing `ball` directly in the record leaves the old
  // distanceToPin behind.
  r.distanceToPin = std::max(0, CrsDistanceToPin(position));
  return kErrNone;
}

ErrorCode PlrGetPhoto(u16* out) {
  *out = PlrGetCurrentRecord().photo;
  return kErrNone;
}
u16 PlrGetPhotoNumber() { return PlrGetCurrentRecord().photo; }
// The course shares this word and has to be masked off: 0x65 is hole 5 of course 3.
u8 PlrGetHole() { return static_cast<u8>(PlrGetCurrentRecord().holeWord & 0x1F); }
u8 PlrGetClub() { return PlrGetCurrentRecord().club; }
LieWord PlrGetLie() { return PlrGetCurrentRecord().lie; }
i32 PlrGetDistanceToPin() { return PlrGetCurrentRecord().distanceToPin; }
i8 PlrGetTee() { return PlrGetCurrentRecord().tee; }
u8 PlrGetSwingID() { return PlrGetCurrentRecord().swingId; }
u16 PlrIsRightHanded() {
  const PlayerRecord& r = PlrGetCurrentRecord();
  // A free record's flags are all 0, which would read as left-handed, hence the test of the state
  // first.
  return r.state == 0 ? 1 : (r.details.flags >> 1) & 1;
}
u16 PlrIsAI() { return PlrGetCurrentRecord().details.type == kPlrTypeComputer ? 1 : 0; }
// The range test comes before the shift, since shifting a u32 by 32 or more is undefined.
u16 PlrHasClub(u8 club) { return club < 19 && ((PlrGetCurrentRecord().details.bag >> club) & 1) != 0 ? 1 : 0; }
BflShotSetup PlrGetFlightSetup() {
  BflShotSetup shot;
  PlrGetBallPosition(&shot.ball);
  shot.club = PlrGetClub();
  shot.lie = PlrGetLie();
  shot.leftHanded = ((PlrGetCurrentRecord().details.flags >> 7) & 1) != 0;
  return shot;
}

// Only stores the handle, in a free slot too; the one it replaces is not released here.
void PlrSetCommentaryHandle(u16 slot, MemHandle handle) {
  if (slot < kPlrSlotCount) gPlayerTable.table.slots[slot].commentary = handle;
}
