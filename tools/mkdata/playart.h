// The demo data's play-screen pictures: the panels round the photograph of the hole, the club
// and stance controls, the after-shot panel, the in-game menu, the FB bar and the markers.
//
// Every picture is drawn to sit over a photograph: dark slate panels with a thin gold rim and a
// soft bevel, rounded corners in the key colour (255, 0, 255) so that the photograph shows
// round them, and light text areas left plain for the game's own text. Sizes follow the
// windows' places on the play screen (the texts they carry stand where the screen puts them).
// Animation strips are EGB frame sets (ANM for the aim marker) with their frame counts.
#pragma once

#include <string>
#include <vector>

#include "pictures.h"

struct MkPlayPicture {
  std::string name;            // with its extension
  std::vector<MkImage> frames;  // one for a still picture
};

// Every play-screen picture, in the main data folder's names.
std::vector<MkPlayPicture> MkDrawPlayPictures();

// The FB bar's layout: positions counted from its left edge.
inline constexpr int kMkFbBarWidth = 480;
inline constexpr int kMkFbBarHeight = 20;
inline constexpr int kMkFbZero = 101;
inline constexpr int kMkFbFull = 301;

// Writes the pictures into <dataFolder>/ (TGA, P24, EGB or ANM by extension). False when a file
// cannot be written.
bool MkWritePlayPictures(const std::string& dataFolder);
