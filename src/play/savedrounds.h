// Saved rounds: one player's finished round kept as SAVED\ROUNDS\RNDnnnnn.RND, to be played
// again later as a recorded-round player whose shots come from the file.
//
// A round file is the 92-byte round summary, the 128-byte match settings (with the holes still
// to play replaced by the round's holes), the player's 444-byte record as a recorded-round
// player and then the player's whole temporary shot file. Files of an older version held
// 448-byte records (four more bytes at 304). The module also keeps the list of saved rounds
// that player select offers and its filter (the course chosen, and the handicap the rounds must
// be above). Everything is read field by field and checked against the file's length: a bad
// file gives 90, never a read outside it.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/types.h"
#include "play/player.h"

inline constexpr u32 kRoundSummarySize = 92;
inline constexpr u16 kRoundVersion = 514;
inline constexpr u32 kRoundSettingsAt = 92;
inline constexpr u32 kRoundRecordAt = 220;
inline constexpr u32 kRoundShotFileAt = 664;
inline constexpr u32 kRoundOldRecordSize = 448;
inline constexpr u16 kSavNoRoundMember = 64;

struct RoundSummary {
  u16 version = kRoundVersion;
  std::array<char, 33> playerName{};  // 32 bytes in the file, always ended here
  u32 course = 0;
  std::array<char, 21> courseName{};  // 20 bytes in the file
  u16 holes = 0;                      // match option 23
  u16 tee = 0;                        // match option 1
  i16 score = 0;                      // the running score
  i16 handicap = 0;                   // tenths
  u16 mulligansTaken = 0;
  u16 savedMarker = 0;
  u16 format = 0;                     // match option 0
  u16 handicapsApply = 0;             // match option 11
  u16 backTee = 0;                    // 1: played from tee 4
  u32 savedAt = 0;                    // seconds since 1970
};

void EncodeRoundSummary(const RoundSummary& summary, std::span<u8, kRoundSummarySize> out);
// 90 when fewer than 92 bytes are given. Names end at their field.
ErrorCode DecodeRoundSummary(std::span<const u8> bytes, RoundSummary* summary);

// "SAVED\ROUNDS\RND%05u.RND".
void SavRoundFileName(char* name, std::size_t size, u16 number);

// Saves the current player's round under the first free number and rebuilds the list. 0, or
// 89 when the file cannot be written (a half-written file is removed).
ErrorCode SavSaveRound();
// The number the last SavSaveRound used.
u16 SavGetLastSavedRound();

// Reads a round's summary, settings and player record, without changing anything of the game:
// the record as stored (type 1), the settings as stored. 90 for a file too short or whose parts
// do not check; 60 when it cannot be opened.
ErrorCode SavReadRoundFile(u16 number, RoundSummary* summary, std::array<u8, 128>* settings,
                           PlayerRecord* record);
// The record of a round's player (back-tee answer 0). 0, 60 or 90 as above.
ErrorCode SavLoadRoundPlayer(PlayerRecord* out, u16 number);
// Makes round `number` the round of player slot `slot`: its settings taken over except the
// format, its shot file restored into PLR<slot>.TMP, and the back-tee answer of its holes
// worked out. 0, 60 or 90 (nothing restored when the stored shot file does not fit the file).
ErrorCode SavLoadRoundForReplay(u16 number, u16 slot);
// With a recorded round in the game, whether it was played from the back tee.
u16 SavGetRecordedBackTee();

// Copies a saved shot file's bytes (its 224-byte header and as much data as the header says)
// from an open file at its position into PLR<slot>.TMP. 90 when the header is not a shot
// file's or says more data than the file holds (the file is then not left behind).
ErrorCode SavRestoreShotFile(int handle, u16 slot);
// The data size of a shot file from its header: the block that lies last, to its end, less
// the header.
u32 SavShotFileDataSize(std::span<const u8> header);

// ---- the list of saved rounds ----------------------------------------------------------------

struct SavedRoundEntry {
  u16 number = 0;
  i16 handicap = 0;
  u32 course = 0;
  u16 tee = 0;
  i16 score = 0;
};
// Rebuilds the list from SAVED\ROUNDS\RND*.RND (files that do not read as rounds are left out).
void SavBuildRoundList();
// Marks the list to be rebuilt when it is next asked for.
void SavMarkRoundList();
const std::vector<SavedRoundEntry>& SavGetRoundList();
void SavFreeRoundLists();
// The filter: the course the rounds must be of, and the handicap they must be above.
void SavSetRoundFilterKey(u32 course);
void SavSetRoundFilterValue(u16 value);
u16 SavGetRoundFilterValue();
u16 SavRoundMatchesFilter(const SavedRoundEntry& entry);
u16 SavCountMatchingRounds();
// The n-th (from 0) matching round's number; 0 past the end.
u16 SavGetMatchingRound(u16 n);
// 1 when round `number` exists and matches the filter.
u16 SavIsRoundMatching(u16 number);
// Deleting a round: the number is held until confirmed (1 deletes, either way it is cleared).
void SavSetRoundToDelete(u16 number);
void SavCommitRoundDelete(u16 confirm);
