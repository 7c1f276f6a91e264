// Saved games and tournaments: a game in progress kept in a numbered slot of SAVED\GAMES
// (GAMEnn.SA2) or, in a tournament, SAVED\TOURNEY (GOLFnn.TRN), to be taken up again later.
//
// A file holds, in order: in a tournament the 64-byte tournament block; the 2106-byte game
// record (names, course, hole, tee, format, times loaded, time of saving); the match settings;
// the player table (each used slot's record, and a computer golfer's AI record); the commentary
// state; in a tournament the group order block; and the temporary shot file of every player of
// the group on the course. Files of version 256 held the whole 64-slot table instead of the
// used slots. The save screen's preview reads only as far as the settings; a full load counts
// itself in the file's times loaded. Every part is checked against the file before it is used:
// 90 for a file that is not a saved game, 59 for a slot outside the table.
#pragma once

#include <array>
#include <span>

#include "core/types.h"

inline constexpr u32 kGameRecordSize = 2106;
inline constexpr u16 kGameVersion = 257;
inline constexpr u16 kGameOldVersion = 256;
inline constexpr u32 kGameTableHeaderSize = 16;
inline constexpr u16 kGameNameCount = 64;

struct GameRecord {
  u16 version = kGameVersion;
  u16 playerCount = 0;
  std::array<std::array<char, 33>, kGameNameCount> names{};  // 32 bytes each in the file
  u32 course = 0;
  std::array<char, 21> courseName{};  // 20 bytes in the file
  u16 currentHole = 0;
  u16 holesLeft = 0;  // match option 7
  u16 tee = 0;        // match option 1
  u16 format = 0;     // match option 0
  u16 timesLoaded = 0;
  u16 marker = kGameOldVersion;  // a reader refuses above 257
  u32 savedAt = 0;
};

// The record as the file holds it: the count at +2086 and +2 written as 0.
void EncodeGameRecord(const GameRecord& record, std::span<u8, kGameRecordSize> out);
// 90 for fewer than 2106 bytes, a marker above 257 or a count above 64. A record of version
// 257 or later takes its count from +2086, an older one from +2.
ErrorCode DecodeGameRecord(std::span<const u8> bytes, GameRecord* record);

// "SAVED\GAMES\GAME%02u.SA2" (slot + 1), or in a tournament "SAVED\TOURNEY\GOLF%02u.TRN".
void SavGameFileName(char* name, std::size_t size, u16 slot, u16 tournament);

// The record of the game being played (names, course, hole, options).
void SavFillGameRecord(GameRecord* out);
// Saves the game in slot `slot` (of SAVED\TOURNEY in a tournament). 0; the opening error; 89
// when a write fails (the half-written file is removed).
ErrorCode SavSaveGame(u16 slot, GameRecord* record);
// Reads slot `slot`: the record, and the settings, which become the current ones. Without
// `full` that is all (the file is not changed). With `full` the file's times loaded goes up by
// one and the player table, the commentary state, the tournament's order and the players' shot
// files are taken over. 0, the opening error, 90 or 59.
ErrorCode SavReadSavedGame(u16 slot, GameRecord* out, u16 full);
// Takes up the loaded game: its course and hole, slot 0 current, the round on at the next hole.
// 1, or 0 when the course cannot be had.
u16 SavApplyLoadedGame(const GameRecord& record);
// What a saved game's summary shows, read while the game's own settings are the current ones
// (as the preview leaves them): the holes of its round already played (the round's holes less
// the holes left) and the hole the game goes on at (the next hole in play after the record's
// current one, 0 when none is left).
void SavGetSummaryCounts(const GameRecord& record, u16* played, u16* next);

// The save screen's side (screens/savescreen.h): its list 2010 holds one line per slot, ids 2011
// to 2014; the selected line names the slot. 0 when no line is selected.
u16 SavSelectedDialogSlot();
// Saves the game being played into the selected slot and shows the slot's new summary. A save
// that fails tells the player ("Unable to save partially completed round!") and changes nothing
// on the screen; its error is returned.
ErrorCode SavSaveGameFromDialog();
// Loads the selected slot's game in full, takes it up on the play screen and closes the save
// screen. The reader's error, or 85 when the game cannot be taken up (the play screen goes
// again and the save screen stays current).
ErrorCode SavLoadGameFromDialog();
