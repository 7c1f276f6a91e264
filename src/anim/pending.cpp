// Placeholders of the golfer animation and video services; see pending.h for what a neutral
// answer means here.
#include "anim/pending.h"

#include "core/errors.h"

// Placeholder: the intro. Enabling it has nothing to enable yet.
void IntroEnable() {}
void IntroPlay() {}
void IntroMarkTime() {}

// Placeholder: the alternative-view sprites.
u16 AnimGetAltViewMode() { return 0; }

// Placeholder: the alternative views.
u16 AnimAltViewAngle(u16 /*cameraSlot*/) { return 0; }

// Placeholder: video and the fly-by.
u16 EcbIsPlaying() { return 0; }
void VidFreeBuffers() {}
