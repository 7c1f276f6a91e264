// The computer golfers' per-hole obstacle data: hazard circles and compressed hit masks.
//
// Two optional files per hole, in the working folder's aidata\ (course and hole numbers
// "%02ld"):
//   cNNhHH.hmf  hazards: u16 H, u16 P, H hazard records of 9 bytes (+1 i16 first primitive,
//               +7 u16 code), P primitive records of 21 bytes (+0 u8 kind, 1 a circle; +1 i32
//               x, +5 i32 height, +9 i32 z, +13 i32 radius, all 16.16 m; +17 i16 next
//               primitive of the same hazard, -2 ending the chain). At most 1000 hazards and
//               30000 primitives.
//   cNNhHH.chd  masks: u32 N (1 to 100), then N entries of a u16 scenery object id and 64
//               mask bytes, each two 4-bit values, low nibble first; 0x0F means no hit.
// All numbers are little-endian. The loader checks the counts against the room and the file's
// size, every primitive index against the count, and every chain for a loop, so the queries
// can follow the chains without a bound. A damaged file ends the program ("Error loading
// %s!", or the suspicious object count); a missing one leaves its data absent.
#pragma once

#include <span>

#include "core/types.h"

inline constexpr u16 kAIHitMaxHazards = 1000;
inline constexpr u16 kAIHitMaxPrimitives = 30000;
inline constexpr u32 kAIHitMaxObjects = 100;

// Loads both files of the current course and hole. Always 1 (a missing file only leaves its
// data absent).
u16 AIHitLoadHoleData();
// The same from the two named files (DOS names, through the file layer).
u16 AIHitLoadFiles(const char* hazardFile, const char* maskFile);
// 0 when a hazard file's bytes would be accepted, else kErrIncompatibleFile.
ErrorCode AIHitCheckHazardFile(std::span<const u8> file);
// Forgets both files' data.
void AIHitFreeHoleData();

// 1 and the hazard's code when the point lies in one of a hazard's circles (in the ground
// plane, the edge included); hazards are tried in file order. Loads the hazard file first when
// it is not loaded; 0 when there still is none.
u16 AIHitPointInHazard(const WorldPos* point, u16* code);
// 1 and the two nibbles of mask byte `index` of the object when that byte is not 0x0F; 0 when
// there are no masks, the index is outside 0..63 or no object has the id.
u16 AIHitGetMask(u16 objectId, i32 index, u8* low, u8* high);

// 1 when the mask file holds a mask for the object (whatever its bytes).
u16 AIHitHasMask(u16 objectId);

// For tests and reports: the counts loaded (-1 masks when the mask file was missing).
u16 AIHitHazardsLoaded();
i32 AIHitGetHazardCount();
i32 AIHitGetMaskCount();
