// Placeholders of the sound and commentary services; see pending.h for what a neutral answer
// means here.
#include "sound/pending.h"

// Placeholder: start-up and shutdown; the sound system never starts.
u16 SndInit(u32 /*rate*/) { return 0; }
void SndShutdown() {}
u16 SndIsAvailable() { return 0; }

// Placeholder: streams, service and volumes.
void SndSetStreamFormat(u32 /*rate*/, u16 /*n*/) {}
void SndPlayStreamFile(const char* /*name*/, u16 /*mode*/, u16 /*a*/, u16 /*b*/) {}
void SndFeedStream() {}
void SndService() {}
void SndApplyVolumes() {}

// Placeholder: effects and speech.
void SndStopAllEffects() {}
i32 SndPlayEffect(i32 /*sampleId*/, i32 /*pan*/, i32 /*volume*/, i32 /*tag*/) { return 0; }
i32 SndPlaySpeech(const SndSpeechPhrase* /*phrase*/, i32 /*flag*/) { return 0; }

// Placeholder: commentary.
u16 CmntInit(u32 /*freeHeapBytes*/, const void* /*settings*/) { return 0; }
void CmntShutdown() {}
void CmntSetFact(u32 /*fact*/, i32 /*value*/) {}

void CmntClearPlayerRecord(MemHandle /*record*/) {}
void CmntStartPlayerTurn() {}
void CmntAddPhraseAge(u16 /*steps*/) {}
