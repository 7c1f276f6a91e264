// Fixed-point maths shared by the camera, the terrain, the ball flight and the animation.
//
// Positions and surface coefficients are 16.16 fixed point (0x10000 is 1.0, in metres where it
// is a length); sines and cosines are 2.14 (16384 is 1.0) in an i16. Every fixed-point product
// takes the full 64-bit product of two signed 32-bit values and shifts it right arithmetically
// (by 16, or by 14 for a 2.14 rotation), keeping the low 32 bits: results are bit-exact and
// wrap rather than saturate, because stored tracks, photographs and network peers depend on
// every machine computing the same numbers. Conversions from doubles truncate toward zero.
//
// These routines sit in the inner loops of projection, terrain height and slope, and flight
// integration: integer arithmetic, no allocation. The only state is the rotation pair of
// SysRotateLoad, kept per thread (it stands for a pair held in floating-point registers).
//
// A few routines are empty in this build (the byte-level run-length emitters); their callers
// call them all the same. The PC speaker's tone is mixed into the sound output.
#pragma once

#include <array>
#include <span>

#include "core/types.h"

// ---- 16.16 and 2.14 helpers ---------------------------------------------------------------

// (a x b) >> 16 on the 64-bit product, arithmetic shift, low 32 bits kept.
Fixed SysFixedMul(Fixed a, Fixed b);
// value x 65536 truncated toward zero; values beyond the i32 range stop at its ends, NaN is 0.
Fixed SysFixedFromDouble(f64 value);
f64 SysFixedToDouble(Fixed value);

// sin or cos of an angle in radians as 2.14: value x 16384, truncated toward zero (so the sine
// of 30 degrees, 0.49999999999999994 as a double, is 8191).
i16 SysSin14(f64 radians);
i16 SysCos14(f64 radians);

// sin or cos of an Angle16 (65536 to a turn) as 2.14, truncated toward zero, from a built-in
// quarter-wave table: exact at the quarter turns (0, +-16384), odd in the sine and even in
// the cosine, so that the sines of a and -a are exact negatives of each other.
i16 SysAngleSin14(Angle16 angle);
i16 SysAngleCos14(Angle16 angle);

// ---- rotations ----------------------------------------------------------------------------

// x := (x cos - y sin) >> 14, y := (x sin + y cos) >> 14 with the old x and y, 64-bit products
// and an arithmetic shift. sin 0, cos 16384 leaves (x, y) alone; sin 16384, cos 0 gives (-y, x).
void SysRotate2D14(i16 sin, i16 cos, i32* x, i32* y);

// x := x cos - y sin, y := y cos + x sin, with the old values.
void SysRotateDoubles(f64 sin, f64 cos, f64* x, f64* y);

// A series of rotations by one angle: load the pair once, rotate with Next, and end the series
// with Last, which releases the pair (after it, Next rotates by nothing until the next Load).
void SysRotateLoad(f64 sin, f64 cos);
void SysRotateNext(f64* x, f64* y);
void SysRotateLast(f64* x, f64* y);

void SysSinCos(f64* sinOut, f64* cosOut, f64 radians);

// ---- projection ---------------------------------------------------------------------------

// A screen position in pixels. Projected points may lie far off the screen: the coordinates
// are the low 16 bits of the result, signed, so that a clip test can see left of 0.
struct SysScreenPoint {
  i16 x = 0;
  i16 y = 0;
};

// Camera-space point (16.16, looking along -z) to screen, with the camera's horizontal and
// vertical projection scales and the viewport's origin:
//   sx := origin.x - x scaleX / z,  sy := origin.y + y scaleY / z
// (64-bit products, division truncating toward zero, 16-bit results). The camera keeps z
// away from 0 (it refuses points less than 1 m in front); a zero depth is a fatal error.
void SysProjectPoint(const WorldPos& point, SysScreenPoint* screen, i32 scaleX, i32 scaleY,
                     SysScreenPoint origin);
// The same sy alone.
i16 SysProjectY(const WorldPos& point, i32 scaleY, SysScreenPoint origin);

// The inverse at a given depth: with point->z set by the caller,
//   x := (origin.x - sx) z / scaleX,  y := (sy - origin.y) z / scaleY
// (the differences taken as i16, 64-bit products, truncating division, low 32 bits kept);
// z is left as it is. A zero scale is a fatal error.
void SysUnprojectPoint(SysScreenPoint screen, WorldPos* point, i32 scaleX, i32 scaleY,
                       SysScreenPoint origin);

// ---- lengths and small helpers ------------------------------------------------------------

// A quick distance: max(|dx|, |dy|) + min(|dx|, |dy|) / 2 (the half by a shift). It overshoots
// the true length by at most about 12 per cent. The sum is taken in 64 bits and a result beyond
// the i32 range gives INT32_MAX instead of a wrapped negative length.
i32 SysApproxLength(i32 dx, i32 dy);

i16 SysAbs16(i16 value);    // -32768 stays -32768
i32 SysAbs32(i32 value);    // -2^31 stays -2^31
i32 SysSign(i32 value);     // -1, 0 or 1
i32 SysSquare(i32 value);   // 32-bit, wrapping
f64 SysSquareDouble(f64 value);
void SysShiftLeft64(u64* value);              // doubles it in place (wrapping)
u64* SysShiftLeft64Ptr(u64* value, u32 unused);  // the same, and returns the pointer
u32 SysReturnZero();

// ---- bicubic surface patches --------------------------------------------------------------

// 16 coefficients in 16.16; word 4i + j multiplies u^(3-j) v^(3-i) (i, j from 0 to 3): row i
// is a cubic in u, column j a cubic in v. The landscape keeps one per terrain cell.
using SysPatch = std::array<Fixed, 16>;

// The patch value at (u, v), both 16.16 (0 to 0x10000 across a cell): each row by Horner's
// rule in u, the rows by Horner's rule in v, every step (t x u) >> 16 + next coefficient.
Fixed SysPatchEvaluate(Fixed u, Fixed v, const SysPatch& patch);
// The derivative along u, 3 C0(v) u^2 + 2 C1(v) u + C2(v), Ck the column k as a cubic in v;
// evaluated as ((3 C0 u >> 16) + 2 C1) u >> 16 + C2.
Fixed SysPatchSlopeU(Fixed u, Fixed v, const SysPatch& patch);
// The derivative along v, 3 R0(u) v^2 + 2 R1(u) v + R2(u), Rk the row k as a cubic in u; reads
// only words 0 to 11 (the last row is constant in v).
Fixed SysPatchSlopeV(Fixed u, Fixed v, const SysPatch& patch);

// ---- Huffman bit walker -------------------------------------------------------------------

// Decodes a Huffman stream with a stored node table: 12-byte little-endian records of a count
// (unused here), the next value for a 0 bit and the next value for a 1 bit. From `startNode`,
// bits are read most significant first; a next value greater than `endCode` (compared as
// signed 32-bit numbers) is another node, one equal to it ends the decoding, one below it is a
// symbol, stored as the next u16 of `out`, after which decoding restarts at `startNode`.
// Returns 0 with *written the symbols stored. Bad data never reads or writes outside the
// spans: an empty node table gives kErrHuffNoNodeTable (63); a stream that ends before the end
// code, a node outside the table, a negative or over-16-bit symbol, or an output too small
// gives kErrIncompatibleFile (90, its message names the file: the caller reports it). On an
// error *written still counts the symbols stored before it.
ErrorCode SysHuffDecode(u32 startNode, std::span<const u8> stream, std::span<u16> out,
                        std::span<const u8> nodeTable, u32 endCode, u32* written);

// The PC speaker: callers sound their 100 Hz and 1046 Hz warning beeps through these, a square
// wave in the sound output (platform/audio.h SpeakerOn).
void SysSpeakerOn(u32 frequency);
void SysSpeakerOff();

// ---- empty in this build ------------------------------------------------------------------

// The byte-level emit steps of two run-length encoders that have no caller; each writes nothing
// and returns 0 bytes written.
u32 SysRleEmitSkip(u8* destination, u32 count);
u32 SysRleEmitCopy(u8* destination, u32 count, const u8* values);
u32 SysRleEmitRepeat(u8* destination, u32 count, u8 value);
u32 SysRleEmitLiterals(u8* destination, u32 count, const u8* values);
