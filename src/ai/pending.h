// Computer-golfer services that the players module calls: placeholders until the computer
// golfers' records and attributes are written.
//
// The current attribute block is the 56-byte block (14 floats) of the computer golfer being
// created, edited or read; player files of computer golfers carry it after the profile. Until
// the attributes exist the placeholder only keeps the bytes it is given, so that a file read
// and written again keeps them.
#pragma once

#include <span>

#include "core/types.h"

// Placeholder: fills the current block with a skill level's defaults (0, 1, 2); the block
// stays zero here.
void AIPlrSetDefaultNewPlr(u16 skill);
// Placeholder: the current block into a player file's 56 bytes, and back.
void AIPlrWriteCurrentAttributes(std::span<u8, 56> out);
void AIPlrReadCurrentAttributes(std::span<const u8, 56> in);

// Placeholder: normalises the computer golfers' score tables before a new game.
void AIPlrNormaliseScoreTables();
// Placeholder: installs a computer golfer's 225-byte record for slot `slot` (null: none).
void AIPlrSetPlayer(const void* record, u16 slot);
// Placeholder: moves a computer golfer's record from one slot to another.
void AIPlrCopyRecord(u16 from, u16 to);
// Placeholder: 1 while a computer golfer decides its shot; no computer golfer decides yet.
u16 AIIsDecisionRunning();
