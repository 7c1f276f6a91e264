// Placeholders of the commentary; see pending.h for what a neutral answer means here.
#include "sound/pending.h"

// Placeholder: commentary.
u16 CmntInit(u32 /*freeHeapBytes*/, const void* /*settings*/) { return 0; }
void CmntShutdown() {}
void CmntSetFact(u32 /*fact*/, i32 /*value*/) {}

void CmntClearPlayerRecord(MemHandle /*record*/) {}
void CmntStartPlayerTurn() {}
void CmntAddPhraseAge(u16 /*steps*/) {}

void CmntNoteBallSurface(LieWord* /*lie*/, u16 /*phase*/) {}
i32 CmntGetSurfaceClass(const LieWord* /*lie*/) { return 0; }
void CmntQueueEvent(u16 /*event*/) {}
u32 CmntSayPending(u32 /*limitMs*/) { return 2000; }
void CmntShotFinished() {}
i32 CmntRateLaunch(f32 /*a*/, f32 /*b*/, f32 /*c*/) { return 0; }
void CmntWaitForSpeech() {}
void CmntCountStroke() {}
void CmntCountMulligan() {}
void CmntPlayerPickedUp() {}
void CmntNoteHoleScore(u16 /*slot*/, u16 /*hole*/, i16 /*score*/) {}
void CmntStartRound() {}
void CmntStartHole() {}
void CmntSayPreShot(u32 /*limit*/) {}
u16 CmntIsEnabled() { return 0; }
u16 CmntGetSpeechSwitch() { return 0; }
void CmntSetSpeechSwitch(u16 /*on*/) {}
