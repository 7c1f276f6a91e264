// A computer golfer's planned shot through the swing's set-up and corrections: the planner
// converts hundreds of candidate plans per decision, so one conversion must stay under 5 us.
// It runs in turns with a plain conversion of the same plan (support/paired.h): its fields read
// from the bytes, the eighteen ground-effect settings the swing's set-up reads looked up by name
// in a hash table, the launch worked out from them with the same kind of arithmetic (logarithms,
// exponentials, sines) and written back, what any conversion of a plan that reads its settings
// by name pays. (A reference of a few multiplications alone ran out of step with the real code
// on a loaded machine: 7.0 idle, 9.4 loaded.) "vs_plain_plan" is its time over that;
// "of_budget" its fastest time over 5 us (below 1 is within it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <unordered_map>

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
  // The settings by name, as a plain table holds them.
  static const char* const kNames[] = {
      "LRSlope_Power1W", "LRSlope_PowerSW",  "LRSlope_Slice",     "OverswingSensitivity", "PitchBackspin",
      "Putt_SpeedFactor", "STA_Ball_AAtk_1W", "STA_Ball_Dirn_1W", "STA_Ball_Powr",        "STA_Open_AAtk",
      "STA_Open_Powr",   "STA_Open_Slice_1W", "STA_T_Offset_1W",  "SpeedFactor",          "UpSlope_Angle",
      "geFactor",        "glFactor",          "tl_minus_te"};
  std::unordered_map<const char*, i32> settings;
  for (size_t i = 0; i < std::size(kNames); ++i) settings[kNames[i]] = static_cast<i32>(90 + i);
  benchsupport::Paired(
      state, "vs_plain_plan",
      [&] {
        MouSetupAIShot(plan, &out);
        benchmark::DoNotOptimize(out);
      },
      [&] {
        MouShotPlan copy = plan;
        u8* p = copy.data();
        f64 value[std::size(kNames)];
        for (size_t i = 0; i < std::size(kNames); ++i) {
          const auto it = settings.find(kNames[i]);
          value[i] = it != settings.end() ? it->second : 0;
        }
        const f64 speed = std::min(ReadLeF64(p + kMouPlanSpeed), 1.25) * value[13] / 100;
        const f64 slice = ReadLeF64(p + kMouPlanSlice) * value[2] / 100, fade = ReadLeF64(p + kMouPlanFade);
        const f64 bearing = ReadLeF64(p + kMouPlanBearing), timing = ReadLeF64(p + kMouPlanTiming);
        const f64 height = ReadLeI32(p + kMouPlanBall + 4) / 65536.0;
        const f64 overswing = std::log(value[3] / 100.0);
        const f64 curve = (1 - std::exp(speed * std::log(0.2))) * 125;
        const f64 angle = std::atan2(height, 100.0) + p[kMouPlanClub] * 0.01 + value[14] / 1e4;
        WriteLeF64(p + kMouPlanAdjustedSpeed, speed * (1 - 0.1 * std::abs(timing)) + overswing * 1e-3);
        WriteLeF64(p + kMouPlanAdjustedSlice, slice * std::cos(angle) * (value[0] - value[1]) / 100);
        WriteLeF64(p + kMouPlanAdjustedFade, fade * std::sin(angle + 0.1) * value[10] / 100);
        WriteLeF64(p + kMouPlanBearingCopy, bearing + slice * value[7] / 1e3);
        WriteLeF64(p + kMouPlanSpin, curve * value[4] / 100);
        WriteLeF64(p + kMouPlanAngle, angle * value[5] / 100 + value[17] * 1e-4);
        plainOut = copy;
        benchmark::DoNotOptimize(plainOut);
      },
      {.budgetSeconds = 5e-6});
}
BENCHMARK(BM_SetupAIShot)->Unit(benchmark::kMicrosecond);

}  // namespace
