// The "scorecard" developer screen: a fixture game on the demo course (four players, stroke
// play with handicaps, the first seven holes played, each player with his own mix of birdies,
// pars and bogeys) shown on the score card's group page, scrolled to hole 7. The page button
// switches to the standings and back; the hole slider scrolls to the back nine. The game is a
// real one in the player table and match settings, so a save can be made from it.
#pragma once

#include "core/types.h"

ErrorCode TstOpenScoreCardScreen();
