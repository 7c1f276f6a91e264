// A computer golfer's decision: every candidate is flown through the ball flight, so a decision
// must stay well under 50 ms on one core. Three decisions of the demo course (a par 5's tee
// shot, an approach to the green and a putt) and the slowest decision ailab met over its seeded
// rounds, made again from its fixture (bench/fixtures/ai_worst_decision.txt, written by
// `ailab --worst FILE`: the golfer's attributes, the hole, the ball, the shot memory and the
// draws the hole started with). Each decision runs in turns with a plain point-mass flight
// (support/plainflight.h, support/paired.h): "vs_1000_plain_steps" is one decision's CPU time
// over that of a plain flight of 1000 steps, what the decision costs in thousands of plain steps
// (its own "steps" count is the flight steps it simulated; a decision runs a second a round so
// that each run has several); "of_budget" is its fastest CPU time over 50 ms (below 1 is within
// it); "found_ms" is the CPU time ailab measured for the worst one in its round; "flights" and
// "steps" show how many flights and integration steps a decision takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../tools/ailab/aiworld.h"
#include "support/paired.h"
#include "support/plainflight.h"

namespace {

constexpr f64 kM = 65536.0;

void SetUpWorld() {
  static bool done = false;
  if (done) return;
  done = true;
  AiwStart(TEEMARK_DATA_DIR);
  AiwUseDemoCard();
}

// A hole of the demo course (hole 4 is a par 5) with the ball at a fraction of the way from the
// back tee to the pin (1.0 a few metres short of it, on the green).
WorldPos BallOn(u16 number, f64 fraction) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[number - 1];
  const f64 x = hole.tees[3].x + (hole.pin.x - hole.tees[3].x) * fraction;
  const f64 z = hole.tees[3].z + (hole.pin.z - hole.tees[3].z) * fraction;
  return FlwAt(x, z);
}

// The decision at `ball` of hole `number` by a golfer of `attributes` from tee `tee`, with the
// shot memory as given, timed in CPU time; both generators start from `random` each time.
struct Position {
  u16 hole = 4;
  int tee = 3;
  WorldPos ball{};
  AIAttributes attributes = AiwAttributes(0.8f);
  u32 random = 5;
  u32 memory[4] = {0, 0, 0, 0};
  WorldPos memoryA{}, memoryB{};
};

void Decide(benchmark::State& state, const Position& p) {
  SetUpWorld();
  PlrResetAll();
  const u16 slot = AiwAddGolfer(p.attributes);
  if (slot == kPlrNoSlot) {
    state.SkipWithError("the golfer could not be added");
    return;
  }
  PlrGetSlotRecord(slot)->tee = static_cast<i8>(p.tee);
  MatchSetOption(kMoTee, static_cast<u16>(p.tee));
  FlwUseDemoHole(p.hole);
  CrsSetCurrentHole(static_cast<u8>(p.hole));
  WndSetActive(0);
  BflSetGroundTables();
  AIResetStats();
  u32 decisions = 0;
  // A plain flight of 1000 steps as the reference.
  benchsupport::Paired(
      state, "vs_1000_plain_steps",
      benchsupport::Prepared{[&] {
                               AiwPlaceBall(p.ball);
                               AIPlrSetShotMemory(p.memory[0], p.memory[1], p.memory[2], p.memory[3],
                                                  &p.memoryA, &p.memoryB);
                               AiwSeed(p.random);
                             },
                             [&] {
                               AIMainPlayerDecision();
                               AIClearDecisionFlags();
                               ++decisions;
                             }},
      benchsupport::PlainFlight{1000}, {.budgetSeconds = 50e-3, .roundSeconds = 5e-3});
  state.counters["flights"] = static_cast<double>(AIGetStats().simulatedFlights) / decisions;
  state.counters["steps"] = static_cast<double>(AIGetStats().simulatedSteps) / decisions;
}

Position Along(u16 hole, f64 fraction, f64 metresShort) {
  SetUpWorld();
  FlwUseDemoHole(hole);
  Position p;
  p.hole = hole;
  p.ball = BallOn(hole, fraction);
  if (metresShort > 0) {
    WorldPos pin;
    CrsGetPinPos(&pin);
    p.ball = FlwAt(pin.x / kM, pin.z / kM + metresShort);
  }
  return p;
}

void BM_TeeShotOfAPar5(benchmark::State& state) { Decide(state, Along(4, 0.0, 0.0)); }
void BM_Approach(benchmark::State& state) { Decide(state, Along(4, 0.72, 0.0)); }
void BM_Putt(benchmark::State& state) { Decide(state, Along(4, 1.0, 6.0)); }

// The fixture ailab wrote; false (and `why`) when it is missing or incomplete.
bool ReadWorst(Position* p, double* foundMs, std::string* why) {
  std::ifstream in(TEEMARK_BENCH_FIXTURES "/ai_worst_decision.txt");
  if (!in) {
    *why = "bench/fixtures/ai_worst_decision.txt cannot be read";
    return false;
  }
  int seen = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    if (name == "cpu_ms") seen += static_cast<bool>(words >> *foundMs);
    if (name == "hole") seen += static_cast<bool>(words >> p->hole);
    if (name == "tee") seen += static_cast<bool>(words >> p->tee);
    if (name == "random") seen += static_cast<bool>(words >> p->random);
    if (name == "ball") seen += static_cast<bool>(words >> p->ball.x >> p->ball.y >> p->ball.z);
    if (name == "memory") seen += static_cast<bool>(words >> p->memory[0] >> p->memory[1] >> p->memory[2] >> p->memory[3]);
    if (name == "memory_a") seen += static_cast<bool>(words >> p->memoryA.x >> p->memoryA.y >> p->memoryA.z);
    if (name == "memory_b") seen += static_cast<bool>(words >> p->memoryB.x >> p->memoryB.y >> p->memoryB.z);
    if (name == "attributes") {
      bool all = true;
      for (f32& a : p->attributes) {
        std::string word;
        all = all && static_cast<bool>(words >> word);
        if (all) a = std::strtof(word.c_str(), nullptr);  // hexadecimal floats: exact
      }
      seen += all;
    }
  }
  if (seen != 9 || p->hole < 1 || p->hole > 18 || p->tee < 0 || p->tee > 4) {
    *why = "bench/fixtures/ai_worst_decision.txt is incomplete";
    return false;
  }
  return true;
}

void BM_WorstDecisionAilabFound(benchmark::State& state) {
  Position p;
  double foundMs = 0;
  std::string why;
  if (!ReadWorst(&p, &foundMs, &why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  Decide(state, p);
  state.counters["found_ms"] = foundMs;
}

BENCHMARK(BM_TeeShotOfAPar5)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_WorstDecisionAilabFound)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Approach)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Putt)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
