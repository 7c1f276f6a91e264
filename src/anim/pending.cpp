// Placeholders of the video and intro services; see pending.h for what a neutral
// answer means here.
#include "anim/pending.h"

#include "anim/golfer.h"
#include "core/errors.h"

// Placeholder: the intro. Enabling it has nothing to enable yet.
void IntroEnable() {}
void IntroPlay() {}
void IntroMarkTime() {}

// Placeholder: video and the fly-by.
u16 EcbIsPlaying() { return 0; }
void VidFreeBuffers() {}
void IntroCreateWindows() {}

ErrorCode AnimLoadSingleAnimation(MemHandle /*picture*/, u32 animation) { return AnimLoadSwingAnimation(animation); }
ErrorCode VidPrepareHoleVideo() { return kErrNone; }
u16 VidIsOpen() { return 0; }
