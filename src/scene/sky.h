// Sky and clouds: the plain sky of every photograph is repainted by the program.
//
// Each photograph has a .SKY file, a one-bit run-length mask of its sky pixels. After the
// photo loader has decoded a photograph it calls SkyPrepare, then SkyDrawStep until that
// returns 0: the masked pixels get a vertical gradient whose blue follows the weather's cloud
// scale, and then, when system option 9 is 1, cloud pictures are blended over it, placed by
// bearing and elevation so that one cloud stands in the same place of the sky in every view of
// the round. Drawing stops at the caller's deadline (between rows and between clouds) and goes
// on at the next call.
//
// .SKY file: u16 at 2 is the last row that holds sky (R - 1); bytes 0-1 and 4-15 are the
// writer's own; from byte 16 one code a byte, row 0 first: the top three bits give the kind,
// n the low five bits. 0x20 sky to the end of the row, 0x40 n sky pixels, 0x60 n x 256 + the
// next byte sky pixels; 0x80, 0xA0, 0xC0 the same without sky; a zero byte or 0xE0 ends the
// mask. The decoder never trusts the file: R is at most 480, runs stop at the row's end, the
// last sky row is decoded too, and a file that ends early just ends the mask.
//
// Cloud pictures "%sCld%ld.PCX" (data path 0, numbers 0 to 9) are 8-bit 128 x 64 with one
// shared palette whose entry holds the opacity (0 to 63) in its first byte and the brightness
// in its second (both as the 6-bit palette reader returns them: the file holds 4 x value).
#pragma once

#include <span>

#include "core/types.h"

inline constexpr int kSkyWidth = 640;
inline constexpr int kSkyHeight = 480;
inline constexpr u32 kSkyMaskBytes = kSkyWidth * kSkyHeight / 8;  // 80 bytes a row
inline constexpr u32 kSkyFileHeader = 16;

// Start-up: cloud count for scale 0, the ten cloud pictures (a missing one is fatal in the
// reader), the mask block and the cloud records.
void SkyInit();
void SkyFree();

// Locks the photograph's 640 x 480 16-bit picture, chooses the clouds the photograph sees,
// reads the sky's row count and decodes its mask.
void SkyPrepare(u16 photoNumber, MemHandle picture, MemHandle skyData);
// Paints sky rows and then clouds until the work is done or the clock reaches the deadline
// minus 1.5 ms; non-zero while work remains. On finishing it frees the visible-cloud list and
// unlocks the picture.
i16 SkyDrawStep(u16 photoNumber, MemHandle picture, MemHandle skyData, ProgramTicks deadline);

// ---- parts, for the photo loader's tests and the writers' round trips -----------------------

// Decodes a .SKY file into a 38400-byte mask (cleared first); returns the row count R used
// (0 to 480).
u32 SkyDecodeMask(std::span<const u8> skyFile, std::span<u8, kSkyMaskBytes> mask);
// The row count of the last SkyPrepare.
u32 SkyGetRowCount();
// The cloud count the next preparation uses, and the clouds chosen for the current photograph.
u32 SkyGetCloudCount();
u32 SkyGetVisibleCloudCount();

// One cloud record (seven i16 in its block).
struct SkyCloud {
  i16 bearing = 0;    // Angle16
  i16 elevation = 0;  // Angle16 offset, 0 at the horizon, negative above it
  i16 random1 = 0;
  i16 width = 128;
  i16 height = 128;   // drawn as height / 2 rows
  i16 random2 = 0;
  i16 picture = 0;
};
// Test hook: replaces the cloud records (at most the generated count) and sets the count.
void SkySetClouds(std::span<const SkyCloud> clouds);
// The left column and top row of a cloud in a photograph of the given yaw and elevation
// reference (Angle16 units).
void SkyGetCloudOrigin(const SkyCloud& cloud, i16 yaw, i16 reference, i32* x, i32* y);
