// A played shot kept on disk: the bytes that stand for it (the 133-byte shot header and the
// recorded shot block), the temporary shot files' entries that carry them, the saved shot files
// of SAVED\SHOTS and their replay.
//
// The same bytes go three ways: appended to a player's temporary shot file after each shot
// (SavWriteShot), written alone as SAVED\SHOTS\SHOTnnnn.REC by the after-shot panel's save
// button, and read back to show the shot again (SavReadShot for a recorded round,
// GamLoadSavedShot for a saved shot). A stored shot is applied only to the hole and course it
// was played on; anything else is refused with 83 and leaves the game as it was.
#pragma once

#include <span>
#include <vector>

#include "core/types.h"
#include "play/shotfiles.h"

// The header of the shot just played, from the current player, course, hole and match options
// (the player's ball is still the start: the rest is the flight's ball).
ShotHeader GamMakeShotHeader();
// Header and recorded block of the shot just played, appended to `out`. 0, or the memory
// manager's error with nothing appended.
ErrorCode GamBuildShotData(std::vector<u8>* out);
// Writes them at the file's position; *written := 133 + the block's size, 0 on an error. The
// error (the memory manager's, or 89 for a short write) comes apart from the count, so that a
// failure is never taken for a size.
ErrorCode GamWriteShotData(int handle, u32* written);

// Appends one entry of `kind` to hole `hole` of player slot `player`'s temporary shot file:
// kinds 3, 6 and 10 carry nothing, the others the shot just played. A kind-2 entry is followed
// by a kind-10 entry. When the shot's bytes cannot be made no entry is written.
ErrorCode SavWriteShot(u16 player, u16 hole, u16 kind);

// How SavReadShot treats a shot entry's data.
enum SavReadMode : u16 {
  kSavReadReplay = 0,    // apply the header and load the recorded swing and flight
  kSavReadPosition = 1,  // keep only the start position (SavGetReadPosition)
};
// Reads entry `shot` (from 1) of the hole: *kind its kind. Kind 5: its value is kept
// (SavGetDropbackValue). Kinds with a stored shot: in replay mode the shot is applied as
// GamApplyStoredShot does; in position mode only its start position is kept. 83 when the hole
// has no entries (or the shot is of another hole or course), 90 for a shot number beyond the
// count or a damaged file.
ErrorCode SavReadShot(u16 player, u16 hole, u16 shot, u32* kind, u16 mode = kSavReadReplay);
u16 SavGetDropbackValue();
WorldPos SavGetReadPosition();

// Applies a stored shot (header + recorded block) to the current player: the header must have
// the magic, the player's hole and the current course (else 83, nothing changed); the ball,
// lie, club, shot-setting word, match options 10, 8 and 9 and the aim column are set from it and
// the recorded swing and flight loaded to be shown (MouReplaySwing). 90 for a block that does
// not hold a recorded shot; the memory manager's error when no block can be had.
ErrorCode GamApplyStoredShot(std::span<const u8> bytes);
// Reads `length` bytes of an open file and applies them as above; the length is checked before
// anything is read (90 below 134 bytes or past the file's end).
ErrorCode GamReadShotFile(int handle, u32 length);
// The wind that blew for a stored shot (header + recorded block), in miles per hour: the current
// speed of the wind state that the block's swing header recorded as the swing began, the speed
// the play screen showed for the shot. False when the bytes hold no swing header.
bool GamStoredShotWindMph(std::span<const u8> bytes, f64* mph);
// After a stored shot has been applied: the wind takes the state its swing header recorded (the
// shot's own wind, which a replay shows), and the wind window shows it.
void GamShowStoredShotWind();
// The header of the last stored shot read (for the saved-shot screens).
const ShotHeader& GamGetLastShotHeader();

// Writes the shot just played to the first free SAVED\SHOTS\SHOT%04u.REC and sounds the
// confirmation beep. 0.
i16 GamWriteSavedShot();
// "SAVED\SHOTS\SHOT%04u.REC" for file number `fileNumber` (from 1).
void GamSavedShotFileName(char* name, std::size_t size, u16 fileNumber);
// Reads saved shot `number` (0-based: file number + 1) and applies it; with `play` two beeps
// follow a good read. A missing or refused file makes the silent beep. 0 always.
i16 GamLoadSavedShot(u16 play, u16 number);
// The result of the last GamLoadSavedShot (0, 83, 90, or 60 for a missing file).
ErrorCode GamGetLastSavedShotResult();

// ---- replays -----------------------------------------------------------------------------------

// Replays saved shot `number` (0-based) as a one-player round on its course and hole: a player
// with the header's name and details, the saved-shot format (option 0 := 830) and sliders, the
// ball where the shot started, and the swing button clicked 100 ms later. 0.
i16 GamPlaySavedShot(u16 number, const ShotHeader& header);
// A recorded round's choice after (kinds 0, 1, 2, 4) or before (3, 5, 6) a shot is pressed on
// the panel, as the player pressed it: continue, pick up, replay under penalty, drop with its
// yards; the in-game play-again and drop. An unknown kind is fatal. 0.
ErrorCode GamRecordedShotResult(const WorldPos* start, LieWord lie, u16 kind);
// The kind of the last entry SavReadShot read for replay: the choice a recorded round made
// with the shot being shown, pressed again once it rests.
u32 GamGetRecordedShotKind();
// Rebuilds the temporary shot file of the game's recorded-round player from its round file
// (fatal when the game has none). 0.
i16 GamRecreateRecordedRound();
