// Placeholders of the golfer animation and video services; see pending.h for what a neutral
// answer means here.
#include "anim/pending.h"

#include <limits>

#include "core/errors.h"

// Placeholder: the intro. Enabling it has nothing to enable yet.
void IntroEnable() {}
void IntroPlay() {}
void IntroMarkTime() {}

// Placeholder: golfer frames; none is loaded.
ErrorCode AnimBlitGolferFrame(MemHandle /*dest*/, i16 /*x*/, i16 /*y*/, i16 /*width*/,
                              i16 /*height*/, u16 /*flags*/) {
  return kErrBadSpriteFrame;
}
i32 AnimGetGolferDepth() { return std::numeric_limits<i32>::min(); }
void AnimSetTargetImage(MemHandle /*image*/) {}
u32 AnimGetLoadedSwing() { return 0; }

void AnimGetFrameSize(u16* width, u16* height) {
  *width = 0;
  *height = 0;
}

void AnimGetGolferPos(i16* x, u16* y) {
  *x = 0;
  *y = 0;
}

u16 AnimGetAltViewMode() { return 0; }

// Placeholder: the swing table; there is none.
u16 AnimBuildValidSwings(MemHandle* list, u8 /*kind*/) {
  *list = 0;
  return 0;
}

void AnimGetSwingInfo(AnimSwingInfo* out, u8 /*swing*/) { out->fill(0); }

void AnimBuildSwingFileName(std::span<char> out, u8 /*swing*/) {
  if (!out.empty()) out[0] = '\0';
}

u16 AnimGetViewAngle(u16 /*cameraSlot*/) { return 0; }

// Placeholder: video and the fly-by.
u16 EcbIsPlaying() { return 0; }
void VidFreeBuffers() {}

ErrorCode AnimLoadSwingTable(u8 /*golfer*/) { return 0; }
