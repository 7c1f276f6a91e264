// A developer test screen of the hole preview: the back tee's photograph of hole 1 of the demo
// course (as the photo screen shows it) with the preview's windows over it as the play screen
// places them, window 290 (264 x 276 at 250, 50: the photograph's frame and, below it, the
// notes' panel) and the notes' window 297 (236 x 56 at 262, 264). Half a second after it opens
// the screen sends window 290 the command 43, which starts hole 1's preview.
#pragma once

#include "core/types.h"

inline constexpr WindowID kPreviewScreenId = 9104;

ErrorCode TstOpenPreviewScreen();
