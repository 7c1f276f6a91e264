// Placeholders of the commentary; see pending.h for what a neutral answer means here.
#include "sound/pending.h"

// Placeholder: commentary.
u16 CmntInit(u32 /*freeHeapBytes*/, const void* /*settings*/) { return 0; }
void CmntShutdown() {}
void CmntSetFact(u32 /*fact*/, i32 /*value*/) {}

void CmntClearPlayerRecord(MemHandle /*record*/) {}
void CmntStartPlayerTurn() {}
void CmntAddPhraseAge(u16 /*steps*/) {}
void CmntWaitForSpeech() {}
