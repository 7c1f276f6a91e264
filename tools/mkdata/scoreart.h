// The score card's pictures: the small plates its grid is built from (name and handicap plates,
// row labels, hole cells, total cells, the top bar, the group badges, the par and stroke-index
// label) and the header's green panel, all in the score card's one look: dark slate cells with a
// light hairline on their top and left edge and a dark one on their bottom and right, so that
// cells laid edge to edge read as one ruled card. The background NEWSCORE.TGA is a screen layout
// of the screen-art module; the small course logo goes beside the course's other pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pictures.h"

// The grid's cell fill (palette entry 62, the value boxes) and the top bar's (entry 89).
inline constexpr std::array<uint8_t, 3> kMkGridCellColour = {16, 24, 32};

struct MkScorePicture {
  const char* name;  // in the main data folder
  MkImage image;
};
// Every picture of the score card but the background, in a fixed order.
std::vector<MkScorePicture> MkDrawScoreCardPictures();
// The course's small logo for the score card (COURSES\CSSMLGnn.TGA).
MkImage MkDrawSmallCourseLogo(const MkImage& logo);

// Writes the pictures into <startFolder>/DATA/ and the small logo of course `course` into
// <startFolder>/COURSES/. False when a file cannot be written.
bool MkWriteScoreCardArt(const std::string& startFolder, const MkImage& logo, int course);
