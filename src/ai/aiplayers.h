// The computer golfers' own records: what the game knows of each computer golfer apart from
// where its ball lies.
//
// The module owns a table of 64 records (one per player slot, following the player table), the
// "current" attribute block that the set-up screens and the player files edit, each golfer's
// shot memory (read by the shot decision), hole scores worked out in advance for golfers whose
// holes are simulated rather than played, the generated opponents with their name file
// ".\aidata\plrtxt.nam", and a small table of statistics values for the attributes screen.
//
// Every random draw is the runtime's 15-bit generator divided by 32768 (0 <= r < 1). Loading
// the name file reseeds it from the clock; making a generated golfer reseeds it from the name's
// index, so one name always gives the same golfer.
//
// A record, 225 bytes little-endian:
//   +0   14 f32 attributes            +56  100 bytes kept as they are
//   +156 3 x i32 shot memory point B  +168 3 x i32 shot memory point A
//   +180 u32 memory value 2           +184 u32 memory value 3      +188 u32 memory value 4
//   +192 10 bytes kept as they are    +202 u32 memory value 1 (failed shots from one place)
//   +206 19 u8 simulated hole scores, +206 + h for hole h (the first byte unused)
#pragma once

#include <array>
#include <span>

#include "core/types.h"

inline constexpr u32 kAIPlrRecordSize = 225;
inline constexpr u32 kAIPlrAttributeCount = 14;
inline constexpr u32 kAIPlrAttributeBytes = 56;
inline constexpr u16 kAIPlrSlotCount = 64;
inline constexpr f32 kAIPlrLowNotSet = 10000.0f;
inline constexpr f32 kAIPlrHighNotSet = -10000.0f;
inline constexpr u32 kAIPlrMaxNames = 1000;
inline constexpr u32 kAIPlrStatCount = 15;

// Attribute meanings: 0 ability (0..1; handicap 28 - 32 x ability), 1 aim, 2 consistency,
// 3 putting, 4 play off the fairway, 5 power, 6 shown beside them; 7 and 8 the lowest and
// highest recent differential (tenths; 10000 and -10000 mean not set); 9 default 1.0.
using AIAttributes = std::array<f32, kAIPlrAttributeCount>;

struct AIPlrRecord {
  AIAttributes attributes{};
  std::array<u8, 100> kept1{};
  std::array<i32, 3> memoryB{};
  std::array<i32, 3> memoryA{};
  u32 value2 = 0;
  u32 value3 = 0;
  u32 value4 = 0;
  std::array<u8, 10> kept2{};
  u32 value1 = 0;
  std::array<u8, 19> holeScores{};
};

void AIPlrEncodeRecord(const AIPlrRecord& record, std::span<u8, kAIPlrRecordSize> out);
AIPlrRecord AIPlrDecodeRecord(std::span<const u8, kAIPlrRecordSize> bytes);
void AIPlrEncodeAttributes(const AIAttributes& attributes, std::span<u8, kAIPlrAttributeBytes> out);
AIAttributes AIPlrDecodeAttributes(std::span<const u8, kAIPlrAttributeBytes> bytes);

// ---- the record table ----------------------------------------------------------------------

// Record `slot` from / to a saved game's file at its current position. A short read is fatal
// "Corrupt AI player record!" (the record is left as it was), a short write "Error writing AI
// player record!"; a slot past the table is fatal too.
void AIPlrReadRecord(int file, u16 slot);
void AIPlrWriteRecord(int file, u16 slot);
// Installs 225 bytes as slot's record (null: fatal "AIPlrSetPlayer called with null pointer").
void AIPlrSetPlayer(const void* record, u16 slot);
// The slot's record as 225 bytes (zeros past the table).
void AIPlrGetRecordBytes(u16 slot, std::span<u8, kAIPlrRecordSize> out);
// Copies one slot's record to another (the player table compacts).
void AIPlrCopyRecord(u16 from, u16 to);
// The slot's record itself, for the shot decision and the tests; null past the table.
AIPlrRecord* AIPlrGetRecord(u16 slot);

// ---- the current attribute block -----------------------------------------------------------

// The block into a player file's 56 bytes, and back.
void AIPlrWriteCurrentAttributes(std::span<u8, kAIPlrAttributeBytes> out);
void AIPlrReadCurrentAttributes(std::span<const u8, kAIPlrAttributeBytes> in);
void AIPlrLoadCurrentAttributes(u16 slot);
void AIPlrGetCurrentAttributes(f32 out[kAIPlrAttributeCount]);
void AIPlrBackupCurrentAttributes();
void AIPlrRestoreCurrentAttributes();
// Attribute n (0..13) of the current block: 1, or 0 for n out of range (nothing changed).
// Setting attribute 0 sets the details buffer's handicap (detail 10, tenths) to
// trunc(10 x (28 - 32 x ability)) and re-derives its handicap kind.
u16 AIPlrSetNewAttribute(u16 n, f32 value);
u16 AIPlrGetNewAttribute(u16 n, f32* out);
// The same on the current player's record: 0 when he is not a computer golfer or n is out of
// range. Attribute 0 sets his handicap (tenths).
u16 AIPlrSetPlayerAttribute(u16 n, f32 value);
u16 AIPlrGetPlayerAttribute(u16 n, f32* out);
// Row i (0..6) of the screens' attribute order 0, 5, 2, 6, 1, 3, 4; 0 outside.
i32 AIPlrGetAttributeOrder(u16 i);
// Defaults of a new computer golfer of skill 0, 1 or 2 in the current block (the skill also
// becomes the details buffer's handicap kind); any other skill is fatal.
void AIPlrSetDefaultNewPlr(u16 skill);

// ---- backups of the table ------------------------------------------------------------------

// The whole table into a 14400-byte block of the memory manager (its failure is fatal), one
// record back, and the block freed.
void AIPlrBackupRecords();
void AIPlrRestoreRecord(u16 slot, u16 backupSlot);
void AIPlrFreeRecordBackup();

// ---- shot memory and statistics ------------------------------------------------------------

// The current player's shot memory (a null pointer skips that value).
void AIPlrGetShotMemory(u32* value1, u32* value2, u32* value3, u32* value4, WorldPos* pointA,
                        WorldPos* pointB);
void AIPlrSetShotMemory(u32 value1, u32 value2, u32 value3, u32 value4, const WorldPos* pointA,
                        const WorldPos* pointB);
// Entry n of the statistics values (0 past the table).
u32 AIPlrGetStatValue(u16 n);
void AIPlrSetStatValue(u16 n, u32 value);

// ---- simulated scores ----------------------------------------------------------------------

// Divides each row of the score weights by its sum (once per table reset; again is harmless).
void AIPlrNormaliseScoreTables();
// The normalised weight of a score of s strokes for a hole whose expected score is e: 0 for s
// outside 0..11.
f64 AIPlrScoreWeight(i32 s, f64 e);
// Works out the 18 hole scores of the slot's computer golfer on his tee: they add up to
// trunc(par + course handicap) of a round handicap drawn between attributes 7 and 8, never
// below 1 a hole. Fatal "AIPlrCalcRoundScores called for a non-AI player!" for any other.
void AIPlrCalcRoundScores(u16 slot);
// The stored score of hole 1..18 (0 outside).
i8 AIPlrGetHoleScore(u16 slot, u16 hole);

// ---- generated golfers ---------------------------------------------------------------------

// Loads ".\aidata\plrtxt.nam" (plain or enciphered; lines "f" or "m" and a name, CR LF or LF,
// the last "END") for a field of ability 0..3 and shuffles that ability's names (indices
// ability, ability + 4, ...). Damage is fatal with a message naming the file.
void AIPlrLoadNameFile(i32 fieldAbility);
void AIPlrFreeNameFile();
// The number of names loaded, and name i as it stands in the file (sex letter first).
u32 AIPlrGetNameCount();
const char* AIPlrGetNameLine(u32 i);
// Makes the next generated golfer in the details buffer (PlrCreateNewPlayer(3)) and the current
// attribute block: sex, figure, name, options 12 and 2, ability by the field ability, the other
// attributes drawn. "Not enough player names to create players!" when the names run out.
void AIPlrCreatePlrToFill();
