// Golfer animation services that the game layer calls: placeholders until the special
// animations load on their own.
//
// Each module, when it is written, takes its functions from here: it moves the declaration into
// its own header, deletes the placeholder from this file, and callers change only their
// #include.
#pragma once

#include "core/types.h"

// The intro lives in anim/intro.h, the video player in anim/video.h, the previews in
// anim/preview.h.

// Placeholder: a single golfer animation (the putt follow's reaction, the swing after a drop)
// is loaded as the current player's swing animation n, into the golfer's own picture; the
// picture handle is not used until the special animations load on their own.
ErrorCode AnimLoadSingleAnimation(MemHandle picture, u32 animation);
