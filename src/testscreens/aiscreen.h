// The "ai" developer screen: a new default computer golfer of the player table starts a round on
// hole 1 of the demo course through the game's own start of a round. At his address he decides
// his shot; the aim walk's messages move the aim marker of the play view (window 230), and the
// screen then flies the planned shot and prints "ai screen: club <c> power <p> bearing <b> marker <x>
// aim <x> rest <x> <z> lie <hex>" (power and bearing of the plan as played, the marker's last
// position, the aim column it left, the rest point in metres and the resting lie).
#pragma once

#include "core/types.h"

ErrorCode TstOpenAIScreen();
