// What the simulation asks of the game above it.
//
// The swing's arithmetic, the wind, the scoring and the match settings are functions of their
// own state, yet a few of their answers depend on the game: the swing is set up for the current
// player (his club, hand, skill, lie, shot setting and stance) and places a computer golfer's
// ball; the match settings count the players, ask the network whether a game runs and whether
// match play is allowed, and start a tournament's next round; the swing and the wind tell the
// commentary their facts (and so do the course's scene, the flag and the camera, which stand
// above the simulation but below the commentary), and so do the score of a hole (its strokes,
// Mulligans, a pick-up, the hole's start) and the standings (each hole's score); the scoring and
// the standings ask for this machine's own network address, the flag whether the network runs;
// the score, the handicaps and the standings reach the players' files, the details buffer and the
// computer golfers' records; the clouds' scale is the full one in a lesson. Those calls go through
// this one table, as core's go through core/services.h: each higher module fills its own entries
// with a static SimServicesFiller beside its code (play/player.cpp for the players, the network
// beside them and the lesson mode of core/lessonstate.h; sound/commentary.cpp for the
// commentary), never by an include from below. An entry left empty answers as a program without
// that module: no players (club 0, right-handed, the first skill level, the tee's lie, the
// default stance, nobody computer-driven), no network, no commentary to tell, no lesson. The
// program's start stops on an empty entry (screens/servicetables.h), so only a program without
// those modules (the simulation's own tests, the labs) meets the empty answers.
#pragma once

#include <array>
#include <span>

#include "core/types.h"
#include "sim/playertable.h"

struct SimServices {
  // The player table (play/player.cpp).
  u16 (*playerCount)() = nullptr;                       // PlrGetNumPlayers
  u8 (*playerClub)() = nullptr;                         // PlrGetClub
  void (*setPlayerClub)(u8 club) = nullptr;             // PlrSetClub
  u16 (*playerRightHanded)() = nullptr;                 // PlrIsRightHanded
  u16 (*playerDetail)(u16 option, u16 source) = nullptr;  // PlrGetDetail
  LieWord (*playerLie)() = nullptr;                     // PlrGetLie
  void (*playerShotSetting)(u16* out) = nullptr;        // PlrGetShotSetting
  void (*setPlayerShotSetting)(const u16* in) = nullptr;  // PlrSetShotSetting
  u16 (*playerIsAI)() = nullptr;                        // PlrIsAI
  ErrorCode (*setPlayerBall)(const WorldPos* at) = nullptr;  // PlrSetBallPosition
  // The players' files and the computer golfers' records behind the player table (filled by
  // play/player.cpp, which keeps the details buffer and the saved players' lists, and loads the
  // computer golfers beside them). The table itself lies here (sim/playertable.h).
  ErrorCode (*saveProfile)(PlayerDetails* details) = nullptr;   // PlrSaveProfile
  u16 (*bufferDetail)(u16 option) = nullptr;                    // PlrGetBufferDetail
  void (*setBufferDetail)(u16 option, u16 value) = nullptr;     // PlrSetBufferDetail
  u16 (*savedPlayerCount)(u8 type) = nullptr;                   // PlrGetNumSavedPlayers
  u16 (*savedPlayerNumber)(u16 index, u8 type) = nullptr;       // PlrGetSavedPlayerNumber
  void (*buildSavedPlayerList)(u8 type) = nullptr;              // PlrBuildSavedPlayerList
  ErrorCode (*loadPlayerRecord)(PlayerRecord* out, PlrAiRecord* ai, u16 fileNumber, u8 type) = nullptr;  // PlrLoadPlayerRecord
  void (*newPlayerRecord)(PlayerRecord* out, PlrAiRecord* ai) = nullptr;  // PlrGetPlayerFromNewPlayer
  ErrorCode (*addPlayer)(const PlayerRecord* record, const void* ai, u16* slot) = nullptr;  // PlrAddPlayer
  void (*clearPlayers)(u16 mode) = nullptr;                     // PlrClearAll
  void (*chooseNextPlayer)(u16* out) = nullptr;                 // PlrChooseNextPlayer
  u16 (*aiSetAttribute)(u16 n, f32 value) = nullptr;            // AIPlrSetPlayerAttribute
  void (*aiCreateToFill)() = nullptr;                           // AIPlrCreatePlrToFill
  void (*aiLoadNameFile)(i32 fieldAbility) = nullptr;           // AIPlrLoadNameFile
  void (*aiFreeNameFile)() = nullptr;                           // AIPlrFreeNameFile
  void (*aiBackupRecords)() = nullptr;                          // AIPlrBackupRecords
  void (*aiFreeRecordBackup)() = nullptr;                       // AIPlrFreeRecordBackup
  void (*aiRecordBytes)(u16 slot, std::span<u8, kPlrAiRecordSize> out) = nullptr;  // AIPlrGetRecordBytes
  void (*aiCalcRoundScores)(u16 slot) = nullptr;                // AIPlrCalcRoundScores
  i8 (*aiHoleScore)(u16 slot, u16 hole) = nullptr;              // AIPlrGetHoleScore
  // The network (filled by the game, which stands beside it: play/player.cpp).
  u16 (*networkStarted)() = nullptr;                    // NETIsStarted
  u16 (*networkGameActive)() = nullptr;                 // NETIsGameActive
  u16 (*networkMatchPlayQuery)() = nullptr;             // NetMatchPlayQuery: 2 allows match play
  // This machine's network address (a NetAddress: 10 bytes), and whether one is this machine's.
  void (*networkOwnAddress)(std::array<u8, 10>* out) = nullptr;                 // NETGetOwnAddress
  u16 (*networkIsOwnAddress)(const std::array<u8, 10>& address) = nullptr;     // NETIsOwnAddress
  // The commentary (sound/commentary.cpp).
  void (*commentaryFact)(u32 id, i32 value) = nullptr;  // CmntSetFact
  void (*commentaryPhraseAge)(u16 steps) = nullptr;     // CmntAddPhraseAge
  // What the score of a hole tells the commentary (the player's record, the slot, the score
  // against par).
  void (*commentaryStartHole)() = nullptr;                    // CmntStartHole
  void (*commentaryCountStroke)(MemHandle record) = nullptr;  // CmntCountStroke
  void (*commentaryCountMulligan)(MemHandle record) = nullptr;  // CmntCountMulligan
  void (*commentaryPlayerPickedUp)() = nullptr;               // CmntPlayerPickedUp
  void (*commentaryNoteHoleScore)(u16 slot, i32 score) = nullptr;  // CmntNoteHoleScore
  // The lesson mode (core/lessonstate.h, filled by play/player.cpp).
  u16 (*lessonActive)() = nullptr;                      // LesIsLessonActive
  // The tournament's next round: the field regrouped, the computer golfers' scores drawn
  // (sim/standings.cpp, which works on the game's player table and links with the game; filled
  // by play/player.cpp beside the table).
  void (*startTournamentRound)() = nullptr;             // PlrStartTournamentRound
};

// The table, for the higher modules to fill their entries (at static initialisation).
SimServices& SimGetServices();

// A module fills its entries with one static object beside its code:
//   const SimServicesFiller kLessonFillsSimServices([](SimServices& s) { s.lessonActive = LesIsLessonActive; });
struct SimServicesFiller {
  explicit SimServicesFiller(void (*fill)(SimServices& services)) { fill(SimGetServices()); }
};

// The calls the simulation makes through the table.
u16 SimPlayerCount();
u8 SimPlayerClub();
void SimSetPlayerClub(u8 club);
u16 SimPlayerRightHanded();
u16 SimPlayerDetail(u16 option, u16 source);
LieWord SimPlayerLie();
void SimPlayerShotSetting(u16* out);
void SimSetPlayerShotSetting(const u16* in);
u16 SimPlayerIsAI();
ErrorCode SimSetPlayerBall(const WorldPos* at);
// Without the game: no profile is saved (0), no detail read (0) or written, no saved golfers, no
// record loaded (kErrBadPlayerFile) or added (kErrTooManyPlayers: a table that takes nobody), no
// next player (kPlrNoSlot), no computer golfers' records (zero bytes, no scores).
ErrorCode SimSaveProfile(PlayerDetails* details);
u16 SimBufferDetail(u16 option);
void SimSetBufferDetail(u16 option, u16 value);
u16 SimSavedPlayerCount(u8 type);
u16 SimSavedPlayerNumber(u16 index, u8 type);
void SimBuildSavedPlayerList(u8 type);
ErrorCode SimLoadPlayerRecord(PlayerRecord* out, PlrAiRecord* ai, u16 fileNumber, u8 type);
void SimNewPlayerRecord(PlayerRecord* out, PlrAiRecord* ai);
ErrorCode SimAddPlayer(const PlayerRecord* record, const void* ai, u16* slot);
void SimClearPlayers(u16 mode);
void SimChooseNextPlayer(u16* out);
u16 SimAiSetAttribute(u16 n, f32 value);
void SimAiCreateToFill();
void SimAiLoadNameFile(i32 fieldAbility);
void SimAiFreeNameFile();
void SimAiBackupRecords();
void SimAiFreeRecordBackup();
void SimAiRecordBytes(u16 slot, std::span<u8, kPlrAiRecordSize> out);
void SimAiCalcRoundScores(u16 slot);
i8 SimAiHoleScore(u16 slot, u16 hole);
u16 SimNetworkStarted();
u16 SimNetworkGameActive();
u16 SimNetworkMatchPlayQuery();
// Without the network: an all-zero address, and no address is this machine's.
void SimNetworkOwnAddress(std::array<u8, 10>* out);
u16 SimNetworkIsOwnAddress(const std::array<u8, 10>& address);
void SimCommentaryFact(u32 id, i32 value);
void SimCommentaryPhraseAge(u16 steps);
void SimCommentaryStartHole();
void SimCommentaryCountStroke(MemHandle record);
void SimCommentaryCountMulligan(MemHandle record);
void SimCommentaryPlayerPickedUp();
void SimCommentaryNoteHoleScore(u16 slot, i32 score);
u16 SimLessonActive();
// Without the game's player table there is no field to regroup: nothing happens.
void SimStartTournamentRound();
