// Top-down map pictures of the demo course's holes, for people to look at (the game reads
// none of them): each surface in its colour, shaded by the slope of the ground, trees and
// bushes as dark crowns, the tees as white squares and the pin as a red flag. North (-z) is
// up, so a hole plays from the bottom of its picture towards the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coursemodel.h"

// The 24-bit BMP of one hole at `pixelsPerMetre`.
std::vector<uint8_t> MkHoleMapBmp(const MkHoleModel& hole, double pixelsPerMetre);

// Writes HOLE01.BMP ... HOLE18.BMP into `folder` (made when missing). False when a file cannot
// be written.
bool MkWriteHoleMaps(const std::string& folder, const MkCourseModel& course,
                     double pixelsPerMetre = 1.0);
