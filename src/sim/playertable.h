// The players' records and the table that holds them: who takes part in the game, each one's
// saved profile (PlayerDetails) and the state of his round (PlayerRecord), and which of them is
// the current player.
//
// The score of a hole, the handicaps and the standings work on these records, so they lie here,
// below the game; the game (play/player.cpp) fills, orders and saves the table, loads the
// players' files and decides who plays next. Slot 64 means no player; 0xEEEE asks PlrAddPlayer
// for the first free slot; 0xFFFF is no current player.
#pragma once

#include <array>
#include <span>

#include "core/types.h"

// ---- the profile ----------------------------------------------------------------------------------

inline constexpr u32 kPlrDetailsSize = 286;
inline constexpr u32 kPlrAiBlockSize = 56;
inline constexpr u16 kPlrDetailsVersion = 514;
inline constexpr u16 kPlrNoFileNumber = 65534;
inline constexpr u16 kPlrNoStatistic = 30583;  // a best round or the unused first hole word
inline constexpr u16 kPlrNameSize = 32;

// PlayerType.
enum : u8 { kPlrTypeOld = 0, kPlrTypeReplay = 1, kPlrTypeHuman = 2, kPlrTypeComputer = 3 };

struct PlayerDetails {
  u16 version = 0;
  u16 fileNumber = 0;
  u32 uniqueId = 0;                      // given on the first save, then kept
  std::array<char, kPlrNameSize> name{};  // zero-terminated
  u8 flags = 0;        // bits 0-3 options 1-4 (bit 1 right-handed), 4-5 option 5, 6 type set, 7 option 7
  u8 option8 = 0;
  u16 option9 = 0;     // mouse range
  u8 golfer = 0;       // bits 0-6 the figure
  u8 option12 = 0;
  u32 bag = 0;         // bit n: club n
  i16 handicap = 0;    // tenths
  u16 shortGame = 0;   // centimetres
  std::array<i16, 20> history{};
  u16 roundsCounted = 0;
  u8 type = 0;
  // Bytes 126..285: the statistics block, kept as stored (PlrGetStatisticWord reads it).
  std::array<u8, kPlrDetailsSize - 126> statistics{};
};

// The u16 at `offset` (126..284) of the profile's statistics block.
u16 PlrGetStatisticWord(const PlayerDetails& details, u32 offset);
void PlrSetStatisticWord(PlayerDetails* details, u32 offset, u16 value);

// The 286 bytes of a profile, and back (the name ends inside its 32 bytes). Its file, and the
// profiles of older versions, are the game's (play/player.h).
void PlrEncodeDetails(const PlayerDetails& details, std::span<u8, kPlrDetailsSize> out);
PlayerDetails PlrDecodeDetails(std::span<const u8, kPlrDetailsSize> bytes);

// The player details by number (`PlrGetDetail`, `PlrSetDetail`, the details buffer's and the
// simulation's readers): the numbers are the profile's options, so they are named once here.
enum PlayerDetailOption : u16 {
  kPlrDetailMale = 1,
  kPlrDetailRightHanded = 2,
  kPlrDetailButtonSwitch = 3,   // 0: the mouse's buttons swapped for the swing
  kPlrDetailOwnClubSwitch = 4,
  kPlrDetailSkillLevel = 5,     // the handicap kind
  kPlrDetailType = 6,
  kPlrDetailBackSwingRight = 7, // the mouse's direction turned round
  kPlrDetailNormaliseSwing = 8, // read only
  kPlrDetailMouseRange = 9,
  kPlrDetailHandicap = 10,      // in tenths
  kPlrDetailGolfer = 11,
  kPlrDetailShirtColour = 12,
  kPlrDetailShortGame = 13,
  kPlrDetailFileNumber = 14,    // read only, as are the rest
  kPlrDetailShotSettingFlag = 15,  // bit 15 of the shot-setting word
  kPlrDetailGroup = 32,
  kPlrDetailAimBearing = 33,
};

// Options 1-14 of a profile, by their numbers (PlayerDetailOption): 1-4 and 7 flags, 5 the
// handicap kind, 6 the type, 8 and 9, 10 the handicap index, 11 the golfer, 12, 13 the short
// game, 14 the file number (read only, as 8 is); others read 0 and are not written. The game's
// details buffer and the current player's record read and write their options through these;
// the handicaps change the current player's index and kind with them.
u16 PlrGetProfileOption(const PlayerDetails& details, u16 option);
void PlrSetProfileOption(PlayerDetails* details, u16 option, u16 value);

// What every fresh profile starts with (the options, bag, handicap and short game; the name, the
// file number and the version are the caller's), and a new profile's statistics: none yet.
void PlrSetProfileDefaults(PlayerDetails* details, u8 type, u8 golfer, u8 option12);
void PlrSetNewProfileStatistics(PlayerDetails* details);

// ---- the record of a player in the game -------------------------------------------------------------

inline constexpr u16 kPlrSlotCount = 64;
inline constexpr u16 kPlrNoSlot = 64;
inline constexpr u16 kPlrFirstFreeSlot = 0xEEEE;
inline constexpr u16 kPlrNoCurrent = 0xFFFF;
inline constexpr u32 kPlrRecordSize = 444;
inline constexpr u32 kPlrCommentaryRecordSize = 1092;
inline constexpr u16 kPlrShotSettingAtStart = 0x3000;
// A position in 16.16 metres that the fatal-error report prints when no player is current.
inline constexpr Fixed kPlrDefaultBallCoordinate = 0xF0000;  // 15.0 m

struct PlayerRecord {
  u16 state = 0;             // 0 free; 1 used (a record added with 2 keeps 2)
  PlayerDetails details;     // at offset 2; its golfer byte is record byte 46
  std::array<u8, 10> address{};  // the machine that plays him (a NetAddress, net/netaddress.h)
  u8 group = 0;              // 0 the group on the course
  u8 swingId = 0;
  u8 mulligans = 0;          // left; 127 unlimited
  u8 gimme = 0;              // centimetres
  u8 club = 0;
  LieWord lie = 0;
  u16 swingPhoto = 0;        // photograph at the start of the swing
  u16 photo = 0;
  u16 holeWord = 0;          // bits 0-4 hole, 5-15 course
  u16 strokes = 0;
  WorldPos ball;
  WorldPos ballBefore;
  u16 settingBefore = 0;
  LieWord lieBefore = 0;
  u16 aimXBefore = 0;
  u8 clubBefore = 0;
  u16 photoBefore = 0;
  u8 shotStored = 0;
  i8 tee = 0;
  i32 distanceToPin = 0;
  MemHandle commentary = 0;
  std::array<i8, 18> holeStrokes{};
  std::array<i8, 18> holeStatus{};
  i16 score = 0;
  i16 aimBearing = 0;        // whole degrees
  u16 teeOrder = 0;
  u16 savedMarker = 0;
  u8 statisticsOff = 0;
  u16 mulligansTaken = 0;
  u16 spare = 0;
};

// A computer golfer's record of the AI module (its first 56 bytes the attribute block).
inline constexpr u32 kPlrAiRecordSize = 225;
using PlrAiRecord = std::array<u8, kPlrAiRecordSize>;

// ---- the table ------------------------------------------------------------------------------------

// The slots, the number of players and the current slot, as the game fills them.
struct PlrTable {
  std::array<PlayerRecord, kPlrSlotCount> slots{};
  u16 count = 0;
  u16 currentIndex = kPlrNoCurrent;
};
PlrTable& PlrGetTable();

u16 PlrGetNumPlayers();
u16 PlrGetNumActivePlayers();
u16 PlrGetIndexFromNumber(u16 n);
// kErrBadPlayerIndex for a slot past the table or a free one; the current player otherwise.
ErrorCode PlrSelectPlayer(u16 index);
u16 PlrGetCurrentPlayer();
// A copy of a slot's record (a free record for a slot past the table).
PlayerRecord PlrGetPlayerRecord(u16 slot);
// The slot's record itself, for the modules that keep the round's state in it (scoring,
// standings); null for a slot past the table.
PlayerRecord* PlrGetSlotRecord(u16 slot);

// ---- the current player's record --------------------------------------------------------------------
// The plain reads of the current player's record lie here with the table, so that the scene, the
// animations, the sound and the computer golfers read the current player without the game above
// them; the game (play/player.h) keeps what it decides (the club and its shot setting, the lie's
// commentary, the turn order) and what it loads and saves.

// The current player's record; with no current player a free record, cleared before each use, so
// that nothing outside the table is touched.
PlayerRecord& PlrGetCurrentRecord();
// True with a current player; without one, the fatal "Requesting info from invalid current
// player!" (which returns only while the machine is being taken down) and false.
bool PlrGuardCurrentPlayer();

// The ball; without a current player (after the fatal error) 15 m on every axis.
void PlrGetBallPosition(WorldPos* out);
// The ball into out[0..2], or 15 m on every axis while no player is current (the crash report's).
i32* PlrGetBallPositionOrDefault(i32 out[3]);
// Places the ball and keeps the distance to the pin (CrsDistanceToPin, 0 at least) with it.
ErrorCode PlrSetBallPosition(const WorldPos* position);
ErrorCode PlrGetPhoto(u16* out);
u16 PlrGetPhotoNumber();
u8 PlrGetHole();
u8 PlrGetClub();
LieWord PlrGetLie();
i32 PlrGetDistanceToPin();
i8 PlrGetTee();
u8 PlrGetSwingID();
// With no player in the current slot the golfer is a new player's: right-handed (1).
u16 PlrIsRightHanded();
u16 PlrIsAI();
// 1 when club n (0..18) is in the current player's bag.
u16 PlrHasClub(u8 club);
// The current player's shot for the flight's preparation: ball, club, lie and hand (detail 7,
// bit 7 of his profile's flags: left-handed).
struct BflShotSetup;
BflShotSetup PlrGetFlightSetup();
// The commentary's block of a slot's player (nothing for a slot past the table).
void PlrSetCommentaryHandle(u16 slot, MemHandle handle);
