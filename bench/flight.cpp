// One full driver flight from the launch to rest, on level fairway and on a demo hole with its
// solids: the target is under 1 ms on one core (the shot simulation of the computer golfers
// flies many of them per decision). Each runs in turns with a plain point-mass flight of the same
// number of steps (support/plainflight.h, support/paired.h): "vs_plain_flight" is its time over
// that loop's, "of_budget" its fastest time over 1 ms, "steps" the flight's steps.
#include <benchmark/benchmark.h>

#include "../tools/flightlab/flightworld.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"
#include "support/paired.h"
#include "support/plainflight.h"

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

// Flies the driver from `start` along `aim` to rest; the steps it took.
u32 Fly(const WorldPos& start, f64 aim) {
  BflSetBallStart(&start);
  BflLaunchBall(0, 1.0, 0.0, 0.0, aim, 1);
  while (BflStep(0) == 0) {
  }
  return BflGetComputedSteps();
}

void Measure(benchmark::State& state, const WorldPos& start, f64 aim) {
  const u32 steps = Fly(start, aim);
  benchsupport::Paired(
      state, "vs_plain_flight", [&] { benchmark::DoNotOptimize(Fly(start, aim)); },
      benchsupport::PlainFlight{static_cast<int>(steps)}, {.budgetSeconds = 1e-3});
  state.counters["steps"] = steps;
}

void BM_DriverFlightToRest(benchmark::State& state) {
  SetUpWorld();
  Measure(state, FlwAt(0, 0), 0.0);
}
BENCHMARK(BM_DriverFlightToRest)->Unit(benchmark::kMicrosecond);

// With the hole's solids (trees, furniture, water) in every step.
void BM_DriverFlightOnDemoHole(benchmark::State& state) {
  SetUpWorld();
  const MkHoleModel& hole = FlwUseDemoHole(15);
  BflSetGroundTables();
  const WorldPos tee = FlwAt(hole.tees[3].x, hole.tees[3].z);
  Measure(state, tee, std::atan2(hole.pin.x - tee.x / 65536.0, -(hole.pin.z - tee.z / 65536.0)));
}
BENCHMARK(BM_DriverFlightOnDemoHole)->Unit(benchmark::kMicrosecond);

}  // namespace
