// The ball against the solids and the depth masks, on the demo course's hole 4 (trees, bushes,
// furniture). Targets: ColTestBallPath under 2 us a call; a 6 x 6 ring mask moved one column
// under 20 us; a 100 x 150 mask in mode 3 under 2 ms. (A driver flight with the hole's solids,
// under 1 ms, is bench_flight's BM_DriverFlightOnDemoHole.)
// Each prints its time as a ratio of its target ("of_target", below 1 is within it); the ring
// mask also prints its cost against working the same rectangle out cold.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "../tools/flightlab/flightworld.h"
#include "course/camera.h"
#include "course/collide.h"
#include "sim/flightsolids.h"
#include "course/depthmask.h"
#include "course/viewsolids.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"
#include "support/cpuclock.h"

namespace {

constexpr int kHole = 4;

benchmark::Counter OfTarget(double seconds) {
  return benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate |
                                         benchmark::Counter::kInvert);
}

const MkHoleModel& World() {
  static const MkHoleModel* hole = nullptr;
  if (hole == nullptr) {
    FlwStart();
    MatchResetSettings();
    WndSetActive(0);
    hole = &FlwUseDemoHole(kHole);
    BflSetGroundTables();
  }
  return *hole;
}

const MkObject& FirstTree(const MkHoleModel& hole) {
  for (const MkObject& o : hole.objects) {
    if (o.kind == MkObjectKind::kTree && o.trunkHeight >= 2.0) return o;
  }
  return hole.objects.front();
}

// The steps of the hole's tee shot, and of a low shot into a tree: what the flight hands over.
std::vector<std::pair<WorldPos, WorldPos>> Steps(const MkHoleModel& hole) {
  std::vector<std::pair<WorldPos, WorldPos>> steps;
  const MkObject& tree = FirstTree(hole);
  const double dx = tree.at.x - hole.pin.x, dz = tree.at.z - hole.pin.z;
  const double length = std::hypot(dx, dz);
  for (const WorldPos start : {FlwAt(hole.tees[3].x, hole.tees[3].z),
                               FlwAt(tree.at.x + 6 * dx / length, tree.at.z + 6 * dz / length)}) {
    BflSetBallStart(&start);
    const f64 aim = std::atan2(hole.pin.x - start.x / 65536.0, -(hole.pin.z - start.z / 65536.0));
    BflLaunchBall(0, 1.0, 0, 0, aim, 1);
    while (BflStep(0) == 0) {
    }
    WorldPos p = start;
    const BflFlightTrack& track = BflGetTrack();
    for (u16 i = 0; i < track.computedSteps; ++i) {
      WorldPos q = p;
      q.x += 8 * track.steps[i].dx;
      q.y += 8 * track.steps[i].dy;
      q.z += 8 * track.steps[i].dz;
      steps.emplace_back(p, q);
      p = q;
    }
  }
  return steps;
}

void BM_TestBallPath(benchmark::State& state) {
  const MkHoleModel& hole = World();
  const auto steps = Steps(hole);
  size_t i = 0;
  for (auto _ : state) {
    WorldPos a = steps[i].first, b = steps[i].second;
    f64 velocity[3] = {0, -10, -40}, spin[3] = {0, 0, 0};
    benchmark::DoNotOptimize(ColTestBallPath(&a, &b, spin, velocity));
    i = (i + 1) % steps.size();
  }
  state.counters["steps"] = static_cast<double>(steps.size());
  state.counters["of_target"] = OfTarget(2e-6);
}
BENCHMARK(BM_TestBallPath);

// A camera 15 m from the tree at 1.6 m, looking at its trunk; the view list built.
CamScreenPoint LookAtTree() {
  const MkHoleModel& hole = World();
  const MkObject& tree = FirstTree(hole);
  CamInit();
  const WorldPos eye{static_cast<Fixed>((tree.at.x + 15) * 65536.0),
                     static_cast<Fixed>((tree.baseY + 1.6) * 65536.0),
                     static_cast<Fixed>(tree.at.z * 65536.0)};
  const WorldPos target{static_cast<Fixed>(tree.at.x * 65536.0),
                        static_cast<Fixed>((tree.baseY + tree.height / 2) * 65536.0),
                        static_cast<Fixed>(tree.at.z * 65536.0)};
  CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
  ColBuildViewSolids(0);
  CamScreenPoint centre;
  CamProjectPoint(&target, &centre, 0);
  return centre;
}

MemHandle Mask(u32 size) {
  MemHandle mask = 0;
  u8* bytes = nullptr;
  MemAllocateMemory(size, &mask, &bytes, MID_PHOTO, 0);
  return mask;
}

// Behind the tree: 25 m away.
constexpr f64 kDepth = -25.0 * 65536.0;

void BM_RingMaskMovedOneColumn(benchmark::State& state) {
  const CamScreenPoint c = LookAtTree();
  MemHandle mask = Mask(36);
  i16 x = static_cast<i16>(c.x - 3);
  const i16 y = static_cast<i16>(c.y - 3);
  // Cold: the same rectangle worked out whole each time.
  const int coldRuns = 2000;
  const auto t0 = benchsupport::CpuClock::now();
  for (int k = 0; k < coldRuns; ++k) {
    i16 r[4] = {x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5)};
    benchmark::DoNotOptimize(ColBuildDepthMask(mask, r, kDepth, 0, 3));
  }
  const double cold = std::chrono::duration<double>(benchsupport::CpuClock::now() - t0).count() / coldRuns;
  i16 step = 1;
  for (auto _ : state) {
    i16 r[4] = {x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5)};
    benchmark::DoNotOptimize(ColBuildDepthMask(mask, r, kDepth, 0, 1));
    x = static_cast<i16>(x + step);
    step = static_cast<i16>(-step);  // back and forth: one new column each call
  }
  state.counters["columns"] = ColGetMaskColumnsComputed();
  state.counters["cold_us"] = cold * 1e6;
  state.counters["cached_to_cold"] =
      benchmark::Counter(cold, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["of_target"] = OfTarget(20e-6);
  MemFreeMemory(&mask);
}
BENCHMARK(BM_RingMaskMovedOneColumn);

void BM_LargeMaskMode3(benchmark::State& state) {
  const CamScreenPoint c = LookAtTree();
  MemHandle mask = Mask(100 * 150);
  for (auto _ : state) {
    i16 r[4] = {static_cast<i16>(c.x - 50), static_cast<i16>(c.y - 75), static_cast<i16>(c.x + 49),
                static_cast<i16>(c.y + 74)};
    benchmark::DoNotOptimize(ColBuildDepthMask(mask, r, kDepth, 0, 3));
  }
  state.counters["of_target"] = OfTarget(2e-3);
  MemFreeMemory(&mask);
}
BENCHMARK(BM_LargeMaskMode3)->Unit(benchmark::kMicrosecond);

}  // namespace
