// The players: what the game knows of each golfer on the course and how he stands in the view.
//
// The module holds the player table (details, files, turn order), the current player's ball,
// photograph and handedness, and the view geometry of his golfer (the aim angle across the view
// and the screen box his swing covers), which the photo choice needs.
#pragma once

#include <array>
#include <span>
#include <string>

#include "core/types.h"
#include "net/netaddress.h"
// The records of the players and the table that holds them lie below, with the simulation that
// scores them.
#include "sim/playertable.h"

// How the golfer stands in the view (the aim across it, the screen box of his swing) is the
// scene's, which the photo choice needs: scene/golferview.h.
#include "scene/golferview.h"

// ---- player details and player files ------------------------------------------------------------
// Every player has a saved profile, PlayerDetails (286 bytes on disk, little-endian, version
// 514): name, handedness and other choices, golfer figure, bag, handicap, type and a block of
// lifetime statistics. Profiles live one a file in SAVED\PLAYERS\, named by an eight-digit file
// number and the type's extension (".PLR" humans, ".AIP" computer golfers, which append the
// 56-byte AI attribute block). The module keeps one details buffer (the profile being created,
// edited or read) and converts profiles of older versions on every read. A file shorter than its
// record is refused (error 90) and never listed; a name read from a file ends inside its field.

// The 286 bytes of a profile (PlrEncodeDetails, PlrDecodeDetails), its options by number and a
// fresh profile's defaults lie with the records (sim/playertable.h).

// Stores the default-handedness byte (1 left-handed, 0 right-handed) from the set-up file.
void PlrSetDefaultLeftHanded(u8 flag);
u8 PlrGetDefaultLeftHanded();

// The details buffer.
PlayerDetails& PlrGetDetailsBuffer();
// Fills the buffer with a new player of type `type`: the first free file number, named from
// text 450 (human) or 621 and that number, right-handed, mouse range 793, golfer 2, bag
// 0x7FF15, handicap 28.0, short game 45.80 m, no statistics.
void PlrNewPlayerDetails(u8 type);
ErrorCode PlrCreateNewPlayer(u8 type);  // and the new-player counter + 1
ErrorCode PlrCancelNewPlayer();         // counter - 1
u16 PlrGetNewPlayerCounter();
// The smallest n from 1 whose file of this type does not exist.
u16 PlrGetNewFileNumber(u8 type);
// SAVED\PLAYERS\ + "%08u" + the type's extension.
std::string PlrGetPlayerFileName(u16 fileNumber, u8 type);
// Fatal "Setting a player name too long" from 32 characters.
void PlrSetPlayerName(const char* text);
ErrorCode PlrGetPlayerName(char out[kPlrNameSize]);
// Options 1-13 of the details buffer (see PlayerDetailOption); others read 0.
u16 PlrGetBufferDetail(u16 option);
void PlrSetBufferDetail(u16 option, u16 value);
// Options 1-4 and 7 flip, 5 steps 0, 1, 2, 0; 12 answers its byte; others 0.
u16 PlrToggleDetail(u16 option);

// Writes the buffer as file n of type t (the buffer's own type, else fatal); the first save
// gives the profile the next unique id of the system options. 0.
ErrorCode PlrSavePlayerDetails(u16 fileNumber, u8 type);
// A player's profile saved as PlrSavePlayerDetails saves the buffer (a computer golfer's attribute
// block with it, from the current slot): `details` goes through the details buffer, and the
// unique id the first save gives comes back into it. The scoring saves through this.
ErrorCode PlrSaveProfile(PlayerDetails* details);
// Reads file n of type t into the buffer: 0; 90 for a file shorter than its record (the
// buffer unchanged); a file that cannot be opened is fatal ("Failed to open %s\n").
ErrorCode PlrLoadPlayerDetails(u16 fileNumber, u8 type);
// Reads a file without touching the buffer: 0 and the profile (type fixed, version
// converted), 90 when it is shorter than its record, 60 when it cannot be opened.
ErrorCode PlrReadPlayerFile(u16 fileNumber, u8 type, PlayerDetails* out);
u16 PlrSavedPlayerExists(u16 fileNumber, u8 type);
// Converts a profile of a version below 514 (best holes of two courses into the four-course
// words).
void PlrConvertDetails(PlayerDetails* details);
// A profile of type 0 (written before the type was kept) becomes a human player when its
// type-set flag (bit 6) is on, else a recorded-round player.
void PlrFixDetailsType(PlayerDetails* details);

// The saved players of a type, in file-name order; rebuilt after each save or delete.
u16 PlrGetNumSavedPlayers(u8 type);
void PlrBuildSavedPlayerList(u8 type);
u16 PlrGetSavedPlayerNumber(u16 index, u8 type);  // 0 past the end
void PlrSetPlayerToDelete(u16 fileNumber, u8 type);
// confirm 1 removes the pending file; either way the request is cleared. The pending type.
u8 PlrCommitPlayerDelete(u16 confirm);
void PlrFreeSavedPlayerLists();

// ---- the player table ----------------------------------------------------------------------------
// Everyone taking part in the current game: 64 slots of PlayerRecord (444 bytes on disk and on
// the network: the profile, then the state of the player's round). One slot is the current
// player; nearly every operation of the game flow reads or writes his record through the
// accessors below. The module also decides who plays next (farthest from the pin, then the tee
// order), puts the group on the tee at the start of a hole, keeps the honour, and chooses a
// club and a swing for the player about to play. Slot 64 means no player; 0xEEEE asks
// PlrAddPlayer for the first free slot. Accessors that need a current player stop the program
// with "Requesting info from invalid current player!" when none has been selected.

void PlrEncodeRecord(const PlayerRecord& record, std::span<u8, kPlrRecordSize> out);
PlayerRecord PlrDecodeRecord(std::span<const u8, kPlrRecordSize> bytes);

// Table and selection.
void PlrResetAll();
void PlrClearAll(u16 mode);
ErrorCode PlrAddPlayer(const PlayerRecord* record, const void* aiData, u16* slot);
ErrorCode PlrSetPlayerRecord(u16 slot, const PlayerRecord* record);
void PlrAddPlayerFromDetails();
// One player of a game's list: the file number and type of his player file.
struct PlrListedPlayer {
  u16 fileNumber = 0;
  u8 type = 0;
};
// Sets up the game's players from a list: the table and the count are zeroed; each listed
// player's record is loaded from his player file and added in the first free slot with this
// machine's address, group 0, the current course in the hole word, Mulligans and gimme from
// match options 2 and 3. The first error stops the list and is returned (the players added so
// far stay). When all are added the first becomes current with his swing table.
ErrorCode PlrAddListedPlayers(std::span<const PlrListedPlayer> players);
// The same from the quick-start record's list.
ErrorCode PlrAddQuickstartPlayers();
void PlrRemoveCurrentPlayer();
void PlrCompactTable();
ErrorCode PlrSetCurrentPlayer(u16 index, u16 loadSwing);
void PlrGetCurrentPlayerName(char out[kPlrNameSize], u16 part);
// A record from the details buffer (record zeroed, profile copied); for a computer golfer the
// AI record is zeroed and takes the current attributes (fatal "NULL pointer passed to
// PlrGetPlayerFromNewPlayer" without one).
void PlrGetPlayerFromNewPlayer(PlayerRecord* out, PlrAiRecord* aiData);
// A record from player file n of type t (the AI attributes into the AI record for type 3): 0;
// 90 for a file shorter than its record, 59 for a computer golfer without an AI record; a file
// that cannot be opened is fatal ("Failed to open %s\n"). The record is left alone on error.
ErrorCode PlrLoadPlayerRecord(PlayerRecord* out, PlrAiRecord* aiData, u16 fileNumber, u8 type);
// Profile defaults on a record, and its game allowances zeroed.
void PlrSetDefaultDetails(PlayerRecord* record);

// Turn order.
void PlrChooseNextPlayer(u16* out);
u16 PlrAllHoledOut();
ErrorCode PlrStartHole();
void PlrNumberTeeOrder();
void PlrSetHonourOrder();
u16 PlrGetTeeOrder();
u16 PlrGetNextBallInPlay(WorldPos* out, u16 from);
u16 PlrUseBackTee();

// The current player's state (the plain reads of his record, his ball, photograph, hole, club,
// lie, hand and bag, are the table's: sim/playertable.h).
void PlrClearShotState();
u16 PlrGetPreShotPosition(WorldPos* out);
void PlrSetPhoto(u16 photo);
void PlrSetHole(u8 hole);
void PlrSetHoleWordHigh(u16 course);
void PlrSetClub(u8 club);
void PlrSetLie(LieWord lie);
void PlrGetShotSetting(u16* out);
void PlrSetShotSetting(const u16* in);
void PlrToggleShotSettingFlag();
u8 PlrChooseSwing(u8 club);
void PlrChooseClub();
void PlrGetNetAddress(NetAddress* out);
u8 PlrGetPlayOption();
void PlrSetPlayOption(u8 mulligans);
void PlrSetGimmeDistance(u8 centimetres);
u16 PlrIsDetail10Unset();
u16 PlrIsReplayPlayer();
u16 PlrIsComputerDriven();
u16 PlrAnyReplayPlayers();
u16 PlrDetailsHasClub(u8 club);
u16 PlrCountClubs(u16 source);
u8 PlrGetNthBagClub(u16 n);
u16 PlrGetCurrentClubBagIndex();
void PlrSetBagClub(u8 club, u16 on);
u16 PlrGetClubClass(u8 club);
// Player detail options: source 0 the current player's record, any other the details buffer.
u16 PlrGetDetail(u16 option, u16 source);
// On `record`, or on the details buffer when it is null.
void PlrSetDetail(PlayerRecord* record, u16 option, u16 value);
void PlrSetCurrentPlayerDetail(u16 option, u16 value);
// Before a swing: position, shot-setting word, club, lie, photograph and aim column into the
// "before" fields; PlrRestoreShotState puts them back (to play a shot again).
void PlrSaveShotState();
void PlrRestoreShotState();
// The ball's state the dropback keeps while it tries other places: held as fields (its
// parts come to 21 bytes, which a 20-byte block could not hold).
struct PlrBallState {
  WorldPos ball{};
  LieWord lie = 0;
  u8 club = 0;
  u16 shotSetting = 0;
  i16 aimScreenX = 0;
  u16 photo = 0;
};
void PlrStoreBallState(PlrBallState* out);
// Puts the state back: ball (and distance to the pin), lie, club, shot-setting word, aim screen x
// and photograph.
void PlrRestoreBallState(const PlrBallState* in);
// The photograph at the start of the swing; restoring it also counts a stroke.
void PlrSaveSwingPhoto(u16 photo);
void PlrRestoreSwingPhoto();
u16 PlrGetSwingPhoto();
// Lie := the surface code under the ball, then the automatic club choice, then the aim column
// := the photograph's stored view field.
void PlrSetLieFromBorder();
MemHandle PlrGetCommentaryHandle();
// The name (out, 32 bytes) and handicap of a saved player, without touching the buffer; an
// empty name and 0 for a file that cannot be read as a player.
void PlrReadSavedPlayerName(u16 fileNumber, char out[kPlrNameSize], u8 type);
i16 PlrReadSavedPlayerHandicap(u16 fileNumber, u8 type);

// The golfer at the current player's ball, seen through camera slot 0: the ball's screen point,
// its depth and the sprite scale s, and by mode the horizontal extent: 2 the swing (s x 180 /
// 100 behind the ball, s x 20 / 100 in front), 4 the stance (60 and 8), 3 the animation frame
// placed at its offset; any other mode the ball's column alone. 55 when the ball does not
// project or s lies outside 10..200.
struct PlrGolferBox {
  i16 left = 0;
  i16 right = 0;
  i16 x = 0;
  i16 y = 0;
  i32 depth = 0;
  i16 scale = 0;
};
u16 PlrGetGolferScreenBox(PlrGolferBox* out, u16 mode);
// The mode-2 and mode-4 boxes from one projection, with the ball's column and depth.
u16 PlrGetGolferBoxes(PlrGolferBox* box2, PlrGolferBox* box4, i16* x, i32* depth);
// The photograph, then bits 0-4 the hole and bits 5-12 the low 8 bits of the course.
void PlrGetPhotoAndHole(u16 out[2]);
// In a network game, sends slot 0's whole record to the game server (its commentary record
// freed first: the server gives it one of its own).
// Sends every player chosen at this machine to the game server and empties the table, which then
// takes the records the server numbers (PlrReceiveNetworkPlayer), those held so far first.
void PlrSendLocalPlayer();
// A record numbered by the game server: into its slot once this machine has sent its own
// players, held until then.
ErrorCode PlrReceiveNetworkPlayer(u16 slot, const PlayerRecord* record);
// A new network game: nobody seated, nothing held.
void PlrStartNetworkSeats();
