// The terrain files of the demo course: landscapes (HOLEhh.LND), hole borders (.br2) and the
// computer golfers' hazard and hit-mask files (.hmf, .chd), all from the course model.
//
// The landscape is a cardinal-spline height field (tension 0.25) over rectangular regions of
// square cells whose size is a power of two in 16.16 units: one region of 1 m cells over the
// hole's extent, and finer regions (0.25 m) over the shaped ground where the model's heights
// bend sharply (greens, tees, bunkers, water). The control heights are the model's heights at
// the grid's nodes, so the spline passes through the model at every node. MkLandscapeHeight
// evaluates the very surface the game evaluates, in double precision: it is the height field
// of the written world.
//
// The borders are the model's areas as area strings in painting order, over a first string
// of medium rough (the ground within reach of the centre line) and a default code of heavy
// rough; the green's edge also goes in as two lines chained end to end (the distance list,
// from which the game rebuilds the green border). A band index lets the game test only the
// edges near a point.
//
// File layouts are the game's (src/course/landscape.h, src/course/borders.h, src/course/hitmasks.h);
// everything is little-endian.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "coursemodel.h"

// ---- landscape -----------------------------------------------------------------------------

struct MkLandRegion {
  int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;  // 16.16 m
  int16_t nx = 0, nz = 0;                  // cells
  int16_t sx = 0, sz = 0;                  // cell size = 1 << s (16.16 units)
  std::vector<int32_t> heights;            // (nx + 3) x (nz + 3), rows along z, 16.16 m
};

struct MkLandscape {
  std::vector<MkLandRegion> regions;  // region 0 the outermost; later regions win
};

// A region of cells of 1 << shift units whose bounds cover [minX, maxX] x [minZ, maxZ] (metres)
// with controls from `height` (metres).
template <typename HeightFunction>
MkLandRegion MkMakeLandRegion(double minX, double maxX, double minZ, double maxZ, int shift,
                              HeightFunction height);
// The hole's landscape from the model.
MkLandscape MkBuildLandscape(const MkHoleModel& hole);
// Level ground at 0 m, 2048 m square round the origin (a plain world for tests).
MkLandscape MkBuildNeutralLandscape();
// The neutral hole 00's (HOLE00.LND): the practice ground of the swing trial
// (MkGetPracticeGround), 2048 m square round the origin.
MkLandscape MkBuildPracticeLandscape();
std::vector<uint8_t> MkEncodeLandscape(const MkLandscape& landscape);
// Height (metres) of the spline surface at (x, z) metres, evaluated exactly (the curve
// parameter solved by bisection in double precision); 50.0 on no region.
double MkLandscapeHeight(const MkLandscape& landscape, double x, double z);

// ---- borders -------------------------------------------------------------------------------

struct MkBorderString {
  bool area = true;          // a closed outline with `code` inside; otherwise a line
  uint16_t code = 0;
  uint16_t code2 = 0;        // a line's code beside it
  uint16_t flag = 0;
  std::vector<int32_t> xs;   // 16.16 m
  std::vector<int32_t> zs;
};

struct MkBorderSet {
  int32_t xMin = 0, xMax = 0, zMin = 0, zMax = 0;
  uint16_t defaultCode = 0;
  std::vector<MkBorderString> strings;
  std::vector<uint32_t> crossing;  // string indices
  std::vector<uint32_t> distance;  // the green's edge, chained
  uint16_t greenCapacity = 0;      // header word +56
};

// The hole's borders from the model.
MkBorderSet MkBuildBorders(const MkHoleModel& hole);
// The neutral hole's: fairway everywhere, a small green at the origin for the chain.
MkBorderSet MkBuildNeutralBorders();
// The file; a band height of 0 writes no index (the game then tests every area string).
std::vector<uint8_t> MkEncodeBorders(const MkBorderSet& borders, double bandHeightMetres);

// ---- AI hazards and hit masks ------------------------------------------------------------------

struct MkHazardCircle {
  int32_t x = 0, height = 0, z = 0, radius = 0;  // 16.16 m
};
struct MkHazard {
  uint16_t code = 0;
  std::vector<MkHazardCircle> circles;
};
struct MkHitMask {
  uint16_t objectId = 0;
  uint8_t bytes[64] = {};
};

struct MkHoleSolids;
// One mask per BMAP picture of the hole (trees and bushes; id = record index + 1): byte i
// describes column i x w / 64 of its picture, the low nibble the first and the high nibble the
// last sixteenth from the top that holds foliage or wood, 0x0F when the column is empty.
std::vector<MkHitMask> MkBuildHitMasks(const MkHoleSolids& solids);

// Water bodies and bunkers of the hole as chains of circles.
std::vector<MkHazard> MkBuildHazards(const MkHoleModel& hole);
std::vector<uint8_t> MkEncodeHazards(const std::vector<MkHazard>& hazards);
std::vector<uint8_t> MkEncodeHitMasks(const std::vector<MkHitMask>& masks);

// ---- the files -----------------------------------------------------------------------------

// Writes HOLE00.LND to DATA/GENERAL, HOLE01..18.LND to course03/GENERAL and to the CD's
// TEEMARK/course03/GENERAL, and aidata/c03hNN.br2, .hmf, .chd and c00h00.br2 under `out`
// (the start folder). False when a file cannot be written.
bool MkWriteTerrainFiles(const std::string& out, const MkCourseModel& course);

// ---- template body -------------------------------------------------------------------------

int32_t MkToFixed(double metres);

template <typename HeightFunction>
MkLandRegion MkMakeLandRegion(double minX, double maxX, double minZ, double maxZ, int shift,
                              HeightFunction height) {
  MkLandRegion r;
  const double cell = static_cast<double>(int64_t{1} << shift) / 65536.0;
  r.sx = r.sz = static_cast<int16_t>(shift);
  r.x0 = MkToFixed(minX);
  r.z0 = MkToFixed(minZ);
  const double x0 = r.x0 / 65536.0, z0 = r.z0 / 65536.0;
  r.nx = static_cast<int16_t>(std::max(1.0, std::ceil((maxX - x0) / cell)));
  r.nz = static_cast<int16_t>(std::max(1.0, std::ceil((maxZ - z0) / cell)));
  r.x1 = r.x0 + (int32_t{r.nx} << shift);
  r.z1 = r.z0 + (int32_t{r.nz} << shift);
  for (int row = 0; row < r.nz + 3; ++row) {
    for (int column = 0; column < r.nx + 3; ++column) {
      const double x = x0 + (column - 1) * cell;
      const double z = z0 + (row - 1) * cell;
      r.heights.push_back(MkToFixed(height(x, z)));
    }
  }
  return r;
}
