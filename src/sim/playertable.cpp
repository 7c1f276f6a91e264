#include "sim/playertable.h"

#include <algorithm>

#include "core/bytes.h"
#include "core/errors.h"
#include "platform/statereset.h"

namespace {

// The module's state: the table, which the tests' one reset makes fresh.
PlrTable gPlayerTable;

}  // namespace

PlrTable& PlrGetTable() { return gPlayerTable; }

u16 PlrGetStatisticWord(const PlayerDetails& d, u32 offset) {
  if (offset < 126 || offset + 2 > kPlrDetailsSize) return 0;
  return ReadLeU16(d.statistics.data() + (offset - 126));
}

void PlrSetStatisticWord(PlayerDetails* d, u32 offset, u16 value) {
  if (offset < 126 || offset + 2 > kPlrDetailsSize) return;
  WriteLeU16(d->statistics.data() + (offset - 126), value);
}

u16 PlrGetNumPlayers() { return gPlayerTable.count; }

u16 PlrGetNumActivePlayers() {
  return static_cast<u16>(std::count_if(gPlayerTable.slots.begin(), gPlayerTable.slots.end(), [](const PlayerRecord& r) {
    return r.state != 0 && r.group == 0;
  }));
}

u16 PlrGetIndexFromNumber(u16 n) {
  u16 seen = 0;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    if (gPlayerTable.slots[s].state != 0 && ++seen == n) return s;
  }
  return kPlrNoSlot;
}

ErrorCode PlrSelectPlayer(u16 index) {
  if (index >= kPlrSlotCount || gPlayerTable.slots[index].state == 0) return kErrBadPlayerIndex;
  gPlayerTable.currentIndex = index;
  return kErrNone;
}

u16 PlrGetCurrentPlayer() { return gPlayerTable.currentIndex; }

PlayerRecord PlrGetPlayerRecord(u16 slot) { return slot < kPlrSlotCount ? gPlayerTable.slots[slot] : PlayerRecord{}; }
PlayerRecord* PlrGetSlotRecord(u16 slot) { return slot < kPlrSlotCount ? &gPlayerTable.slots[slot] : nullptr; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlayerTableReset(kStateLayerPlay, [] { gPlayerTable = PlrTable{}; });
