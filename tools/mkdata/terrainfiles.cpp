/*
 * Turns hole models into binary terrain data: spline height grids, surface outlines, hazard
 * circles and picture silhouettes. Each kind passes through a builder, which makes structures with
 * 16.16 fixed-point coordinates, and an encoder, which lays them out as bytes; MkWriteTerrainFiles
 * runs both for the course's holes and stops at the first failed write. Order carries meaning:
 * later landscape regions and border strings lie over earlier ones, and records refer to each
 * other by index or byte offset. The border extent has to be fitted after the last string is
 * added, because the encoder measures its bands from it.
 */
#include "terrainfiles.h"

#include "files.h"
#include "solids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "lebytes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Cells of the landscape: 1 m over the hole, 0.25 m over shaped ground.
constexpr int kBaseShift = 17;
// A shift is the exponent of a cell's width in units of 1/65536 m, so 17 gives 131072 units or 2 m
// and 15 gives 32768 units or half a metre. Adding one doubles the width and roughly quarters the
// number of heights stored.
constexpr int kDetailShift = 15;
// Bands of the border index.
constexpr double kBandHeight = 2.0;

// The cardinal basis of tension 0.25: weights of the four controls at parameter t.
void BasisWeights(double t, double w[4]) {
  // Rows belong to t^3, t^2, t and 1, columns to the four controls. The first three rows each sum
  // to 0 and the last to 1, so the weights sum to 1 at any t and level controls give level ground.
  // At t = 0 they are {0, 1, 0, 0} and at t = 1 {0, 0, 1, 0}: a cell's surface runs from control 1
  // to control 2, and the outer two shape the slopes.
  static constexpr double m[4][4] = {
      {-0.25, 1.75, -1.75, 0.25}, {0.5, -2.75, 2.5, -0.25}, {-0.25, 0, 0.25, 0}, {0, 1, 0, 0}};
  const double p[4] = {t * t * t, t * t, t, 1};
  for (int j = 0; j < 4; ++j) {
    w[j] = 0;
    for (int i = 0; i < 4; ++i) w[j] += p[i] * m[i][j];
  }
}

// The parameter t whose curve position -t^3 + 1.5 t^2 + 0.5 t is `fraction` (0 to 1).
double CurveParameter(double fraction) {
  // The cubic is what the basis gives for controls at positions -1, 0, 1 and 2, so solving it
  // finds the t that lies over a given place in the cell. The clamp makes both cell borders exact
  // and takes in fractions that rounding has pushed slightly outside.
  if (fraction <= 0) return 0;
  if (fraction >= 1) return 1;
  double lo = 0, hi = 1;
  // The cubic's slope, -3t^2 + 3t + 0.5, is positive over the whole interval, so there is one root
  // and halving cannot miss it. Sixty halvings shrink the interval to about 1e-18, finer than a
  // double resolves near 1. For a fraction of 0.5 the root is 0.5: -0.125 + 0.375 + 0.25.
  for (int i = 0; i < 60; ++i) {
    const double t = (lo + hi) / 2;
    if (((1.5 - t) * t + 0.5) * t >= fraction) {
      hi = t;
    } else {
      lo = t;
    }
  }
  return (lo + hi) / 2;
}

// A bounding box of an outline, grown by `margin` metres.
MkExtent BoxOf(const std::vector<MkPoint>& outline, double margin) {
  // The box starts inside out so that the first point sets all four bounds; the outline needs at
  // least one point for the result to mean anything.
  MkExtent e{1e300, -1e300, 1e300, -1e300};
  for (const MkPoint& p : outline) {
    e.minX = std::min(e.minX, p.x);
    e.maxX = std::max(e.maxX, p.x);
    e.minZ = std::min(e.minZ, p.z);
    e.maxZ = std::max(e.maxZ, p.z);
  }
  return {e.minX - margin, e.maxX + margin, e.minZ - margin, e.maxZ + margin};
}

MkExtent BoxAround(MkPoint centre, double radius) {
  return {centre.x - radius, centre.x + radius, centre.z - radius, centre.z + radius};
}

// Points within `reach` of the line, as an outline: the line offset to either side (mitred
// at each joint) and half circles round its ends.
std::vector<MkPoint> ReachOutline(const std::vector<MkPoint>& line, double reach) {
  std::vector<MkPoint> left, right;
  const size_t n = line.size();
  // Unit vector of segment i, from point i to point i + 1. It divides by the segment's length, so
  // the line needs two points or more and no point repeated in succession.
  auto direction = [&](size_t i) {
    const double dx = line[i + 1].x - line[i].x, dz = line[i + 1].z - line[i].z;
    const double len = std::hypot(dx, dz);
    return MkPoint{dx / len, dz / len};
  };
  for (size_t i = 0; i < n; ++i) {
    // The segments before and after the joint. At either end both are the one segment there, which
    // makes the offset exactly `reach`, square to the line.
    const MkPoint a = direction(i == 0 ? 0 : i - 1);
    const MkPoint b = direction(i + 1 == n ? n - 2 : i);
    MkPoint d{a.x + b.x, a.z + b.z};
    const double len = std::hypot(d.x, d.z);
    d = {d.x / len, d.z / len};
    // d halves the turn, so its dot product with b is the cosine of half the turning angle, and
    // dividing by it keeps both offset sides `reach` away from the line. A right-angle turn gives
    // 0.707 and an offset of 1.41 times reach. The floor of 0.5 stops the corner of a sharp turn
    // at twice reach, where it would otherwise run far out.
    const double scale = reach / std::max(0.5, d.x * b.x + d.z * b.z);  // the mitre
    left.push_back({line[i].x - d.z * scale, line[i].z + d.x * scale});
    right.push_back({line[i].x + d.z * scale, line[i].z - d.x * scale});
  }
  std::vector<MkPoint> out = left;
  auto cap = [&](MkPoint centre, MkPoint dir, bool atEnd) {
    // From the left side round the far side to the right side (at the end), or back.
    const double base = std::atan2(dir.z, dir.x);
    // Steps of 2 degrees. k leaves out 0 and 90 because those two points already stand in the left
    // and right lists, and a repeated vertex would make an edge of no length.
    for (int k = 1; k < 90; ++k) {
      const double a = atEnd ? base + kPi / 2 - kPi * k / 90 : base - kPi / 2 - kPi * k / 90;
      out.push_back({centre.x + reach * std::cos(a), centre.z + reach * std::sin(a)});
    }
  };
  cap(line.back(), direction(n - 2), true);
  // The right side is walked backwards so that the outline stays one closed ring: left side
  // forwards, far cap, right side back, near cap to the first left point.
  out.insert(out.end(), right.rbegin(), right.rend());
  cap(line.front(), direction(0), false);
  return out;
}

// The x and z lists stay parallel, one pair per point. A closed area does not repeat its first
// point at the end, since MkEncodeBorders joins the last vertex to the first itself.
MkBorderString StringFrom(const std::vector<MkPoint>& points, bool area, uint16_t code,
                          uint16_t code2) {
  MkBorderString s;
  s.area = area;
  s.code = code;
  s.code2 = code2;
  for (const MkPoint& p : points) {
    s.xs.push_back(MkToFixed(p.x));
    s.zs.push_back(MkToFixed(p.z));
  }
  return s;
}

// The green's edge in two lines that meet at both ends. The game's rebuild drops a vertex that
// shares a coordinate with the one before it, so no two neighbours may share one here.
void AddGreenEdge(MkBorderSet& set, const MkBorderString& green) {
  MkBorderString edge = green;
  const size_t n = edge.xs.size();
  // Comparing with the already adjusted vertex lets one pass settle a run of equal values: 5, 5, 5
  // becomes 5, 6, 5. A shift is one unit, 1/65536 m.
  for (size_t i = 1; i < n; ++i) {
    if (edge.xs[i] == edge.xs[i - 1]) edge.xs[i] += 1;
    if (edge.zs[i] == edge.zs[i - 1]) edge.zs[i] += 1;
  }
  const size_t half = n / 2;
  MkBorderString first, second;
  first.area = second.area = false;
  first.code = second.code = green.code;
  first.code2 = second.code2 = kMkSurfaceApron;
  // Both halves include vertex `half`, and the second wraps round to vertex 0, so the lines share
  // their end points exactly. With 24 vertices the first takes 0 to 12 and the second 12 to 23 and
  // then 0: 13 each, and the total of 26 is the n + 2 kept as greenCapacity.
  for (size_t i = 0; i <= half; ++i) {
    first.xs.push_back(edge.xs[i]);
    first.zs.push_back(edge.zs[i]);
  }
  for (size_t i = half; i <= n; ++i) {
    second.xs.push_back(edge.xs[i % n]);
    second.zs.push_back(edge.zs[i % n]);
  }
  // The index is read before the string is pushed, so it names the string about to be added. The
  // halves enter `distance` in walking order, because the chain continues from the end of one into
  // the start of the next.
  set.distance.push_back(static_cast<uint32_t>(set.strings.size()));
  set.crossing.push_back(static_cast<uint32_t>(set.strings.size()));
  set.strings.push_back(first);
  set.distance.push_back(static_cast<uint32_t>(set.strings.size()));
  set.crossing.push_back(static_cast<uint32_t>(set.strings.size()));
  set.strings.push_back(second);
  set.greenCapacity = static_cast<uint16_t>(n + 2);
}

// Outlines can reach past the hole's extent, as the rough offset round the centre line may, so the
// bounds grow to hold every vertex and never shrink below `extent`. MkEncodeBorders relies on this
// when it divides distances from zMin into bands.
void FitExtent(MkBorderSet& set, const MkExtent& extent) {
  int32_t xMin = MkToFixed(extent.minX), xMax = MkToFixed(extent.maxX);
  int32_t zMin = MkToFixed(extent.minZ), zMax = MkToFixed(extent.maxZ);
  for (const MkBorderString& s : set.strings) {
    for (size_t i = 0; i < s.xs.size(); ++i) {
      xMin = std::min(xMin, s.xs[i]);
      xMax = std::max(xMax, s.xs[i]);
      zMin = std::min(zMin, s.zs[i]);
      zMax = std::max(zMax, s.zs[i]);
    }
  }
  set.xMin = xMin;
  set.xMax = xMax;
  set.zMin = zMin;
  set.zMax = zMax;
}

}  // namespace

// Rounds to the nearest 1/65536 m: 0.3 m becomes 19661. Lengths must stay under 32768 m in size to
// fit the signed 32 bits.
int32_t MkToFixed(double metres) { return static_cast<int32_t>(std::lround(metres * 65536.0)); }

// ---- landscape -----------------------------------------------------------------------------

MkLandscape MkBuildLandscape(const MkHoleModel& hole) {
  auto height = [&hole](double x, double z) { return hole.HeightAt(x, z); };
  MkLandscape land;
  const MkExtent& e = hole.extent;
  // The base region goes in first because MkLandscapeHeight lets later regions win where they
  // overlap.
  land.regions.push_back(MkMakeLandRegion(e.minX, e.maxX, e.minZ, e.maxZ, kBaseShift, height));
  // Shaped ground: where the model blends or digs, its heights bend within a metre or two.
  std::vector<MkExtent> detail;
  const auto& g = hole.green;
  detail.push_back(BoxAround(g.centre, 2.2 * std::max(g.radiusX, g.radiusZ) + 1.0));
  for (int t = 0; t < 4; ++t) detail.push_back(BoxAround(hole.tees[static_cast<size_t>(t)], 13.0));
  for (const MkArea& area : hole.areas) {
    if (area.surface == kMkSurfaceSand) detail.push_back(BoxOf(area.outline, 1.0));
  }
  for (const auto& w : hole.water) {
    // The larger radius serves both directions, so the box holds the ellipse at whatever angle it
    // is turned.
    detail.push_back(BoxAround(w.centre, 1.7 * std::max(w.radiusX, w.radiusZ) + 1.0));
  }
  for (const MkExtent& d : detail) {
    land.regions.push_back(MkMakeLandRegion(d.minX, d.maxX, d.minZ, d.maxZ, kDetailShift, height));
  }
  return land;
}

// Shift 22 gives cells of 64 m, so a side of 2048 m has 32 cells and 35 controls, 1225 heights for
// the whole region.
MkLandscape MkBuildNeutralLandscape() {
  MkLandscape land;
  land.regions.push_back(MkMakeLandRegion(-1024, 1024, -1024, 1024, 22,
                                          [](double, double) { return 0.0; }));
  return land;
}

MkLandscape MkBuildPracticeLandscape() {
  // The practice ground's own regions lie over a coarse one of the same ground round it.
  const MkHoleModel& ground = MkGetPracticeGround();
  MkLandscape land;
  // Pushed first so that the finer regions appended below win where they lie, while points beyond
  // them still find the ground's own heights instead of the 50 m that MkLandscapeHeight returns
  // outside all regions.
  land.regions.push_back(MkMakeLandRegion(-1024, 1024, -1024, 1024, 22, [&ground](double x, double z) {
    return ground.HeightAt(x, z);
  }));
  MkLandscape practice = MkBuildLandscape(ground);
  for (MkLandRegion& region : practice.regions) land.regions.push_back(std::move(region));
  return land;
}

std::vector<uint8_t> MkEncodeLandscape(const MkLandscape& landscape) {
  std::vector<uint8_t> out;
  MkAppendU32(out, 0);
  MkAppendU16(out, static_cast<uint32_t>(landscape.regions.size()));
  // A region record takes 38 bytes: six 32-bit values, five 16-bit ones and the offset. The grids
  // start after the 6-byte header and all the records, so with two regions the first grid is at
  // byte 82. Offsets count from the start of the file, and a new field in the record has to be
  // added to the 38.
  uint32_t offset = 6 + 38 * static_cast<uint32_t>(landscape.regions.size());
  for (const MkLandRegion& r : landscape.regions) {
    MkAppendU32(out, static_cast<uint32_t>(r.x0));
    MkAppendU32(out, static_cast<uint32_t>(r.x1));
    MkAppendU32(out, static_cast<uint32_t>(r.z0));
    MkAppendU32(out, static_cast<uint32_t>(r.z1));
    MkAppendU32(out, uint32_t{1} << r.sx);
    MkAppendU32(out, uint32_t{1} << r.sz);
    MkAppendU16(out, static_cast<uint16_t>(r.nx));
    MkAppendU16(out, static_cast<uint16_t>(r.nz));
    MkAppendU16(out, static_cast<uint16_t>(r.sx));
    MkAppendU16(out, static_cast<uint16_t>(r.sz));
    MkAppendU16(out, 0);
    MkAppendU32(out, offset);
    // Grids follow one another without gaps, four bytes per height, so the second loop has to
    // write them in the same order as the records. A region of 32 by 32 cells holds 1225 heights
    // and moves the next offset on by 4900.
    offset += 4 * static_cast<uint32_t>(r.heights.size());
  }
  for (const MkLandRegion& r : landscape.regions) {
    for (int32_t h : r.heights) MkAppendU32(out, static_cast<uint32_t>(h));
  }
  return out;
}

double MkLandscapeHeight(const MkLandscape& landscape, double x, double z) {
  // Searching from the back meets the region laid over the others first. A point exactly on a
  // region's border still belongs to it.
  for (auto r = landscape.regions.rbegin(); r != landscape.regions.rend(); ++r) {
    const double x0 = r->x0 / 65536.0, x1 = r->x1 / 65536.0;
    const double z0 = r->z0 / 65536.0, z1 = r->z1 / 65536.0;
    if (x < x0 || x > x1 || z < z0 || z > z1) continue;
    const double cw = std::ldexp(1.0, r->sx - 16), cd = std::ldexp(1.0, r->sz - 16);
    // On the far border (x - x0) / cw equals nx, one past the last cell. The minimum keeps the
    // last cell and leaves a fraction of 1, which selects its far control.
    const int ix = std::min<int>(r->nx - 1, static_cast<int>(std::floor((x - x0) / cw)));
    const int iz = std::min<int>(r->nz - 1, static_cast<int>(std::floor((z - z0) / cd)));
    double wu[4], wv[4];
    BasisWeights(CurveParameter((x - x0) / cw - ix), wu);
    BasisWeights(CurveParameter((z - z0) / cd - iz), wv);
    // The grid has one column before the region's first node and one after its last, hence nx + 3
    // for nx + 1 nodes, and likewise for rows. Cell ix uses columns ix to ix + 3, with its own
    // near corner at ix + 1, so even the last cell stays inside the grid. The sum stays in 16.16
    // units until the final division.
    const int row = r->nx + 3;
    double h = 0;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) h += wv[i] * wu[j] * r->heights[static_cast<size_t>((iz + i) * row + ix + j)];
    }
    return h / 65536.0;
  }
  return 50.0;
}

// ---- borders -------------------------------------------------------------------------------

MkBorderSet MkBuildBorders(const MkHoleModel& hole) {
  MkBorderSet set;
  set.defaultCode = kMkSurfaceHeavyRough;
  set.strings.push_back(StringFrom(ReachOutline(hole.centreLine, kMkMediumRoughReach), true,
                                   kMkSurfaceMediumRough, kMkSurfaceHeavyRough));
  const MkBorderString* green = nullptr;
  size_t greenIndex = 0;
  for (const MkArea& area : hole.areas) {
    // Taken before the push, so it is the area's own index, one ahead of its place in hole.areas
    // because the medium rough is string 0.
    const uint32_t index = static_cast<uint32_t>(set.strings.size());
    set.strings.push_back(StringFrom(area.outline, true, area.surface, area.surface));
    if (area.surface == kMkSurfaceGreen) greenIndex = index;
    if (area.surface == kMkSurfaceWater || area.surface == kMkSurfaceSand) {
      set.crossing.push_back(index);
    }
  }
  // The pointer is taken after the loop, since a push can move the strings in memory. AddGreenEdge
  // appends to them as well, so it gets a copy rather than a reference into the list it is
  // growing.
  green = &set.strings[greenIndex];
  AddGreenEdge(set, MkBorderString(*green));
  FitExtent(set, hole.extent);
  return set;
}

MkBorderSet MkBuildNeutralBorders() {
  MkBorderSet set;
  set.defaultCode = kMkSurfaceFairway;
  std::vector<MkPoint> circle;
  for (int i = 0; i < 24; ++i) {
    // The offset of 0.3 of a step sets the points unevenly about the axes, so neighbours differ in
    // both coordinates. Half a step would give the two points beside the x axis the same x.
    const double a = 2 * kPi * (i + 0.3) / 24;
    circle.push_back({10.0 * std::cos(a), 10.0 * std::sin(a)});
  }
  set.strings.push_back(StringFrom(circle, true, kMkSurfaceGreen, kMkSurfaceGreen));
  AddGreenEdge(set, MkBorderString(set.strings[0]));
  FitExtent(set, MkExtent{-1000, 1000, -1000, 1000});
  return set;
}

// The file is an 88-byte header, a 60-byte record per string, all vertices as x, z pairs, the
// crossing and distance lists, then the band index. Strings and edges name vertices by number, so
// the numbering made here has to match the order in which the vertices are written.
std::vector<uint8_t> MkEncodeBorders(const MkBorderSet& set, double bandHeightMetres) {
  // Vertices of every string, in string order.
  std::vector<uint32_t> firstVertex;
  uint32_t vertexCount = 0;
  for (const MkBorderString& s : set.strings) {
    firstVertex.push_back(vertexCount);
    vertexCount += static_cast<uint32_t>(s.xs.size());
  }

  // The band index: per band, the area strings last first, each with the edges touching it.
  std::vector<uint32_t> words;           // E1
  std::vector<uint32_t> entries;         // E3, three words each
  std::vector<uint32_t> edges;           // E2, three words each
  if (bandHeightMetres > 0) {
    const int32_t bandHeight = MkToFixed(bandHeightMetres);
    // Widened to 64 bits because the difference of two 32-bit bounds may not fit in 32. The extra
    // band takes in zMax itself: 300 m at 2 m a band gives 151.
    const int64_t bands = (int64_t{set.zMax} - set.zMin) / bandHeight + 1;
    std::vector<std::vector<std::pair<uint32_t, std::vector<uint32_t>>>> perBand(
        static_cast<size_t>(bands));
    // Counting down puts the area painted last first in each band. The test before the decrement
    // ends the loop after index 0, which an unsigned index could not do with >= 0.
    for (size_t si = set.strings.size(); si-- > 0;) {
      const MkBorderString& s = set.strings[si];
      if (!s.area) continue;
      const size_t n = s.xs.size();
      for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const int64_t lo = std::min(s.zs[i], s.zs[j]), hi = std::max(s.zs[i], s.zs[j]);
        // An edge is entered in every band its z range touches: from 3 m to 7 m above zMin with 2
        // m bands it goes into bands 1, 2 and 3. The clamps keep the index within perBand.
        const int64_t b0 = std::max<int64_t>(0, (lo - set.zMin) / bandHeight);
        const int64_t b1 = std::min<int64_t>(bands - 1, (hi - set.zMin) / bandHeight);
        for (int64_t b = b0; b <= b1; ++b) {
          auto& list = perBand[static_cast<size_t>(b)];
          // Strings are handled one after another, so a group this string already has in the band
          // is the last one, and looking at the back is enough.
          if (list.empty() || list.back().first != si) list.push_back({static_cast<uint32_t>(si), {}});
          list.back().second.push_back(firstVertex[si] + static_cast<uint32_t>(i));
          list.back().second.push_back(firstVertex[si] + static_cast<uint32_t>(j));
          list.back().second.push_back(static_cast<uint32_t>(std::max(s.xs[i], s.xs[j])));
        }
      }
    }
    words.push_back(static_cast<uint32_t>(bandHeight));
    for (const auto& band : perBand) {
      // Each band stores the number of entries written before it, and a total follows the last
      // band. Band b's entries thus run from words[b + 1] up to but not including words[b + 2],
      // with equal values for an empty band.
      words.push_back(static_cast<uint32_t>(entries.size() / 3));
      for (const auto& [string, edgeWords] : band) {
        entries.push_back(string);
        entries.push_back(static_cast<uint32_t>(edges.size() / 3));
        entries.push_back(static_cast<uint32_t>(edgeWords.size() / 3));
        edges.insert(edges.end(), edgeWords.begin(), edgeWords.end());
      }
    }
    words.push_back(static_cast<uint32_t>(entries.size() / 3));
  }

  std::vector<uint8_t> out;
  out.insert(out.end(), {'N', 'B', 'R', 'D'});
  MkAppendU32(out, 0);
  MkAppendU32(out, vertexCount);
  MkAppendU32(out, static_cast<uint32_t>(set.strings.size()));
  MkAppendU32(out, static_cast<uint32_t>(set.crossing.size()));
  MkAppendU32(out, static_cast<uint32_t>(set.xMin));
  MkAppendU32(out, static_cast<uint32_t>(set.xMax));
  MkAppendU32(out, static_cast<uint32_t>(set.zMin));
  MkAppendU32(out, static_cast<uint32_t>(set.zMax));
  // The counts come in the order words, edges, entries, while the arrays at the end go out as
  // words, entries, edges. Without an index all three are 0.
  MkAppendU32(out, static_cast<uint32_t>(words.size()));
  MkAppendU32(out, static_cast<uint32_t>(edges.size() / 3));
  MkAppendU32(out, static_cast<uint32_t>(entries.size() / 3));
  for (int i = 0; i < 8; ++i) MkAppendU32(out, i == 2 ? set.greenCapacity : 0);
  MkAppendU32(out, static_cast<uint32_t>(set.distance.size()));
  MkAppendU16(out, set.defaultCode);
  MkAppendU16(out, 0);

  for (size_t si = 0; si < set.strings.size(); ++si) {
    const MkBorderString& s = set.strings[si];
    const size_t at = out.size();
    // The record is zeroed as a whole and then filled by offset, so bytes not set here stay 0. The
    // last vertex is stored inclusive: a string of 24 starting at 100 runs from 100 to 123.
    out.resize(at + 60, 0);
    MkPutU32(out, at + 4, firstVertex[si]);
    MkPutU32(out, at + 8, firstVertex[si] + static_cast<uint32_t>(s.xs.size()) - 1);
    MkPutU32(out, at + 12, s.area ? 1 : 0);
    out[at + 48] = static_cast<uint8_t>(s.code);
    out[at + 49] = static_cast<uint8_t>(s.code >> 8);
    out[at + 50] = static_cast<uint8_t>(s.code2);
    out[at + 51] = static_cast<uint8_t>(s.code2 >> 8);
    out[at + 52] = static_cast<uint8_t>(s.flag);
    out[at + 53] = static_cast<uint8_t>(s.flag >> 8);
  }
  for (const MkBorderString& s : set.strings) {
    for (size_t i = 0; i < s.xs.size(); ++i) {
      MkAppendU32(out, static_cast<uint32_t>(s.xs[i]));
      MkAppendU32(out, static_cast<uint32_t>(s.zs[i]));
    }
  }
  for (uint32_t v : set.crossing) MkAppendU32(out, v);
  for (uint32_t v : set.distance) MkAppendU32(out, v);
  for (uint32_t v : words) MkAppendU32(out, v);
  for (uint32_t v : entries) MkAppendU32(out, v);
  for (uint32_t v : edges) MkAppendU32(out, v);
  return out;
}

// ---- AI hazards and hit masks ------------------------------------------------------------------

std::vector<MkHazard> MkBuildHazards(const MkHoleModel& hole) {
  std::vector<MkHazard> hazards;
  // An ellipse as a row of circles along its long axis, each as wide as the short axis there.
  auto ellipse = [&](uint16_t code, MkPoint c, double rx, double rz, double angle, double y) {
    MkHazard hazard;
    hazard.code = code;
    // The long axis is the x axis turned by `angle`, or, when rz is the larger, that direction
    // turned a further quarter: (-sin, cos).
    const bool alongX = rx >= rz;
    const double longR = alongX ? rx : rz, shortR = alongX ? rz : rx;
    const double ax = alongX ? std::cos(angle) : -std::sin(angle);
    const double az = alongX ? std::sin(angle) : std::cos(angle);
    // The count is odd so that one circle sits on the centre, and equal radii need just that one.
    // Radii 20 and 8 give ceil(2.5) * 2 - 1 = 5 circles at -12, -6, 0, 6 and 12 along the axis,
    // with radii 6.4, 7.6, 8, 7.6 and 6.4. The short radius has to be above 0.
    const int count = std::max(1, static_cast<int>(std::ceil(longR / shortR)) * 2 - 1);
    for (int i = 0; i < count; ++i) {
      const double s = count == 1 ? 0.0 : -longR + shortR + (2 * (longR - shortR)) * i / (count - 1);
      const double r = shortR * std::sqrt(std::max(0.0, 1 - (s / longR) * (s / longR)));
      // Near the tips of a long thin ellipse the width falls towards nothing; half the short
      // radius is the least a circle gets.
      hazard.circles.push_back({MkToFixed(c.x + ax * s), MkToFixed(y), MkToFixed(c.z + az * s),
                                MkToFixed(std::max(r, shortR * 0.5))});
    }
    hazards.push_back(hazard);
  };
  for (const auto& w : hole.water) {
    ellipse(kMkSurfaceWater, w.centre, w.radiusX, w.radiusZ, w.angle, w.level);
  }
  for (const MkArea& area : hole.areas) {
    if (area.surface != kMkSurfaceSand || area.outline.size() < 3) continue;
    const MkExtent box = BoxOf(area.outline, 0);
    const MkPoint c{(box.minX + box.maxX) / 2, (box.minZ + box.maxZ) / 2};
    double r = 0;
    // The circle reaches the farthest vertex, and a disc that holds all the corners also holds the
    // edges between them, so the whole outline is covered. Beside a long bunker it takes in other
    // ground too.
    for (const MkPoint& p : area.outline) r = std::max(r, std::hypot(p.x - c.x, p.z - c.z));
    MkHazard hazard;
    hazard.code = kMkSurfaceSand;
    hazard.circles.push_back({MkToFixed(c.x), MkToFixed(hole.HeightAt(c.x, c.z)), MkToFixed(c.z),
                              MkToFixed(r)});
    hazards.push_back(hazard);
  }
  return hazards;
}

// Hazard records take 9 bytes and circle records 21, and the circles of all hazards form one
// numbered list. A hazard holds the number of its first circle and each circle the number of the
// next, with 0xFFFE for none. Hazards of three and one circles start at 0 and 3, and their links
// read 1, 2, end, end. The numbers are 16 bits wide, so they have to stay below 0xFFFE.
std::vector<uint8_t> MkEncodeHazards(const std::vector<MkHazard>& hazards) {
  std::vector<uint8_t> out;
  uint32_t primitives = 0;
  for (const MkHazard& h : hazards) primitives += static_cast<uint32_t>(h.circles.size());
  MkAppendU16(out, static_cast<uint32_t>(hazards.size()));
  MkAppendU16(out, primitives);
  uint32_t first = 0;
  for (const MkHazard& h : hazards) {
    out.push_back(0);
    MkAppendU16(out, h.circles.empty() ? 0xFFFEu : first);
    MkAppendU32(out, 0);
    MkAppendU16(out, h.code);
    first += static_cast<uint32_t>(h.circles.size());
  }
  uint32_t index = 0;
  for (const MkHazard& h : hazards) {
    for (size_t i = 0; i < h.circles.size(); ++i, ++index) {
      const MkHazardCircle& c = h.circles[i];
      out.push_back(1);
      MkAppendU32(out, static_cast<uint32_t>(c.x));
      MkAppendU32(out, static_cast<uint32_t>(c.height));
      MkAppendU32(out, static_cast<uint32_t>(c.z));
      MkAppendU32(out, static_cast<uint32_t>(c.radius));
      MkAppendU16(out, i + 1 == h.circles.size() ? 0xFFFEu : index + 1);
      MkAppendU16(out, 0);
    }
  }
  return out;
}

std::vector<uint8_t> MkEncodeHitMasks(const std::vector<MkHitMask>& masks) {
  std::vector<uint8_t> out;
  MkAppendU32(out, static_cast<uint32_t>(masks.size()));
  for (const MkHitMask& m : masks) {
    MkAppendU16(out, m.objectId);
    out.insert(out.end(), m.bytes, m.bytes + 64);
  }
  return out;
}

std::vector<MkHitMask> MkBuildHitMasks(const MkHoleSolids& solids) {
  std::vector<MkHitMask> masks;
  // Pictures without a usable shape are skipped and do not count towards the limit of 100.
  for (size_t i = 0; i < solids.pictures.size() && masks.size() < 100; ++i) {
    const MkPictureSolid& picture = solids.pictures[i];
    const MkShapePicture* shape = nullptr;
    for (const MkShapePicture& s : solids.shapes) {
      if (s.kind == picture.kind && s.number == picture.number) shape = &s;
    }
    if (shape == nullptr || shape->width <= 0 || shape->height <= 0) continue;
    MkHitMask mask;
    // The id follows the picture's place in the list, not the mask's: if picture 0 is skipped, the
    // first mask has id 2.
    mask.objectId = static_cast<uint16_t>(i + 1);
    for (int b = 0; b < 64; ++b) {
      // There are 64 samples whatever the width: a picture 128 wide is read at every second
      // column, one 32 wide at each column twice.
      const int column = b * shape->width / 64;
      int first = -1, last = -1;
      for (int row = 0; row < shape->height; ++row) {
        if (shape->At(column, row) == 0) continue;
        if (first < 0) first = row;
        last = row;
      }
      // As nibbles, 0x0F puts the first sixteenth at 15 and the last at 0, an order no filled
      // column can produce.
      if (first < 0) {
        mask.bytes[b] = 0x0F;
        continue;
      }
      // Rows end at height - 1, so the scaled values stay within 0 to 15. In a picture 80 high,
      // filled rows 10 to 69 give 2 and 13, stored as 0xD2.
      const int top = first * 16 / shape->height;
      const int bottom = last * 16 / shape->height;
      mask.bytes[b] = static_cast<uint8_t>((top & 15) | ((bottom & 15) << 4));
    }
    masks.push_back(mask);
  }
  return masks;
}

// ---- the files -----------------------------------------------------------------------------

bool MkWriteTerrainFiles(const std::string& out, const MkCourseModel& course) {
  char name[64];
  const std::string general = out + "/DATA/GENERAL";
  // This buffer serves several names in turn, so each is copied into a string or used up before
  // the next snprintf overwrites it.
  std::snprintf(name, sizeof name, "course%02d/GENERAL", course.number);
  const std::string installed = out + "/" + name;
  const std::string disc = out + "/cd/TEEMARK/" + name;
  const std::string aidata = out + "/aidata";
  for (const std::string& folder : {general, installed, disc, aidata}) {
    if (!MkMakeFolder(folder)) return false;
  }
  // Hole 00 pairs the practice ground's relief with the neutral borders, which are written without
  // a band index.
  bool ok = MkWriteBytes(general + "/HOLE00.LND", MkEncodeLandscape(MkBuildPracticeLandscape()));
  ok = ok && MkWriteBytes(aidata + "/c00h00.br2", MkEncodeBorders(MkBuildNeutralBorders(), 0));
  for (const MkHoleModel& hole : course.holes) {
    if (!ok) break;
    // Encoded once and written to both folders, so the installed and disc copies hold the same
    // bytes.
    const std::vector<uint8_t> land = MkEncodeLandscape(MkBuildLandscape(hole));
    std::snprintf(name, sizeof name, "/HOLE%02d.LND", hole.number);
    ok = MkWriteBytes(installed + name, land) && MkWriteBytes(disc + name, land);
    std::snprintf(name, sizeof name, "/c%02dh%02d.", course.number, hole.number);
    const std::string stem = aidata + name;
    ok = ok && MkWriteBytes(stem + "br2", MkEncodeBorders(MkBuildBorders(hole), kBandHeight));
    ok = ok && MkWriteBytes(stem + "hmf", MkEncodeHazards(MkBuildHazards(hole)));
    const std::vector<MkHitMask> masks = MkBuildHitMasks(MkBuildHoleSolids(hole));
    // A hole without masks gets no .chd file, and that does not count as a failure.
    if (!masks.empty()) ok = ok && MkWriteBytes(stem + "chd", MkEncodeHitMasks(masks));
  }
  return ok;
}
