// The ball's path against the current hole's solids.
//
// Every step of a flight, roll or bounce is a short straight segment. ColTestSegment tests it
// against the shaped solids of the COLL table (boxes, spheres, cylinders, plates, meshes) and
// the upright pictures of the BMAP table (trees and other cut-outs), keeps the nearest, turns
// velocity and spin into a frame whose y axis is the surface normal, lets the flight bounce
// them there, turns them back and puts the ball at the point of contact. The flight lies on the
// floor above: its caller hands the test the flight's bounce, its first landing and its facts
// (ColFlight); the flight's own test of a step is ColTestBallPath (sim/flightsolids.h).
// Foliage lets the ball through, slowing it. All arithmetic is in doubles, in metres relative
// to the solid; positions come and go as 16.16 WorldPos.
//
// The module also owns the reader of .WTF pictures (used by the depth masks and the
// swing-space test too): a column is a bit stream from its bottom row up, read a field at a
// time from bit 0 of each byte. The reader never reads past its column's end: bytes there
// count as 0, and a column whose stream runs out reads as empty from then on.
//
// Nothing is kept between calls. Main thread only.
#pragma once

#include "core/types.h"

// ---- .WTF pictures --------------------------------------------------------------------------

struct ColColumnReader {
  const u8* data = nullptr;  // the whole picture file
  u32 end = 0;               // byte offset where the column's data ends
  u32 bit = 0;               // read position in bits from the start of the file
  i32 value = 0;             // current value (3: single-pixel mode)
  i32 count = 0;             // pixels left of the current run
};

// A picture's size (0 and 0 for a block too short to be a picture).
struct ColPictureSize {
  i32 width = 0;
  i32 height = 0;
};
ColPictureSize ColGetPictureSize(const u8* picture, u32 size);

// Starts column `column` (0 .. width - 1) of a picture of `size` bytes that the loader has
// checked (rising column offsets within the file). A column whose offsets are out of order or
// beyond the file reads as empty.
void ColStartColumn(ColColumnReader* reader, const u8* picture, u32 size, i32 column);
// The next pixel (0 empty, 1 or 2 solid; 3 counts as 2 for the caller), from the bottom up.
u8 ColReadPixel(ColColumnReader* reader);
// Skips `count` pixels (whole runs at a time).
void ColSkipPixels(ColColumnReader* reader, i32 count);
// The 8 bits at the read position (bytes at or past the column's end count as 0).
u32 ColPeekBits(const ColColumnReader* reader);
void ColSkipBits(ColColumnReader* reader, u32 bits);

// ---- geometry on three doubles ------------------------------------------------------------------

// a' = a cos - b sin, b' = a sin + b cos.
void ColRotateXZ(f64* a, f64* b, f64 angle);
f64 ColDotProduct(const f64 a[3], const f64 b[3]);
f64 ColVectorLength(const f64 v[3]);
f64 ColPointDistance(const f64 a[3], const f64 b[3]);
// (q - p) x (r - p).
void ColTriangleNormal(f64 out[3], const f64 p[3], const f64 q[3], const f64 r[3]);
// To length 1; a vector of squared length below 0.0001 becomes (1, 0, 0).
void ColNormalize(f64 v[3]);
// Whether the coordinate going from a to b enters level `level` from outside (from above for a
// positive level, from below for a negative one, either way at 0); then t is where, when the
// step is at least 0.0001 long (result 1); else t = 0.5 and the result is 0.
u16 ColPlaneCrossing(f64 a, f64 b, f64 level, f64* t);

// ---- the path test ------------------------------------------------------------------------------

// Materials the test names.
inline constexpr u16 kColFoliage = 13;
inline constexpr u16 kColWood = 14;
inline constexpr u16 kColWater = 15;

// What the test asks of the flight whose ball it bounces: the bounce in the contact frame
// (BflBounceOffObject), the step of the flight's first landing (0x7FFF before it) and a
// commentary fact noted for the flight's end (BflNoteFact).
struct ColFlight {
  void (*bounce)(f64 velocity[3], f64 spin[3], u8 material);
  u16 (*firstLandingStep)();
  void (*noteFact)(u16 fact, i32 value);
};

// 0: no solid met (or only one the ball is leaving). 13: through foliage (the velocity is
// slowed, nothing else changed). Otherwise the material of the solid hit: velocity and spin
// hold the bounced vectors and *end the point of contact (pulled back a twentieth toward the
// start, or the start itself when it lies within 0.05 m of it, except in water). Before the
// flight's first landing, commentary facts 36 and 37 say what the ball hit. With no solids
// loaded nothing is met.
u16 ColTestSegment(WorldPos* start, WorldPos* end, f64 spin[3], f64 velocity[3], const ColFlight& flight);

// 1 when a vertical probe through the height range of the water solids standing over the
// point meets a solid, else 0. The probe bounces nothing and tells the commentary nothing.
u16 ColProbeWaterColumn(const WorldPos* point);

// ---- for the tests --------------------------------------------------------------------------

// The contact of the last ColTestSegment that met a solid: 1 a shaped primitive, 2 a mesh,
// 3 a tree, 4 another picture; 0 before any.
u16 ColGetLastContactClass();
