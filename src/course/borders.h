// Hole borders: which surface lies under any point of a hole.
//
// Each hole has a border file, ".\aidata\cNNhHH.br2" (course and hole numbers; c00h00 for the
// neutral hole 0), that outlines its surfaces as strings of ground-plane vertices. The ball
// flight asks it for the surface where the ball lands and rolls, the computer golfers for
// their targets and simulations, the commentary for the distance to the green's edge.
//
// The file (little-endian):
//   +0  "NBRD"; +4 u32 unused; +8 i32 V vertices; +12 i32 S strings; +16 i32 C crossing-list
//   entries; +20/+24 i32 x min/max, +28/+32 i32 z min/max (the border extent, 16.16 m);
//   +36/+40/+44 i32 E1, E2, E3 (the search index); +48..+79 eight u32 copied into the header
//   of the rebuilt green border (+56: its low 16 bits are that border's vertex capacity);
//   +80 i32 D distance-list entries; +84 u16 the code of a point inside no string.
//   Then, with nothing after them: S strings of 60 bytes, V vertices (i32 x, i32 z), C u32
//   string indices (the crossing list), D u32 string indices (the distance list: the green's
//   edge, strings chained end to end), and the search index.
// A string record: +4 i32 first vertex, +8 i32 last vertex (inclusive), +12 u32 kind (bit 0:
// an area, a closed outline whose inside has the code at +48; otherwise a line, such as a piece
// of the green's edge), +48 u16 code inside, +50 u16 code beside a line, +52 u16 flag.
// Where area outlines nest, the later string lies on top: a point takes the code of the last
// area string that contains it (even-odd rule, edges from each vertex to the next and from the
// last back to the first).
//
// The search index cuts the extent into bands along z so that a lookup tests only the edges
// near the point:
//   E1 u32 words: word 0 the band height (16.16, above 0); words 1..E1-1 the first band entry
//     of each band and, last, the entry count (band b owns entries word[1+b] .. word[2+b]-1);
//     bands start at the extent's z minimum.
//   E3 band entries of 12 bytes: u32 string, u32 first edge entry, u32 edge count; a band
//     lists its area strings in the order they are tried (the last string first).
//   E2 edge entries of 12 bytes: u32 vertex a, u32 vertex b, i32 the larger x of the two:
//     every edge of the string that touches the band, horizontal ones included.
//   Stored in that order: the E1 words, the E3 entries, the E2 entries. E1 = E2 = E3 = 0
//   means no index: every area string is tested, last first.
//
// A surface code (BorderSurfaceCode) has the layout of the lie word: the low byte the surface
// type (1 green, 2 the other putting surface, 3 tee), the high byte's bits 0-6 the lie class,
// bit 15 "in play".
//
// Every count, index and size is checked when the file loads, so the queries need no checks.
// A missing file ends the program with "Error loading %s!", a damaged one with "File is
// corrupted : %s!"; a query with no border data loaded is fatal "New border data unavailable!".
#pragma once

#include <span>

#include "core/types.h"

// The code every surface query answers while a simulated ball flies.
inline constexpr u16 kBorderSimulationCode = 0x0104;

// ---- loading -------------------------------------------------------------------------------

// Loads the hit masks, then the border file of the current course and hole, and rebuilds the
// green border. 1 on success (every failure is fatal).
u16 BorderLoadHoleData();
// The same from a named file; `neutral` loads it as the neutral hole 0 (state 2: every point
// has the fixed code and the distance to the edge is 0). Loads no hit masks.
u16 BorderLoadFile(const char* name, u16 neutral);
// 0 when the file's bytes would be accepted, else kErrIncompatibleFile; nothing is changed.
ErrorCode BorderCheckFile(std::span<const u8> file);
// Frees the blocks and marks border data absent.
void BorderFreeHoleData();
// 1 when no border data is loaded (or the neutral hole is).
u16 BorderHasNoData();

// ---- surface queries -----------------------------------------------------------------------

// The code at the point (x and z used); with `flag` not null, the containing string's flag
// (0 for none). The simulation override answers 0x0104.
u16 BorderGetSurfaceCode(const WorldPos* point, u16* flag = nullptr);
// The surface type (the code's low byte); 4 while the override is on or `fixedSurface` is set.
u16 BorderGetSurfaceType(const WorldPos* point, u16 fixedSurface = 0);
// The ball flight's lookup: as BorderGetSurfaceCode, and when no string contains the point
// and *code has surface type 0, the nearest area string within 1 m gives its code, else the
// nearest line within 1 m its code beside it, else the points 1 m before and behind along z.
// *code receives the answer, which is also returned.
u16 BorderFindSurfaceCode(const WorldPos* point, u16* code);
// Metres from the point to the nearest vertex of the green's edge (0 on the neutral hole).
f64 BorderGetDistanceToEdge(const WorldPos* point);
// Where the segment from `from` to `to` meets the crossing-list strings: 1 and the fraction
// when there is a crossing both ahead and behind `from` along the line, else 0 (also with no
// data).
u16 BorderGetCrossing(const WorldPos* from, const WorldPos* to, f64* fraction);
// The extent of the border data (x and z set; y 0); zero points with no data.
void BorderGetExtent(WorldPos* minimum, WorldPos* maximum);
// The code that the neutral hole answers everywhere.
void BorderSetFixedSurfaceCode(u16 code);
// The old 24-byte border list no longer exists: always 0.
u16 BorderGetListPointer(const u8** list);
// Not available with these borders: fatal "The plot border function is not supported by new
// borders.".
void BorderPlotBorder();

// ---- the simulation override ---------------------------------------------------------------

// Set by the shot simulation while a simulated ball flies: every surface query answers 0x0104.
void BorderSetSimulationOverride(u16 on);
u16 BorderGetSimulationOverride();

// ---- the rebuilt green border --------------------------------------------------------------

// Rebuilds the green's outline from the distance-list strings into a block of the memory
// manager (memory id 118): eight u32 header words (the third's low 16 bits the vertex count,
// the eighth 32, the offset of the vertices), then i32 x, i32 z per vertex. Run by the loader.
void BorderRebuildGreenBorder();
// The block of the rebuilt green border (0 when none) and its vertex count.
MemHandle BorderGetGreenBorderHandle();
u16 BorderGetGreenBorderCount();

// The AI's cost of each of the 36 surfaces, set up by the loader.
f32 BorderGetSurfaceCost(u16 surface);
