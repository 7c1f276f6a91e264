// Ground height and surface code at a million random points of a demo hole: each must answer
// them all in under 0.2 s on one core (one benchmark iteration is the million points).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "course/borders.h"
#include "core/memory.h"
#include "course/landscape.h"
#include "coursemodel.h"
#include "terrainfiles.h"

namespace {

constexpr int kPoints = 1000000;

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

void GroundHeight(benchmark::State& state) {
  SplBuildCurveTable();
  SplUseLandscape(MkEncodeLandscape(MkBuildLandscape(Hole())), "HOLE05.LND");
  const std::vector<WorldPos> points = RandomPoints();
  for (auto _ : state) {
    i64 sum = 0;
    for (const WorldPos& p : points) sum += SplGetGroundHeight(&p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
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
  for (auto _ : state) {
    u32 sum = 0;
    for (const WorldPos& p : points) sum += BorderGetSurfaceCode(&p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  BorderFreeHoleData();
}
BENCHMARK(SurfaceCode)->Unit(benchmark::kMillisecond);

}  // namespace
