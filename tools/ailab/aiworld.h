// A world for the computer golfers outside the game screens: the demo course's holes (or level
// ground) from flightworld.h, the demo club distances, and computer golfers in the game's own
// player table with their records, standing at a ball seen by camera slot 0 from behind,
// looking at the pin. ailab and the computer-golfer tests share it.
//
//   AiwStart(dataDir)         the flight world, the demo ground effects and club distances
//   AiwAddGolfer(attributes)  a computer golfer in the player table (current), his record
//   AiwPlaceBall(pos)         the current golfer's ball, lie and camera
//
// Header only, as flightworld.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

#include "ai/aicore.h"
#include "ai/aiplayers.h"
#include "core/clock.h"
#include "course/camera.h"
#include "core/utility.h"
#include "course/course.h"
#include "cameras.h"
#include "scene/photodb.h"
#include "platform/system.h"
#include "sim/wind.h"
#include "sim/clubdist.h"
#include "play/player.h"
#include "sim/scoring.h"
#include "../flightlab/swinglab.h"
#include "../viewlab/viewworld.h"

inline void AiwStart(const std::string& dataDir) {
  FlwStart();
  FlwLoadDemoGroundEffects();
  GndResetParams();
  MatchResetSettings();
  MatchSetOption(kMoWindSpeed, 0);
  MatchSetOption(kMoGusts, 0);
  MatchSetOption(kMoGround, 66);
  WndSetActive(0);
  const std::string name = dataDir + "/course03/GENERAL/03_066.CFG";
  MouLoadClubDistancesFile(name.c_str());
  CamInit();
  for (i16 slot = 0; slot < 3; ++slot) CamSetViewport(640, 480, 0, 0, slot);
  PlrResetAll();
}

// Both generators a shot draws from: the runtime's (the golfer's errors) and the program's (the
// ground's slope scatter under a rolling ball).
inline void AiwSeed(u32 seed) {
  os::Srand(seed);
  UtlSeedRandom(seed);
}

// A computer golfer with these attributes, added to the table and made current: his slot.
inline u16 AiwAddGolfer(const AIAttributes& attributes, const char* name = "Robot") {
  PlayerRecord r;
  PlrSetDefaultDetails(&r);
  r.details.type = kPlrTypeComputer;
  r.details.version = kPlrDetailsVersion;
  std::snprintf(r.details.name.data(), r.details.name.size(), "%s", name);
  r.details.handicap = static_cast<i16>(std::trunc(10.0 * (28.0 - 32.0 * attributes[0])));
  AIPlrRecord record;
  record.attributes = attributes;
  PlrAiRecord bytes{};
  AIPlrEncodeRecord(record, bytes);
  u16 slot = kPlrFirstFreeSlot;
  if (PlrAddPlayer(&r, bytes.data(), &slot) != 0) return kPlrNoSlot;
  PlrSelectPlayer(slot);
  return slot;
}

// The attributes of a new computer golfer of an ability: the skill defaults' 0.5s.
inline AIAttributes AiwAttributes(f32 ability) {
  AIAttributes a{};
  for (int n = 1; n <= 6; ++n) a[static_cast<size_t>(n)] = 0.5f;
  a[0] = ability;
  a[7] = kAIPlrLowNotSet;
  a[8] = kAIPlrHighNotSet;
  a[9] = 1.0f;
  return a;
}

// The current golfer's ball at `ball` (on the ground), his lie from the borders, and camera
// slot 0 six metres behind it and 1.8 m up, looking at the pin (or along `bearing` when the
// pin is within 1 m).
inline void AiwPlaceBall(WorldPos ball) {
  ball.y = SplGetGroundHeight(&ball);
  PlrSetBallPosition(&ball);
  PlrSetLie(BorderGetSurfaceCode(&ball));
  WorldPos pin;
  CrsGetPinPos(&pin);
  f64 dx = static_cast<f64>(pin.x) - ball.x, dz = static_cast<f64>(pin.z) - ball.z;
  const f64 d = std::hypot(dx, dz);
  if (d < 65536.0) {
    dx = 0;
    dz = -65536.0;
  }
  const f64 ux = dx / std::hypot(dx, dz), uz = dz / std::hypot(dx, dz);
  const WorldPos eye{static_cast<Fixed>(ball.x - 6 * 65536.0 * ux), ball.y + static_cast<Fixed>(1.8 * 65536.0),
                     static_cast<Fixed>(ball.z - 6 * 65536.0 * uz)};
  WorldPos target{static_cast<Fixed>(ball.x + 100 * 65536.0 * ux), ball.y,
                  static_cast<Fixed>(ball.z + 100 * 65536.0 * uz)};
  CamSetFromEyeTarget(&eye, &target, 0.9f, 0);
  BflSetBallStart(&ball);
}

// ---- holes and rounds --------------------------------------------------------------------------

// The course card of the demo course: pars and stroke indices of every tee, each tee's par and a
// rating equal to it, slope 113 (so a course handicap is the index).
inline void AiwUseDemoCard() {
  auto* course = const_cast<CourseRecord*>(CrsGetCourseRecord());
  int par = 0;
  for (const MkHoleModel& h : MkGetDemoCourse().holes) par += h.par;
  for (int t = 0; t < kCrsTeeCount; ++t) {
    course->teeValue1[static_cast<size_t>(t)] = static_cast<u16>(par);
    course->teeRating[static_cast<size_t>(t)] = static_cast<f32>(par);
    course->teeValue2[static_cast<size_t>(t)] = 113;
    for (size_t h = 0; h < 18; ++h) {
      const MkHoleModel& m = MkGetDemoCourse().holes[h];
      course->holes[h].parAndIndex[static_cast<size_t>(t)] = static_cast<u8>(((m.par - 3) << 5) | m.strokeIndex);
    }
  }
}

// The slowest decision of a hole, as much of it as a benchmark needs to make it again: where
// the ball lay, the shot memory the golfer carried into it, the stroke it was for and its CPU
// time.
struct AiwDecision {
  double ms = 0;
  int stroke = 0;
  WorldPos ball{};
  u32 memory[4] = {0, 0, 0, 0};
  WorldPos memoryA{}, memoryB{};
};

// The CPU time of this thread in milliseconds: a decision's cost, whatever else the machine
// runs beside it.
inline double AiwThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct AiwHoleResult {
  int strokes = 0;
  int putts = 0;
  int penalties = 0;
  bool capped = false;
  u32 fallbacks = 0;
  u32 restarts = 0;
  double slowestMs = 0;  // CPU time
  AiwDecision slowest;
  WorldPos teeRest;       // where the tee shot came to rest
  LieWord teeLie = 0;
  int rests = 0;          // balls at rest in play, not holed (with a photo database loaded)
  int outOfView = 0;      // of those, places the game's choice finds no photograph for
};

// ailab's view count: when set, the folder of the data tree whose photo databases are loaded
// with each hole, so that every rest is asked for its photograph as the game asks.
inline std::string gAiwPhotoData;
// When set, the photo databases come from mkdata's camera placement itself (no data needed),
// to try a placement before its photographs are rendered.
inline bool gAiwPlacedViews = false;
// When set, every ball at rest in play writes one line: hole, x, z (metres), its lie word and
// the photograph the choice gives it (0: "Out of view"), whether the golfer is right-handed, the
// ball's distance from the pin, along and across the centre line, the hole's par and the
// golfers' level (gAiwRestLevel, set by whoever plays them).
inline std::FILE* gAiwRestLog = nullptr;
inline int gAiwRestLevel = 0;
// Every decision's CPU time (ms) since the caller last cleared it.
inline std::vector<double> gAiwDecisionMs;

// The hole's photo database from gAiwPhotoData into the hole record, as the hole loader leaves
// it; false when there is none.
inline bool AiwLoadPhotoDatabase(int number) {
  if (gAiwPlacedViews) {
    const std::vector<MkCamera> cameras = MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)]);
    const std::vector<uint8_t> bytes = MkEncodePhotoDatabase(number, cameras);
    HoleRecord* record = CrsGetHoleRecord();
    MemFreeMemory(&record->blocks[kCrsHoleBlockPhotoDatabase]);
    u8* block = nullptr;
    const size_t size = bytes.size() - kPhoHeaderBytes;
    if (MemAllocateMemory(static_cast<u32>(size), &record->blocks[kCrsHoleBlockPhotoDatabase], &block, MID_PHOTO, 0) !=
        kErrNone) {
      return false;
    }
    std::copy_n(bytes.begin() + kPhoHeaderBytes, size, block);
    record->photoCount = static_cast<u16>(cameras.size());
    record->photoParams = {999, 0};
    return true;
  }
  char name[64];
  std::snprintf(name, sizeof name, "/course03/GENERAL/HOLE%02d.DBF", number);
  std::FILE* f = std::fopen((gAiwPhotoData + name).c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<u8> bytes;
  u8 chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  u16 count = 0;
  char problem[256];
  if (PhoCheckDatabase(bytes, name, &count, problem, sizeof problem) != kErrNone) return false;
  HoleRecord* record = CrsGetHoleRecord();
  MemFreeMemory(&record->blocks[kCrsHoleBlockPhotoDatabase]);
  u8* block = nullptr;
  if (MemAllocateMemory(count * static_cast<u32>(kPhoRecordBytes), &record->blocks[kCrsHoleBlockPhotoDatabase], &block,
                        MID_PHOTO, 0) != kErrNone) {
    return false;
  }
  std::copy_n(bytes.begin() + kPhoHeaderBytes, count * kPhoRecordBytes, block);
  record->photoCount = count;
  record->photoParams = {999, 0};
  return true;
}

inline constexpr int kAiwStrokeCap = 15;

// Where a point lies against the pin, seen from the ball (metres): its distance from the ball,
// along the line from the ball to the pin (positive past the pin) and across it (positive to the
// right). Both shot logs below place rests so.
struct AiwAgainstPin {
  double fromBall = 0, along = 0, across = 0;
};
inline double AiwPinDistance(const WorldPos& ball) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  return std::hypot((static_cast<double>(pin.x) - ball.x) / 65536.0, (static_cast<double>(pin.z) - ball.z) / 65536.0);
}
inline AiwAgainstPin AiwPlaceAgainstPin(const WorldPos& ball, const WorldPos& p) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  const double dx = (static_cast<double>(pin.x) - ball.x) / 65536.0, dz = (static_cast<double>(pin.z) - ball.z) / 65536.0;
  const double len = std::hypot(dx, dz);
  const double ux = len > 0 ? dx / len : 0, uz = len > 0 ? dz / len : -1;
  const double rx = (static_cast<double>(p.x) - pin.x) / 65536.0, rz = (static_cast<double>(p.z) - pin.z) / 65536.0;
  return {std::hypot((static_cast<double>(p.x) - ball.x) / 65536.0, (static_cast<double>(p.z) - ball.z) / 65536.0),
          rx * ux + rz * uz, rx * -uz + rz * ux};
}

// ailab's putt diagnosis: when set, every putt writes one line (see AiwLogPutt).
inline std::FILE* gAiwPuttLog = nullptr;
inline void AiwLogPuttHeader(std::FILE* f) {
  std::fprintf(f, "hole,stroke,length,power_planned,power_played,e1,e2,e3,aim_error,plan_miss,rest,long,side,holed,lie\n");
}
// One putt: its length to the hole, the planned and played power, the golfer's error draws and
// aim error, how near the planner's own flight came, where the ball rested against the hole
// (its distance from it, along and across the line) and the lie it was played from.
inline void AiwLogPutt(int hole, int stroke, const WorldPos& ball, LieWord lie, const AIShotPlan& plan,
                       const WorldPos& rest, bool holed) {
  if (gAiwPuttLog == nullptr) return;
  const AiwAgainstPin r = AiwPlaceAgainstPin(ball, rest);
  std::fprintf(gAiwPuttLog, "%d,%d,%.3f,%.4f,%.4f,%.3f,%.3f,%.3f,%.4f,%.3f,%.3f,%.3f,%.3f,%d,%04x\n", hole, stroke,
               AiwPinDistance(ball), plan.headerPower, plan.power, plan.errorDraw1, plan.errorDraw2, plan.errorDraw3,
               plan.aimError, AIGetStats().puttPlanMiss, AiwPinDistance(rest), r.along, r.across, holed ? 1 : 0, lie);
}

// ailab's shot diagnosis: when set, every shot writes one line (see AiwLogShot).
inline std::FILE* gAiwShotLog = nullptr;
inline void AiwLogShotHeader(std::FILE* f) {
  std::fprintf(f, "hole,stroke,club,power_planned,power_played,from_pin,from_lie,planned_carry,planned_long,planned_side,"
                  "carry,long,side,lie\n");
}
// One shot: the club and power, how far from the pin and on what lie it was played, where the
// plan expected it to rest and where it did, against the pin; the lie it came to rest on.
inline void AiwLogShot(int hole, int stroke, const WorldPos& ball, LieWord from, const AIShotPlan& plan,
                       const WorldPos& rest, LieWord lie) {
  if (gAiwShotLog == nullptr) return;
  const AiwAgainstPin planned = AiwPlaceAgainstPin(ball, plan.restPoint);
  const AiwAgainstPin played = AiwPlaceAgainstPin(ball, rest);
  std::fprintf(gAiwShotLog, "%d,%d,%u,%.4f,%.4f,%.2f,%04x,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%04x\n", hole, stroke, plan.club,
               plan.headerPower, plan.power, AiwPinDistance(ball), from, planned.fromBall, planned.along, planned.across,
               played.fromBall, played.along, played.across, lie);
}

// The computer golfer in the current slot plays hole `number` of the demo course from tee
// `tee` until he holes out or reaches the cap: each shot is decided, played from the plan and
// flown to rest. The game's rule of a shot's result decides what follows (PlrJudgeShotResult: a
// ball whose rest bit is clear costs a penalty stroke and is played again from the same place);
// the shot memory keeps the failed shots from one place.
inline AiwHoleResult AiwPlayHole(int number, int tee, bool wind, u32 seed) {
  const MkHoleModel& hole = FlwUseDemoHole(number);
  CrsSetCurrentHole(static_cast<u8>(number));
  const bool views = !gAiwPhotoData.empty() && AiwLoadPhotoDatabase(number);
  if (wind) {
    MatchSetOption(kMoWindSpeed, 33);
    MatchSetOption(kMoGusts, 30);
    WndSetActive(1);
    WndInitForHole(seed, SysGetTicks32());  // the clock as the game hands it at a hole's start
  } else {
    WndSetActive(0);
  }
  BflSetGroundTables();
  AiwHoleResult result;
  WorldPos ball = FlwAt(hole.tees[static_cast<size_t>(tee)].x, hole.tees[static_cast<size_t>(tee)].z);
  const WorldPos none{};
  AIPlrSetShotMemory(0, 0, 0, 0, &none, &none);
  const AIStats before = AIGetStats();
  while (result.strokes < kAiwStrokeCap) {
    AiwPlaceBall(ball);
    PlrGetBallPosition(&ball);
    AiwDecision decision;
    decision.stroke = result.strokes + 1;
    decision.ball = ball;
    AIPlrGetShotMemory(&decision.memory[0], &decision.memory[1], &decision.memory[2], &decision.memory[3],
                       &decision.memoryA, &decision.memoryB);
    const double start = AiwThreadCpuMs();
    AIMainPlayerDecision();
    decision.ms = AiwThreadCpuMs() - start;
    gAiwDecisionMs.push_back(decision.ms);
    if (decision.ms > result.slowestMs) {
      result.slowestMs = decision.ms;
      result.slowest = decision;
    }
    const AIShotPlan played = AIGetReadyPlan();
    const u16 club = played.club;
    const LieWord from = PlrGetLie();
    AIPlayCalculatedShot();
    for (int i = 0; i <= kBflMaxSteps + 1 && BflStep(0) == 0; ++i) {
    }
    WorldPos rest;
    BflGetBallPosition(&rest);
    const LieWord lie = BflGetLie();
    if (result.strokes == 0) {
      result.teeRest = rest;
      result.teeLie = lie;
    }
    // The game's own rule of a shot's result, as the after-shot panel's continue applies it.
    u16 cost = 1;
    const PlrShotOutcome outcome = PlrJudgeShotResult(lie, &cost);
    result.strokes += cost;
    AiwLogShot(number, result.strokes, ball, from, played, rest, lie);
    if (club == 18) {
      ++result.putts;
      AiwLogPutt(number, result.strokes, ball, from, played, rest, outcome == PlrShotOutcome::kHoled);
    }
    if (outcome == PlrShotOutcome::kHoled) break;
    if (views && outcome == PlrShotOutcome::kPlayOn) {
      // The resting place asked for its photograph as the game asks (GamCheckRestingPlace).
      ++result.rests;
      u16 photo = 0;
      if (PhoFindForPosition(&rest, &photo, kPhoKindOrdinary, static_cast<u8>((lie >> 8) & 0x7F)) != kErrNone) {
        ++result.outOfView;
        photo = 0;
      }
      if (gAiwRestLog != nullptr) {
        const double x = rest.x / 65536.0, z = rest.z / 65536.0;
        double along = 0, across = 0;
        VwAlongAcross(hole, x, z, &along, &across);
        std::fprintf(gAiwRestLog, "%d,%.2f,%.2f,%04x,%u,%u,%.1f,%.1f,%.1f,%d,%d\n", number, x, z, lie, photo,
                     PlrIsRightHanded(), AiwPinDistance(rest), along, across, hole.par, gAiwRestLevel);
      }
    }
    AIRecordShotResult(outcome == PlrShotOutcome::kPlayOn ? 1 : 0, &rest);
    if (outcome == PlrShotOutcome::kReplayUnderPenalty) {
      result.penalties += cost - 1;
      continue;
    }
    ball = rest;
  }
  result.capped = result.strokes >= kAiwStrokeCap;
  result.strokes = std::min(result.strokes, kAiwStrokeCap);
  result.fallbacks = AIGetStats().fallbacks - before.fallbacks;
  result.restarts = AIGetStats().restarts - before.restarts;
  return result;
}
