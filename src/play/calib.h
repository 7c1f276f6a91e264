// Mouse calibration: how far this player's mouse moves in one sample in each of the four
// directions, measured on a screen of its own and stored with the set-up ([Mouse] of
// teemark.ini: MinX, MaxX, MinY, MaxY and the pointer device's status word as MouseType). The
// swing's pointer transform scales each sample by these limits. The screen runs at start-up
// when the stored values are missing or implausible, and again from the options screen. It
// draws straight to the screen: the backdrop CALIB_BD.P24, the four mouse pictures
// CAL_MSE1..4.P24 (pushed left, right, forward and back) at each way's fastest report so far,
// a frame through them, and the four figures in the panel.
//
// What is stored is the fastest report each way, and the swing divides every sample by it, so
// the screen asks for what it measures: quick sweeps each way, as fast as a swing's through
// stroke. A slow slide leaves a way at its start of 25, under which every ordinary swing would
// be the strongest; a round ends only once every way went quicker than that, and a click before
// then is answered with a request for quicker sweeps.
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
// (from +-25), so a single wild report sets none. Once every way went past 25 and a button was
// pressed, the left button accepts (the values are stored and the set-up file written) and the other
// measures again from +-25. 0 when calibrated and stored, 41 on Esc (anywhere; nothing
// stored), or the mouse queue's own non-zero code.
ErrorCode MouCalibrate(u16 showIntro);
// Reads mouse samples until one with movement arrives (1, in `sample`) or Esc (0, with
// "ESCAPE KEY PRESSED !!" in the developer trace).
u16 MouWaitForStill(i16 sample[3]);
