// The start of a round and of a hole, the address of the ball and the pacing of the frames.
//
// The module conducts play up to the moment a player may swing: it starts a round and each
// hole (loading the hole, preparing the view, the wind and the shot windows), addresses the ball
// for the player whose turn it is (his photograph, golfer, club, aim marker and flag), rebuilds
// the view when the ball was moved, and loads the golfer's animations. It also paces the frames
// of the play screen: every presented frame waits for its deadline, and the deadline moves on
// by whole frame periods from the smoothed frame time, at most ten at a time.
//
// State that the rest of the play of a hole reads: how the ball was last addressed
// (ShotAddressMode), the fresh-address flag, the saved-shot playback flag, the shot start frame
// and the frame deadline. Main thread only.
#pragma once

#include "core/types.h"

struct PictureRecord;

// ---- frame pacing ----------------------------------------------------------------------------------

// Presents the frame at its deadline and returns the next deadline; `first` 1 restarts the
// pacing at now (and presents at once).
u32 GamPaceFrame(u16 first);
u32 GamGetFrameDeadline();
u32 GamGetFramePeriod();
// The screen's frame count (the deadline) at which the shot started.
void GamSetShotStartFrame(u32 frame);
u32 GamGetShotStartFrame();
// Set while a swing and its flight are carried out; the flight then stops its computation 4.0 ms
// before a deadline instead of 3.2 ms, and the pacing grants loading time.
void GamSetSwingInProgress(u16 active);
u16 GamIsFramePacing();
// The putt-follow value of the shot (-1 none); a set one grants more loading time.
void GamSetPuttFollow(i16 value);

// For the tests: the wait for the deadline (null: sleep and service sound), and the deadline.
using GamWaitHook = void (*)();
void GamSetPaceWaitForTests(GamWaitHook hook);
void GamSetFrameDeadlineForTests(u32 deadline);
