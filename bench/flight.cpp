// One full driver flight from the launch to rest, on level fairway: the target is under 1 ms
// on one core (the shot simulation of the computer golfers flies many of them per decision).
#include <benchmark/benchmark.h>

#include "../tools/flightlab/flightworld.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"

namespace {

void SetUpWorld() {
  static bool done = false;
  if (done) return;
  done = true;
  FlwStart();
  MatchResetSettings();
  WndSetActive(0);
  FlwUseFlat();
  BflSetGroundTables();
}

void BM_DriverFlightToRest(benchmark::State& state) {
  SetUpWorld();
  const WorldPos origin = FlwAt(0, 0);
  u32 steps = 0;
  for (auto _ : state) {
    BflSetBallStart(&origin);
    BflLaunchBall(0, 1.0, 0.0, 0.0, 0.0, 1);
    while (BflStep(0) == 0) {
    }
    steps = BflGetComputedSteps();
    benchmark::DoNotOptimize(steps);
  }
  state.counters["steps"] = steps;
}
BENCHMARK(BM_DriverFlightToRest)->Unit(benchmark::kMicrosecond);

void BM_DriverFlightOnDemoHole(benchmark::State& state) {
  SetUpWorld();
  const MkHoleModel& hole = FlwUseDemoHole(15);
  BflSetGroundTables();
  const WorldPos tee = FlwAt(hole.tees[3].x, hole.tees[3].z);
  const f64 aim = std::atan2(hole.pin.x - tee.x / 65536.0, -(hole.pin.z - tee.z / 65536.0));
  for (auto _ : state) {
    BflSetBallStart(&tee);
    BflLaunchBall(0, 1.0, 0.0, 0.0, aim, 1);
    while (BflStep(0) == 0) {
    }
    benchmark::DoNotOptimize(BflGetComputedSteps());
  }
  // With the hole's solids (trees, furniture, water) in every step: its time over the 1 ms target.
  state.counters["of_target"] = benchmark::Counter(
      1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DriverFlightOnDemoHole)->Unit(benchmark::kMicrosecond);

}  // namespace
