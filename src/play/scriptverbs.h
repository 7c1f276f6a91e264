// The test build's script verbs that only the game can carry out, so that a whole-program test
// puts the game where it needs it without a swing length found by trying:
//   place X Z            the current player's ball at rest at (X, Z), metres of the hole's world;
//   place pin D [DEG]    the same, D metres from the pin on the line back to the player's tee
//                        (turned DEG degrees about the pin, positive clockwise seen from above);
//   strike P B C [CLUB]  a shot of power P (1.0 a full swing) with the current club (or CLUB,
//                        0 the driver to 18 the putter, taken as from the bag), bearing B
//                        degrees off the line to the pin (positive clockwise), curve C (the
//                        plan's slice: positive bends right), played through the swing's replay
//                        of a synthetic swing, as a computer golfer's is;
//   plan [X Z]           the shot the computer golfers' planner chooses towards (X, Z), the pin
//                        when none is given (ai/aicore.h AIPlanShotTo), played the same way;
//   plan pin D [DEG]     the same towards the point "pin D [DEG]" names for place.
// The platform's input script hands these lines to the hook installed here (the platform knows
// the game's headers no more than it knows the game). The hook takes a verb only at a human
// player's address on the play screen (no panel, swing or reveal under way); it keeps the
// request and posts message 548 to the play window, whose procedure carries it out in the
// game's own loop. Once the hole is over (its card shows) a verb is refused at once. Each
// carried-out verb prints one line the tests read:
//   play: placed hole H player P at X Z lie LLLL topin D
//   play: strike club C power P bearing B curve C
//   play: plan club C power P bearing B
// A placed ball rests as a flight's rest does: its lie from the ground (a ball that cannot be
// played there, in water or where no photograph shows the golfer, is refused), the photograph
// chosen by the resting checks, the lie indicator and the address of the same player; no
// stroke is counted.
//   computer VERB ...    place, strike or plan as above, kept for the next computer golfer's
//                        address instead (taken at once on the play screen, one place and one
//                        shot at a time): his ball is put down first, then the shot is played
//                        in place of his own decision (without his errors), by his own swing
//                        button; his next addresses decide by themselves again.
// Compiled in the test build only.
#pragma once

#ifdef TEEMARK_TEST_BUILD

#include "core/types.h"

// The play window's message that carries out the kept request.
inline constexpr u16 kGamMsgScriptVerb = 548;

// Installs the hook in the platform's input script.
void GamInstallScriptVerbs();
// The play window's 548: carries out the kept request.
void GamRunScriptVerb();
// At a computer golfer's address, before his decision: what "computer ..." lines kept for it
// (his ball put down, then a shot in place of his own decision). True when a shot was set up
// (the ready plan is his shot and he does not decide); `record` is his address's photograph,
// made afresh when his ball was put down.
struct PhotoRequest;
bool GamRunComputerScriptVerbs(PhotoRequest* record);

#endif  // TEEMARK_TEST_BUILD
