// The swing table: SWING.BIN of the current player's swing set, which lists every swing of the
// set with its identity (two-letter code, heading and the two slope values the file name is
// made from, the stance the scene places the golfer with), the linkage the swing control reads
// (speed factors, the top, impact and end frame positions and the frame table) and the mask of
// the situations (clubs 0-18) the swing is valid for. It also names the set's folder and the
// swings' animation files, and keeps the golfer's shirt colour table in step with the player.
//
// A set byte is the set's number in bits 0-6 and bit 7 for a female set; 255 means none.
// Table faults end the program: the table is installed data, and there is no sensible golfer
// to fall back on.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/types.h"

inline constexpr u16 kSwingTableVersion = 514;
inline constexpr u16 kSwingTableOldVersion = 513;  // 84-byte records, widened when read
inline constexpr u32 kSwingTableHeaderBytes = 6;
inline constexpr u32 kSwingRecordBytes = 86;
inline constexpr u32 kSwingOldRecordBytes = 84;
inline constexpr u8 kSwingSetNone = 255;
inline constexpr u8 kSwingSetFemale = 0x80;

// The first 10 bytes of a swing's record: 0-1 the code, 2-3 i16 heading (the swing path) in
// degrees, 4 i8 tilt across, 5 i8 tilt along, 6 u8 stance half-width (how far across the line
// the feet stand from the ball), 7 i8 stance offset and 8 u8 stance depth (along the line; the
// two points where the scene feels the ground under the feet), 9 u8 the swing number. Stance
// values are hundredths of a metre at the golfer's own size, as the scene reads them.
using AnimSwingIdent = std::array<u8, 10>;
// Bytes 10-81 of the record: i8 follow-through and back-swing speed factors (per cent), i16 top,
// impact and end frame positions (frame x 32), eight rows of four i16 (the frame table).
using AnimSwingLinkage = std::array<u8, 72>;

// Loads folder(set) + "SWING.BIN" when the set differs from the loaded one and rebuilds the
// golfer colour table when the set or the player's shirt colour changed (then the next swing
// load reads its animation again). Answers 0; a damaged table is fatal. A set whose table
// is missing loads nothing (no swings, loaded set 255) and says so on standard error.
ErrorCode AnimLoadSwingTable(u8 set);
// Forgets the table (loaded set 255).
void AnimFreeSwingTable();
u16 AnimGetSwingCount();
u8 AnimGetLoadedSwingSet();
// Frees what *list holds, then lists the identities of the swings valid for `kind` (the club,
// 0-18) in table order into a new count x 10 byte block. With none (or no table): 0, *list 0;
// the caller keeps its swing 0.
u16 AnimBuildValidSwings(MemHandle* list, u8 kind);
// A swing at or beyond the count is fatal.
void AnimGetSwingIdent(AnimSwingIdent* out, u8 swing);
void AnimGetSwingLinkage(AnimSwingLinkage* out, u8 swing);
// Appends the swing's code and the sign letters of its heading and two tilts ("P" above 0, "N"
// below, "0"), no extension: DR with 0, -3, 5 gives "DR0NP". Names are cut to fit `path`,
// which stays zero-terminated.
void AnimAppendSwingFileName(std::span<char> path, u8 swing);
// Writes the set's folder: the swing data path when the set is installed, else the product
// folder + "SWINGS\"; then "MPLR0001\" (or "F..."). 1 when the installed path was used.
u16 AnimBuildSwingFolder(std::span<char> path, u8 set);
void AnimBuildCurrentSwingFolder(std::span<char> path);
// Appends the suffix of special animation `number` (at or above the swing count): "B1" for
// the count itself, "G" and the digit k for count + k.
void AnimAppendSpecialSuffix(std::span<char> path, u32 number);

// The table as the game keeps it (version 514 layout), from a file's bytes: 0, or the text of
// the fatal message the loader raises for them. Version 513 tables are widened, with '2', '2'
// as their speed factors.
const char* AnimDecodeSwingTable(std::span<const u8> file, std::vector<u8>* table);
