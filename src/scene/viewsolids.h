// View solid lists: which of the hole's picture solids a camera sees, and where.
//
// Each time a view is set up, ColBuildViewSolids works out for one camera slot which picture
// solids of the BMAP table (trees and other cut-outs) stand in front of the camera and inside
// its field, as view entries sorted by the bearing of their left end, so that the depth-mask
// builder can walk them from left to right and stop at a sprite's right edge. The same call
// places the flag pole's collision solid (COLL record 0) on the pin and switches it on or off
// with the flag, and empties the column caches of the depth masks.
//
// Two lists: one for camera slot 0 (the current photograph) and one shared by every other
// slot. The mask buffers (modes 1 and 2 of the depth masks, and one for any other mode) live
// here too, as the view builder sizes them.
//
// Main thread only.
#pragma once

#include "core/types.h"

// One picture solid as a camera sees it. Bearings are relative to the camera's heading, in
// (-pi, pi]; depths are camera-space z (16.16, negative in front).
struct ColViewEntry {
  f64 distance = 0;        // horizontal distance from the eye to the solid's foot, 16.16
  i32 nearDepth = 0;       // camera z of the nearer end of the picture's centre line
  i32 farDepth = 0;        // camera z of the other end
  f64 leftBearing = 0;
  f64 rightBearing = 0;    // never below the left bearing
  f64 topElevation = 0;    // seen from the eye, radians
  f64 bottomElevation = 0;
  f64 headingSin = 0;      // negated when the picture's ends were swapped
  f64 headingCos = 0;
  i16 index = 0;           // the solid's record in the BMAP table
};

// A ring of screen columns cached by the depth masks: per column a ColMaskColumn and `rows`
// cells of f64 (squared distance from the eye to the nearest opaque picture pixel on that
// pixel's ray, kColNoPicture when none).
struct ColMaskBuffer {
  i16 columns = 0;
  i16 rows = 0;
  i16 ringStart = 0;
  i16 firstColumn = kColEmptyColumn;
  i16 lastColumn = kColEmptyColumn;
  MemHandle columnTable = 0;  // ColMaskColumn x columns (memory id 88)
  MemHandle cells = 0;        // f64 x columns x rows (memory id 88), column by column
  static constexpr i16 kColEmptyColumn = 2000;
};
inline constexpr i16 kColEmptyColumn = ColMaskBuffer::kColEmptyColumn;
inline constexpr f64 kColNoPicture = 4294967296000000.0;

// 8 bytes a column in the column table (copied in and out: blocks are 2-byte aligned).
struct ColMaskColumn {
  f32 depth = 0;                    // the depth the column was computed for
  i16 firstRow = kColEmptyColumn;   // screen rows held (relative to the viewport's origin)
  i16 lastRow = kColEmptyColumn;
};

// Builds the view list of camera slot `slot` (slot 0's own, or the shared one), places the pole
// and empties the mode 1 and 2 column caches. Failed allocations are fatal.
void ColBuildViewSolids(i16 slot);
// Sizes a buffer for `columns` x `rows` and empties it; 0, or the memory manager's code with
// the record unchanged.
ErrorCode ColAllocMaskBuffer(i16 columns, i16 rows, ColMaskBuffer* buffer);
// The sort order of view entries: by left bearing.
i32 ColCompareViewSolids(const ColViewEntry* a, const ColViewEntry* b);
// Frees both lists and the mask buffers (with the hole's solids).
void ColFreeViewLists();

// The list of a slot: its block of ColViewEntry (0 when none; the manager's blocks are only
// 2-byte aligned, so copy entries out rather than point at them) and count.
MemHandle ColGetViewList(i16 slot, i16* count);
// A copy of entry `index` of a slot's list (a zeroed entry past the end).
ColViewEntry ColGetViewEntry(i16 slot, i16 index);
// The mask buffer of a mode: 1, 2, or any other (0 for the third).
ColMaskBuffer* ColGetMaskBuffer(i32 mode);
