// Depth masks: which pixels of a sprite's screen rectangle something of the photograph hides.
//
// Before a sprite (ball, golfer, shadow, green grid) is drawn into a photograph, its rectangle
// gets a mask of one byte per pixel; ColBuildDepthMask writes 0 where a picture solid of the
// view list (a tree) or the photograph's own scene (its depth image) stands in front of the
// sprite's depth, and leaves every other byte as the caller filled it. It is the back end of
// CamGetDepthMask.
//
// Mask modes 1 and 2 keep a ring of screen columns (6 x 6 and 1 x 2 pixels) between calls, so
// a sprite that moves a few pixels costs only the new columns and rows; a column stays good
// while the depth asked for is not farther than the depth it was computed for. Any other mode
// (and a rectangle too big for its mode's ring) is worked out whole, mode 3 letting its buffer
// go afterwards. The caches are emptied by ColBuildViewSolids, which callers run again when the
// camera changes.
//
// Main thread only.
#pragma once

#include "core/types.h"

#include "scene/viewsolids.h"
#include "scene/camerascene.h"

// Fills the mask of the rectangle (left, top, right, bottom; inclusive screen pixels) for a
// sprite at camera depth `depth` (16.16, negative in front) seen through camera slot `slot`.
// Returns 0 when nothing hides the sprite; otherwise each column ORs in how many of its rows
// the scene hides, and a pixel hidden by a picture solid sets bit 0.
u16 ColBuildDepthMask(MemHandle mask, i16* rectangle, f64 depth, u16 slot, i32 mode);

// Adds one picture solid to the cached cells of rows r0 .. r1 of a screen column (offsets from
// the viewport's origin), the ray's absolute bearing `bearing`.
void ColDrawSolidInColumn(i16 r0, i16 r1, i16 column, f32 bearing, i16 firstHeld,
                          const ColViewEntry* entry);
// Where the vertical plane of a ray at absolute bearing `bearing` meets the picture's plane:
// the lateral offset from the picture's centre (16.16; 2 W when the ray misses a picture that
// turns to the camera), and the range along the ray in *range.
f64 ColPictureRayCrossing(const u8* picture, f64 distance, f32 bearing, f64* range);

// For the tests: the columns worked out by the last ColBuildDepthMask.
u32 ColGetMaskColumnsComputed();
