// The match settings: everything that describes the game being played.
//
// The module owns one live 128-byte settings record (match options 0 to 23: format, tee,
// allowances, hole order and the holes of the round, the wind and ground sliders, handicap
// strokes, group size, score-card flags, rounds) and one 64-byte tournament block (options 24
// to 33). Every part of the game reads them by number with MatchGetOption and
// MatchGetExtOption; the set-up screens write them; saved games, rounds, tournaments and the
// quick start store the records and hand them back here to be checked and upgraded.
//
// The 128-byte record on disk, little-endian, field by field:
//   +0 u16 version major, +2 u16 minor (2.2 now), +4..+28 options 0 to 12 as u16,
//   +30 18 x u16 the holes of the round, +66 18 x u16 the holes still to play,
//   +102..+108 options 13 to 16, +110 u8 rounds, +111 u8 rounds left,
//   +112 u16 flags (bit 0 option 17, bit 1 option 18), +114 14 zero bytes.
// The tournament block: +0 u32 size (64), +4 u16 and +6 u16 version 257, +8..+16 options 24
// to 28, +18 u32 option 30, +22 u16 option 29, +24 u16 flags (bit 0 option 33), zeros to 64.
//
// Records read from files are never trusted: counts, lengths and versions are checked, and a
// bad record is refused (0 or error 90) rather than half taken.
#pragma once

#include <array>
#include <span>

#include "core/types.h"

inline constexpr u32 kMatchRecordSize = 128;
inline constexpr u32 kMatchTournamentBlockSize = 64;
inline constexpr u16 kMatchHoleCount = 18;
inline constexpr u16 kMatchVersionMajor = 2;
inline constexpr u16 kMatchVersionMinor = 2;
inline constexpr u16 kMatchTournamentVersion = 257;

using MatchRecordBytes = std::array<u8, kMatchRecordSize>;
using MatchTournamentBytes = std::array<u8, kMatchTournamentBlockSize>;

// The settings record in memory, one field per word of the disk record.
struct MatchSettingsRecord {
  u16 versionMajor = kMatchVersionMajor;
  u16 versionMinor = kMatchVersionMinor;
  std::array<u16, 13> options{};             // options 0 to 12
  std::array<u16, kMatchHoleCount> roundHoles{};   // non-zero: the hole is in the round
  std::array<u16, kMatchHoleCount> holesToPlay{};  // non-zero: still to play
  std::array<u16, 4> groupOptions{};         // options 13 to 16
  u8 rounds = 1;
  u8 roundsLeft = 0;
  u16 flags = 0;                             // bit 0 option 17, bit 1 option 18
};

// The tournament block in memory.
struct MatchTournamentBlock {
  u32 size = kMatchTournamentBlockSize;
  u16 version1 = kMatchTournamentVersion;
  u16 version2 = kMatchTournamentVersion;
  std::array<u16, 5> options{};  // options 24 to 28
  u32 option30 = 0;
  u16 option29 = 0;              // group size
  u16 flags = 0;                 // bit 0 option 33
};

// ---- encoding -------------------------------------------------------------------------------

void MatchEncodeRecord(const MatchSettingsRecord& record, MatchRecordBytes* out);
void MatchDecodeRecord(std::span<const u8, kMatchRecordSize> bytes, MatchSettingsRecord* out);
void MatchEncodeTournamentBlock(const MatchTournamentBlock& block, MatchTournamentBytes* out);
void MatchDecodeTournamentBlock(std::span<const u8, kMatchTournamentBlockSize> bytes,
                                MatchTournamentBlock* out);

// ---- start -----------------------------------------------------------------------------------

// Puts the live record, the tournament block, the saved copies and the presets to their start
// values (version 2.2; options 0-12: 0, 3, 18, 46, 3, 0, 18, 18, 8, 8, 66, 0, 0; option 13 1;
// one round; no holes chosen).
void MatchResetSettings();

// ---- the options' numbers ------------------------------------------------------------------

// The match options by number, as the settings record and the tournament block number them;
// every caller names them from here. Options 0 to 23 are read with MatchGetOption, 24 to 33
// with MatchGetExtOption. The derived ones (6, 20 to 23, 31, 32) are counted, never stored.
enum MatchOptionName : MatchOption {
  kMoFormat = 0,            // the game's format (stroke, match, points, ...)
  kMoTee = 1,               // the tee played
  kMoMulligans = 2,         // Mulligans each player gets (choice list; 127 unlimited)
  kMoGimme = 3,             // gimme distance (choice list)
  kMoSkill = 4,             // the skill row of the play options (0..4)
  kMoRandomHoles = 5,       // the holes are played in a random order
  kMoHolesInPlay = 6,       // count of the holes still to play
  kMoHolesLeft = 7,         // holes left, counted down hole by hole
  kMoWindSpeed = 8,         // wind speed slider 0..100
  kMoGusts = 9,             // gust slider 0..100 (percent of the speed)
  kMoGround = 10,           // ground dryness: 0, 33, 66 or 100
  kMoHandicapStrokes = 11,  // handicap strokes apply (1)
  kMoStrictRules = 12,      // no Mulligans or gimmes, and persons' handicaps are updated (1)
  kMoPlayersPerSide = 13,   // players per group or side
  kMoTeamSize = 14,         // the team-size choice of the match set-up
  kMoTeamMode15 = 15,       // the second switch of the match set-up's team-mode radio set
  kMoTeamMode16 = 16,       // the first switch of the match set-up's team-mode radio set
  kMoRoundMessageShown = 17,  // score-card flag: the round's tournament message has been shown
  kMoSummaryShown = 18,       // score-card flag: the round's or game's summary has been prepared
  kMoRounds = 19,           // rounds of the game
  kMoSides = 20,            // sides of the score card (derived)
  kMoGroups = 21,           // groups of the game (derived)
  kMoRoundsLeft = 22,       // rounds left in a tournament, 0 outside one (derived)
  kMoHolesOfRound = 23,     // count of the round's holes (derived)
  kMoTournament = 24,       // the tournament switch
  kMoFieldKind = 25,        // the tournament's field (0..2)
  kMoTeamMode26 = 26,       // the third switch of the match set-up's team-mode radio set
  kMoTournamentKind = 27,   // the tournament's kind
  kMoTournamentLevel = 28,  // the field's level
  kMoGroupSize = 29,        // players in a tournament group
  kMoTournamentSeed = 30,   // the tournament's seed (u32: read it with MatchGetTournamentSeed)
  kMoFieldSize = 31,        // the field's size (derived)
  kMoFieldGroups = 32,      // the field's groups (derived)
  kMoFieldAdvanced = 33,      // flag: the field's simulated groups have been advanced
};

// ---- options ---------------------------------------------------------------------------------

// Options 0 to 23 (see the header); above 23 gives 0 (the extended ones have their own reader).
u32 MatchGetOption(u16 option);
// The format (option 0) as the tables indexed by format read it: the formats 0 to 7 as they
// are; anything above, such as the 830 that lessons and saved-shot replays set, is stroke
// play (0).
u16 MatchGetFormat();
// Options 0-5 and 7-16 their words; 6 ignores the value and stores the count of holes still to
// play in options 6 and 7; 17, 18 the flag bits; 19 the rounds. Other numbers are ignored.
void MatchSetOption(u16 option, u16 value);
// Options 24 to 33. Option 30 does not fit the 16 bits callers expect: fatal ("Cannot return
// this as a USHORT - its too big."). 31 the field size, 32 the number of groups.
i32 MatchGetExtOption(u16 option);
// 24 switches the tournament (and resets the options that go with it); 25-30 and 33 store.
void MatchSetExtOption(u16 option, u32 value);
// Option 30 as the u32 it is.
u32 MatchGetTournamentSeed();

// One entry (hole 0..17) of the holes still to play; other holes read 0 and are not written.
u16 MatchGetHoleInPlay(u16 hole);
void MatchSetHoleInPlay(u16 hole, u16 value);
// Option 7 - 1 when it is not 0; returns the old value.
u16 MatchCountDownHolesLeft();
// The saved holes and the round's holes := the holes still to play; option 6 := their count.
void MatchSaveHoles();
void MatchGetSavedHoles(std::array<u16, kMatchHoleCount>* out);
// The holes still to play := the saved holes; option 6 := their count.
void MatchRestoreHolesInPlay();

// The choice lists of options 2, 3 and 10. Writes the list from entry `first` on into `out`
// (at most out.size() entries) and returns how many it wrote; 0 for other options.
u16 MatchGetOptionChoices(std::span<u16> out, u16 first, u16 option);
u16 MatchIsInChoiceList(u16 value, u16 option);

// ---- whole records ----------------------------------------------------------------------------

void MatchCopySettings(MatchRecordBytes* out);
// 1 when the record's options are acceptable (then it replaces the live one, upgraded), 0 when
// not (nothing changes).
u16 MatchLoadSettings(std::span<const u8, kMatchRecordSize> record);
// Brings the fields of a record of an older version up to 2.2. Its version words stay as they
// were: only the live record is marked 2.2, when it takes an upgraded record.
void MatchUpgradeRecord(MatchSettingsRecord* record);
// 0, or error 90 when a saved game's record cannot be played.
ErrorCode MatchValidateRecord(std::span<const u8, kMatchRecordSize> record);
// Copies a record in whole, upgrades it and takes its round's holes as the saved holes.
void MatchSetFromRecord(std::span<const u8, kMatchRecordSize> record);
// The same, but option 0 (the format) keeps its present value.
void MatchSetFromRecordKeepFormat(std::span<const u8, kMatchRecordSize> record);

// Writes the live record to an open file (handle of the file layer), with the saved holes in
// place of the round's holes when asked. 0, or kErrWriteFileNamed on a short write.
ErrorCode MatchWriteSettings(int file, u16 withSavedHoles);
// Reads 128 bytes into `out`, upgraded but with the stored version kept (for validation), the
// two score-card flags cleared. 0, or error 90 when the file ends first.
ErrorCode MatchReadSettings(int file, MatchRecordBytes* out);

// Options 1, 2, 3, 8, 9, 10, 11, 12 from the quick set-up level 0..2 (others take level 0).
void MatchApplyPreset(u16 level);
u16 MatchGetChangedFlag();
void MatchSetChangedFlag(u16 changed);

// The most players the format allows.
u32 MatchGetMaxPlayers();
// Starts the holes of a round: first = 1 for the first round of a game; later calls start the
// next round of a tournament and return 0 when none is left.
u32 MatchStartRoundHoles(u16 first);

// Copies the live record (and, in a tournament, the block) to and from a spare copy.
void MatchSaveSettings();
void MatchRestoreSettings();

// The tournament block to and from a file. Reading refuses (error 90) a block whose versions
// are newer or older than 257, whose size field is below 8 or which ends early; a longer
// block's extra bytes are skipped so that what follows it is read from its own place.
ErrorCode MatchWriteTournamentBlock(int file);
ErrorCode MatchReadTournamentBlock(int file);

// 1 when the format may be played with that many players per side.
u16 MatchIsFormatAllowed(u16 format, u16 playersPerSide);
