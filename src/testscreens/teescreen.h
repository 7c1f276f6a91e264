// The "tee" developer screen: a round of two new players starts on hole 1 of the demo course
// through the game's own start of a round, and the first player addresses his ball on the tee.
// Key f puts the second player's ball on the fairway, in view, and re-addresses the first, so
// that both balls show. The screen prints where each ball projects ("ball x,y").
#pragma once

#include "core/types.h"

ErrorCode TstOpenTeeScreen();
