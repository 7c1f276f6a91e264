// The green grid: lines one metre apart laid over the photograph of the green, so that the
// slope of the putting surface can be read (system option 2).
//
// The lines follow the ground height, run along and across the camera's heading, stop at the
// green's border (the borders module's rebuilt green border), fade from colour A near the
// camera to colour B 30 m further on, and pass behind what the photograph and the view's
// solids show nearer than the green. They are blended into the picture: five eighths of the
// photograph and three eighths of the grid colour, the red-blue and the green fields apart.
//
// The photo cache draws the grid once into the view variant (bit 13) of a photograph when it
// makes it; a cache hit shows it as it is.
#pragma once

#include <array>

#include "core/types.h"

inline constexpr int kGgrLines = 200;     // crossing lines 1 to 199 are used
inline constexpr int kGgrMaxCrossings = 10;
inline constexpr i16 kGgrEdgeReach = 20;  // a box this near a screen edge reaches it

void GgrSetFadeRange(i32 start, i32 end);
// The grid colour at a camera depth (16.16, negative in front): A at the fade's start, B at
// its end, in the screen's pixel format.
u16 GgrColourAtDepth(i32 depth);
// True with no mask, outside the box, or where the mask byte is non-zero.
bool GgrIsVisible(i16 x, i16 y);
// Whether a grid point at screen (x, y) and camera depth `depth` (16.16, negative in front) is
// hidden from camera slot `slot` by a solid of the view or other scenery nearer than it; the
// test is made kGgrPointClearance nearer, so the ground the point lies on never hides it.
inline constexpr i32 kGgrPointClearance = 32768;  // 0.5 m
bool GgrIsPointHidden(i16 x, i16 y, i32 depth, u16 slot);
// The play screen's command: toggles option 2, saves the options and reloads the photograph.
void GgrToggle();
// Draws the grid of the current hole's green into the 640 x 480 picture through camera slot
// `slot`. 0; a missing green border is fatal ("Green border not found").
ErrorCode GgrDrawGrid(MemHandle picture, u16 slot);

// ---- pieces, for the tests ---------------------------------------------------------------------------

struct GgrBox {
  i16 left, top, right, bottom;
};
// Left or top below 20 become 0, right above 619 becomes 639, bottom above 459 becomes 479.
void GgrWidenBox(GgrBox* box);

// The crossings of each metre line with the green border: line k is the line at k metres past
// the frame's lower bound; at most 10 crossings a line, in the order met.
struct GgrCrossings {
  std::array<u16, kGgrLines> count{};
  std::array<std::array<i32, kGgrMaxCrossings>, kGgrLines> at{};
};
// Scans the closed polygon (16.16 (a, b) pairs) into lines of constant a: each edge adds its
// b at every whole metre of a it crosses (edges counted half-open, so a vertex on a line counts
// once). Lines outside 1..199 are dropped.
void GgrScanPolygon(const i32* points, u16 count, i32 lowerA, GgrCrossings* lines);
