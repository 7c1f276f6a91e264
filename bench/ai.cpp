// A computer golfer's decision: every candidate is flown through the ball flight, so a decision
// must stay well under 50 ms on one core. Three decisions of the demo course: a par 5's tee shot,
// an approach to the green and a putt, and the slowest decision ailab met over ten seeded rounds
// (hole 6's tee shot, 54.5 ms of CPU when it was found). The ratio printed is one decision's time to 50 ms (below
// 1 is within it); the counters show how many flights and integration steps a decision takes.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../tools/ailab/aiworld.h"

namespace {

constexpr f64 kM = 65536.0;

void SetUpWorld() {
  static bool done = false;
  if (done) return;
  done = true;
  AiwStart(TEEMARK_DATA_DIR);
  AiwAddGolfer(AiwAttributes(0.8f));
}

// A hole of the demo course (hole 4 is a par 5) with the ball at a fraction of the way from the
// back tee to the pin (1.0 a few metres short of it, on the green).
WorldPos BallOn(u16 number, f64 fraction) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[number - 1];
  const f64 x = hole.tees[3].x + (hole.pin.x - hole.tees[3].x) * fraction;
  const f64 z = hole.tees[3].z + (hole.pin.z - hole.tees[3].z) * fraction;
  return FlwAt(x, z);
}

void Decide(benchmark::State& state, u16 number, f64 fraction, f64 metresShort) {
  SetUpWorld();
  FlwUseDemoHole(number);
  WorldPos ball = BallOn(number, fraction);
  if (metresShort > 0) {
    WorldPos pin;
    CrsGetPinPos(&pin);
    ball = FlwAt(pin.x / kM, pin.z / kM + metresShort);
  }
  AIResetStats();
  u32 decisions = 0;
  for (auto _ : state) {
    AiwPlaceBall(ball);
    AiwSeed(5);
    AIMainPlayerDecision();
    AIClearDecisionFlags();
    ++decisions;
  }
  state.counters["flights"] = static_cast<double>(AIGetStats().simulatedFlights) / decisions;
  state.counters["steps"] = static_cast<double>(AIGetStats().simulatedSteps) / decisions;
  state.counters["ratio_to_50ms"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 50e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TeeShotOfAPar5(benchmark::State& state) { Decide(state, 4, 0.0, 0.0); }
void BM_Approach(benchmark::State& state) { Decide(state, 4, 0.72, 0.0); }
void BM_Putt(benchmark::State& state) { Decide(state, 4, 1.0, 6.0); }
void BM_WorstOfTenRoundsHole6Tee(benchmark::State& state) { Decide(state, 6, 0.0, 0.0); }
BENCHMARK(BM_TeeShotOfAPar5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstOfTenRoundsHole6Tee)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Approach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Putt)->Unit(benchmark::kMillisecond);

}  // namespace
