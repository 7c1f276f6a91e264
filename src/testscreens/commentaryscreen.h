// A developer test screen of the commentator at work on one shot.
//
// A new player of the player table stands on hole 1's back tee of the demo course (the tee
// photograph fills a stand-in play window, wid 200). Half a second after opening, the screen
// prepares the shot and says the pre-shot phrase; when the play window hears message 528 for
// it, a fixed drive is launched and shown by time, giving the pending flight events their
// chances; once the ball rests and the commentator has been quiet for 2 s, event 4 is said
// through CmntSayIfQuiet. Each phrase said prints "CMNTPHRASE event ms frame samples..." (frame:
// the audio frames rendered when it started) and each 528 the play window gets prints "CMNT528
// event ms"; the window lists them too.
#pragma once

#include "core/types.h"

inline constexpr WindowID kCommentaryScreenPlayId = 200;

ErrorCode TstOpenCommentaryScreen();
