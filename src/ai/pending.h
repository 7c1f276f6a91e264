// Computer-golfer services that the players module calls: placeholders until the computer
// golfers' records and attributes are written.
//
// The current attribute block is the 56-byte block (14 floats) of the computer golfer being
// created, edited or read; player files of computer golfers carry it after the profile. Until
// the attributes exist the placeholder only keeps the bytes it is given, so that a file read
// and written again keeps them.
#pragma once

#include <span>

#include "core/types.h"

struct PlayerRecord;

// Placeholder: fills the current block with a skill level's defaults (0, 1, 2): attributes 1-6
// at 0.5, 9 at 1.0, the ability drawn for the level (0: r x 0.45, 1: 0.25 + r x 0.4, 2: 0.6 +
// r x 0.25, r = rand() / 32768), 7 and 8 "not set" (10000, -10000); the level becomes the
// details buffer's detail 5. Any other level is fatal.
void AIPlrSetDefaultNewPlr(u16 skill);
// Placeholder: attribute n (0..13) of the current block; 0 for another n (out untouched), else
// 1. Setting attribute 0 (the ability) also gives the details buffer its handicap, 28 - 32 x
// ability strokes, in tenths.
u16 AIPlrGetNewAttribute(u16 n, float* out);
u16 AIPlrSetNewAttribute(u16 n, float value);
// Placeholder: the order in which the set-up screens show attributes 0..6: 0, 5, 2, 6, 1, 3, 4.
i32 AIPlrGetAttributeOrder(u16 i);
// Placeholder: the current block back from the spare copy AIPlrBackupCurrentAttributes kept.
void AIPlrRestoreCurrentAttributes();
// Placeholder: the attribute screen's statistics table (seven values, the sliders as built).
i32 AIPlrGetStatValue(u16 n);
void AIPlrSetStatValue(u16 n, i32 value);
// Placeholder: the current block into a player file's 56 bytes, and back.
void AIPlrWriteCurrentAttributes(std::span<u8, 56> out);
void AIPlrReadCurrentAttributes(std::span<const u8, 56> in);

// Placeholder: normalises the computer golfers' score tables before a new game.
void AIPlrNormaliseScoreTables();
// Placeholder: installs a computer golfer's 225-byte record for slot `slot` (null: none).
void AIPlrSetPlayer(const void* record, u16 slot);
// Placeholder: moves a computer golfer's record from one slot to another.
void AIPlrCopyRecord(u16 from, u16 to);

// ---- What the scoring, the standings and the play of a hole ask of the computer golfers ----------
// Placeholder: the computer golfers' records, names and decisions are not written yet. A
// profile save keeps the attributes it has; the attributes 7 and 8 (the lowest and highest
// differential) are not kept.
void AIPlrLoadCurrentAttributes(u16 slot);
void AIPlrSetPlayerAttribute(u16 slot, u16 attribute, i32 value);
// Placeholder: a simulated golfer's round is not worked out, and his score on a hole is the
// par of his tee: every simulated golfer plays level par until the computer golfers exist.
void AIPlrCalcRoundScores(u16 slot);
i8 AIPlrGetHoleScore(u16 slot, u16 hole);
// Placeholder: there is no name file of computer golfers, and no records to back up.
void AIPlrLoadNameFile();
void AIPlrFreeNameFile();
void AIPlrBackupRecords();
// Placeholder: the current computer golfer's attributes are kept in a spare copy before the
// statistics screen edits them.
void AIPlrBackupCurrentAttributes();
void AIPlrFreeBackup();
// Placeholder: a new golfer for the tournament field is a default new computer golfer (the
// details buffer of PlrNewPlayerDetails(3), named by text 621), with file number 65534 (not
// saved). The record goes to *out.
void AIPlrCreatePlrToFill(u16 kind, PlayerRecord* out);
// Placeholder: the computer golfer's choice of club, aim and power for his next shot; it makes
// none, so a computer golfer's swing never starts by itself.
void AIMainPlayerDecision();
// Placeholder: clears the decision-made and hole-data-loaded flags of the computer golfers, so
// that the next one decides afresh; the counter lets the tests see it.
void AIClearDecisionFlags();
u32 AIGetDecisionFlagClearsForTests();

// Placeholder: 1 while a computer golfer decides its shot; no computer golfer decides yet.
u16 AIIsDecisionRunning();

// Placeholder: the computer golfers' planned shot is not built; a replayed computer golfer's
// swing launches nothing at impact (no plan was made to launch).
void AIPlayCalculatedShot();
