#include "core/maths.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "core/errors.h"
#include "platform/audio.h"

namespace {

// The low 32 bits of a 64-bit intermediate, as the 32-bit registers kept them. (The conversion
// is modular since C++20.)
constexpr i32 Low32(i64 value) { return static_cast<i32>(value); }

// One Horner step of the patch routines: (t x s) >> 16 + next, wrapping at 32 bits.
constexpr i32 HornerStep(i32 t, i32 s, i32 next) {
  return Low32(static_cast<i64>(Low32((static_cast<i64>(t) * s) >> 16)) + next);
}

// Row k of a patch (words 4k .. 4k + 3) as a cubic in u.
i32 Row(const SysPatch& patch, int k, i32 u) {
  i32 t = patch[4 * k];
  t = HornerStep(t, u, patch[4 * k + 1]);
  t = HornerStep(t, u, patch[4 * k + 2]);
  return HornerStep(t, u, patch[4 * k + 3]);
}

// Column k of a patch (words k, 4 + k, 8 + k, 12 + k) as a cubic in v.
i32 Column(const SysPatch& patch, int k, i32 v) {
  i32 t = patch[k];
  t = HornerStep(t, v, patch[4 + k]);
  t = HornerStep(t, v, patch[8 + k]);
  return HornerStep(t, v, patch[12 + k]);
}

// The derivative of a cubic a s^3 + b s^2 + c s + d given a, b and c: ((3a s >> 16) + 2b) s >> 16
// + c, the multiples of a and b taken in 32 bits.
i32 CubicSlope(i32 a, i32 b, i32 c, i32 s) {
  const i32 t = HornerStep(Low32(3 * static_cast<i64>(a)), s, Low32(2 * static_cast<i64>(b)));
  return HornerStep(t, s, c);
}

// Truncates a double toward zero into [lo, hi]; NaN gives 0. A plain cast of an out-of-range
// double is undefined behaviour, not a wrap.
i64 TruncateClamped(f64 value, i64 lo, i64 hi) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<f64>(lo)) return lo;
  if (value >= static_cast<f64>(hi)) return hi;
  return static_cast<i64>(value);
}

// sin(r x pi / 32768) x 16384 truncated, for r = 0 .. 16384: the first quarter turn of Angle16.
// Built once, on first use (thread-safe).
const std::array<i16, 16385>& QuarterSineTable() {
  static const std::array<i16, 16385> table = [] {
    std::array<i16, 16385> t{};
    for (int r = 0; r <= 16384; ++r) {
      t[r] = static_cast<i16>(std::sin(r * (std::numbers::pi / 32768.0)) * 16384.0);
    }
    return t;
  }();
  return table;
}

// The rotation pair of SysRotateLoad. Per thread: in the original it lived in floating-point
// registers, which every thread has of its own. Released means the identity rotation.
struct RotationPair {
  f64 sin = 0.0;
  f64 cos = 1.0;
};
thread_local RotationPair g_rotation;

// A node record of the Huffman table: count (unused), then the next values for a 0 and a 1 bit.
constexpr size_t kHuffNodeSize = 12;

i32 ReadI32LE(const u8* p) {
  return static_cast<i32>(static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 |
                          static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[3]) << 24);
}

}  // namespace

// ---- 16.16 and 2.14 helpers ---------------------------------------------------------------

Fixed SysFixedMul(Fixed a, Fixed b) { return Low32((static_cast<i64>(a) * b) >> 16); }

Fixed SysFixedFromDouble(f64 value) {
  return static_cast<Fixed>(TruncateClamped(value * 65536.0, std::numeric_limits<i32>::min(),
                                            std::numeric_limits<i32>::max()));
}

f64 SysFixedToDouble(Fixed value) { return value / 65536.0; }

i16 SysSin14(f64 radians) {
  return static_cast<i16>(TruncateClamped(std::sin(radians) * 16384.0, -16384, 16384));
}

i16 SysCos14(f64 radians) {
  return static_cast<i16>(TruncateClamped(std::cos(radians) * 16384.0, -16384, 16384));
}

i16 SysAngleSin14(Angle16 angle) {
  const auto& quarter = QuarterSineTable();
  const int r = angle & 0x3FFF;
  switch (angle >> 14) {
    case 0: return quarter[r];
    case 1: return quarter[16384 - r];
    case 2: return static_cast<i16>(-quarter[r]);
    default: return static_cast<i16>(-quarter[16384 - r]);
  }
}

i16 SysAngleCos14(Angle16 angle) { return SysAngleSin14(static_cast<Angle16>(angle + 16384)); }

// ---- rotations ----------------------------------------------------------------------------

void SysRotate2D14(i16 sin, i16 cos, i32* x, i32* y) {
  const i64 x0 = *x;
  const i64 y0 = *y;
  *x = Low32((x0 * cos - y0 * sin) >> 14);
  *y = Low32((x0 * sin + y0 * cos) >> 14);
}

void SysRotateDoubles(f64 sin, f64 cos, f64* x, f64* y) {
  const f64 x0 = *x;
  const f64 y0 = *y;
  *x = x0 * cos - y0 * sin;
  *y = y0 * cos + x0 * sin;
}

void SysRotateLoad(f64 sin, f64 cos) { g_rotation = RotationPair{sin, cos}; }

void SysRotateNext(f64* x, f64* y) { SysRotateDoubles(g_rotation.sin, g_rotation.cos, x, y); }

void SysRotateLast(f64* x, f64* y) {
  SysRotateNext(x, y);
  g_rotation = RotationPair{};
}

void SysSinCos(f64* sinOut, f64* cosOut, f64 radians) {
  *sinOut = std::sin(radians);
  *cosOut = std::cos(radians);
}

// ---- projection ---------------------------------------------------------------------------

void SysProjectPoint(const WorldPos& point, SysScreenPoint* screen, i32 scaleX, i32 scaleY,
                     SysScreenPoint origin) {
  if (point.z == 0) {
    ErrFatalMessage("SysProjectPoint Error: depth 0");
    return;  // only while shutting down; the screen point is left as it was
  }
  // Two i32 factors fit an i64 product, and z != 0 cannot make the quotient overflow.
  const i64 qx = static_cast<i64>(point.x) * scaleX / point.z;
  const i64 qy = static_cast<i64>(point.y) * scaleY / point.z;
  screen->x = static_cast<i16>(origin.x - qx);
  screen->y = static_cast<i16>(origin.y + qy);
}

i16 SysProjectY(const WorldPos& point, i32 scaleY, SysScreenPoint origin) {
  if (point.z == 0) {
    ErrFatalMessage("SysProjectY Error: depth 0");
    return origin.y;  // only while shutting down
  }
  return static_cast<i16>(origin.y + static_cast<i64>(point.y) * scaleY / point.z);
}

void SysUnprojectPoint(SysScreenPoint screen, WorldPos* point, i32 scaleX, i32 scaleY,
                       SysScreenPoint origin) {
  if (scaleX == 0 || scaleY == 0) {
    ErrFatalMessage("SysUnprojectPoint Error: scale 0");
    return;  // only while shutting down; the point is left as it was
  }
  const i16 dx = static_cast<i16>(origin.x - screen.x);
  const i16 dy = static_cast<i16>(screen.y - origin.y);
  point->x = Low32(static_cast<i64>(dx) * point->z / scaleX);
  point->y = Low32(static_cast<i64>(dy) * point->z / scaleY);
}

// ---- lengths and small helpers ------------------------------------------------------------

i32 SysApproxLength(i32 dx, i32 dy) {
  // In 64 bits: |-2^31| and the sum of two large lengths do not fit an i32.
  const i64 ax = dx < 0 ? -static_cast<i64>(dx) : dx;
  const i64 ay = dy < 0 ? -static_cast<i64>(dy) : dy;
  const i64 length = ax > ay ? ax + (ay >> 1) : ay + (ax >> 1);
  return length > std::numeric_limits<i32>::max() ? std::numeric_limits<i32>::max()
                                                  : static_cast<i32>(length);
}

i16 SysAbs16(i16 value) { return static_cast<i16>(value < 0 ? -value : value); }

i32 SysAbs32(i32 value) {
  // Negated as unsigned: -(-2^31) would be undefined in i32.
  return value < 0 ? static_cast<i32>(0u - static_cast<u32>(value)) : value;
}

i32 SysSign(i32 value) { return (value > 0) - (value < 0); }

i32 SysSquare(i32 value) {
  return static_cast<i32>(static_cast<u32>(value) * static_cast<u32>(value));
}

f64 SysSquareDouble(f64 value) { return value * value; }

void SysShiftLeft64(u64* value) { *value <<= 1; }

u64* SysShiftLeft64Ptr(u64* value, u32 /*unused*/) {
  *value <<= 1;
  return value;
}

u32 SysReturnZero() { return 0; }

// ---- bicubic surface patches --------------------------------------------------------------

Fixed SysPatchEvaluate(Fixed u, Fixed v, const SysPatch& patch) {
  // Rows by Horner in u; each row's value, plus v times the rows before it, carried down.
  i32 acc = 0;
  i32 t = 0;
  for (int i = 0; i < 4; ++i) {
    t = patch[4 * i];
    t = HornerStep(t, u, patch[4 * i + 1]);
    t = HornerStep(t, u, patch[4 * i + 2]);
    t = HornerStep(t, u, Low32(static_cast<i64>(acc) + patch[4 * i + 3]));
    if (i < 3) acc = Low32((static_cast<i64>(t) * v) >> 16);
  }
  return t;
}

Fixed SysPatchSlopeU(Fixed u, Fixed v, const SysPatch& patch) {
  return CubicSlope(Column(patch, 0, v), Column(patch, 1, v), Column(patch, 2, v), u);
}

Fixed SysPatchSlopeV(Fixed u, Fixed v, const SysPatch& patch) {
  return CubicSlope(Row(patch, 0, u), Row(patch, 1, u), Row(patch, 2, u), v);
}

// ---- Huffman bit walker -------------------------------------------------------------------

ErrorCode SysHuffDecode(u32 startNode, std::span<const u8> stream, std::span<u16> out,
                        std::span<const u8> nodeTable, u32 endCode, u32* written) {
  *written = 0;
  const size_t nodeCount = nodeTable.size() / kHuffNodeSize;
  if (nodeCount == 0) return kErrHuffNoNodeTable;
  const i32 end = static_cast<i32>(endCode);
  // A value above the end code names a node, which must lie in the table.
  auto isNode = [&](i32 value) { return value > end; };
  auto inTable = [&](i32 value) { return value >= 0 && static_cast<size_t>(value) < nodeCount; };
  const i32 start = static_cast<i32>(startNode);
  if (!isNode(start) || !inTable(start)) return kErrIncompatibleFile;

  size_t bitIndex = 0;
  const size_t bitCount = stream.size() * 8;
  for (;;) {
    i32 value = start;
    do {
      if (!inTable(value)) return kErrIncompatibleFile;
      if (bitIndex == bitCount) return kErrIncompatibleFile;  // no end code before the end
      const int bit = (stream[bitIndex >> 3] >> (7 - (bitIndex & 7))) & 1;
      ++bitIndex;
      value = ReadI32LE(nodeTable.data() + value * kHuffNodeSize + 4 + 4 * bit);
    } while (isNode(value));
    if (value == end) return kErrNone;
    if (value < 0 || value > 0xFFFF) return kErrIncompatibleFile;
    if (*written == out.size()) return kErrIncompatibleFile;
    out[(*written)++] = static_cast<u16>(value);
  }
}

// The speaker's tone goes into the sound output: the beep that tells a shot was saved is heard.
void SysSpeakerOn(u32 frequency) { aud::SpeakerOn(frequency); }
void SysSpeakerOff() { aud::SpeakerOff(); }

// ---- empty in this build ------------------------------------------------------------------

u32 SysRleEmitSkip(u8* /*destination*/, u32 /*count*/) { return 0; }
u32 SysRleEmitCopy(u8* /*destination*/, u32 /*count*/, const u8* /*values*/) { return 0; }
u32 SysRleEmitRepeat(u8* /*destination*/, u32 /*count*/, u8 /*value*/) { return 0; }
u32 SysRleEmitLiterals(u8* /*destination*/, u32 /*count*/, const u8* /*values*/) { return 0; }
