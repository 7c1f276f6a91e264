// The dialog gadgets' pictures: radio buttons and the parts of slider bars.
//
// Written into the main data folder (data path 0), where the window system reads them at start:
// - RADB0011.EGB ... RADB0071.EGB: the seven radio button styles, each two 16 x 16 frames one
//   above the other (not selected, selected), 24-bit, transparent in the key colour;
// - SLBA00sd.EGB (s the set 1 or 2, d the direction 1 left, 2 right, 3 down, 4 up): arrow
//   buttons of 17 x 17, three frames (disabled, normal, pressed), no transparency flags;
// - SLBARCLs.TGA / SLBARRWs.TGA: the pieces repeated along a horizontal (8 x 17) and a vertical
//   (17 x 8) track;
// - SLDMKHZs.TGA / SLDMKVTs.TGA: the thumbs of horizontal (12 x 17) and vertical (17 x 12)
//   sliders, transparent in the key colour.
#pragma once

#include <string>

#include "pictures.h"

inline constexpr int kMkRadioSize = 16;
inline constexpr int kMkArrowSize = 17;

// Frame `selected` (0 or 1) of radio style 0..6.
MkImage MkDrawRadioFrame(int style, int selected);
// Frame `state` (0 disabled, 1 normal, 2 pressed) of the arrow of set 0/1 and direction 0..3.
MkImage MkDrawSliderArrow(int set, int direction, int state);

// False when a file cannot be written.
bool MkWriteGadgetPictures(const std::string& dataFolder);
