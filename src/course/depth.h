// Depth images: what in a photograph stands in front of what.
//
// A photograph's .ZB file is not a per-pixel depth buffer but an occlusion map seen from the
// photograph's camera: the view is cut into N columns of equal bearing width w round the
// camera's heading, and each column lists entries (d2, e) by increasing distance: from the
// squared distance d2 on (squared 16.16 units, so one metre is 65536^2), everything below the
// elevation angle e (radians) is hidden. A point is hidden when some entry of its column is
// nearer than the point and reaches above the point's elevation.
//
// Three depth slots (0, 2 and 4) each hold the handle of an expanded image. The photo loader
// fills slot 0 for the current photograph; video and screen code use the others.
//
// File form (little-endian): u32 magic 0xDEC0DE02 (or the older 0xDEC0DE01), u32 size of the
// expanded image, 28-byte camera record, viewport (three u32 words: origin, horizontal and
// vertical clip pairs as i16 halves), f32 w, u16 N, then the columns coded as changes to the
// previous column's list. A file whose first word is not of the 0xDEC0DExx family is already
// expanded: camera, viewport, f32 w, u16 N, u16 first entry of each column and the total, then
// 8-byte entries (f32 d2, f32 e).
//
// Every size and count read from a file is checked against the file and the block it goes to;
// a broken file ends the program with the message that names the fault, never an overrun.
#pragma once

#include "core/types.h"

using DepthSlot = u16;

// Unpacks a loaded .ZB file (its block stays the caller's) into a new block held by the slot
// (0, 2 or 4; the slot's previous image is freed) and returns the new block's handle. Any
// other slot number is fatal.
MemHandle SplLoadDepthBuffer(MemHandle file, DepthSlot slot);
// The slot's handle, or null for a slot number other than 0, 2 and 4.
MemHandle* SplGetDepthSlotHandle(DepthSlot slot);
void SplFreeDepthSlot2();
// Frees slots 2, 0 and 4, in that order.
void SplFreeDepthSlots();

// 1 when the point is not hidden by the scene of the slot's photograph (also for an empty
// slot or a point outside the image's columns), 0 when it is hidden.
u16 SplIsPointVisible(const WorldPos* point, DepthSlot slot);

// The occlusion-mask builder's search: the columns searched (inclusive) and the row answered
// when no occluder stands nearer. Until it is set, all columns and the viewport's bottom row.
void SplSetOccluderSearch(i32 firstColumn, i32 lastColumn, i32 defaultRow);
void SplResetOccluderSearch();
// The screen row just above the farthest occluder nearer than the point at the bearing
// (radians, relative to the camera's heading), elevation (radians) and depth along the view
// axis (16.16 units) in the slot's photograph.
i32 SplGetOccluderScreenRow(f32 bearing, f32 elevation, f32 depth, DepthSlot slot);

// ---- the image's parts, for the depth-mask builder and tests -----------------------------------

// The column of a bearing relative to the camera's heading (radians), as the queries take it;
// may lie outside 0 .. N-1.
i32 SplGetDepthColumn(f64 relativeBearing, DepthSlot slot);
// The column count of the slot's image (0 for an empty slot).
u16 SplGetDepthColumnCount(DepthSlot slot);
