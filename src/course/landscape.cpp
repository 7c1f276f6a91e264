#include "course/landscape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/services.h"
#include "course/borders.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/maths.h"
#include "core/memory.h"
#include "core/setup.h"
#include "core/utility.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/solids.h"
#include "platform/statereset.h"

namespace {

// ---- the file ------------------------------------------------------------------------------

constexpr u32 kHeaderSize = 6;  // four bytes nobody reads, then the u16 region count
constexpr u32 kRegionEntrySize = 38;
// Cells narrower than one 16.16 unit or wider than 2^30 units (16384 m) are nonsense, and the
// cell bounds must stay inside the i32 range.
constexpr i16 kMaxShift = 30;

// One region as the queries use it; `grid` is the index of its first control height in the
// module's copy of the grids.
struct Region {
  i32 x0 = 0, x1 = 0, z0 = 0, z1 = 0;
  i32 cellWidth = 0, cellDepth = 0;
  i32 nx = 0, nz = 0;
  i32 sx = 0, sz = 0;
  size_t grid = 0;
};

// Decodes and checks the whole file; false when anything in it does not fit. Nothing is kept
// unless every region passes.
bool DecodeLandscape(std::span<const u8> file, std::vector<Region>* regions,
                     std::vector<i32>* grids) {
  if (file.size() < kHeaderSize) return false;
  const u16 count = ReadLeU16(file.data() + 4);
  if (count == 0) return false;
  const u64 tableEnd = kHeaderSize + static_cast<u64>(count) * kRegionEntrySize;
  if (tableEnd > file.size()) return false;

  std::vector<Region> decoded;
  std::vector<i32> heights;
  decoded.reserve(count);
  for (u32 r = 0; r < count; ++r) {
    const u8* e = file.data() + kHeaderSize + r * kRegionEntrySize;
    Region g;
    g.x0 = ReadLeI32(e + 0);
    g.x1 = ReadLeI32(e + 4);
    g.z0 = ReadLeI32(e + 8);
    g.z1 = ReadLeI32(e + 12);
    g.cellWidth = ReadLeI32(e + 16);
    g.cellDepth = ReadLeI32(e + 20);
    g.nx = ReadLeI16(e + 24);
    g.nz = ReadLeI16(e + 26);
    g.sx = ReadLeI16(e + 28);
    g.sz = ReadLeI16(e + 30);
    const u32 offset = ReadLeU32(e + 34);

    if (g.nx < 1 || g.nz < 1) return false;
    if (g.sx < 0 || g.sx > kMaxShift || g.sz < 0 || g.sz > kMaxShift) return false;
    if (g.cellWidth != (i32{1} << g.sx) || g.cellDepth != (i32{1} << g.sz)) return false;
    if (g.x0 > g.x1 || g.z0 > g.z1) return false;
    // The bounds must lie inside the grid, so that every cell index found is a real cell, and
    // the grid's far edge must be an i32.
    const i64 gridWidth = static_cast<i64>(g.nx) << g.sx;
    const i64 gridDepth = static_cast<i64>(g.nz) << g.sz;
    if (static_cast<i64>(g.x1) - g.x0 > gridWidth || static_cast<i64>(g.z1) - g.z0 > gridDepth) {
      return false;
    }
    if (g.x0 + gridWidth > INT32_MAX || g.z0 + gridDepth > INT32_MAX) return false;
    const u64 values = static_cast<u64>(g.nx + 3) * static_cast<u64>(g.nz + 3);
    if (offset < tableEnd || offset + values * 4 > file.size()) return false;

    g.grid = heights.size();
    heights.reserve(heights.size() + values);
    for (u64 k = 0; k < values; ++k) heights.push_back(ReadLeI32(file.data() + offset + k * 4));
    decoded.push_back(g);
  }
  *regions = std::move(decoded);
  *grids = std::move(heights);
  return true;
}

// ---- module state --------------------------------------------------------------------------

constexpr i32 kNoCellRegion = 65534;
constexpr i32 kNoPatchRegion = 65535;

struct CellCache {
  i32 region = kNoCellRegion;
  i32 ix = 0, iz = 0;
  i32 cx0 = 0, cx1 = 0, cz0 = 0, cz1 = 0;
};

struct PatchCache {
  i32 region = kNoPatchRegion;
  i32 ix = 0, iz = 0;
  SysPatch k{};
  Fixed u = 0, v = 0;
  i32 shiftX = 0, shiftZ = 0;  // sx - 16 and sz - 16
  bool onGround = false;        // false after a query that found no region
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct LandscapeState {
  std::array<Fixed, 65> curveTable{};
  bool curveTableBuilt = false;
  std::vector<Region> regions;
  std::vector<i32> grids;
  CellCache cell;
  PatchCache patch;
  u16 slopeScatterEnabled = 1;
};
LandscapeState gLandscape;

// The cardinal basis of tension 0.25, 16.16.
constexpr i32 kBasis[4][4] = {
    {-16384, 114688, -114688, 16384},
    {32768, -180224, 163840, -16384},
    {-16384, 0, 16384, 0},
    {0, 65536, 0, 0},
};

void ClearCaches() {
  gLandscape.cell = CellCache{};
  gLandscape.patch = PatchCache{};
}

// Shifts right by s, or left by -s when s is negative (the cell sizes are powers of two).
i64 ShiftBy(i64 value, i32 s) { return s >= 0 ? value >> s : value * (i64{1} << -s); }

// The last region that holds (x, z), bounds inclusive; -1 for none.
i32 FindRegion(i32 x, i32 z) {
  for (i32 r = static_cast<i32>(gLandscape.regions.size()) - 1; r >= 0; --r) {
    const Region& g = gLandscape.regions[r];
    if (g.x0 <= x && x <= g.x1 && g.z0 <= z && z <= g.z1) return r;
  }
  return -1;
}

// The cell index along one axis; a point on the upper bound belongs to the last cell.
i32 CellIndex(i32 value, i32 origin, i32 shift, i32 cells) {
  const i64 index = (static_cast<i64>(value) - origin) >> shift;
  return index >= cells ? cells - 1 : static_cast<i32>(index);
}

void SetCellX(const Region& g, i32 x) {
  gLandscape.cell.ix = CellIndex(x, g.x0, g.sx, g.nx);
  gLandscape.cell.cx0 = g.x0 + (gLandscape.cell.ix << g.sx);
  gLandscape.cell.cx1 = gLandscape.cell.cx0 + g.cellWidth;
}

void SetCellZ(const Region& g, i32 z) {
  gLandscape.cell.iz = CellIndex(z, g.z0, g.sz, g.nz);
  gLandscape.cell.cz0 = g.z0 + (gLandscape.cell.iz << g.sz);
  gLandscape.cell.cz1 = gLandscape.cell.cz0 + g.cellDepth;
}

// The cell of (x, z) through the cache: in the cached region, an axis whose cached bounds
// still hold the point keeps its index. False off the landscape.
bool FindCell(i32 x, i32 z) {
  const i32 r = FindRegion(x, z);
  if (r < 0) return false;
  const Region& g = gLandscape.regions[r];
  if (r != gLandscape.cell.region) {
    gLandscape.cell.region = r;
    SetCellX(g, x);
    SetCellZ(g, z);
    return true;
  }
  if (x < gLandscape.cell.cx0 || x > gLandscape.cell.cx1) SetCellX(g, x);
  if (z < gLandscape.cell.cz0 || z > gLandscape.cell.cz1) SetCellZ(g, z);
  return true;
}

// The same without trusting the cache.
bool FindCellFresh(i32 x, i32 z) {
  const i32 r = FindRegion(x, z);
  if (r < 0) return false;
  gLandscape.cell.region = r;
  SetCellX(gLandscape.regions[r], x);
  SetCellZ(gLandscape.regions[r], z);
  return true;
}

// Coefficients of the cell found last (rebuilt only when the cell changed) and the curve
// parameters of (x, z) in it.
void PreparePatch(i32 x, i32 z) {
  const Region& g = gLandscape.regions[gLandscape.cell.region];
  if (gLandscape.patch.region != gLandscape.cell.region || gLandscape.patch.ix != gLandscape.cell.ix || gLandscape.patch.iz != gLandscape.cell.iz) {
    gLandscape.patch.region = gLandscape.cell.region;
    gLandscape.patch.ix = gLandscape.cell.ix;
    gLandscape.patch.iz = gLandscape.cell.iz;
    gLandscape.patch.shiftX = g.sx - 16;
    gLandscape.patch.shiftZ = g.sz - 16;
    i32 control[4][4];
    const size_t row = static_cast<size_t>(g.nx) + 3;
    const i32* first = gLandscape.grids.data() + g.grid + row * gLandscape.cell.iz + gLandscape.cell.ix;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) control[i][j] = first[row * i + j];
    }
    i32 basisT[4][4];
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) basisT[i][j] = kBasis[j][i];
    }
    i32 product[4][4];
    UtlFixedMatrixMul(product, kBasis, control);
    UtlFixedMatrixMul(product, product, basisT);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) gLandscape.patch.k[4 * i + j] = product[i][j];
    }
  }
  gLandscape.patch.u = SplCurveLookup(static_cast<Fixed>(ShiftBy(static_cast<i64>(x) - gLandscape.cell.cx0,
                                                      gLandscape.patch.shiftX)));
  gLandscape.patch.v = SplCurveLookup(static_cast<Fixed>(ShiftBy(static_cast<i64>(z) - gLandscape.cell.cz0,
                                                      gLandscape.patch.shiftZ)));
  gLandscape.patch.onGround = true;
}

// x'(t) of the curve, 16.16, from the basis: -3 t^2 + 3 t + 0.5, never below 0.5.
i32 CurveSlope(i32 t) {
  const i64 a = kBasis[0][2] - kBasis[0][0] + 2 * kBasis[0][3];
  const i64 b = kBasis[1][2] - kBasis[1][0] + 2 * kBasis[1][3];
  const i64 c = kBasis[2][2] - kBasis[2][0] + 2 * kBasis[2][3];
  const i64 inner = ((3 * a * t) >> 16) + 2 * b;
  return static_cast<i32>(((inner * t) >> 16) + c);
}

// Derivative per unit of the parameter, to metres of height per metre of ground.
i32 GradientFromParameter(i32 derivative, i32 shift, i32 t) {
  const i64 perMetre = ShiftBy(derivative, shift);
  const f64 quotient = static_cast<f64>(static_cast<i32>(perMetre)) /
                       (static_cast<f64>(CurveSlope(t)) / 65536.0);
  return static_cast<i32>(quotient);
}

void PatchSlope(i32* gx, i32* gz) {
  if (!gLandscape.patch.onGround || gLandscape.patch.region == kNoPatchRegion) {
    *gx = 0;
    *gz = 0;
    return;
  }
  *gx = GradientFromParameter(SysPatchSlopeU(gLandscape.patch.u, gLandscape.patch.v, gLandscape.patch.k), gLandscape.patch.shiftX, gLandscape.patch.u);
  *gz = GradientFromParameter(SysPatchSlopeV(gLandscape.patch.u, gLandscape.patch.v, gLandscape.patch.k), gLandscape.patch.shiftZ, gLandscape.patch.v);
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------

void SplBuildCurveTable() {
  // Bisection in single precision, 40 halvings from t = 0.5: the table must come out the same
  // on every machine, since the heights of recorded flights depend on it.
  for (int i = 0; i <= 64; ++i) {
    const f32 target = static_cast<f32>(i) / 64.0f;
    if (target <= 0.0f) {
      gLandscape.curveTable[i] = 0;
      continue;
    }
    if (target >= 1.0f) {
      gLandscape.curveTable[i] = 65536;
      continue;
    }
    f32 t = 0.5f;
    f32 step = 0.25f;
    for (int n = 0; n < 40; ++n) {
      const f32 position = ((1.5f - t) * t + 0.5f) * t;
      if (position >= target) {
        t -= step;
      } else {
        t += step;
      }
      step *= 0.5f;
    }
    gLandscape.curveTable[i] = static_cast<Fixed>(65536.0f * t);
  }
  gLandscape.curveTableBuilt = true;
}

Fixed SplGetCurveTableEntry(int index) {
  return index >= 0 && index <= 64 ? gLandscape.curveTable[index] : 0;
}

Fixed SplCurveLookup(Fixed fraction) {
  if (fraction < 1) return 0;
  if (fraction > 65535) return 65536;
  const i32 k = fraction >> 10;
  const i32 w = fraction & 1023;
  return gLandscape.curveTable[k] + ((w * (gLandscape.curveTable[k + 1] - gLandscape.curveTable[k])) >> 10);
}

// ---- loading -------------------------------------------------------------------------------

ErrorCode SplCheckLandscape(std::span<const u8> file) {
  std::vector<Region> r;
  std::vector<i32> g;
  return DecodeLandscape(file, &r, &g) ? kErrNone : kErrIncompatibleFile;
}

u16 SplUseLandscape(std::span<const u8> file, const char* name) {
  if (!gLandscape.curveTableBuilt) SplBuildCurveTable();
  std::vector<Region> decodedRegions;
  std::vector<i32> decodedGrids;
  if (!DecodeLandscape(file, &decodedRegions, &decodedGrids)) {
    ErrFatalError(kErrIncompatibleFile, name);
    return 0;
  }
  gLandscape.regions = std::move(decodedRegions);
  gLandscape.grids = std::move(decodedGrids);
  ClearCaches();
  return 1;
}

u16 SplLoadHoleLandscape(u8 hole, HoleRecord* record) {
  char folder[512];
  if (hole == 0) {
    std::snprintf(folder, sizeof folder, "%sGENERAL\\", GcfGetDataPath(0));
  } else if (SetupIsCourseInstalled(CrsGetCurrentCourse())) {
    std::snprintf(folder, sizeof folder, "%sGENERAL\\", GcfGetDataPath(2));
  } else {
    std::snprintf(folder, sizeof folder, "%scourse%02u\\GENERAL\\", GcfGetDataPath(7),
                  static_cast<unsigned>(CrsGetCurrentCourse()));
  }
  static constexpr const char* kNames[5] = {"HOLE%02u.LND", "COLL%02u.LST", "BMAP%02u.LST",
                                            "COLL%02u.HDN", "BMAP%02u.HDN"};
  u16 result = 1;
  std::array<MemHandle, 5> handles{};
  std::array<u32, 5> sizes{};
  char landscapeName[600] = {};
  for (int i = 0; i < 5; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, kNames[i], static_cast<unsigned>(hole));
    char name[600];
    std::snprintf(name, sizeof name, "%s%s", folder, file);
    if (i == 0) std::snprintf(landscapeName, sizeof landscapeName, "%s", name);
    // Every one of the five is needed: a missing file ends the program in the file layer.
    result = static_cast<u16>(result & FilLoadFile(name, &handles[i], kFilFatal));
    sizes[i] = FilGetLastLoadSize();
  }
  // The collision loader owns the four lists from here on (COLL .LST, BMAP .LST, COLL .HDN,
  // BMAP .HDN, in that order).
  ColLoadHoleSolids(handles[1], handles[2], handles[3], handles[4]);

  if (BorderLoadHoleData() != 1) ErrFatalMessage("No .nbr data to load! \n");
  MemFreeMemory(&record->blocks[kCrsHoleBlockLandscape]);
  record->blocks[kCrsHoleBlockLandscape] = handles[0];
  if (handles[0] != 0) SplUseLandscapeBlock(handles[0], sizes[0], landscapeName);
  return result;
}

u16 SplUseLandscapeBlock(MemHandle block, u32 size, const char* name) {
  const u8* data = nullptr;
  const ErrorCode error = MemGetPointerFromID(block, &data);
  if (error != kErrNone) {
    ErrFatalError(error);
    return 0;
  }
  if (size > MemGetSizeofMemoryBlock(block)) size = MemGetSizeofMemoryBlock(block);
  return SplUseLandscape(std::span<const u8>(data, size), name);
}

void SplFreeLandscape() {
  gLandscape.regions.clear();
  gLandscape.grids.clear();
  ClearCaches();
}

u16 SplHasLandscape() { return gLandscape.regions.empty() ? 0 : 1; }

// ---- height and slope ----------------------------------------------------------------------

i32 SplGetGroundHeight(const WorldPos* point) {
  if (!FindCell(point->x, point->z)) {
    gLandscape.patch.onGround = false;
    return kSplOffLandscapeHeight;
  }
  PreparePatch(point->x, point->z);
  return SysPatchEvaluate(gLandscape.patch.u, gLandscape.patch.v, gLandscape.patch.k);
}

f64 SplIntersectGround(const WorldPos* start, WorldPos* out, const WorldPos* end) {
  f64 ha = static_cast<f64>(start->y) - SplGetGroundHeight(start);
  if (ha <= 0) {
    *out = *start;
    out->y = SplGetGroundHeight(start);
    return 0.0;
  }
  f64 hb = static_cast<f64>(end->y) - SplGetGroundHeight(end);
  if (hb > 0) {
    *out = *end;
    return 1.0;
  }
  f64 ta = 0.0, tb = 1.0, t = 1.0;
  WorldPos m = *end;
  for (int i = 0; i < 16; ++i) {
    t = ta + (tb - ta) * ha / (ha - hb);
    m.x = start->x + static_cast<Fixed>((end->x - static_cast<f64>(start->x)) * t);
    m.y = start->y + static_cast<Fixed>((end->y - static_cast<f64>(start->y)) * t);
    m.z = start->z + static_cast<Fixed>((end->z - static_cast<f64>(start->z)) * t);
    const f64 hm = static_cast<f64>(m.y) - SplGetGroundHeight(&m);
    if (std::fabs(hm) < 16.0) break;
    if (hm > 0) {
      ta = t;
      ha = hm;
    } else {
      tb = t;
      hb = hm;
    }
  }
  m.y = SplGetGroundHeight(&m);
  *out = m;
  return t;
}

void SplGetGroundSlope(const WorldPos* point, i32* gx, i32* gz) {
  if (!FindCellFresh(point->x, point->z)) {
    gLandscape.patch.onGround = false;
    *gx = 0;
    *gz = 0;
    return;
  }
  PreparePatch(point->x, point->z);
  PatchSlope(gx, gz);
}

void SplGetPatchSlope(const WorldPos* /*point*/, i32* gx, i32* gz) { PatchSlope(gx, gz); }

void SplScatterSlope(i16 surfaceType, i32* gx, i32* gz) {
  if (gLandscape.slopeScatterEnabled == 0) return;
  u32 mask = 0;
  switch (surfaceType) {
    case 1: mask = 511; break;
    case 2: mask = 1022; break;  // not 1023: only odd offsets, as the game always had
    case 3: case 4: case 7: mask = 8191; break;
    case 5: case 8: case 9: case 10: case 12: mask = 2047; break;
    case 6: case 11: mask = 4095; break;
    default: break;
  }
  const u32 r1 = UtlRandom();
  const u32 r2 = UtlRandom();
  // Unsigned sums: a gradient at the i32 limit wraps instead of overflowing.
  *gx = static_cast<i32>(static_cast<u32>(*gx) + (r1 & mask) - (mask >> 1));
  *gz = static_cast<i32>(static_cast<u32>(*gz) + (r2 & mask) - (mask >> 1));
}

void SplSetSlopeScatterEnabled(u16 enabled) { gLandscape.slopeScatterEnabled = enabled; }
u16 SplGetSlopeScatterEnabled() { return gLandscape.slopeScatterEnabled; }

MemHandle SplGetBordersHandle() {
  ErrFatalMessage("mhBorders requested but superceded by .nbr data");
  return 0;
}

// ---- the ray walk -----------------------------------------------------------------------------

namespace {

constexpr i16 kNoScreenRow = 480;

// The segment from the eye to the far point, as a function of its parameter t (0 at the eye).
struct Segment {
  f64 x0 = 0, y0 = 0, z0 = 0;
  f64 dx = 0, dy = 0, dz = 0;
  WorldPos At(f64 t) const {
    return {static_cast<i32>(x0 + dx * t), static_cast<i32>(y0 + dy * t),
            static_cast<i32>(z0 + dz * t)};
  }
  f64 HeightAt(f64 t) const { return y0 + dy * t; }
};

// Narrows [lo, hi] to the parameters where origin + d t lies within [low, high]; false when
// none does.
bool ClipAxis(f64 origin, f64 d, f64 low, f64 high, f64* lo, f64* hi) {
  if (d == 0) return origin >= low && origin <= high;
  f64 a = (low - origin) / d;
  f64 b = (high - origin) / d;
  if (a > b) std::swap(a, b);
  *lo = std::max(*lo, a);
  *hi = std::min(*hi, b);
  return *lo <= *hi;
}

// The parameter where the segment leaves, along one axis, the cell that lies beyond `at` in
// its direction of travel; a value at or below `t` when it does not leave it ahead.
f64 CellExit(const Region& g, i32 at, f64 origin, f64 d, bool alongX) {
  const i32 first = alongX ? g.x0 : g.z0;
  const i32 shift = alongX ? g.sx : g.sz;
  const i32 cells = alongX ? g.nx : g.nz;
  i64 index = (static_cast<i64>(at) - first) >> shift;
  index = std::clamp<i64>(index, 0, cells - 1);
  const i64 edge = first + ((index + (d > 0 ? 1 : 0)) << shift);
  return (static_cast<f64>(edge) - origin) / d;
}

}  // namespace

u16 SplFindGroundAlongRay(i16 slot, WorldPos* farPoint, i16* screenRow) {
  if (screenRow != nullptr) *screenRow = kNoScreenRow;
  if (slot < 0 || slot >= kCamSlotCount || gLandscape.regions.empty()) return 0;
  const WorldPos eye = CamGetSlot(slot)->eye;
  // An eye on no region, or under the ground, sees no ground along any ray.
  if (FindRegion(eye.x, eye.z) < 0 || eye.y < SplGetGroundHeight(&eye)) return 0;

  Segment ray;
  ray.x0 = eye.x;
  ray.y0 = eye.y;
  ray.z0 = eye.z;
  ray.dx = static_cast<f64>(farPoint->x) - eye.x;
  ray.dy = static_cast<f64>(farPoint->y) - eye.y;
  ray.dz = static_cast<f64>(farPoint->z) - eye.z;

  // Region 0 bounds the walk.
  const Region& outer = gLandscape.regions[0];
  f64 t = 0;
  f64 end = 1;
  if (!ClipAxis(ray.x0, ray.dx, outer.x0, outer.x1, &t, &end) ||
      !ClipAxis(ray.z0, ray.dz, outer.z0, outer.z1, &t, &end)) {
    return 0;
  }

  // The smallest step that still moves: one 16.16 unit along the longer ground axis.
  const f64 longest = std::max(std::fabs(ray.dx), std::fabs(ray.dz));
  const f64 unitStep = longest > 0 ? 1.0 / longest : 1.0;

  WorldPos a = ray.At(t);
  f64 aboveA = ray.HeightAt(t) - SplGetGroundHeight(&a);
  i32 row = kNoScreenRow;
  if (screenRow == nullptr && aboveA < 0) {
    // The walk starts on region 0's edge already under the ground there.
    a.y = SplGetGroundHeight(&a);
    *farPoint = a;
    return 1;
  }
  while (t < end) {
    // The cell beyond the current node in the direction of travel, from the region that
    // holds the point one unit further on (regions later in the file lie on top).
    const i32 aheadX = a.x + (ray.dx > 0 ? 1 : ray.dx < 0 ? -1 : 0);
    const i32 aheadZ = a.z + (ray.dz > 0 ? 1 : ray.dz < 0 ? -1 : 0);
    const i32 r = FindRegion(aheadX, aheadZ);
    const Region& g = gLandscape.regions[r < 0 ? 0 : r];
    f64 next = end;
    if (ray.dx != 0) {
      const f64 exit = CellExit(g, aheadX, ray.x0, ray.dx, true);
      if (exit > t) next = std::min(next, exit);
    }
    if (ray.dz != 0) {
      const f64 exit = CellExit(g, aheadZ, ray.z0, ray.dz, false);
      if (exit > t) next = std::min(next, exit);
    }
    // Rounding can leave a node short of its edge: never stand still.
    if (!(next > t)) next = std::min(end, t + unitStep);

    WorldPos b = ray.At(next);
    const i32 groundB = SplGetGroundHeight(&b);
    const f64 aboveB = ray.HeightAt(next) - groundB;
    CoreServiceSound();
    if (screenRow != nullptr) {
      // The whole segment is walked; the highest ground point on screen is kept.
      WorldPos ground = b;
      ground.y = groundB;
      CamScreenPoint at;
      if (CamProjectPoint(&ground, &at, slot) != -1 && at.y < row) row = at.y;
    } else if (aboveB < 0) {
      // The ray went under the ground between the two nodes: meet it where the straight
      // line between the two heights above ground crosses zero.
      const f64 f = aboveA / (aboveA - aboveB);
      WorldPos hit;
      hit.x = a.x + static_cast<i32>((static_cast<f64>(b.x) - a.x) * f);
      hit.z = a.z + static_cast<i32>((static_cast<f64>(b.z) - a.z) * f);
      hit.y = SplGetGroundHeight(&hit);
      *farPoint = hit;
      return 1;
    }
    a = b;
    aboveA = aboveB;
    t = next;
  }
  if (screenRow != nullptr) {
    *screenRow = static_cast<i16>(row);
    return row != kNoScreenRow ? 1 : 0;
  }
  return 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kLandscapeReset(kStateLayerCourse, [] { gLandscape = LandscapeState{}; });
