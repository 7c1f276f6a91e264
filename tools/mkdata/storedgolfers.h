// The demo data's stored computer golfers: a few opponents of different levels under
// SAVED/PLAYERS (0000000N.AIP: the 286-byte profile, then the 56-byte attribute block, as the
// game saves a computer golfer). The data folder's saved players are read as defaults beneath a
// player's own (the player's folders overlay the data), so a fresh home's Choose players lists
// them and a match against the computer needs no New first. The names are invented.
#pragma once

#include <string>

#include "core/types.h"

struct MkStoredGolfer {
  const char* name;
  u16 skill;  // 0 beginner, 1 amateur, 2 professional: the game's level of a new golfer
};

// The golfers written, in their file numbers' order (1, 2, ...).
const MkStoredGolfer* MkStoredGolfers(size_t* count);
// Writes them into <start>/SAVED/PLAYERS. False when one cannot be written.
bool MkWriteStoredGolfers(const std::string& start);
