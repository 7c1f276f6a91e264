// A computer golfer's planned shot through the swing's set-up and corrections: the planner
// converts hundreds of candidate plans per decision, so one conversion must stay under 5 us.
// The ratio printed is the time of one conversion to that budget (below 1 is within it).
#include <benchmark/benchmark.h>

#include "../tools/flightlab/swinglab.h"
#include "core/bytes.h"
#include "play/player.h"
#include "sim/swing.h"

namespace {

void SetUpWorld() {
  static bool done = false;
  if (done) return;
  done = true;
  FlwStart();
  FlwLoadDemoGroundEffects();
  MatchResetSettings();
  FlwUseFlat();
  PlrResetAll();
  PlayerRecord r;
  PlrSetDefaultDetails(&r);
  r.details.type = kPlrTypeComputer;
  PlrAiRecord ai{};
  u16 slot = kPlrFirstFreeSlot;
  PlrAddPlayer(&r, &ai, &slot);
  PlrSelectPlayer(slot);
  PlrSetLie(0x8104);
}

void BM_SetupAIShot(benchmark::State& state) {
  SetUpWorld();
  MouShotPlan plan{};
  plan[kMouPlanClub] = 11;
  WriteLeF64(plan.data() + kMouPlanSpeed, 0.9);
  WriteLeF64(plan.data() + kMouPlanSlice, 0.05);
  WriteLeF64(plan.data() + kMouPlanBearing, 0.2);
  const WorldPos ball = FlwAt(10.0, -120.0);
  WriteLeI32(plan.data() + kMouPlanBall, ball.x);
  WriteLeI32(plan.data() + kMouPlanBall + 4, ball.y);
  WriteLeI32(plan.data() + kMouPlanBall + 8, ball.z);
  MouShotPlan out{};
  for (auto _ : state) {
    MouSetupAIShot(plan, &out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["ratio_to_5us"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 5e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetupAIShot)->Unit(benchmark::kMicrosecond);

}  // namespace
