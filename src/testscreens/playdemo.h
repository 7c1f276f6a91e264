// The developer test screen "play": the play screen on hole 1's back tee of the demo course.
//
// A new player of the player table (the default bag of 14 clubs) stands on the back tee of hole
// 1 of course 3, the club distances are loaded as at the start of a round, and the play screen
// is built and entered: the photograph in window 200, the hole plate, wind, lie, height and club
// windows filled, the club distance panel made. Until the game's own round start exists the
// screen fills those texts here, as the address of a ball does.
//
// Keys (besides the screen's own): "b" shows the FB bar with the putter's scale and a sample
// swing drawn on its meter.
#pragma once

#include "core/types.h"

ErrorCode TstOpenPlayScreen();
