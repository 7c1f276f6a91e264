// The sound test screen (test build only, TEEMARK_TEST_SCREEN=sound).
//
// It stops the start-up music and then plays, at fixed times after it opens: effect 9 (a ground
// impact) centred at 500 ms, effect 33 (a splash) full left at 1500 ms and the ambient loop
// (sample 36: slots 36 and 37 one after the other) centred at 2500 ms, each at volume 127 with
// no tag. Each play prints "SOUNDLOG <sample id> <pan> <frame> <started>" to standard output,
// the frame being the output frames mixed before the play (the sound starts at it or later),
// so that a test can find each sound in the capture of
// TEEMARK_AUDIO_CAPTURE; "SOUNDLOG available A option18 B" comes first. The screen lists the
// three sounds and marks the ones started.
#pragma once

#include "core/types.h"

inline constexpr WindowID kSoundScreenId = 9102;

struct SoundScreenStep {
  u32 delayMs;
  i32 sampleId;
  i32 pan;
  const char* label;
};
inline constexpr SoundScreenStep kSoundScreenSteps[3] = {
    {500, 9, 0, "Effect 9, centred: a ground impact"},
    {1500, 33, -127, "Effect 33, full left: a splash"},
    {2500, 36, 0, "Ambience 36: wind and birds, two halves"},
};

// Registers the screen's class and opens it under the root; 0 or the creation's error.
ErrorCode WinOpenSoundScreen();
