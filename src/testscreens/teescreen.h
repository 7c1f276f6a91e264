// The "tee" developer screen: a round of two new players starts on hole 1 of the demo course
// through the game's own start of a round, and the first player addresses his ball on the tee.
// Four seconds later (or at key f) the second player's ball goes onto the fairway, in view, and
// the first player addresses his ball again, so that both balls show. The screen prints where each ball projects ("ball x,y").
#pragma once

#include "core/types.h"

ErrorCode TstOpenTeeScreen();
// The play screen with the windows the address needs (the game's own screen, completed).
ErrorCode TstBuildTeePlayScreen();
