// A computer golfer's planned shot through the swing's set-up and corrections: the planner
// converts hundreds of candidate plans per decision, so one conversion must stay under 5 us.
// It runs in turns with a plain conversion of the same plan (support/paired.h): its fields read
// from the bytes, the launch worked out with a few lines of arithmetic and written back, what
// any conversion of a plan pays. "vs_plain_plan" is its time over that; "of_budget" its fastest
// time over 5 us (below 1 is within it).
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tools/flightlab/swinglab.h"
#include "core/bytes.h"
#include "play/player.h"
#include "sim/swing.h"
#include "support/paired.h"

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
  MouShotPlan plainOut{};
  benchsupport::Paired(
      state, "vs_plain_plan",
      [&] {
        MouSetupAIShot(plan, &out);
        benchmark::DoNotOptimize(out);
      },
      [&] {
        MouShotPlan copy = plan;
        u8* p = copy.data();
        const f64 speed = std::min(ReadLeF64(p + kMouPlanSpeed), 1.25);
        const f64 slice = ReadLeF64(p + kMouPlanSlice), fade = ReadLeF64(p + kMouPlanFade);
        const f64 bearing = ReadLeF64(p + kMouPlanBearing), timing = ReadLeF64(p + kMouPlanTiming);
        const f64 height = ReadLeI32(p + kMouPlanBall + 4) / 65536.0;
        const f64 angle = std::atan2(height, 100.0) + p[kMouPlanClub] * 0.01;
        WriteLeF64(p + kMouPlanAdjustedSpeed, speed * (1 - 0.1 * std::abs(timing)));
        WriteLeF64(p + kMouPlanAdjustedSlice, slice * std::cos(angle));
        WriteLeF64(p + kMouPlanAdjustedFade, fade * std::sin(angle + 0.1));
        WriteLeF64(p + kMouPlanBearingCopy, bearing + slice * 0.05);
        WriteLeF64(p + kMouPlanSpin, 100 * speed);
        WriteLeF64(p + kMouPlanAngle, angle);
        plainOut = copy;
        benchmark::DoNotOptimize(plainOut);
      },
      {.budgetSeconds = 5e-6});
}
BENCHMARK(BM_SetupAIShot)->Unit(benchmark::kMicrosecond);

}  // namespace
