// Ground height and surface code at a million random points of a demo hole: each must answer
// them all in under 0.2 s on one core. A call answers a tenth of them (100,000 points, the next
// tenth each time) and runs in turns (support/paired.h) with a plain grid of the same ground
// asked at the same points: heights sampled every 2 m over the hole's extent and interpolated
// bilinearly ("vs_plain_grid"), surface codes every metre looked up in the cell
// ("vs_plain_raster"). "of_budget" is the fastest call over its share of the budget (20 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "course/borders.h"
#include "core/memory.h"
#include "course/landscape.h"
#include "coursemodel.h"
#include "terrainfiles.h"
#include "support/paired.h"

namespace {

constexpr int kPoints = 1000000;
constexpr int kPointsACall = kPoints / 10;

const MkHoleModel& Hole() { return MkGetDemoCourse().holes[4]; }

std::vector<WorldPos> RandomPoints() {
  const MkExtent& e = Hole().extent;
  std::mt19937 random(2024);
  std::uniform_real_distribution<double> ux(e.minX, e.maxX), uz(e.minZ, e.maxZ);
  std::vector<WorldPos> points(kPoints);
  for (WorldPos& p : points) {
    p.x = static_cast<Fixed>(std::lround(ux(random) * 65536));
    p.z = static_cast<Fixed>(std::lround(uz(random) * 65536));
  }
  return points;
}

// A plain grid of values over the hole's extent, every `spacing` metres.
template <typename T>
struct PlainGrid {
  double minX, minZ, spacing;
  int columns, rows;
  std::vector<T> values;
  template <typename Value>
  PlainGrid(double metres, Value value) : spacing(metres) {
    const MkExtent& e = Hole().extent;
    minX = e.minX;
    minZ = e.minZ;
    columns = static_cast<int>((e.maxX - e.minX) / spacing) + 2;
    rows = static_cast<int>((e.maxZ - e.minZ) / spacing) + 2;
    values.resize(static_cast<size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) values[static_cast<size_t>(r) * columns + c] = value(minX + c * spacing, minZ + r * spacing);
    }
  }
};

// Calls over the million points a tenth at a time.
struct Tenths {
  const std::vector<WorldPos>* points;
  size_t next = 0;
  std::span<const WorldPos> Next() {
    const std::span<const WorldPos> part(points->data() + next, kPointsACall);
    next = (next + kPointsACall) % points->size();
    return part;
  }
};

void GroundHeight(benchmark::State& state) {
  SplBuildCurveTable();
  SplUseLandscape(MkEncodeLandscape(MkBuildLandscape(Hole())), "HOLE05.LND");
  const std::vector<WorldPos> points = RandomPoints();
  const PlainGrid<float> grid(2.0, [](double x, double z) { return static_cast<float>(Hole().HeightAt(x, z)); });
  Tenths ours{&points}, plain{&points};
  benchsupport::Paired(
      state, "vs_plain_grid",
      [&] {
        i64 sum = 0;
        for (const WorldPos& p : ours.Next()) sum += SplGetGroundHeight(&p);
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        double sum = 0;
        for (const WorldPos& p : plain.Next()) {
          const double gx = (p.x / 65536.0 - grid.minX) / grid.spacing, gz = (p.z / 65536.0 - grid.minZ) / grid.spacing;
          const int c = std::clamp(static_cast<int>(gx), 0, grid.columns - 2), r = std::clamp(static_cast<int>(gz), 0, grid.rows - 2);
          const double fx = gx - c, fz = gz - r;
          const float* v = grid.values.data() + static_cast<size_t>(r) * grid.columns + c;
          sum += (v[0] * (1 - fx) + v[1] * fx) * (1 - fz) + (v[grid.columns] * (1 - fx) + v[grid.columns + 1] * fx) * fz;
        }
        benchmark::DoNotOptimize(sum);
      },
      {.budgetSeconds = 0.02});
}
BENCHMARK(GroundHeight)->Unit(benchmark::kMillisecond);

void SurfaceCode(benchmark::State& state) {
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  const std::vector<uint8_t> file = MkEncodeBorders(MkBuildBorders(Hole()), 2.0);
  const std::string name = "/tmp/teemark-bench-" + std::to_string(getpid()) + ".br2";
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  BorderLoadFile(name.c_str(), 0);
  std::remove(name.c_str());
  const std::vector<WorldPos> points = RandomPoints();
  const PlainGrid<u16> raster(1.0, [](double x, double z) { return Hole().SurfaceAt(x, z); });
  Tenths ours{&points}, plain{&points};
  benchsupport::Paired(
      state, "vs_plain_raster",
      [&] {
        u32 sum = 0;
        for (const WorldPos& p : ours.Next()) sum += BorderGetSurfaceCode(&p);
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        u32 sum = 0;
        for (const WorldPos& p : plain.Next()) {
          const int c = std::clamp(static_cast<int>((p.x / 65536.0 - raster.minX) / raster.spacing), 0, raster.columns - 1);
          const int r = std::clamp(static_cast<int>((p.z / 65536.0 - raster.minZ) / raster.spacing), 0, raster.rows - 1);
          sum += raster.values[static_cast<size_t>(r) * raster.columns + c];
        }
        benchmark::DoNotOptimize(sum);
      },
      {.budgetSeconds = 0.02});
  BorderFreeHoleData();
}
BENCHMARK(SurfaceCode)->Unit(benchmark::kMillisecond);

}  // namespace
