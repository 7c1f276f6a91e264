// Commentary services that the core calls: placeholders until the commentary is written.
//
// The sound manager and the streams are real (sound/manager.h, sound/stream.h); this header
// still brings them in for the callers that include it, so that only the commentary is left
// here. When the commentary is written it moves these declarations into its own header, deletes
// the placeholders and callers change only their #include. Until then commentary cannot load.
#pragma once

#include "core/types.h"
#include "sound/manager.h"
#include "sound/stream.h"

// ---- Commentary ------------------------------------------------------------------------------------
// Placeholder: the commentary cannot load, so the caller switches it off.

// Loads the commentary indexes and sample banks; 0 on failure. `settings` is the small record
// that the set-up file reader fills for the commentary; its layout belongs to that reader.
u16 CmntInit(u32 freeHeapBytes, const void* settings);
// Frees the commentary indexes and banks when active.
void CmntShutdown();
// Stores `value` as shot fact `fact` in the current player's commentary record.
void CmntSetFact(u32 fact, i32 value);

// Placeholder: the per-player commentary record (1092 bytes, its memory block kept by the
// player table). Filled with the unset marker when a player enters the table; there is no
// commentary yet, so the block stays as allocated.
void CmntClearPlayerRecord(MemHandle record);
// Placeholder: the commentary starts the current player's turn on the tee.
void CmntStartPlayerTurn();
// Placeholder: ages the commentary's recently used phrases by `steps`.
void CmntAddPhraseAge(u16 steps);
// Placeholder: waits until the commentator has finished speaking; there is no commentary, so
// nothing is ever spoken.
void CmntWaitForSpeech();
