// Shear tables: a 16-bit picture stretched column by column so that its columns grow taller
// from one side to the other, for the sloped outline of some animation frames.
//
// The tables are built once for a width, height and extra height (ShearBuildTables) and then
// applied in place to each frame of those sizes. Column x gains x x extra / width rows, so
// column 0 never grows; direction 0 mirrors the slope. The pixel block must hold
// width x (height + extra) pixels, the picture's own rows at its top.
#pragma once

#include "core/types.h"

// Allocates (memory id 66) and fills the three tables, freeing older ones first. Returns 0, or
// kErrBadSpriteFrame for a width or height below 1 or a negative extra. An allocation failure
// ends the program.
ErrorCode ShearBuildTables(i16 width, i16 height, i16 extra);
// Stretches the picture in place. Returns 0, or kErrBadSpriteFrame (and leaves the pixels as
// they were) when width, height or extra are not the ones the tables were built for. Applying
// with no tables built is a fatal memory error.
ErrorCode ShearApplyTables(u16* pixels, i16 width, i16 height, i32 extra, i16 direction);
void ShearFreeTables();
