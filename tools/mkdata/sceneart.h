// The demo data's pictures drawn into the hole photograph: the flag, the divot and hot-spot
// archive, and golfer shadows.
//
//   FLAGTOP.EGB    the cloth: 8 frames of a waving pennant side by side as one EGB frame set
//                  (24-bit); in each course GENERAL folder and in the main data folder
//   FLAGPOLE.TGA   the pole, white with red bands, on the key colour (24-bit TGA)
//   FLAGLEFT.P24, FLAGRGHT.P24   the arrows that point at a pin off the screen
//   divotNN.grp    the course's divot and hot-spot archive: the palette picture "NNdsc001.tga"
//                  (also the first frame of the small centre clump), "hotspNN.txt" with one
//                  line "name x y first last scale" a sequence, and the frames "<seq>NNN.tga",
//                  8-bit run-length colour-mapped TGAs (type 9, 256 x 24-bit map, bottom row
//                  first) of the clumps NNd??, marks NNg??, sprays NNs?? (sizes s, m, l by
//                  directions n, c, p), rough NNr_? and the splash NNw__
//   .SHD           golfer shadows (MkEncodeShadow; the golfers' module casts them)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pictures.h"

// ---- shadows ------------------------------------------------------------------------------------

inline constexpr int kMkShadowSide = 128;
inline constexpr int kMkShadowTexels = kMkShadowSide * kMkShadowSide;

// A golfer shadow: per frame 128 x 128 darkness bytes (row 0 first), 252 and above no shadow,
// smaller darker (the game uses each byte shifted right by 2).
struct MkShadow {
  int16_t footX = 64;  // the texel under the golfer's feet
  int16_t footY = 64;
  int16_t direction = 0;       // degrees
  int16_t widthPercent = 100;  // across the direction
  int16_t sizePercent = 100;
  std::vector<std::vector<uint8_t>> frames;  // each kMkShadowTexels bytes
};
// The .SHD file: the 46-byte header (mark 261 at 4, frame count at 22, foot at 28 and 30, the
// frame table's offset 46 at 32, direction, width and size at 36, 38, 40, the bytes after the
// header at 42), the frame table (6 bytes a frame: the u32 offset of its data, the u16 length
// of its data up to 65535), then each frame run-length coded (c < 128: c + 1 bytes follow; else
// the next byte (c & 127) + 1 times). Empty when a frame is not 16384 bytes or there is none.
std::vector<uint8_t> MkEncodeShadow(const MkShadow& shadow);

// ---- the flag ------------------------------------------------------------------------------------

inline constexpr int kMkFlagFrames = 8;
std::vector<MkImage> MkDrawFlagCloth();
MkImage MkDrawFlagPole();
// left true: the arrow points left.
MkImage MkDrawFlagIndicator(bool left);

// ---- divots and hot spots ----------------------------------------------------------------------

// An 8-bit run-length colour-mapped TGA of palette indices (width x height, top row first),
// written bottom row first with the 256-entry palette (red, green, blue) as its map.
std::vector<uint8_t> MkEncodeMappedTga(int width, int height, const std::vector<uint8_t>& indices,
                                       const std::vector<uint8_t>& paletteRgb);
// The palette of the effects: index 0 the key colour; browns, sand, greens, and whites whose
// green >> 4 runs 0..15 (the splash's brightening levels).
std::vector<uint8_t> MkEffectPalette();
struct MkGroupMember;
// The members of the course's divot archive.
std::vector<MkGroupMember> MkDivotArchiveMembers(int course);

// Writes the flag pictures and the divot archive of the demo course under the start folder.
// False when a file cannot be written.
bool MkWriteSceneArt(const std::string& start, int course);
