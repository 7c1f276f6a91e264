// ailab: computer golfers play seeded rounds of the demo course through the game's own player
// table, plan conversion and ball flight, and the lab prints how they score.
//
//   ailab [--level 0..3] [--rounds N] [--seed S] [--tee T] [--wind] [--csv FILE] [--data DIR]
//         [--no-errors] [--putts FILE] [--shots FILE] [--views] [--placed-views] [--rests FILE]
//         [--worst FILE]
//
// Levels 0-2 are new computer golfers of those skills (their defaults), level 3 generated
// golfers of field ability 3 (the name file loaded under a fixed clock). Without --level every
// level plays. Each round is a new golfer seeded from S and the round's number; he plays the 18
// holes from tee T (0..4, 3 the back tee) with the after-shot rules as a computer golfer meets
// them, by the game's own rule of a shot's result (a ball whose rest bit is clear costs a penalty
// stroke and is played again from the same place); a hole stops at 15 strokes. Per level: the scores' mean, standard deviation, best and
// worst, putts, penalties, fallback plans, restarts, capped holes, the slowest decision and the
// same golfers' simulated mean (the off-screen round scores); then the decisions' CPU times:
// their count, median, 99th percentile, worst and how many passed the 50 ms budget. --csv writes one line a hole.
// --no-errors plays every shot as planned (the golfers' errors left out), to tell the planner's
// misses from the golfers'. --putts writes one line a putt: its length, the planned and played
// power, the error draws, how near the planner's flight came and where the ball rested; --shots
// one line a shot: where the plan expected the ball to rest and where it did. --views asks every
// ball at rest in play for its photograph, as the game does where a ball comes to rest, from
// the data's photo databases, and prints the share left "Out of view" (no photograph fits);
// --placed-views does the same with the cameras mkdata places (no photographs rendered), and
// --rests writes one line a ball at rest in play: hole, x, z, lie word, photograph (0: none)
// and whether the golfer is right-handed, its distance to the pin, along and across the centre
// line (metres), the hole's par and the level. --worst writes the slowest decision of the whole run (its
// CPU time, the golfer, the hole, the ball and the shot memory) in the form bench/ai.cpp reads
// as its fixture.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "aiworld.h"
#include "core/gamecfg.h"
#include "platform/system.h"
#include "window/window.h"

#ifndef TEEMARK_DATA_DIR
#define TEEMARK_DATA_DIR "data"
#endif

namespace {

struct Options {
  int level = -1;
  int rounds = 10;
  unsigned seed = 1;
  int tee = 3;
  bool wind = false;
  bool errors = true;
  bool views = false;
  std::string csv;
  std::string putts;
  std::string shots;
  std::string rests;
  std::string worst;
  std::string data = TEEMARK_DATA_DIR;
};

int Usage(const char* why) {
  std::fprintf(stderr, "ailab: %s\nusage: ailab [--level 0..3] [--rounds N] [--seed S] [--tee T] [--wind] [--csv FILE] [--data DIR] [--no-errors] [--putts FILE] [--shots FILE] [--views] [--placed-views] [--rests FILE] [--worst FILE]\n", why);
  return 2;
}

// The golfer of a round at a level, current in the table with his record.
void MakeGolfer(int level, unsigned seed) {
  PlrClearAll(1);
  PlrResetAll();
  if (level < 3) {
    PlrNewPlayerDetails(kPlrTypeComputer);
    os::Srand(seed);
    AIPlrSetDefaultNewPlr(static_cast<u16>(level));
  } else {
    if (AIPlrGetNameCount() == 0 || seed % 60 == 0) {
      const uint64_t nanos = 1000000000ull;
      os::SetTestClock(&nanos);
      AIPlrLoadNameFile(3);
      os::SetTestClock(nullptr);
    }
    AIPlrCreatePlrToFill();
  }
  AIAttributes a{};
  AIPlrGetCurrentAttributes(a.data());
  AiwAddGolfer(a, PlrGetDetailsBuffer().name.data());
}

// The slowest decision of a run and whose it was. `random` seeds both generators as the hole's
// start did (AiwSeed), so a tee shot's decision starts from the same draws again.
struct Worst {
  AiwDecision decision;
  int level = 0;
  unsigned seed = 0;
  int hole = 0;
  unsigned random = 0;
  AIAttributes attributes{};
};

// One "name value..." line each; the coordinates in the game's 16.16 fixed point, the
// attributes as hexadecimal floats so that they read back exactly.
bool WriteWorst(const std::string& path, const Worst& w, const Options& o) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "# The slowest computer golfer's decision ailab met: ailab --rounds %d --seed %u --tee %d%s --worst FILE\n",
               o.rounds, o.seed, o.tee, o.wind ? " --wind" : "");
  std::fprintf(f, "cpu_ms %.2f\nlevel %d\nround_seed %u\nhole %d\ntee %d\nstroke %d\nrandom %u\n", w.decision.ms,
               w.level, w.seed, w.hole, o.tee, w.decision.stroke, w.random);
  std::fprintf(f, "ball %d %d %d\n", w.decision.ball.x, w.decision.ball.y, w.decision.ball.z);
  std::fprintf(f, "memory %u %u %u %u\n", w.decision.memory[0], w.decision.memory[1], w.decision.memory[2],
               w.decision.memory[3]);
  std::fprintf(f, "memory_a %d %d %d\nmemory_b %d %d %d\n", w.decision.memoryA.x, w.decision.memoryA.y,
               w.decision.memoryA.z, w.decision.memoryB.x, w.decision.memoryB.y, w.decision.memoryB.z);
  std::fprintf(f, "attributes");
  for (const f32 a : w.attributes) std::fprintf(f, " %a", static_cast<double>(a));
  std::fprintf(f, "\n");
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--wind") {
      o.wind = true;
    } else if (a == "--views") {
      o.views = true;
    } else if (a == "--placed-views") {
      o.views = true;
      gAiwPlacedViews = true;
    } else if (a == "--no-errors") {
      o.errors = false;
    } else if ((a == "--level" || a == "--rounds" || a == "--seed" || a == "--tee" || a == "--csv" || a == "--data" ||
                a == "--putts" || a == "--shots" || a == "--rests" || a == "--worst") &&
               (v = next()) != nullptr) {
      if (a == "--level") o.level = std::atoi(v);
      if (a == "--rounds") o.rounds = std::atoi(v);
      if (a == "--seed") o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
      if (a == "--tee") o.tee = std::atoi(v);
      if (a == "--csv") o.csv = v;
      if (a == "--data") o.data = v;
      if (a == "--putts") o.putts = v;
      if (a == "--shots") o.shots = v;
      if (a == "--rests") o.rests = v;
      if (a == "--worst") o.worst = v;
    } else {
      return Usage(("unknown or incomplete option " + a).c_str());
    }
  }
  if (o.level < -1 || o.level > 3 || o.rounds < 1 || o.tee < 0 || o.tee > 4) return Usage("option out of range");

  // The data folder is the working folder: the name file, the golfer list and the texts. The
  // csv file is named from where the lab was started, not written into the data.
  if (!o.csv.empty()) o.csv = std::filesystem::absolute(o.csv).string();
  if (!o.putts.empty()) o.putts = std::filesystem::absolute(o.putts).string();
  if (!o.shots.empty()) o.shots = std::filesystem::absolute(o.shots).string();
  if (!o.rests.empty()) o.rests = std::filesystem::absolute(o.rests).string();
  if (!o.worst.empty()) o.worst = std::filesystem::absolute(o.worst).string();
  std::filesystem::current_path(o.data);
  os::MarkMainThread();
  AiwStart(".");
  if (o.views) gAiwPhotoData = ".";
  WinInitialiseWithoutData();
  GcfSetDataPath(0, "DATA/");
  WinLoadTextForTests();
  AiwUseDemoCard();
  AISetGolferErrorsForTools(o.errors);
  MatchSetOption(kMoTee, static_cast<u16>(o.tee));
  if (!o.rests.empty()) {
    if (!o.views) return Usage("--rests needs --views or --placed-views");
    gAiwRestLog = std::fopen(o.rests.c_str(), "w");
    if (gAiwRestLog == nullptr) return Usage(("cannot write " + o.rests).c_str());
    std::fprintf(gAiwRestLog, "hole,x,z,lie,photo,right,pin,along,across,par,level\n");
  }
  std::FILE* csv = o.csv.empty() ? nullptr : std::fopen(o.csv.c_str(), "w");
  if (csv != nullptr) std::fprintf(csv, "level,round,hole,strokes,putts,penalties,fallbacks,restarts,capped\n");
  if (!o.putts.empty()) {
    gAiwPuttLog = std::fopen(o.putts.c_str(), "w");
    if (gAiwPuttLog == nullptr) return Usage(("cannot write " + o.putts).c_str());
    AiwLogPuttHeader(gAiwPuttLog);
  }
  if (!o.shots.empty()) {
    gAiwShotLog = std::fopen(o.shots.c_str(), "w");
    if (gAiwShotLog == nullptr) return Usage(("cannot write " + o.shots).c_str());
    AiwLogShotHeader(gAiwShotLog);
  }

  int par = 0;
  for (const MkHoleModel& h : MkGetDemoCourse().holes) par += h.par;
  std::printf("ailab: par %d, tee %d, %s, %d rounds a level, seed %u\n", par, o.tee, o.wind ? "wind" : "no wind",
              o.rounds, o.seed);
  Worst worst;
  for (int level = 0; level <= 3; ++level) {
    if (o.level >= 0 && level != o.level) continue;
    gAiwRestLevel = level;
    std::vector<int> scores;
    int putts = 0, penalties = 0, capped = 0, shots = 0, rests = 0, outOfView = 0;
    u32 fallbacks = 0, restarts = 0;
    double slowest = 0, simulated = 0;
    gAiwDecisionMs.clear();
    for (int round = 0; round < o.rounds; ++round) {
      const unsigned seed = o.seed * 1000u + static_cast<unsigned>(round);
      MakeGolfer(level, seed);
      const u16 slot = PlrGetCurrentPlayer();
      PlrGetSlotRecord(slot)->tee = static_cast<i8>(o.tee);
      os::Srand(seed);
      AIPlrCalcRoundScores(slot);
      for (u16 h = 1; h <= 18; ++h) simulated += AIPlrGetHoleScore(slot, h);
      int total = 0;
      for (int hole = 1; hole <= 18; ++hole) {
        AiwSeed(seed * 31u + static_cast<unsigned>(hole));
        const AiwHoleResult r = AiwPlayHole(hole, o.tee, o.wind, seed + static_cast<unsigned>(hole));
        total += r.strokes;
        putts += r.putts;
        penalties += r.penalties;
        capped += r.capped ? 1 : 0;
        shots += r.strokes - r.penalties;
        fallbacks += r.fallbacks;
        restarts += r.restarts;
        rests += r.rests;
        outOfView += r.outOfView;
        slowest = std::max(slowest, r.slowestMs);
        if (r.slowestMs > worst.decision.ms) {
          worst.decision = r.slowest;
          worst.level = level;
          worst.seed = seed;
          worst.hole = hole;
          worst.random = seed * 31u + static_cast<unsigned>(hole);
          AIPlrGetCurrentAttributes(worst.attributes.data());
        }
        if (csv != nullptr) {
          std::fprintf(csv, "%d,%d,%d,%d,%d,%d,%u,%u,%d\n", level, round, hole, r.strokes, r.putts, r.penalties,
                       r.fallbacks, r.restarts, r.capped ? 1 : 0);
        }
      }
      scores.push_back(total);
    }
    double mean = 0, sd = 0;
    for (const int s : scores) mean += s;
    mean /= static_cast<double>(scores.size());
    for (const int s : scores) sd += (s - mean) * (s - mean);
    sd = std::sqrt(sd / static_cast<double>(scores.size()));
    const int best = *std::min_element(scores.begin(), scores.end());
    const int worst = *std::max_element(scores.begin(), scores.end());
    std::printf(
        "level %d: mean %.2f sd %.2f best %d worst %d putts/round %.2f penalties %d fallbacks %u (%.2f%% of %d shots) "
        "restarts %u capped %d slowest %.0f ms simulated mean %.2f\n",
        level, mean, sd, best, worst, static_cast<double>(putts) / o.rounds, penalties, fallbacks,
        shots > 0 ? 100.0 * fallbacks / shots : 0.0, shots, restarts, capped, slowest, simulated / o.rounds);
    if (!gAiwDecisionMs.empty()) {
      // The decision's frame budget is 50 ms of CPU.
      std::vector<double> ms = gAiwDecisionMs;
      std::sort(ms.begin(), ms.end());
      const auto over = std::count_if(ms.begin(), ms.end(), [](double t) { return t > 50.0; });
      std::printf("level %d: decisions %zu median %.1f ms 99th %.1f ms worst %.1f ms over 50 ms %ld\n", level, ms.size(),
                  ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back(), static_cast<long>(over));
    }
    if (o.views) {
      std::printf("level %d: out of view %d of %d rests (%.2f%%)\n", level, outOfView, rests,
                  rests > 0 ? 100.0 * outOfView / rests : 0.0);
    }
    std::fflush(stdout);
  }
  if (worst.hole > 0) {
    std::printf("slowest decision: %.1f ms of CPU, level %d, round seed %u, hole %d, stroke %d\n", worst.decision.ms,
                worst.level, worst.seed, worst.hole, worst.decision.stroke);
    if (!o.worst.empty() && !WriteWorst(o.worst, worst, o)) return Usage(("cannot write " + o.worst).c_str());
  }
  if (csv != nullptr) std::fclose(csv);
  if (gAiwPuttLog != nullptr) std::fclose(gAiwPuttLog);
  if (gAiwShotLog != nullptr) std::fclose(gAiwShotLog);
  if (gAiwRestLog != nullptr) std::fclose(gAiwRestLog);
  return 0;
}
