// The photographer runs at build time in every build, also the unoptimised test build: keep
// its own loops optimised there, or making the demo data would take many minutes.
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#pragma GCC optimize("O2", "inline-functions", "inline-small-functions")
#endif
#include "render.h"

// Hot loops are flattened (every call inside inlined) and left out of the sanitizers' checks,
// so that the test build makes its pictures in reasonable time; they only read grids they
// index within bounds (Grid::Sample clamps) and write the photograph's own pixels.
#if defined(__GNUC__) && !defined(__clang__)
#define MK_HOT __attribute__((flatten, no_sanitize("address", "undefined")))
#else
#define MK_HOT
#endif

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <numbers>
#include <sstream>

#include "containers.h"
#include "jpegwrite.h"
#include "mkdata_sources.h"
#include "parallel.h"

// Bump when the pictures change for the same model, so that every hole is rendered again.
constexpr int kRenderVersion = 6;
// JPEG qualities: the photographs of the line of play and the green, and the modest views.
constexpr int kQuality = 90;
constexpr int kModestQuality = 80;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kFar = 5000.0;      // metres: rays that meet nothing by then see the sky
constexpr double kFineCell = 1.0;    // height grid over the hole
constexpr double kFineMargin = 30.0;   // the woodland's edge lies inside it
constexpr double kMidCell = 3.0;
constexpr double kMidMargin = 350.0;
constexpr double kCoarseCell = 12.0;  // height grid out to the hills
constexpr double kCoarseReach = 2600.0;
constexpr double kSurfaceCell = 0.5;
constexpr double kLineReach = 60.0;  // how far from the line of play `across` is kept exact

// ---- small maths ---------------------------------------------------------------------------

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Normalise(Vec a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? a * (1.0 / l) : a;
}

struct Colour {
  double r = 0, g = 0, b = 0;
};
Colour operator*(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Colour Mix(Colour a, Colour b, double t) { return a * (1 - t) + b * t; }

// sqrt(x^2 + y^2), correctly rounded: the C library's own method (one correction step of the
// square root, after Borges, "An Improved Algorithm for hypot(a, b)"), inline. The library's
// call, with its checks for overflow and underflow and of the rounding mode, took a tenth of a
// photograph's time in the depth image's hundreds of thousands of samples; for the sizes met
// here (metres) the two give the same bits, and others go to the library.
double Hypot(double x, double y) {
  x = std::fabs(x);
  y = std::fabs(y);
  const double ax = x < y ? y : x, ay = x < y ? x : y;
  if (!(ax < 0x1p500) || (ay < 0x1p-500 && ay != 0)) return std::hypot(x, y);
  if (ay <= ax * 0x1p-54) return ax + ay;
  double h = std::sqrt(ax * ax + ay * ay);
  double t1, t2;
  if (h <= 2.0 * ay) {
    const double delta = h - ay;
    t1 = ax * (2.0 * delta - ax);
    t2 = (delta - 2.0 * (ax - ay)) * delta;
  } else {
    const double delta = h - ax;
    t1 = 2.0 * delta * (ax - 2.0 * ay);
    t2 = (4.0 * delta - ay) * ay + delta * delta;
  }
  h -= (t1 + t2) / (2.0 * h);
  return h;
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Smooth(double t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

// Value noise on a lattice: cheap, smooth and the same on every run.
double Hash(int x, int y, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(z) * 2147483647u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}
double Noise2(double x, double y, int seed = 0) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = Smooth(x - fx), ty = Smooth(y - fy);
  const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
  const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
double Noise3(double x, double y, double z) {
  const double fz = std::floor(z);
  const int iz = static_cast<int>(fz);
  const double t = Smooth(z - fz);
  return Noise2(x, y, iz * 7919) * (1 - t) + Noise2(x, y, (iz + 1) * 7919) * t;
}
double Fbm2(double x, double y, int octaves, int seed = 0) {
  double sum = 0, amp = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise2(x, y, seed + i * 131) * amp;
    total += amp;
    x = x * 2.03 + 17.1;
    y = y * 2.03 - 9.7;
    amp *= 0.5;
  }
  return sum / total;
}

// A regular grid of floats, bilinear between the samples.
struct Grid {
  double x0 = 0, z0 = 0, cell = 1;
  // 1 / cell, used in place of the division when the cell is a power of two (then the two are
  // the same to the bit): a division costs a march step more than the rest of its sample.
  double perCell = 1;
  bool binaryCell = true;
  int nx = 0, nz = 0;
  std::vector<float> v;
  double Cells(double d) const { return binaryCell ? d * perCell : d / cell; }
  bool Inside(double x, double z) const {
    const double gx = Cells(x - x0), gz = Cells(z - z0);
    return gx >= 0 && gz >= 0 && gx < nx - 1 && gz < nz - 1;
  }
  float At(int i, int j) const { return v[static_cast<size_t>(j) * nx + i]; }
  double Sample(double x, double z) const {
    const double gx = Cells(x - x0), gz = Cells(z - z0);
    const int i = std::clamp(static_cast<int>(gx), 0, nx - 2);
    const int j = std::clamp(static_cast<int>(gz), 0, nz - 2);
    const double tx = gx - i, tz = gz - j;
    const size_t k = static_cast<size_t>(j) * nx + i;
    const double a = v[k], b = v[k + 1], c = v[k + nx], d = v[k + nx + 1];
    return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
  }
  // Sample() of this grid and of `other`, one of the same geometry, at once.
  void SampleWith(const Grid& other, double x, double z, double* mine, double* others) const {
    const double gx = Cells(x - x0), gz = Cells(z - z0);
    const int i = std::clamp(static_cast<int>(gx), 0, nx - 2);
    const int j = std::clamp(static_cast<int>(gz), 0, nz - 2);
    const double tx = gx - i, tz = gz - j;
    const size_t k = static_cast<size_t>(j) * nx + i;
    const auto blend = [&](const std::vector<float>& w) {
      const double a = w[k], b = w[k + 1], c = w[k + nx], d = w[k + nx + 1];
      return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz;
    };
    *mine = blend(v);
    *others = blend(other.v);
  }
};

// The light: a warm afternoon sun behind the player's right shoulder on most holes.
const Vec kSun = Normalise({0.55, 0.62, 0.56});
const Colour kSunColour{1.25, 1.07, 0.82};
const Colour kAmbient{0.24, 0.28, 0.36};
const Colour kHaze{0.80, 0.86, 0.92};

Colour SkyColour(Vec dir) {
  // Elevation up to about 0.9 rad, eased: the horizon pale, the zenith deep.
  const double el = std::clamp(dir.y, 0.0, 1.0) * (1.0 + 0.2 * dir.y * dir.y);
  const double e = Clamp01(el / 0.78);
  const double t = std::sqrt(e) * (1.2 - 0.2 * e);
  const Colour horizon{0.84, 0.89, 0.94};
  const Colour zenith{0.33, 0.53, 0.83};
  Colour c = Mix(horizon, zenith, Clamp01(t));
  double glow = std::max(0.0, Dot(dir, kSun));
  glow *= glow;
  glow *= glow;
  glow *= glow;  // ^8
  glow = glow * glow * glow;  // ^24
  return c + Colour{0.25, 0.20, 0.12} * glow;
}

enum Surface : uint8_t {
  kHeavy = 0, kMedium, kLight, kFairway, kApron, kGreen, kTee, kSand, kPath, kWater, kSurfaceKinds
};

Surface SurfaceOf(uint16_t code) {
  switch (code) {
    case kMkSurfaceGreen: return kGreen;
    case kMkSurfaceApron: return kApron;
    case kMkSurfaceTee: return kTee;
    case kMkSurfaceFairway: return kFairway;
    case kMkSurfaceLightRough: return kLight;
    case kMkSurfaceMediumRough: return kMedium;
    case kMkSurfaceSand: return kSand;
    case kMkSurfacePath: return kPath;
    case kMkSurfaceWater: return kWater;
    default: return kHeavy;
  }
}

// One rounded mass of foliage: an upright ellipsoid.
struct Lobe {
  Vec centre;
  double rx = 1, ry = 1;
};

struct Tree {
  Vec centre;        // of the crown's bounding ellipsoid
  double rx = 1, ry = 1;
  std::array<Lobe, 5> lobes{};  // the crown is a main mass and four smaller ones round it
  double trunkRadius = 0, trunkTop = 0, baseY = 0;
  double x = 0, z = 0;
  double reach = 1e9;  // how far from (x, z) across the ground the crown's lobes and the trunk reach
  double bound = 1e9;  // the radius of a ball round `centre` that holds every lobe, with room to spare
  Colour leaf;
  bool bush = false;
};

}  // namespace

class MkHoleScene {
 public:
  const MkHoleModel* hole = nullptr;
  Grid ground;   // fine ground heights
  Grid top;      // fine ground + canopy
  Grid canopy;   // fine canopy height above the ground
  // Coarser grids further out: ground + canopy, and the canopy alone.
  struct Layer {
    Grid top, canopy;
  };
  std::array<Layer, 2> outer;
  Grid shadow;   // 1 in sunlight, less in a tree's shadow (surface grid cells)
  std::vector<uint8_t> surface;  // on the surface grid
  std::vector<float> along, across;
  Grid surfaceGrid;  // geometry of the surface grid (values unused)
  std::vector<Tree> trees;
  std::vector<MkHoleModel::WaterBody> water;
  // Over each cell of the coarsest grid, a height no sample of the ground and canopy there
  // reaches (whichever grid answers): a ray's march skips the samples of the steps it takes
  // above it, which it would find clear.
  std::vector<float> ceiling;

  // Whether the point (x, y, z) lies surely above the ground and canopy.
  bool SurelyAbove(double x, double y, double z) const {
    const Grid& g = outer[1].top;
    const double gx = (x - g.x0) * (1.0 / g.cell), gz = (z - g.z0) * (1.0 / g.cell);
    if (!(gx >= 0 && gz >= 0 && gx < g.nx - 1 && gz < g.nz - 1)) return false;
    return y > ceiling[static_cast<size_t>(gz) * (g.nx - 1) + static_cast<size_t>(gx)];
  }

  double Top(double x, double z) const {
    if (top.Inside(x, z)) return top.Sample(x, z);
    for (const Layer& l : outer) {
      if (l.top.Inside(x, z)) return l.top.Sample(x, z);
    }
    return -1e9;
  }
  double CanopyAt(double x, double z) const {
    if (canopy.Inside(x, z)) return canopy.Sample(x, z);
    for (const Layer& l : outer) {
      if (l.canopy.Inside(x, z)) return l.canopy.Sample(x, z);
    }
    return 0;
  }
  // Top() and CanopyAt() at once: a layer's canopy grid has its top grid's geometry, so both
  // come from the same grid. False (and nothing set) outside every grid.
  bool TopAndCanopy(double x, double z, double* topAt, double* canopyAt) const {
    if (top.Inside(x, z)) {
      top.SampleWith(canopy, x, z, topAt, canopyAt);
      return true;
    }
    for (const Layer& l : outer) {
      if (l.top.Inside(x, z)) {
        l.top.SampleWith(l.canopy, x, z, topAt, canopyAt);
        return true;
      }
    }
    return false;
  }
  double Ground(double x, double z) const {
    if (ground.Inside(x, z)) return ground.Sample(x, z);
    return Top(x, z) - CanopyAt(x, z);
  }
};

namespace {

// Woodland round the hole: it starts a little inside the hole's margin of rough, with a ragged
// edge, and covers the hills beyond.
double CanopyHeight(const MkHoleModel& hole, double x, double z) {
  const MkExtent& e = hole.extent;
  const double outside = std::max({e.minX - x, x - e.maxX, e.minZ - z, z - e.maxZ});
  const double edge = outside + 22.0 + 16.0 * (Fbm2(x / 40.0, z / 40.0, 3, 5) - 0.5);
  if (edge <= 0) return 0;
  const double crowns = 13.0 + 6.0 * Fbm2(x / 30.0, z / 30.0, 2, 9) +
                        3.2 * (Noise2(x / 5.0, z / 5.0, 21) - 0.5) +
                        2.0 * (Noise2(x / 2.3, z / 2.3, 22) - 0.5);
  return crowns * Smooth(edge / 9.0);
}

// The land beyond the hole's own design: the model's ground, rising to a ring of hills.
double OuterGround(const MkHoleModel& hole, double x, double z, double cx, double cz) {
  const double d = Hypot(x - cx, z - cz);
  const double hills = 55.0 * Smooth((d - 650.0) / 900.0) * (0.35 + 0.9 * Fbm2(x / 500.0, z / 500.0, 3, 3));
  // The model's tilt goes on for ever; far off it is eased out so the horizon stays level.
  const double near = hole.HeightAt(x, z);
  const double level = hole.baseHeight;
  return Lerp(near, level, Smooth((d - 500.0) / 900.0)) + hills;
}

}  // namespace

// ---- the scene of a hole ----------------------------------------------------------------------

namespace {

Grid MakeGrid(double x0, double z0, double x1, double z1, double cell) {
  Grid g;
  g.cell = cell;
  int exponent = 0;
  g.binaryCell = std::frexp(cell, &exponent) == 0.5;
  g.perCell = 1.0 / cell;
  g.x0 = std::floor(x0 / cell) * cell;
  g.z0 = std::floor(z0 / cell) * cell;
  g.nx = static_cast<int>(std::ceil((x1 - g.x0) / cell)) + 2;
  g.nz = static_cast<int>(std::ceil((z1 - g.z0) / cell)) + 2;
  g.v.assign(static_cast<size_t>(g.nx) * g.nz, 0.0f);
  return g;
}

// Fills the areas into the surface grid row by row, in painting order (a later area lies over
// an earlier one), as the model's own point test decides inside and outside.
MK_HOT void FillAreas(MkHoleScene& s) {
  const Grid& g = s.surfaceGrid;
  std::vector<uint8_t> covered(s.surface.size(), 0);
  for (const MkArea& area : s.hole->areas) {
    const Surface kind = SurfaceOf(area.surface);
    const int j0 = std::max(0, static_cast<int>((area.minZ - g.z0) / g.cell) - 1);
    const int j1 = std::min(g.nz - 1, static_cast<int>((area.maxZ - g.z0) / g.cell) + 1);
    std::vector<double> cross;
    for (int j = j0; j <= j1; ++j) {
      const double z = g.z0 + j * g.cell;
      cross.clear();
      const auto& poly = area.outline;
      for (size_t i = 0, k = poly.size() - 1; i < poly.size(); k = i++) {
        const MkPoint& a = poly[i];
        const MkPoint& b = poly[k];
        if ((a.z > z) != (b.z > z)) cross.push_back(a.x + (z - a.z) * (b.x - a.x) / (b.z - a.z));
      }
      std::sort(cross.begin(), cross.end());
      for (size_t c = 0; c + 1 < cross.size(); c += 2) {
        const int i0 = std::max(0, static_cast<int>(std::ceil((cross[c] - g.x0) / g.cell)));
        const int i1 = std::min(g.nx - 1, static_cast<int>(std::ceil((cross[c + 1] - g.x0) / g.cell)) - 1);
        for (int i = i0; i <= i1; ++i) {
          const size_t at = static_cast<size_t>(j) * g.nx + i;
          s.surface[at] = kind;
          covered[at] = 1;
        }
      }
    }
  }
  for (size_t k = 0; k < s.surface.size(); ++k) {
    if (!covered[k]) s.surface[k] = s.across[k] <= kMkMediumRoughReach ? kMedium : kHeavy;
  }
}

// Distance along and across the line of play for every cell near it.
MK_HOT void MeasureLine(MkHoleScene& s) {
  const Grid& g = s.surfaceGrid;
  std::fill(s.across.begin(), s.across.end(), 1e9f);
  const auto& line = s.hole->centreLine;
  double walked = 0;
  for (size_t n = 1; n < line.size(); ++n) {
    const MkPoint a = line[n - 1];
    const MkPoint b = line[n];
    const double dx = b.x - a.x, dz = b.z - a.z;
    const double len2 = dx * dx + dz * dz;
    const double len = std::sqrt(len2);
    const int i0 = std::max(0, static_cast<int>((std::min(a.x, b.x) - kLineReach - g.x0) / g.cell));
    const int i1 = std::min(g.nx - 1, static_cast<int>((std::max(a.x, b.x) + kLineReach - g.x0) / g.cell) + 1);
    const int j0 = std::max(0, static_cast<int>((std::min(a.z, b.z) - kLineReach - g.z0) / g.cell));
    const int j1 = std::min(g.nz - 1, static_cast<int>((std::max(a.z, b.z) + kLineReach - g.z0) / g.cell) + 1);
    for (int j = j0; j <= j1; ++j) {
      for (int i = i0; i <= i1; ++i) {
        const double x = g.x0 + i * g.cell, z = g.z0 + j * g.cell;
        double t = len2 > 0 ? ((x - a.x) * dx + (z - a.z) * dz) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double qx = a.x + dx * t - x, qz = a.z + dz * t - z;
        const double d2 = qx * qx + qz * qz;
        const size_t at = static_cast<size_t>(j) * g.nx + i;
        if (d2 >= static_cast<double>(s.across[at]) * s.across[at]) continue;
        const double d = std::sqrt(d2);
        {
          s.across[at] = static_cast<float>(d);
          s.along[at] = static_cast<float>(walked + t * len);
        }
      }
    }
    walked += len;
  }
}

// Soft ground shadows of the trees: each crown's ellipse cast along the sun onto the ground
// round its foot, and the trunk's stripe.
MK_HOT void CastShadows(MkHoleScene& s) {
  Grid& g = s.shadow;
  std::fill(g.v.begin(), g.v.end(), 1.0f);
  const double sx = -kSun.x / kSun.y, sz = -kSun.z / kSun.y;  // ground offset per metre of height
  for (const Tree& t : s.trees) {
    const double lift = t.centre.y - t.baseY;
    const double cx = t.x + sx * lift, cz = t.z + sz * lift;
    const double along = std::hypot(sx, sz);
    const double ux = along > 0 ? sx / along : 1, uz = along > 0 ? sz / along : 0;
    const double ra = t.ry * std::sqrt(1 + along * along) * 0.9 + 0.2;
    const double rb = t.rx * 0.95;
    const double reach = std::max(ra, rb) + 1.0 + t.trunkTop * along;
    const int i0 = std::max(0, static_cast<int>((std::min(cx, t.x) - reach - g.x0) / g.cell));
    const int i1 = std::min(g.nx - 1, static_cast<int>((std::max(cx, t.x) + reach - g.x0) / g.cell) + 1);
    const int j0 = std::max(0, static_cast<int>((std::min(cz, t.z) - reach - g.z0) / g.cell));
    const int j1 = std::min(g.nz - 1, static_cast<int>((std::max(cz, t.z) + reach - g.z0) / g.cell) + 1);
    for (int j = j0; j <= j1; ++j) {
      for (int i = i0; i <= i1; ++i) {
        const double x = g.x0 + i * g.cell, z = g.z0 + j * g.cell;
        const double px = x - cx, pz = z - cz;
        const double a = (px * ux + pz * uz) / ra, b = (-px * uz + pz * ux) / rb;
        const double r = std::sqrt(a * a + b * b);
        double shade = 1.0 - 0.62 * (1.0 - Smooth((r - 0.8) / 0.35));
        if (!t.bush && t.trunkRadius > 0) {
          const double qx = x - t.x, qz = z - t.z;
          const double l = qx * ux + qz * uz;
          const double w = std::fabs(-qx * uz + qz * ux);
          if (l > 0 && l < t.trunkTop * along && w < t.trunkRadius * 1.2) shade = std::min(shade, 0.45);
        }
        float& v = g.v[static_cast<size_t>(j) * g.nx + i];
        v = std::min(v, static_cast<float>(shade));
      }
    }
  }
}

// The ceiling over each coarse cell: the highest vertex of every grid whose cells reach into
// it (a cell wider on each side, so that a point rounded into the next cell is covered too),
// with room for the rounding of the interpolation.
void BuildCeiling(MkHoleScene& s) {
  const Grid& coarse = s.outer[1].top;
  const int cx = coarse.nx - 1, cz = coarse.nz - 1;
  s.ceiling.assign(static_cast<size_t>(cx) * cz, -1e30f);
  for (const Grid* g : {&s.top, &s.outer[0].top, &s.outer[1].top}) {
    for (int j = 0; j < cz; ++j) {
      const double z0 = coarse.z0 + j * coarse.cell - 2 * g->cell, z1 = z0 + coarse.cell + 4 * g->cell;
      const int j0 = std::max(0, static_cast<int>(std::floor((z0 - g->z0) / g->cell)));
      const int j1 = std::min(g->nz - 1, static_cast<int>(std::ceil((z1 - g->z0) / g->cell)));
      if (j0 > j1) continue;
      for (int i = 0; i < cx; ++i) {
        const double x0 = coarse.x0 + i * coarse.cell - 2 * g->cell, x1 = x0 + coarse.cell + 4 * g->cell;
        const int i0 = std::max(0, static_cast<int>(std::floor((x0 - g->x0) / g->cell)));
        const int i1 = std::min(g->nx - 1, static_cast<int>(std::ceil((x1 - g->x0) / g->cell)));
        if (i0 > i1) continue;
        float& c = s.ceiling[static_cast<size_t>(j) * cx + i];
        for (int jj = j0; jj <= j1; ++jj) {
          for (int ii = i0; ii <= i1; ++ii) c = std::max(c, g->At(ii, jj));
        }
      }
    }
  }
  for (float& c : s.ceiling) c = c + 0.01f + std::fabs(c) * 1e-5f;
}

}  // namespace

namespace {

std::shared_ptr<const MkHoleScene> BuildScene(const MkHoleModel& hole, int threads);

}  // namespace

std::shared_ptr<const MkHoleScene> MkBuildHoleScene(const MkHoleModel& hole, int threads) {
  // The demo course's holes never change: each one's scene is built once and kept (about
  // 12 MB a hole), for its photographs, its fly-over, its plan and the screens' pictures.
  const MkCourseModel& demo = MkGetDemoCourse();
  if (&hole < demo.holes.data() || &hole >= demo.holes.data() + demo.holes.size()) return BuildScene(hole, threads);
  static std::array<std::once_flag, 18> once;
  static std::array<std::shared_ptr<const MkHoleScene>, 18> built;
  const size_t index = static_cast<size_t>(&hole - demo.holes.data());
  std::call_once(once[index], [&] { built[index] = BuildScene(hole, threads); });
  return built[index];
}

namespace {

std::shared_ptr<const MkHoleScene> BuildScene(const MkHoleModel& hole, int threads) {
  auto s = std::make_shared<MkHoleScene>();
  s->hole = &hole;
  s->water = hole.water;
  const MkExtent& e = hole.extent;
  const double cx = (e.minX + e.maxX) / 2, cz = (e.minZ + e.maxZ) / 2;

  for (const MkObject& o : hole.objects) {
    Tree t;
    t.x = o.at.x;
    t.z = o.at.z;
    t.baseY = o.baseY;
    t.bush = o.kind == MkObjectKind::kBush;
    if (t.bush) {
      t.rx = o.crownRadius;
      t.ry = o.height / 2;
      t.centre = {o.at.x, o.baseY + o.height / 2, o.at.z};
    } else {
      t.rx = o.crownRadius;
      t.ry = (o.height - o.trunkHeight * 0.75) / 2;
      t.centre = {o.at.x, o.baseY + o.height - t.ry, o.at.z};
      t.trunkRadius = o.trunkRadius;
      t.trunkTop = o.trunkHeight * 0.75 + t.ry * 0.5;
    }
    t.lobes[0] = {t.centre, t.rx * 0.8, t.ry * 0.85};
    const double turn = Hash(static_cast<int>(o.at.x * 7), static_cast<int>(o.at.z * 7), 78) * 2 * kPi;
    for (int k = 1; k < 5; ++k) {
      const double a = turn + k * kPi / 2 + (Hash(k, static_cast<int>(o.at.x * 3), 79) - 0.5) * 0.8;
      const double up = -0.15 + 0.5 * Hash(k, static_cast<int>(o.at.z * 3), 80);
      t.lobes[static_cast<size_t>(k)] = {
          {t.centre.x + std::cos(a) * 0.42 * t.rx, t.centre.y + up * t.ry, t.centre.z + std::sin(a) * 0.42 * t.rx},
          t.rx * 0.58, t.ry * 0.55};
    }
    const double v = Hash(static_cast<int>(o.at.x * 10), static_cast<int>(o.at.z * 10), 77);
    t.leaf = t.bush ? Colour{0.22, 0.34, 0.13} : Mix(Colour{0.16, 0.30, 0.11}, Colour{0.27, 0.36, 0.12}, v);
    t.reach = t.bush ? 0.0 : t.trunkRadius;
    for (const Lobe& l : t.lobes) {
      t.reach = std::max(t.reach, std::hypot(l.centre.x - t.x, l.centre.z - t.z) + l.rx);
    }
    t.reach += 1e-6;  // the lobes' own test is strict
    t.bound = 0;
    for (const Lobe& l : t.lobes) {
      const Vec d = l.centre - t.centre;
      t.bound = std::max(t.bound, std::sqrt(Dot(d, d)) + std::max(l.rx, l.ry));
    }
    t.bound = t.bound * 1.01 + 0.01;
    s->trees.push_back(t);
  }

  s->ground = MakeGrid(e.minX - kFineMargin, e.minZ - kFineMargin, e.maxX + kFineMargin,
                       e.maxZ + kFineMargin, kFineCell);
  s->top = s->ground;
  s->canopy = s->ground;
  MkParallelFor(s->ground.nz, threads, [&](int j) {
    for (int i = 0; i < s->ground.nx; ++i) {
      const double x = s->ground.x0 + i * kFineCell, z = s->ground.z0 + j * kFineCell;
      const double h = OuterGround(hole, x, z, cx, cz);
      const double c = CanopyHeight(hole, x, z);
      const size_t at = static_cast<size_t>(j) * s->ground.nx + i;
      s->ground.v[at] = static_cast<float>(h);
      s->canopy.v[at] = static_cast<float>(c);
      s->top.v[at] = static_cast<float>(h + c);
    }
  });
  const Grid* inner = &s->ground;
  for (size_t n = 0; n < s->outer.size(); ++n) {
    const double cell = n == 0 ? kMidCell : kCoarseCell;
    const double reach = n == 0 ? kMidMargin : 0;
    MkHoleScene::Layer& layer = s->outer[n];
    layer.top = n == 0 ? MakeGrid(e.minX - reach, e.minZ - reach, e.maxX + reach, e.maxZ + reach, cell)
                       : MakeGrid(cx - kCoarseReach, cz - kCoarseReach, cx + kCoarseReach,
                                  cz + kCoarseReach, cell);
    layer.canopy = layer.top;
    MkParallelFor(layer.top.nz, threads, [&](int j) {
      for (int i = 0; i < layer.top.nx; ++i) {
        const double x = layer.top.x0 + i * cell, z = layer.top.z0 + j * cell;
        // Inside the finer grid this one is never read (but round its edge it is).
        if (inner->Inside(x - 2 * cell, z - 2 * cell) && inner->Inside(x + 2 * cell, z + 2 * cell)) {
          continue;
        }
        const double c = CanopyHeight(hole, x, z);
        const size_t at = static_cast<size_t>(j) * layer.top.nx + i;
        layer.canopy.v[at] = static_cast<float>(c);
        layer.top.v[at] = static_cast<float>(OuterGround(hole, x, z, cx, cz) + c);
      }
    });
    inner = &layer.top;
  }

  s->surfaceGrid = MakeGrid(e.minX, e.minZ, e.maxX, e.maxZ, kSurfaceCell);
  s->surfaceGrid.v.clear();
  const size_t cells = static_cast<size_t>(s->surfaceGrid.nx) * s->surfaceGrid.nz;
  s->surface.assign(cells, kHeavy);
  s->along.assign(cells, 0.0f);
  s->across.assign(cells, 1e9f);
  MeasureLine(*s);
  FillAreas(*s);
  s->shadow = MakeGrid(e.minX, e.minZ, e.maxX, e.maxZ, kSurfaceCell);
  CastShadows(*s);
  BuildCeiling(*s);
  return s;
}

}  // namespace

double MkSceneGroundHeight(const MkHoleScene& scene, double x, double z) {
  return scene.Ground(x, z);
}

// ---- cameras ----------------------------------------------------------------------------------

namespace {


// The game's projection in doubles: the rotation built from the stored 2.14 sines and cosines
// (yaw on the pair z, x; then pitch on the pair z, y) and its exact inverse for the rays.
struct View {
  Vec eye;
  double m[3][3];    // world offset to camera space
  double inv[3][3];  // camera space to world offset
  double scaleX = 1, scaleY = 1;
  double originX = 320, originY = 240;
  int width = 640, height = 480;  // the frame, its optical centre in the middle
  double yaw = 0;    // radians, as the game reads it back from the record
  double pitch = 0;

  explicit View(const MkRenderCamera& c, int frameWidth = 640, int frameHeight = 480)
      : originX(frameWidth / 2), originY(frameHeight / 2), width(frameWidth), height(frameHeight) {
    eye = {c.eyeX / 65536.0, c.eyeY / 65536.0, c.eyeZ / 65536.0};
    const double s = c.yawSin / 16384.0, co = c.yawCos / 16384.0;
    const double sp = c.pitchSin / 16384.0, cp = c.pitchCos / 16384.0;
    const double rows[3][3] = {{co, 0, s}, {-sp * s, cp, sp * co}, {-cp * s, -sp, cp * co}};
    std::memcpy(m, rows, sizeof m);
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const int a1 = (j + 1) % 3, a2 = (j + 2) % 3, b1 = (i + 1) % 3, b2 = (i + 2) % 3;
        inv[i][j] = (m[a1][b1] * m[a2][b2] - m[a1][b2] * m[a2][b1]) / det;
      }
    }
    scaleX = c.scaleX;
    scaleY = c.scaleY;
    const int16_t yaw16 = static_cast<int16_t>(static_cast<int32_t>(
        std::atan2(static_cast<double>(c.yawSin), static_cast<double>(c.yawCos)) * 10430.378196384274));
    yaw = yaw16 * 9.58738e-05;
    pitch = std::atan2(static_cast<double>(c.pitchSin), static_cast<double>(c.pitchCos));
  }
  Vec ToCamera(Vec p) const {
    const Vec d = p - eye;
    return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
            m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
  }
  // The world direction of the ray through a point of the screen (pixel centres at +0.5).
  Vec Ray(double u, double v) const {
    const Vec c{(u - originX) / scaleX, (originY - v) / scaleY, -1.0};
    return Normalise({inv[0][0] * c.x + inv[0][1] * c.y + inv[0][2] * c.z,
                      inv[1][0] * c.x + inv[1][1] * c.y + inv[1][2] * c.z,
                      inv[2][0] * c.x + inv[2][1] * c.y + inv[2][2] * c.z});
  }
};

}  // namespace

std::array<uint8_t, 28> MkEncodeCameraRecord(const MkRenderCamera& c) {
  std::array<uint8_t, 28> out{};
  size_t at = 0;
  auto put32 = [&](int32_t v) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  auto put16 = [&](int16_t v) {
    out[at++] = static_cast<uint8_t>(static_cast<uint16_t>(v));
    out[at++] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
  };
  put32(c.eyeX);
  put32(c.eyeY);
  put32(c.eyeZ);
  put16(c.yawSin);
  put16(c.yawCos);
  put16(c.pitchSin);
  put16(c.pitchCos);
  put32(c.scaleX);
  put32(c.scaleY);
  return out;
}

bool MkProjectPoint(const MkRenderCamera& camera, double x, double y, double z, double* sx,
                    double* sy) {
  const View view(camera);
  const Vec c = view.ToCamera({x, y, z});
  if (c.z >= -1.0) return false;
  *sx = view.originX - c.x * view.scaleX / c.z;
  *sy = view.originY + c.y * view.scaleY / c.z;
  return true;
}

// ---- rays -------------------------------------------------------------------------------------

namespace {

// The first meeting of the ray with the ground (or canopy) between the two distances.
MK_HOT bool MarchGround(const MkHoleScene& s, Vec eye, Vec dir, double t, double tEnd, double* hit) {
  auto above = [&](double at) {
    const Vec p = eye + dir * at;
    return p.y - s.Top(p.x, p.z);
  };
  double prevT = t;
  double prev = above(t);  // the height above the ground at prevT, NaN when not sampled
  if (prev < 0) {
    *hit = t;
    return true;
  }
  while (t < tEnd) {
    const double step = std::max(0.15, t * 0.003);
    t = std::min(t + step, tEnd);
    {
      const Vec p = eye + dir * t;
      if (s.SurelyAbove(p.x, p.y, p.z)) {
        prevT = t;
        prev = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
    }
    const double h = above(t);
    if (h < 0) {
      // The ground is met within the step: three halvings narrow it to an eighth, and the
      // straight line between the heights above the ground at that eighth's ends places the
      // meeting in it. The ground there is a smooth patch a metre or more across, so the line
      // comes nearer the true meeting than seven halvings did (a 128th of the step, always
      // beyond it), for half their samples: the picture is the same to the eye.
      double lo = prevT, hi = t, aboveLo = prev, aboveHi = h;
      for (int i = 0; i < 3; ++i) {
        const double mid = (lo + hi) / 2;
        const double m = above(mid);
        (m < 0 ? hi : lo) = mid;
        (m < 0 ? aboveHi : aboveLo) = m;
      }
      if (std::isnan(aboveLo)) aboveLo = std::max(0.0, above(lo));
      *hit = lo + (hi - lo) * (aboveLo / (aboveLo - aboveHi));
      return true;
    }
    prevT = t;
    prev = h;
  }
  return false;
}

// Ray against a crown (an upright ellipsoid): the nearer meeting distance, or -1.
MK_HOT double HitLobe(const Lobe& t, Vec eye, Vec dir) {
  const Vec o{(eye.x - t.centre.x) / t.rx, (eye.y - t.centre.y) / t.ry, (eye.z - t.centre.z) / t.rx};
  const Vec d{dir.x / t.rx, dir.y / t.ry, dir.z / t.rx};
  const double a = Dot(d, d), b = Dot(o, d), c = Dot(o, o) - 1;
  const double disc = b * b - a * c;
  if (disc < 0) return -1;
  const double q = std::sqrt(disc);
  double hit = (-b - q) / a;
  if (hit < 0) hit = (-b + q) / a;
  return hit > 0 ? hit : -1;
}

// Ray against a crown: the nearest lobe met, or -1.
MK_HOT double HitCrown(const Tree& t, Vec eye, Vec dir, int* lobe = nullptr) {
  double best = -1;
  for (size_t k = 0; k < t.lobes.size(); ++k) {
    const double h = HitLobe(t.lobes[k], eye, dir);
    if (h > 0 && (best < 0 || h < best)) {
      best = h;
      if (lobe) *lobe = static_cast<int>(k);
    }
  }
  return best;
}

double HitTrunk(const Tree& t, Vec eye, Vec dir) {
  if (t.bush || t.trunkRadius <= 0) return -1;
  const double ox = eye.x - t.x, oz = eye.z - t.z;
  const double a = dir.x * dir.x + dir.z * dir.z;
  if (a <= 0) return -1;
  const double b = ox * dir.x + oz * dir.z;
  const double c = ox * ox + oz * oz - t.trunkRadius * t.trunkRadius;
  const double disc = b * b - a * c;
  if (disc < 0) return -1;
  const double hit = (-b - std::sqrt(disc)) / a;
  if (hit <= 0) return -1;
  const double y = eye.y + dir.y * hit;
  return (y >= t.baseY - 0.5 && y <= t.baseY + t.trunkTop) ? hit : -1;
}

Colour Albedo(Surface kind, double along, double across, Vec p) {
  const double fine = Noise2(p.x * 1.7, p.z * 1.7, 3);
  const double patch = Fbm2(p.x / 9.0, p.z / 9.0, 2, 11);
  switch (kind) {
    case kGreen: {
      const double stripe = (static_cast<int>(std::floor(along / 3.0)) & 1) ? 1.06 : 0.94;
      return Colour{0.25, 0.54, 0.17} * (stripe * (0.98 + 0.04 * fine));
    }
    case kApron:
      return Colour{0.27, 0.50, 0.15} * (0.95 + 0.08 * fine);
    case kTee: {
      const double stripe = (static_cast<int>(std::floor(along / 2.0)) & 1) ? 1.05 : 0.95;
      return Colour{0.34, 0.58, 0.18} * (stripe * (0.97 + 0.05 * fine));
    }
    case kFairway: {
      // Mown stripes: mower passes 4 m wide along the line of play, and a fainter cross cut.
      const double lengthwise = (static_cast<int>(std::floor(across / 4.0)) & 1) ? 1.10 : 0.90;
      const double crosswise = (static_cast<int>(std::floor(along / 14.0)) & 1) ? 1.03 : 0.97;
      return Colour{0.40, 0.60, 0.17} * (lengthwise * crosswise * (0.96 + 0.05 * fine + 0.04 * patch));
    }
    case kLight:
      return Colour{0.25, 0.44, 0.13} * (0.88 + 0.14 * fine + 0.12 * patch);
    case kMedium:
      return Colour{0.16, 0.30, 0.10} * (0.80 + 0.2 * fine + 0.22 * patch);
    case kSand: {
      const double ripple = Noise2(p.x * 3.0, p.z * 3.0, 8);
      return Colour{0.86, 0.78, 0.58} * (0.94 + 0.08 * ripple);
    }
    case kPath:
      return Colour{0.62, 0.58, 0.50} * (0.9 + 0.1 * fine);
    case kWater:
      return Colour{0.10, 0.20, 0.22};
    default: {
      // Heavy rough: long grass in tufts, browner in its dry patches.
      const Colour lush{0.14, 0.26, 0.09}, dry{0.34, 0.33, 0.16};
      const double dryness = Smooth((patch - 0.55) / 0.25) * 0.6;
      return Mix(lush, dry, dryness) * (0.75 + 0.3 * fine + 0.15 * Noise2(p.x * 6, p.z * 6, 4));
    }
  }
}

// The ground's colour, blended between the four surface cells round the point so that the
// edges of fairways, bunkers and greens stay soft however near the camera stands.
MK_HOT Colour GroundAlbedo(const MkHoleScene& s, Vec p, bool* isWater) {
  *isWater = false;
  const Grid& g = s.surfaceGrid;
  const double gx = g.Cells(p.x - g.x0), gz = g.Cells(p.z - g.z0);
  const int i = static_cast<int>(std::floor(gx)), j = static_cast<int>(std::floor(gz));
  if (i < 0 || j < 0 || i + 1 >= g.nx || j + 1 >= g.nz) return Albedo(kHeavy, 0, 1e9, p);
  const double tx = gx - i, tz = gz - j;
  auto cell = [&](int di, int dj) { return static_cast<size_t>(j + dj) * g.nx + (i + di); };
  const size_t nearest = cell(tx < 0.5 ? 0 : 1, tz < 0.5 ? 0 : 1);
  if (s.surface[nearest] == kWater) {
    *isWater = true;
    return Albedo(kWater, 0, 0, p);
  }
  const size_t c00 = cell(0, 0), c10 = cell(1, 0), c01 = cell(0, 1), c11 = cell(1, 1);
  // Distances along and across the line are smooth: take them between the cells, so the
  // stripes keep straight edges.
  double along = s.along[nearest], across = s.across[nearest];
  if (s.across[c00] < 1e8f && s.across[c10] < 1e8f && s.across[c01] < 1e8f && s.across[c11] < 1e8f &&
      std::fabs(s.along[c00] - s.along[c11]) < 5.0) {
    auto mix = [&](const std::vector<float>& v) {
      return (v[c00] * (1 - tx) + v[c10] * tx) * (1 - tz) + (v[c01] * (1 - tx) + v[c11] * tx) * tz;
    };
    along = mix(s.along);
    across = mix(s.across);
  }
  const uint8_t k = s.surface[c00];
  if (s.surface[c10] == k && s.surface[c01] == k && s.surface[c11] == k) {
    return Albedo(static_cast<Surface>(k), along, across, p);
  }
  Colour sum;
  const std::array<std::pair<size_t, double>, 4> corners = {
      {{c00, (1 - tx) * (1 - tz)}, {c10, tx * (1 - tz)}, {c01, (1 - tx) * tz}, {c11, tx * tz}}};
  for (const auto& [c, weight] : corners) {
    Surface kind = static_cast<Surface>(s.surface[c]);
    if (kind == kWater) kind = kMedium;  // the bank
    sum = sum + Albedo(kind, along, across, p) * weight;
  }
  return sum;
}

Vec TopNormal(const MkHoleScene& s, double x, double z, double t) {
  const double h = std::clamp(t * 0.002, 0.5, 6.0);
  const double dx = s.Top(x + h, z) - s.Top(x - h, z);
  const double dz = s.Top(x, z + h) - s.Top(x, z - h);
  return Normalise({-dx, 2 * h, -dz});
}

double ShadowAt(const MkHoleScene& s, double x, double z) {
  return s.shadow.Inside(x, z) ? s.shadow.Sample(x, z) : 1.0;
}

Colour Fog(Colour c, double t) {
  const double haze = 1.0 - std::exp(-t / 2600.0);
  return Mix(c, kHaze, haze * 0.9);
}

MK_HOT Colour ShadeGround(const MkHoleScene& s, Vec eye, Vec dir, double t) {
  const Vec p = eye + dir * t;
  const double canopy = s.CanopyAt(p.x, p.z);
  const Vec n = TopNormal(s, p.x, p.z, t);
  const double sun = std::max(0.0, Dot(n, kSun));
  if (canopy > 0.4 && p.y > s.Ground(p.x, p.z) + 0.4) {
    // Woodland: crowns in clumps, darker in the gaps between them and down under the canopy.
    const double clump = Noise3(p.x / 2.6, p.y / 2.6, p.z / 2.6);
    const double big = Noise3(p.x / 7.0, p.y / 7.0, p.z / 7.0);
    const double hue = Noise2(p.x / 25.0, p.z / 25.0, 32);
    const double up = Clamp01((p.y - s.Ground(p.x, p.z)) / std::max(1.0, canopy));
    const Colour leaf = Mix(Colour{0.12, 0.23, 0.09}, Colour{0.22, 0.31, 0.11}, hue);
    const double lump = 0.45 + 0.35 * clump + 0.2 * big;
    const double flat = std::max(0.0, Dot(Vec{0, 1, 0}, kSun));
    const Colour light = kAmbient * (lump * (0.5 + 0.5 * up)) +
                         kSunColour * (std::max(sun, flat * 0.35) * lump * (0.35 + 0.65 * up));
    return Fog(leaf * light, t);
  }
  bool water = false;
  const Colour albedo = GroundAlbedo(s, p, &water);
  if (water) {
    // Still water mirrors the sky, a little ruffled; steeper views look into the water.
    const double rx = (Noise2(p.x * 0.8, p.z * 2.5, 41) - 0.5) * 0.05;
    const Vec r = Normalise({dir.x + rx, std::fabs(dir.y) + 0.01, dir.z});
    const double fresnel = 0.25 + 0.75 * std::pow(1.0 - std::fabs(dir.y), 5.0);
    const Colour c = Mix(albedo * (kAmbient + kSunColour * 0.3), SkyColour(r) * 0.92, fresnel);
    return Fog(c, t);
  }
  const double shade = ShadowAt(s, p.x, p.z);
  const Colour light = kAmbient + kSunColour * (sun * shade);
  return Fog(albedo * light, t);
}

MK_HOT Colour ShadeCrown(const Tree& tree, int lobe, Vec eye, Vec dir, double t) {
  const Vec p = eye + dir * t;
  const Lobe& l = tree.lobes[static_cast<size_t>(lobe)];
  Vec n = Normalise({(p.x - l.centre.x) / (l.rx * l.rx), (p.y - l.centre.y) / (l.ry * l.ry),
                     (p.z - l.centre.z) / (l.rx * l.rx)});
  // Light reaches a lobe's outer side more than the side that faces the crown's middle.
  const double outward = 0.75 + 0.25 * Dot(n, Normalise(p - tree.centre));
  // Leaf clumps: a lumpy surface over the smooth crown.
  const double clump = Noise3(p.x * 0.9, p.y * 0.9, p.z * 0.9);
  const double fine = Noise3(p.x * 3.1, p.y * 3.1, p.z * 3.1);
  n = Normalise(n + Vec{(clump - 0.5) * 0.8, (fine - 0.5) * 0.4, (Noise3(p.z, p.x, p.y) - 0.5) * 0.8});
  const double bottom = tree.centre.y - tree.ry;
  const double height = Clamp01((p.y - bottom) / (2 * tree.ry));
  const double ao = (0.45 + 0.55 * height) * outward;
  const double sun = std::max(0.0, Dot(n, kSun));
  const Colour light = kAmbient * ao + kSunColour * (sun * (0.55 + 0.45 * clump) * (0.6 + 0.4 * height));
  return Fog(tree.leaf * light * (0.85 + 0.3 * fine), t);
}

Colour ShadeTrunk(const Tree& tree, Vec eye, Vec dir, double t) {
  const Vec p = eye + dir * t;
  const Vec n = Normalise({p.x - tree.x, 0, p.z - tree.z});
  const double sun = std::max(0.0, Dot(n, kSun));
  const Colour bark{0.30, 0.23, 0.17};
  return Fog(bark * (kAmbient + kSunColour * (sun * 0.8)), t);
}

// A gentle tone curve (the display's gamma with a little contrast), through a table: three
// powers a pixel would cost more than the rest of its shading.
struct ToneTable {
  std::array<uint8_t, 4097> value{};
  ToneTable() {
    for (size_t i = 0; i < value.size(); ++i) {
      const double g = std::pow(static_cast<double>(i) / 4096.0, 1.0 / 1.15);
      value[i] = static_cast<uint8_t>(std::lround(std::clamp(g * 255.0, 0.0, 255.0)));
    }
  }
};
const ToneTable kTone;

uint8_t ToByte(double v) { return kTone.value[static_cast<size_t>(Clamp01(v) * 4096.0 + 0.5)]; }

// An image of the size asked for, its buffer kept when it is large enough (every pixel of a
// rendered picture is written, so the old contents need no clearing).
void SizeImage(MkImage* image, int width, int height) {
  image->width = width;
  image->height = height;
  image->rgba.resize(static_cast<size_t>(width) * height * 4);
}

struct ScreenBox {
  int x0, x1, y0, y1;
};

// Where a tree can appear on the screen (all of it when it comes near or behind the camera).
ScreenBox TreeBox(const Tree& t, const View& view) {
  const double top = t.centre.y + t.ry, low = t.bush ? t.baseY : std::min(t.baseY, t.centre.y - t.ry);
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  int behind = 0;
  for (int k = 0; k < 8; ++k) {
    const Vec corner{t.centre.x + ((k & 1) ? t.rx : -t.rx), (k & 2) ? top : low - 0.5,
                     t.centre.z + ((k & 4) ? t.rx : -t.rx)};
    if (view.ToCamera(corner).z > -0.3) ++behind;
  }
  if (behind == 8) return {1, 0, 1, 0};  // wholly behind the camera: nowhere on the screen
  if (behind > 0) return {0, view.width - 1, 0, view.height - 1};
  for (int k = 0; k < 8; ++k) {
    const Vec corner{t.centre.x + ((k & 1) ? t.rx : -t.rx), (k & 2) ? top : low - 0.5,
                     t.centre.z + ((k & 4) ? t.rx : -t.rx)};
    const Vec c = view.ToCamera(corner);
    const double sx = view.originX - c.x * view.scaleX / c.z;
    const double sy = view.originY + c.y * view.scaleY / c.z;
    x0 = std::min(x0, sx);
    x1 = std::max(x1, sx);
    y0 = std::min(y0, sy);
    y1 = std::max(y1, sy);
  }
  return {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::ceil(x1)) + 1,
          static_cast<int>(std::floor(y0)) - 1, static_cast<int>(std::ceil(y1)) + 1};
}

}  // namespace

// ---- one photograph -------------------------------------------------------------------------

namespace {

// What a column of the depth image meets along its bearing: the surface seen from above
// (ground, canopy, the tops of crowns and trunks), and under a canopy the ground itself, where a
// ball can lie unseen.
// Its elevation is kept as a slope, the rise over the run (the run is always ahead of the eye):
// an arctangent for every sample cost more than all the rest of a column, and the elevation
// itself is only wanted for the entries written.
struct DepthSample {
  double d = 0;  // slant distance, metres
  double q = 0;  // slope: the tangent of the elevation
  bool floor = false;  // the ground under a canopy: it hides nothing, but can be hidden
  bool operator<(const DepthSample& o) const { return d < o.d || (d == o.d && q < o.q); }
};

// The samples of a column in order of distance (and elevation), in the thread's buffer. Those
// of the ground, taken outward, are nearly in order already: an insertion sort puts them in
// order in little more than a pass, the trees' few are sorted apart and merged in from the end
// (as std::merge would, the ground's first of equals), element by element: the library's
// block copies go through the sanitizer's checked copy in the test build.
thread_local std::vector<DepthSample> gDepthSamples;
thread_local std::vector<DepthSample> gDepthMerged;
void SortSamples(size_t groundSamples) {
  const auto ground = gDepthSamples.begin() + static_cast<std::ptrdiff_t>(groundSamples);
  for (auto at = gDepthSamples.begin() + 1; at < ground; ++at) {
    if (!(*at < at[-1])) continue;
    const DepthSample moved = *at;
    auto to = at;
    do {
      *to = to[-1];
      --to;
    } while (to > gDepthSamples.begin() && moved < to[-1]);
    *to = moved;
  }
  if (ground == gDepthSamples.end()) return;
  std::sort(ground, gDepthSamples.end());
  gDepthMerged.clear();
  for (auto at = ground; at < gDepthSamples.end(); ++at) gDepthMerged.push_back(*at);
  auto to = gDepthSamples.end();
  auto from = ground;
  for (auto tree = gDepthMerged.end(); tree > gDepthMerged.begin();) {
    if (from > gDepthSamples.begin() && tree[-1] < from[-1]) {
      *--to = *--from;
    } else {
      *--to = *--tree;
    }
  }
}

// The depth image: per column of bearing, where the highest elevation reached so far (by
// ground, canopy and trees) hides what lies beyond. A point hides behind the column's entries
// when one nearer than it stands higher. Only the rises that hide something are written: while
// the ground climbs in plain view every point on or above it is seen, and the rises stay
// pending until something beyond them (ground, or the ground under a canopy or a crown) falls
// more than `step` radians below the highest, when those above it are written, each at least
// `step` above the last. A dense staircase of every rise from the camera's feet to the horizon
// held tens of thousands of entries a photograph, most of them hiding nothing.
MK_HOT std::vector<MkDepthEntry> DepthColumn(const MkHoleScene& s, const View& view, double bearing,
                                             double minElevation, double step) {
  const double sb = std::sin(bearing), cb = std::cos(bearing);
  const Vec eye = view.eye;
  // One buffer a thread, kept from column to column.
  gDepthSamples.clear();
  gDepthSamples.reserve(2800);
  const auto add = [](double along, double dy, bool floor) {
    gDepthSamples.push_back({Hypot(along, dy), dy / along, floor});
  };
  for (double r = 0.5; r < kFar;) {
    const double x = eye.x + r * sb, z = eye.z - r * cb;
    double h = 0, canopy = 0;
    if (!s.TopAndCanopy(x, z, &h, &canopy)) break;
    add(r, h - eye.y, false);
    if (canopy > 0.05) add(r, h - canopy - eye.y, true);
    r += std::max(0.25, r * 0.006);
  }
  const size_t groundSamples = gDepthSamples.size();
  for (const Tree& t : s.trees) {
    const double ox = t.x - eye.x, oz = t.z - eye.z;
    const double along = ox * sb - oz * cb;
    const double off = ox * cb + oz * sb;
    if (along <= 0.3) continue;
    // A tree whose crown and trunk all lie further to the side than they reach adds nothing.
    if (std::fabs(off) >= t.reach) continue;
    for (const Lobe& l : t.lobes) {
      const double lx = l.centre.x - eye.x, lz = l.centre.z - eye.z;
      const double la = lx * sb - lz * cb;
      const double lo = lx * cb + lz * sb;
      if (la <= 0.3 || std::fabs(lo) >= l.rx) continue;
      const double rr = std::sqrt(l.rx * l.rx - lo * lo);
      for (int m = 0; m <= 8; ++m) {
        const double ta = la - rr + 2 * rr * m / 8;
        if (ta <= 0.3) continue;
        const double q = 1 - ((ta - la) * (ta - la) + lo * lo) / (l.rx * l.rx);
        if (q < 0) continue;
        add(ta, l.centre.y + l.ry * std::sqrt(q) - eye.y, false);
      }
    }
    if (!t.bush && std::fabs(off) < t.trunkRadius) add(along, t.baseY + t.trunkTop - eye.y, false);
  }
  SortSamples(groundSamples);
  // Elevations compared as slopes: one stands more than `step` above another when the tangent
  // of their difference, (a - b) / (1 + ab), exceeds tan(step) (when 1 + ab <= 0 they are more
  // than a right angle apart).
  const double tanStep = std::tan(step);
  const auto apart = [tanStep](double a, double b) {
    const double across = 1 + a * b;
    return across <= 0 ? a > b : a - b > tanStep * across;
  };
  const double lowest = minElevation <= -kPi / 2 ? -std::numeric_limits<double>::infinity()
                        : minElevation >= kPi / 2 ? std::numeric_limits<double>::infinity()
                                                  : std::tan(minElevation);
  thread_local std::vector<MkDepthEntry> out;  // copied out whole at the end: one allocation
  out.clear();
  bool anyHighest = false, anyWritten = false;
  double highest = 0, written = 0;  // slopes
  thread_local std::vector<DepthSample> pending;  // rises not yet written, each `step` above the last
  pending.clear();
  for (const DepthSample& p : gDepthSamples) {
    if (!p.floor && (!anyHighest || p.q > highest)) {
      highest = p.q;
      anyHighest = true;
      const bool clear = pending.empty() ? !anyWritten || apart(highest, written) : apart(highest, pending.back().q);
      if (highest >= lowest && clear) pending.push_back(p);
      continue;
    }
    if (!anyHighest || !apart(highest, p.q)) continue;
    // Hidden: the rises above it are what hides it.
    for (const DepthSample& rise : pending) {
      if (rise.q <= p.q || (anyWritten && !apart(rise.q, written))) continue;
      const double units = rise.d * 65536.0;
      out.push_back({static_cast<float>(units * units), static_cast<float>(std::atan(rise.q))});
      written = rise.q;
      anyWritten = true;
    }
    pending.clear();
  }
  return std::vector<MkDepthEntry>(out.begin(), out.end());
}

// `extraReach` (radians) widens the columns beyond the screen on both sides, for a view that
// turns (a fly-over pans across its one depth image).
MkDepthImage BuildDepth(const MkHoleScene& s, const View& view, const MkRenderCamera& camera,
                        int threads, double extraReach = 0) {
  MkDepthImage image;
  image.camera = MkEncodeCameraRecord(camera);
  const int kWidth = view.width, kHeight = view.height;
  image.viewport = {static_cast<int16_t>(kWidth / 2), static_cast<int16_t>(kHeight / 2), 0,
                    static_cast<int16_t>(kWidth - 1), 0, static_cast<int16_t>(kHeight - 1)};
  const double w = 3.0 / view.scaleX;
  image.columnWidth = static_cast<float>(w);
  // The bearings the screen spans, from rays round its border.
  double reach = 0;
  for (int k = 0; k <= 64; ++k) {
    const double u = kWidth * k / 64.0, v = kHeight * k / 64.0;
    for (const Vec dir : {view.Ray(u, 0), view.Ray(u, kHeight), view.Ray(0, v), view.Ray(kWidth, v)}) {
      const double rel = std::remainder(std::atan2(dir.x, -dir.z) - view.yaw, 2 * kPi);
      reach = std::max(reach, std::fabs(rel));
    }
  }
  reach += extraReach;
  const int n = 2 * static_cast<int>(std::ceil(reach / w)) + 2;
  const double lowest = view.pitch - std::atan(kHeight / 2.0 / view.scaleY) * 1.3 - 0.03 - extraReach * 0.3;
  const float wf = image.columnWidth;
  image.columns.resize(static_cast<size_t>(n));
  for (double step = 1.2 / view.scaleX;; step *= 1.5) {
    MkParallelFor(n, threads, [&](int k) {
      const double bearing = ((k + 0.5) * wf - n * static_cast<double>(wf) / 2) + view.yaw;
      double stepHere = step;
      for (;;) {
        auto column = DepthColumn(s, view, bearing, lowest, stepHere);
        if (column.size() <= 255) {
          image.columns[static_cast<size_t>(k)] = std::move(column);
          break;
        }
        stepHere *= 1.5;
      }
    });
    size_t total = 0;
    for (const auto& c : image.columns) total += c.size();
    if (total <= 65000) break;
  }
  return image;
}

}  // namespace

namespace {

// Where a pixel of a frame twice the size falls in the half frame: between two samples, the
// second one's weight in quarters. Pixel centres, (x + 0.5) / 2 - 0.5, fall on quarters, so a
// full pixel is its four nearest half pixels in sixteenths, rounded half up: whole numbers give
// the bilinear blend exactly.
struct UpscaleTap {
  int at0, at1, weight;
};
void UpscaleTaps(int full, int half, std::vector<UpscaleTap>* taps) {
  taps->resize(static_cast<size_t>(full));
  for (int x = 0; x < full; ++x) {
    const int quarters = std::clamp(2 * x - 1, 0, 4 * (half - 1));
    const int at0 = quarters / 4;
    (*taps)[static_cast<size_t>(x)] = {at0, std::min(at0 + 1, half - 1), quarters % 4};
  }
}

// The picture of a view into `image` and, when `skyMask` is not null, which of its pixels are
// sky. With `step` 2 a ray is cast through the middle of each block of 2 x 2 pixels only, and
// the picture filled in between them (a modest view at a quarter of the cost); the sky mask
// takes each block's answer. The buffers given are reused: a photograph's pictures are large,
// and fresh ones cost the sanitised build's allocator a mapping and a page fault per page.
void RenderImage(const MkHoleScene& s, const View& view, int threads, MkImage* image,
                 std::vector<uint8_t>* skyMask, int step = 1) {
  if (step == 2) {
    View half = view;
    half.width = view.width / 2;
    half.height = view.height / 2;
    half.originX = view.originX / 2.0;
    half.originY = view.originY / 2.0;
    half.scaleX = view.scaleX / 2.0;
    half.scaleY = view.scaleY / 2.0;
    thread_local std::vector<uint8_t> halfSky;
    thread_local MkImage small;
    RenderImage(s, half, threads, &small, skyMask != nullptr ? &halfSky : nullptr);
    SizeImage(image, view.width, view.height);
    if (skyMask != nullptr) skyMask->assign(static_cast<size_t>(view.width) * view.height, 0);
    thread_local std::vector<UpscaleTap> across, down;
    UpscaleTaps(view.width, small.width, &across);
    UpscaleTaps(view.height, small.height, &down);
    for (int y = 0; y < view.height; ++y) {
      const UpscaleTap& ty = down[static_cast<size_t>(y)];
      const uint8_t* row0 = small.At(0, ty.at0);
      const uint8_t* row1 = small.At(0, ty.at1);
      uint8_t* out = image->At(0, y);
      for (int x = 0; x < view.width; ++x) {
        const UpscaleTap& tx = across[static_cast<size_t>(x)];
        const uint8_t* a = row0 + tx.at0 * 4;
        const uint8_t* b = row0 + tx.at1 * 4;
        const uint8_t* c = row1 + tx.at0 * 4;
        const uint8_t* d = row1 + tx.at1 * 4;
        for (int k = 0; k < 3; ++k) {
          const int top = a[k] * (4 - tx.weight) + b[k] * tx.weight;
          const int bottom = c[k] * (4 - tx.weight) + d[k] * tx.weight;
          out[x * 4 + k] = static_cast<uint8_t>((top * (4 - ty.weight) + bottom * ty.weight + 8) >> 4);
        }
        out[x * 4 + 3] = 255;
        if (skyMask != nullptr) {
          (*skyMask)[static_cast<size_t>(y) * view.width + x] = halfSky[static_cast<size_t>(y / 2) * small.width + x / 2];
        }
      }
    }
    return;
  }
  const int kWidth = view.width, kHeight = view.height;
  SizeImage(image, kWidth, kHeight);
  if (skyMask != nullptr) skyMask->assign(static_cast<size_t>(kWidth) * kHeight, 0);
  std::vector<ScreenBox> boxes;
  std::vector<std::vector<int>> rows(kHeight);
  for (size_t i = 0; i < s.trees.size(); ++i) {
    const ScreenBox b = TreeBox(s.trees[i], view);
    boxes.push_back(b);
    if (b.x1 < 0 || b.x0 >= kWidth || b.y1 < 0 || b.y0 >= kHeight) continue;
    for (int y = std::max(0, b.y0); y <= std::min(kHeight - 1, b.y1); ++y) rows[static_cast<size_t>(y)].push_back(static_cast<int>(i));
  }
  const Vec eye = view.eye;
  MkParallelFor(kWidth, threads, [&](int px) MK_HOT {
    double reached = 0.3;  // horizontal metres of this column known to be clear of the ground
    bool skyAbove = false;
    for (int py = kHeight - 1; py >= 0; --py) {
      const Vec dir = view.Ray(px + 0.5, py + 0.5);
      const double horiz = std::max(1e-6, Hypot(dir.x, dir.z));
      double best = 1e300;
      const Tree* hitTree = nullptr;
      bool trunk = false;
      int lobe = 0;
      for (int i : rows[static_cast<size_t>(py)]) {
        const ScreenBox& b = boxes[static_cast<size_t>(i)];
        if (px < b.x0 || px > b.x1) continue;
        const Tree& t = s.trees[static_cast<size_t>(i)];
        // A ray that passes the ball round the crown meets none of its lobes: most rays in a
        // crown's box on the screen pass it by.
        const Vec o = eye - t.centre;
        const double along = Dot(o, dir);
        if (along * along - (Dot(o, o) - t.bound * t.bound) >= 0) {
          int l = 0;
          const double c = HitCrown(t, eye, dir, &l);
          if (c > 0 && c < best) {
            best = c;
            hitTree = &t;
            trunk = false;
            lobe = l;
          }
        }
        const double k = HitTrunk(t, eye, dir);
        if (k > 0 && k < best) {
          best = k;
          hitTree = &t;
          trunk = true;
        }
      }
      double ground = 0;
      bool hitGround = false;
      if (!skyAbove) {
        const double start = std::min(reached / horiz, kFar);
        hitGround = MarchGround(s, eye, dir, start, std::min(best, kFar), &ground);
        if (hitGround) {
          reached = std::max(reached, ground * horiz * 0.995);
        } else if (hitTree) {
          reached = std::max(reached, best * horiz * 0.995);
        } else {
          skyAbove = true;
        }
      }
      Colour c;
      if (hitGround) {
        c = ShadeGround(s, eye, dir, ground);
      } else if (hitTree) {
        c = trunk ? ShadeTrunk(*hitTree, eye, dir, best) : ShadeCrown(*hitTree, lobe, eye, dir, best);
      } else {
        c = SkyColour(dir);
        if (skyMask != nullptr) (*skyMask)[static_cast<size_t>(py) * kWidth + px] = 1;
      }
      image->Set(px, py, ToByte(c.r), ToByte(c.g), ToByte(c.b));
    }
  });
}

}  // namespace

namespace {

// A photograph into `photo`, whose buffers are reused.
void RenderPhotoInto(const MkHoleScene& s, const MkRenderCamera& camera, int threads, MkPhoto* photo) {
  const View view(camera);
  photo->modest = camera.modest;
  RenderImage(s, view, threads, &photo->image, &photo->sky, camera.modest ? 2 : 1);
  photo->depth = BuildDepth(s, view, camera, threads);
}

}  // namespace

MkPhoto MkRenderPhoto(const MkHoleScene& s, const MkRenderCamera& camera, int threads) {
  MkPhoto photo;
  RenderPhotoInto(s, camera, threads, &photo);
  return photo;
}

MkImage MkRenderView(const MkHoleScene& s, const MkRenderCamera& camera, int width, int height,
                     int threads) {
  MkImage image;
  RenderImage(s, View(camera, width, height), threads, &image, nullptr);
  return image;
}

MkDepthImage MkRenderPanDepth(const MkHoleScene& s, const MkRenderCamera& camera, int width, int height,
                              double extraReach, int threads) {
  return BuildDepth(s, View(camera, width, height), camera, threads, extraReach);
}

bool MkSceneSeesPoint(const MkHoleScene& s, const MkRenderCamera& camera, double x, double y,
                      double z) {
  const View view(camera);
  const Vec d = Vec{x, y, z} - view.eye;
  const double length = std::sqrt(Dot(d, d));
  if (length < 0.5) return true;
  const Vec dir = d * (1.0 / length);
  const double end = length - 0.05;
  for (const Tree& t : s.trees) {
    const double c = HitCrown(t, view.eye, dir);
    if (c > 0 && c < end) return false;
    const double k = HitTrunk(t, view.eye, dir);
    if (k > 0 && k < end) return false;
  }
  double hit = 0;
  return !MarchGround(s, view.eye, dir, 0.3, end, &hit);
}

// ---- files ---------------------------------------------------------------------------------

namespace {

std::vector<uint8_t> EncodeJpeg(const MkImage& image, int quality) {
  thread_local std::vector<uint8_t> rgb;  // kept from photograph to photograph
  rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
  for (size_t i = 0, n = static_cast<size_t>(image.width) * image.height; i < n; ++i) {
    rgb[i * 3] = image.rgba[i * 4];
    rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
  }
  std::vector<uint8_t> out;
  if (!MkEncodeJpeg(rgb.data(), image.width, image.height, quality, &out)) out.clear();
  return out;
}

struct KeyHash {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  void Num(double v) { Bytes(&v, sizeof v); }
  void Int(int64_t v) { Bytes(&v, sizeof v); }
};

std::string HoleKey(const MkHoleModel& hole, const std::vector<MkRenderCamera>& cameras) {
  KeyHash k;
  k.Int(kRenderVersion);
  k.Bytes(MKDATA_SOURCE_HASH, sizeof MKDATA_SOURCE_HASH);
  k.Int(hole.number);
  k.Num(hole.baseHeight);
  k.Num(hole.slopeX);
  k.Num(hole.slopeZ);
  for (const auto& h : hole.hills) {
    k.Num(h.x);
    k.Num(h.z);
    k.Num(h.radius);
    k.Num(h.height);
  }
  for (const auto& w : hole.water) {
    k.Num(w.centre.x);
    k.Num(w.centre.z);
    k.Num(w.radiusX);
    k.Num(w.radiusZ);
    k.Num(w.angle);
    k.Num(w.level);
  }
  k.Num(hole.green.centre.x);
  k.Num(hole.green.centre.z);
  k.Num(hole.green.radiusX);
  k.Num(hole.green.radiusZ);
  k.Num(hole.green.angle);
  k.Num(hole.green.tiltX);
  k.Num(hole.green.tiltZ);
  for (const auto& t : hole.tees) {
    k.Num(t.x);
    k.Num(t.z);
  }
  k.Num(hole.extent.minX);
  k.Num(hole.extent.maxX);
  k.Num(hole.extent.minZ);
  k.Num(hole.extent.maxZ);
  for (const auto& p : hole.centreLine) {
    k.Num(p.x);
    k.Num(p.z);
  }
  for (const auto& a : hole.areas) {
    k.Int(a.surface);
    for (const auto& p : a.outline) {
      k.Num(p.x);
      k.Num(p.z);
    }
  }
  for (const auto& o : hole.objects) {
    k.Int(static_cast<int>(o.kind));
    k.Num(o.at.x);
    k.Num(o.at.z);
    k.Num(o.baseY);
    k.Num(o.height);
    k.Num(o.crownRadius);
    k.Num(o.trunkRadius);
    k.Num(o.trunkHeight);
  }
  for (const auto& c : cameras) {
    const auto record = MkEncodeCameraRecord(c);
    k.Int(c.photoNumber);
    k.Int(c.modest ? 1 : 0);
    k.Bytes(record.data(), record.size());
  }
  char text[64];
  std::snprintf(text, sizeof text, "render %d %016llx\n", kRenderVersion,
                static_cast<unsigned long long>(k.h));
  return text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

int ThreadCount(int asked) { return asked > 0 ? asked : MkWorkerCount(); }

}  // namespace

MkPhotoFiles MkEncodePhoto(const MkPhoto& photo) {
  MkPhotoFiles files;
  files.jpeg = EncodeJpeg(photo.image, photo.modest ? kModestQuality : kQuality);
  files.sky = MkEncodeSkyMask(photo.sky);
  files.depth = MkEncodeDepthImage(photo.depth);
  return files;
}

namespace {

// Renders (unless the key is unchanged) and, when asked, writes one hole.
bool RenderHole(const std::string& start, const MkHoleModel& hole, int courseNumber, int threads,
                bool write, bool* rendered) {
  *rendered = false;
  char hh[8];
  std::snprintf(hh, sizeof hh, "%02d", hole.number);
  char number[8];
  std::snprintf(number, sizeof number, "%02d", courseNumber);
  const std::string dir = start + "/cd/TEEMARK/course" + number + "/HOLE" + hh;
  const std::string index = dir + "/HOLE" + hh + ".IND";
  const std::string data = dir + "/HOLE" + hh + ".CMP";
  const std::string keyPath = dir + "/HOLE" + hh + ".KEY";
  const std::vector<MkRenderCamera> cameras = MkPlaceCameras(hole);
  const std::string key = HoleKey(hole, cameras);
  if (write && Exists(index) && Exists(data) && ReadText(keyPath) == key) return true;
  *rendered = true;
  const auto scene = MkBuildHoleScene(hole, threads);
  // Whole photographs to each thread: a hole has dozens, and coding them runs in parallel too.
  std::vector<MkPhotoFiles> files(cameras.size());
  MkParallelFor(static_cast<int>(cameras.size()), threads, [&](int i) {
    thread_local MkPhoto photo;  // its buffers kept from photograph to photograph
    RenderPhotoInto(*scene, cameras[static_cast<size_t>(i)], 1, &photo);
    files[static_cast<size_t>(i)] = MkEncodePhoto(photo);
  });
  std::vector<MkCrushMember> members;
  for (size_t i = 0; i < cameras.size(); ++i) {
    const MkRenderCamera& camera = cameras[i];
    if (files[i].depth.empty() || files[i].jpeg.empty()) {
      std::fprintf(stderr, "mkdata: the photograph of hole %d photo %d cannot be coded\n",
                   hole.number, camera.photoNumber);
      return false;
    }
    char base[16];
    std::snprintf(base, sizeof base, "%s%04d", hh, camera.photoNumber);
    members.push_back({std::string(base) + ".JPG", std::move(files[i].jpeg)});
    members.push_back({std::string(base) + ".SKY", std::move(files[i].sky)});
    members.push_back({std::string(base) + ".ZB", std::move(files[i].depth)});
  }
  if (!write) return true;
  MkCrushFiles crush;
  if (!MkBuildCrushByName(members, &crush) || !MkWriteCrushFiles(index, data, crush) ||
      !MkWriteBytes(keyPath, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()),
                                                      key.size()))) {
    std::fprintf(stderr, "mkdata: cannot write the photographs of hole %d in %s\n", hole.number,
                 dir.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string MkHoleRenderKey(const MkHoleModel& hole) { return HoleKey(hole, MkPlaceCameras(hole)); }

bool MkRenderHole(const std::string& start, const MkHoleModel& hole, int courseNumber, int threads,
                  bool* rendered) {
  return RenderHole(start, hole, courseNumber, ThreadCount(threads), true, rendered);
}

bool MkRenderCourseWith(const std::string& start, int threads, bool write) {
  threads = ThreadCount(threads);
  const MkCourseModel& course = MkGetDemoCourse();
  // The holes side by side, each on one thread: building a hole's scene and coding its
  // photographs are serial, so holes in parallel keep the cores busier than threads inside one
  // hole do.
  // The holes with the most photographs first, so that the last to finish is a short one.
  std::vector<size_t> order(course.holes.size()), photos(course.holes.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i, photos[i] = MkPlaceCameras(course.holes[i]).size();
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return photos[a] > photos[b]; });
  std::atomic<bool> ok{true};
  MkParallelFor(static_cast<int>(order.size()), threads, [&](int k) {
    bool rendered = false;
    if (ok && !RenderHole(start, course.holes[order[static_cast<size_t>(k)]], course.number, 1, write, &rendered)) {
      ok = false;
    }
  });
  return ok;
}

bool MkRenderCourse(const std::string& startFolder) {
  return MkRenderCourseWith(startFolder, 0, true);
}

// ---- cloud pictures --------------------------------------------------------------------------

bool MkWriteCloudPictures(const std::string& dataFolder) {
  constexpr int kW = 128, kH = 64;
  // Palette index = opacity level (0..31) x 8 + shade (0..7); the entry holds the opacity
  // (0..63) and the brightness (0..63), each times 4 for the 6-bit palette reader.
  std::vector<uint8_t> palette(768, 0);
  for (int i = 0; i < 256; ++i) {
    const int a = (i >> 3) * 63 / 31;
    const int v = 63 - (i & 7) * 4;
    palette[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(a * 4);
    palette[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>(v * 4);
  }
  for (int n = 0; n < 10; ++n) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kW) * kH, 0);
    // A cluster of soft puffs, flatter at the bottom, frayed by noise.
    struct Puff {
      double x, y, r;
    };
    std::vector<Puff> puffs;
    const int count = 4 + n % 4;
    for (int k = 0; k < count; ++k) {
      const double t = (k + 0.5) / count;
      puffs.push_back({22 + t * 84 + (Hash(n, k, 1) - 0.5) * 14, 36 - (Hash(n, k, 2)) * 10,
                       11 + Hash(n, k, 3) * 10});
    }
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        double field = 0;
        for (const Puff& p : puffs) {
          const double dx = (x - p.x) / p.r, dy = (y - p.y) / (p.r * (y > p.y ? 0.55 : 1.0));
          field += std::exp(-(dx * dx + dy * dy) * 1.3);
        }
        field *= 0.7 + 0.6 * Fbm2(x / 9.0 + n * 5.0, y / 9.0, 3, n);
        const double edge = Smooth(std::min({x, kW - 1 - x, y, kH - 1 - y}) / 8.0);
        const double a = Clamp01((field - 0.35) * 1.6) * edge;
        const int level = static_cast<int>(std::lround(a * 31));
        const double dark = Clamp01((y - 24) / 40.0) * 0.8 + (1 - Clamp01(field)) * 0.2;
        const int shade = std::clamp(static_cast<int>(dark * 8), 0, 7);
        pixels[static_cast<size_t>(y) * kW + x] = level == 0 ? 0 : static_cast<uint8_t>(level * 8 + shade);
      }
    }
    const std::vector<uint8_t> file = MkEncodePcx(kW, kH, pixels, palette);
    if (!MkWriteBytes(dataFolder + "/Cld" + std::to_string(n) + ".PCX", file)) return false;
  }
  return true;
}
