// The small pictures of the player screens and the play options, in the look of the front end
// (the screens' backgrounds are screenart's layouts):
// - UNDTTL1.TGA  162 x 20: the strip under a section heading (slate, a gold rule under it)
// - MSEDIRN.TGA  162 x 33: two 81 x 33 halves, a mouse pushed away and a mouse pulled back
// - HOLECNT.TGA  124 x 16: the plate under "holes to play" and its count
// - ADPR0001.EGB, RMPR0001.EGB: the add (green, pointing right) and remove (red, pointing left)
//   arrows of player select, 6 frames of 26 x 22 each that pulse along the arrow; full red and
//   blue around them is transparent.
#pragma once

#include <string>
#include <vector>

#include "pictures.h"

inline constexpr int kMkArrowFrames = 6;
inline constexpr int kMkArrowWidth = 26;
inline constexpr int kMkArrowHeight = 22;

MkImage MkDrawHeadingStrip();
MkImage MkDrawMouseDirections();
MkImage MkDrawHoleCountPlate();
// The arrow's frames; `add` points right, else left.
std::vector<MkImage> MkDrawPlayerArrow(bool add);

// Writes the pictures into <startFolder>/DATA/. False when a file cannot be written.
bool MkWritePlayerScreenArt(const std::string& startFolder);
