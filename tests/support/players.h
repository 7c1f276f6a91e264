// A player made as the game makes a new one (the new-player defaults, his computer golfer's
// record), named and with a handicap index, added to the player table without a player file:
// what the score-card tests and the game's side of the scoring tests stand their rounds on.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "play/player.h"

namespace testsupport {

// Returns his slot.
inline u16 AddPlayer(const char* name, i16 index, u8 type, u8 group) {
  PlrNewPlayerDetails(type);
  PlayerRecord r;
  PlrAiRecord ai{};
  PlrGetPlayerFromNewPlayer(&r, &ai);
  std::snprintf(r.details.name.data(), r.details.name.size(), "%s", name);
  r.details.handicap = index;
  r.details.fileNumber = kPlrNoFileNumber;
  r.group = group;
  u16 slot = kPlrFirstFreeSlot;
  EXPECT_EQ(PlrAddPlayer(&r, nullptr, &slot), 0);
  return slot;
}

}  // namespace testsupport
