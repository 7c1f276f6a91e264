// The landscape of a hole: ground height and slope at any point (x, z).
//
// A hole's ground is a height field of cardinal-spline patches (tension 0.25) over one or more
// rectangular regions, read from HOLEhh.LND. Each region is a grid of nx by nz cells of equal
// size (a power of two in 16.16 units) and carries (nx + 3) x (nz + 3) control heights; the
// cell (ix, iz) is drawn by the 4 x 4 block of controls from (ix, iz). Regions may overlap:
// the later region in the file wins, and region 0 is the outermost.
//
// The patches are parametric in x and z as well as in height, so the curve parameter of a
// point is found through an inverse curve table (SplBuildCurveTable, once at start-up). All
// height and gradient arithmetic is 16.16 fixed point and bit-exact; only the last division of
// the gradient is floating point. A point on no region has the height 50.0 m (3276800) and
// the gradient (0, 0): callers take that height as "the ball has left the landscape".
//
// The loader checks every count, shift and grid offset of the file against the file's size
// before it keeps anything; a damaged file is a fatal error that names it. The control grids
// are copied into the module when a hole loads, so the queries never touch the memory block.
//
// Main thread only: the queries share one cell cache and one patch cache.
#pragma once

#include <span>

#include "core/types.h"

// The height of every point that lies on no region: 50.0 m.
inline constexpr Fixed kSplOffLandscapeHeight = 3276800;

// ---- start-up ------------------------------------------------------------------------------

// Fills the inverse curve table; called once by the main routine before any hole is loaded
// (the loader builds it too when nobody has).
void SplBuildCurveTable();
// Entry i (0 to 64) of the inverse curve table: the parameter t, 16.16, whose curve position
// x(t) = -t^3 + 1.5 t^2 + 0.5 t is i / 64.
Fixed SplGetCurveTableEntry(int index);
// The parameter for a fraction of a cell (16.16): 0 below 1, 65536 above 65535, else the
// table interpolated linearly between its two entries.
Fixed SplCurveLookup(Fixed fraction);

// ---- loading -------------------------------------------------------------------------------

struct HoleRecord;

// Loads the hole's landscape and collision lists and then its borders (hole 0 from data path 0
// "GENERAL\", other holes from the course's folder "GENERAL\": data path 2 when the course is
// installed, else data path 7 + "course%02u\"): "HOLEhh.LND" into the record's landscape
// block, "COLLhh.LST", "BMAPhh.LST", "COLLhh.HDN", "BMAPhh.HDN" for the collision solids. A
// missing landscape is fatal in the file layer, missing borders "No .nbr data to load! \n".
// 1 when all five files were loaded.
u16 SplLoadHoleLandscape(u8 hole, HoleRecord* record);

// Checks a loaded landscape file and makes it the current landscape (both caches cleared).
// `name` is only for the message: a file that does not hold what its header says ends the
// program with "Incompatible file (%s) ...". Returns 1.
u16 SplUseLandscape(std::span<const u8> file, const char* name);
// The same for a block of the memory manager holding the whole file (as FilLoadFile leaves
// it, `size` bytes long).
u16 SplUseLandscapeBlock(MemHandle block, u32 size, const char* name);
// 0 when the file would be accepted, else kErrIncompatibleFile; nothing is changed.
ErrorCode SplCheckLandscape(std::span<const u8> file);
// Forgets the current landscape: every point is off the landscape until the next load.
void SplFreeLandscape();
// 1 while a landscape is loaded.
u16 SplHasLandscape();

// ---- height and slope ----------------------------------------------------------------------

// Ground height (16.16 m) under the point's x and z (y is ignored); 3276800 off the landscape.
i32 SplGetGroundHeight(const WorldPos* point);
// Where the segment from *start to *end meets the ground, found by repeated interpolation
// between the heights above ground at its two ends (at most 16 steps, stopping within 16/65536 m
// of the ground): *out is that point with y the ground height there, and the result the
// fraction of the segment before it. A start at or under the ground is the meeting point
// itself (0); an end still above the ground means none is met (*out the end, 1). The flight's
// bounces and the camera's ray to the ground both find the ground so.
f64 SplIntersectGround(const WorldPos* start, WorldPos* out, const WorldPos* end);
// Ground gradient: gx = dh/dx, gz = dh/dz in 16.16 (65536 is a rise of 1 m per metre); both 0
// off the landscape.
void SplGetGroundSlope(const WorldPos* point, i32* gx, i32* gz);
// The gradient of the patch and parameters prepared by the last height or slope query (the
// ball flight calls it right after a query at the same point); (0, 0) when that query found
// no ground.
void SplGetPatchSlope(const WorldPos* point, i32* gx, i32* gz);

// Adds the random scatter of a surface type (1 to 12; any other adds nothing) to a gradient:
// two numbers from UtlRandom, drawn whenever the scatter is on, whatever the surface.
void SplScatterSlope(i16 surfaceType, i32* gx, i32* gz);
// The scatter switch (1 at start); the computer golfers' search turns it off.
void SplSetSlopeScatterEnabled(u16 enabled);
u16 SplGetSlopeScatterEnabled();

// ---- the ray walk ----------------------------------------------------------------------------

// Walks the segment from the eye of camera slot `slot` to *farPoint over the landscape, node
// by node at the cell edges it crosses (region 0 bounds the walk). Without `screenRow`: 1 with
// *farPoint overwritten by the first point where the segment meets the ground (interpolated
// between the two nodes around the crossing, y the ground height there), or 0 when it meets
// none. With `screenRow`: the whole segment is walked and *screenRow receives the smallest
// screen row (highest on screen) at which the ground along it projects in that camera (480
// when none); 1 when that row is not 480. An eye on no region or under the ground finds
// nothing.
u16 SplFindGroundAlongRay(i16 slot, WorldPos* farPoint, i16* screenRow);

// The hole's old border block no longer exists: always fatal "mhBorders requested but
// superceded by .nbr data" (0 is returned only while a shutdown is under way).
MemHandle SplGetBordersHandle();
