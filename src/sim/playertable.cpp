#include "sim/playertable.h"

#include <algorithm>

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

}  // namespace

PlrTable& PlrGetTable() { return gPlayerTable.table; }

u16 PlrGetStatisticWord(const PlayerDetails& d, u32 offset) {
  if (offset < 126 || offset + 2 > kPlrDetailsSize) return 0;
  return ReadLeU16(d.statistics.data() + (offset - 126));
}

void PlrSetStatisticWord(PlayerDetails* d, u32 offset, u16 value) {
  if (offset < 126 || offset + 2 > kPlrDetailsSize) return;
  WriteLeU16(d->statistics.data() + (offset - 126), value);
}

u16 PlrGetNumPlayers() { return gPlayerTable.table.count; }

u16 PlrGetNumActivePlayers() {
  return static_cast<u16>(std::count_if(gPlayerTable.table.slots.begin(), gPlayerTable.table.slots.end(), [](const PlayerRecord& r) {
    return r.state != 0 && r.group == 0;
  }));
}

u16 PlrGetIndexFromNumber(u16 n) {
  u16 seen = 0;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    if (gPlayerTable.table.slots[s].state != 0 && ++seen == n) return s;
  }
  return kPlrNoSlot;
}

ErrorCode PlrSelectPlayer(u16 index) {
  if (index >= kPlrSlotCount || gPlayerTable.table.slots[index].state == 0) return kErrBadPlayerIndex;
  gPlayerTable.table.currentIndex = index;
  return kErrNone;
}

u16 PlrGetCurrentPlayer() { return gPlayerTable.table.currentIndex; }

PlayerRecord PlrGetPlayerRecord(u16 slot) { return slot < kPlrSlotCount ? gPlayerTable.table.slots[slot] : PlayerRecord{}; }
PlayerRecord* PlrGetSlotRecord(u16 slot) { return slot < kPlrSlotCount ? &gPlayerTable.table.slots[slot] : nullptr; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlayerTableReset(kStateLayerPlay, [] { gPlayerTable = PlayerTableState{}; });

// ---- the current player's record --------------------------------------------------------------------

PlayerRecord& PlrGetCurrentRecord() {
  if (gPlayerTable.table.currentIndex < kPlrSlotCount) return gPlayerTable.table.slots[gPlayerTable.table.currentIndex];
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
  r.distanceToPin = std::max(0, CrsDistanceToPin(position));
  return kErrNone;
}

ErrorCode PlrGetPhoto(u16* out) {
  *out = PlrGetCurrentRecord().photo;
  return kErrNone;
}
u16 PlrGetPhotoNumber() { return PlrGetCurrentRecord().photo; }
u8 PlrGetHole() { return static_cast<u8>(PlrGetCurrentRecord().holeWord & 0x1F); }
u8 PlrGetClub() { return PlrGetCurrentRecord().club; }
LieWord PlrGetLie() { return PlrGetCurrentRecord().lie; }
i32 PlrGetDistanceToPin() { return PlrGetCurrentRecord().distanceToPin; }
i8 PlrGetTee() { return PlrGetCurrentRecord().tee; }
u8 PlrGetSwingID() { return PlrGetCurrentRecord().swingId; }
u16 PlrIsRightHanded() {
  const PlayerRecord& r = PlrGetCurrentRecord();
  return r.state == 0 ? 1 : (r.details.flags >> 1) & 1;
}
u16 PlrIsAI() { return PlrGetCurrentRecord().details.type == kPlrTypeComputer ? 1 : 0; }
u16 PlrHasClub(u8 club) { return club < 19 && ((PlrGetCurrentRecord().details.bag >> club) & 1) != 0 ? 1 : 0; }
BflShotSetup PlrGetFlightSetup() {
  BflShotSetup shot;
  PlrGetBallPosition(&shot.ball);
  shot.club = PlrGetClub();
  shot.lie = PlrGetLie();
  shot.leftHanded = ((PlrGetCurrentRecord().details.flags >> 7) & 1) != 0;
  return shot;
}

void PlrSetCommentaryHandle(u16 slot, MemHandle handle) {
  if (slot < kPlrSlotCount) gPlayerTable.table.slots[slot].commentary = handle;
}
