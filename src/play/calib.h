// Mouse calibration: how far this player's mouse moves in one sample in each of the four
// directions, measured on a screen of its own and stored with the set-up ([Mouse] of
// teemark.ini: MinX, MaxX, MinY, MaxY and the pointer device's status word as MouseType). The
// swing's pointer transform scales each sample by these limits. The screen runs at start-up
// when the stored values are missing or implausible, and again from the options screen. It
// draws straight to the screen: the backdrop CALIB_BD.P24, the four mouse pictures
// CAL_MSE1..4.P24 (pushed left, right, forward and back) at the ends of the slides made so far,
// and a frame through them.
//
// The screen asks the player to slide the mouse each way as far as in a swing, and that is what
// ends a round: one slide of 150 counts each way, at any speed (a round once ended only on quick
// flicks, which the text never asked for). What is stored beside it is the fastest report of
// those slides each way, as the swing's reader wants its limits.
#pragma once

#include "core/types.h"

// What MouCalibrate answers when Esc was pressed (nothing is stored; the caller goes on).
inline constexpr ErrorCode kMouCalibrationEscaped = 41;

// 0 when the stored values are plausible (MinX and MinY below -19, MaxX and MaxY at least 20)
// and the stored status word is the pointer device's present one; they are then handed to the
// swing's reader. Else 1.
u16 MouCalibrationNeeded();
// Runs the screen: with showIntro 1 an introduction first (a click goes on). The player slides
// the mouse each way; each stored extreme is the median of the last three samples of that sign
// (from +-25), so a single wild report sets none. Once a slide of 150 counts was made each way
// and a button pressed,
// the left button accepts (the values are stored and the set-up file written) and the other
// measures again from +-25. 0 when calibrated and stored, 41 on Esc (anywhere; nothing
// stored), or the mouse queue's own non-zero code.
ErrorCode MouCalibrate(u16 showIntro);
// Reads mouse samples until one with movement arrives (1, in `sample`) or Esc (0, with
// "ESCAPE KEY PRESSED !!" in the developer trace).
u16 MouWaitForStill(i16 sample[3]);
