// The mouse calibration screen's pictures: the backdrop CALIB_BD.P24 (640 x 480: a soft green
// field with a panel for the instructions on the right and a pad round the centre where the
// frame of the measured extremes is drawn; the title band at the top is dark green 20, 60, 30)
// and CAL_MSE1..4.P24, a drawn mouse pushed left,
// right, forward and back (an arrow beside it shows which way), on the key colour.
#pragma once

#include <string>

#include "pictures.h"

MkImage MkDrawCalibrationBackdrop();
// k = 1..4: left, right, forward, back.
MkImage MkDrawCalibrationMouse(int k);
// Writes the five pictures into `start`/DATA. False when one cannot be written.
bool MkWriteCalibrationArt(const std::string& start);
