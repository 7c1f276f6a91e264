// Commentary services that the core calls: placeholders until the commentary is written.
//
// The sound manager and the streams are real (sound/manager.h, sound/stream.h); only the
// commentary is left here. When it is written it moves these declarations into its own header,
// deletes the placeholders and callers change only their #include. Until then commentary
// cannot load.
#pragma once

#include "core/types.h"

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

// Placeholder: the commentary's part in a shot. It notes the surface under the ball (phase 0 at
// the launch clears its contact flags, phase 2 at each touch-down), names the class of a
// surface record (0 here), queues events 1..5 and says the pending one (the answer of
// commentary off, 2000), closes the shot, and rates a launch when the flight's own rating is
// off (0 here). Nothing listens yet.
void CmntNoteBallSurface(LieWord* lie, u16 phase);
i32 CmntGetSurfaceClass(const LieWord* lie);
void CmntQueueEvent(u16 event);
u32 CmntSayPending(u32 limitMs);
void CmntShotFinished();
i32 CmntRateLaunch(f32 a, f32 b, f32 c);

// Placeholder: waits until the commentator has finished speaking; there is no commentary, so
// nothing is ever spoken.
void CmntWaitForSpeech();

// Placeholder: the commentary's part in the score and the flow of a round. It counts strokes
// and Mulligans, hears that a player picked up, that a simulated golfer scored a hole, and the
// start of a round and of a hole, and says its pre-shot phrase within a limit; nothing listens
// yet.
void CmntCountStroke();
void CmntCountMulligan();
void CmntPlayerPickedUp();
void CmntNoteHoleScore(u16 slot, u16 hole, i16 score);
void CmntStartRound();
void CmntStartHole();
void CmntSayPreShot(u32 limit);
// Placeholder: whether the commentary runs (0: there is no commentator yet) and its speech
// switch, which the hole previews save, clear and restore.
u16 CmntIsEnabled();
u16 CmntGetSpeechSwitch();
void CmntSetSpeechSwitch(u16 on);
