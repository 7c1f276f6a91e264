// Golfer animation services that the game layer calls: placeholders until the modules that own
// them are written.
//
// Each module, when it is written, takes its functions from here: it moves the declaration into
// its own header, deletes the placeholder from this file, and callers change only their
// #include.
#pragma once

#include "core/types.h"

// The intro lives in anim/intro.h, the video player in anim/video.h, the previews in
// anim/preview.h, the golfer (with his single-frame load) in anim/golfer.h. No placeholder is
// left here.
