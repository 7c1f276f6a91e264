/*
 * Chooses and plays the shots of computer-controlled golfers by flying trial shots through the
 * ball simulator and reading the course surface under them. A decision aims a club at a target,
 * flies a fan of candidates round that line, marks the bearings scenery blocks, picks a candidate,
 * then checks it against the borders of the playable stretch. The stages share one state object:
 * ball and lie must be set before a flight, the fan before the columns, the columns before the
 * choice. The outcome is one ready plan, which a later call launches. The planner entry points
 * reuse the stages without golfer errors.
 */
#include "ai/aicore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/aiplayers.h"
#include "core/services.h"
#include "course/borders.h"
#include "course/hitmasks.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/solids.h"
#include "display/screen.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "sim/clubdist.h"
#include "sound/commentary.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "window/window.h"
#include "platform/statereset.h"
#include "ai/aiservices.h"
#include "sim/playertable.h"

namespace {

constexpr f64 kPi = 3.14159265358979323846;
constexpr f64 kTwoPi = 6.2831854;
// Positions and distances are 16.16 fixed point even when held in doubles, so 10 * kMetre is
// 655360. Divide by this before comparing with a figure in metres.
constexpr f64 kMetre = 65536.0;
constexpr f64 kFanRate = 5.0;
// Stands for "no flight of the fan passes here". It is recognised by equality, so it has to be
// handed on unchanged and kept out of interpolation.
constexpr f64 kNoHeight = -100.0;
constexpr u16 kViewWindow = 230;
constexpr u16 kMsgAimStart = 44;
constexpr u16 kMsgAimStep = 48;
constexpr u16 kMsgAimEnd = 52;

// A Rand of 16384 gives 0.5. Several callers turn it into a symmetric error with (Draw() - 0.5).
f64 Draw() { return os::Rand() / 32768.0; }
// Bits 8 to 14 are the class and the low byte is the surface; bit 15 is masked off here and tested
// separately as 0x8000. The code 0x8103 has class 1, surface 3 and bit 15 set.
u16 LieClass(u16 code) { return static_cast<u16>((code >> 8) & 0x7F); }
u16 SurfaceByte(u16 code) { return static_cast<u16>(code & 0xFF); }

// Height is ignored. Both coordinates become doubles before the subtraction, so points far apart
// cannot overflow the fixed-point type.
f64 GroundDistance(const WorldPos& a, const WorldPos& b) {
  const f64 dx = static_cast<f64>(b.x) - a.x;
  const f64 dz = static_cast<f64>(b.z) - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

// The point `distance` (16.16) from `from` along an absolute bearing.
WorldPos Along(const WorldPos& from, f64 bearing, f64 distance) {
  // Bearing 0 points towards -z and a quarter turn towards +x, the convention of AIGroundBearing,
  // so the two undo each other. The height is copied from the start, not read from the ground.
  return WorldPos{static_cast<Fixed>(from.x + distance * std::sin(bearing)), from.y,
                  static_cast<Fixed>(from.z - distance * std::cos(bearing))};
}

// t = 0 gives a and t = 1 gives b; the casts drop the fraction of a fixed-point unit.
WorldPos Lerp(const WorldPos& a, const WorldPos& b, f64 t) {
  return WorldPos{static_cast<Fixed>(a.x + (static_cast<f64>(b.x) - a.x) * t),
                  static_cast<Fixed>(a.y + (static_cast<f64>(b.y) - a.y) * t),
                  static_cast<Fixed>(a.z + (static_cast<f64>(b.z) - a.z) * t)};
}

// ---- state ---------------------------------------------------------------------------------

// The current fan: its centre, the left and right relative to it, width and step.
struct Fan {
  // An absolute bearing in radians. Candidate and column bearings are stored relative to it, so it
  // must be set before a flight is simulated, and stored bearings mean nothing after it moves.
  f64 centre = 0;
  f64 left = -0.5;
  f64 right = 0.5;
  // Divides in AIBearingToColumn, so it must not be zero; AIBuildFan replaces a width of zero or
  // less with 1e-6.
  f64 width = 1.0;
  f64 step = 0;
  i32 count = 0;
  AIFanRecord record;
  // Statistics over the settled candidates.
  f64 minLanding = -1, maxLanding = -1, meanLanding = -1, meanRest = -1;
  // Unlike the figures above, this counts lost flights too. It is how far scenery can matter to
  // the fan.
  f64 maxLandingAny = 0;
  i32 longestSteps = 0;
  // The outermost bearings touched by recorded points, not by the aims; an object wholly outside
  // them is skipped.
  f64 minBearing = 0, maxBearing = 0;
};

struct Object {
  i32 height = 0;
  i32 halfWidth = 0;
  // One more than the record's index in the solids table, which is the number the hit masks are
  // asked by.
  u16 id = 0;
  WorldPos position;
};

// One entry a bearing column: column 5 lies on the fan's left edge and column 517 on its right.
// Different stages own different arrays: the target search fills reach, nearest and farthest, the
// obstacle check blocked, the border query the edges and costs, and AIBuildColumnTargets the
// landing and rest values.
struct Columns {
  std::array<f32, kAIColumns> reach{};
  std::array<f32, kAIColumns> nearest{};
  std::array<f32, kAIColumns> farthest{};
  std::array<u16, kAIColumns> blocked{};
  std::array<i32, kAIColumns> landingClass{};
  std::array<i32, kAIColumns> restClass{};
  std::array<f64, kAIColumns> landingDistance{};
  std::array<f64, kAIColumns> landingBearing{};
  std::array<f64, kAIColumns> restBearing{};
  // Landing distance plus 1.2 times the roll, so a column is judged with a margin for a ball that
  // runs further than predicted.
  std::array<f64, kAIColumns> stretched{};
  std::array<f64, kAIColumns> pinDistance{};
  std::array<WorldPos, kAIColumns> restPoint{};
  // False where the column has no candidate on both sides; its other values are then set so that
  // it loses comparisons.
  std::array<bool, kAIColumns> bracketed{};
  // Distances from the ball in 16.16; -1 means that no edge was found, not an edge at the ball.
  std::array<f32, kAIColumns> nearEdge{};
  std::array<f32, kAIColumns> farEdge{};
  std::array<f32, kAIColumns> nearCost{};
  std::array<f32, kAIColumns> farCost{};
  // 0 is unusable, 1 lands and rests on class 1, 2 also passes an edge test. The decision stage
  // aims at columns marked 2.
  std::array<u8, kAIColumns> mark{};
};

struct AICoreState {
  // Meaningful while shotReady is set. The search stage copies a whole candidate into it and the
  // decision stage then adjusts power, bearing and rest.
  AIShotPlan ready;
  AIFanRecord working;
  // running guards against re-entry. searching turns the error scale to 0 and lets the decision
  // stage correct the aim error. restart records that the one allowed restart has been used.
  u16 running = 0, searching = 0, shotReady = 0, restart = 0, erratic = 0;
  f64 erraticFactor = 1.0, powerFactor = 1.0, aimError = 0, pullBack = 0, stageFactor = 1.0;
  u16 savedSetting = 0;
  LieWord savedLie = 0;
  WorldPos ball;
  u16 fewClubs = 0;
  // Landing distance of the candidate the search chose; columns landing under half or over one and
  // a half times as far are not marked.
  f64 referenceDistance = 0;
  i32 chosenCandidate = -1;
  f64 lastRate = kFanRate;
  // The candidate slot the next AISimulateCandidate writes to. Callers set it first;
  // AISimulatePlan points it at the work slot, so it does not survive a trial flight.
  u16 slot = 0;
  // What AIRefineCandidates holds on to for each candidate: 0 leave alone, 1 centre on the strip,
  // 2 bring up to the near edge, 3 bring back to the far edge.
  std::array<u8, kAICandidateSlots> refineCase{};
  std::array<f64, kAICandidateSlots> refineTarget{};
};

// What the border query found along the columns of one fan, before its smoothing.
struct BorderQueryKey {
  WorldPos ball;
  // Compared exactly, which works because nothing here is computed anew between the two queries:
  // the mean landing is set by AIBuildFan and stays put while candidates are flown again.
  f64 centre = 0, left = 0, width = 0, mean = 0;
  i32 first = 0, last = 0;
  bool operator==(const BorderQueryKey& o) const {
    return ball.x == o.ball.x && ball.y == o.ball.y && ball.z == o.ball.z && centre == o.centre && left == o.left &&
           width == o.width && mean == o.mean && first == o.first && last == o.last;
  }
};
// Holds the edges before smoothing, since the two queries of a border check may smooth by
// different amounts.
struct BorderQueryCache {
  bool valid = false;
  BorderQueryKey key;
  std::array<f32, kAIColumns> nearEdge{}, farEdge{}, nearCost{}, farCost{};
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct ModuleState {
  // Kept only through one border check (its query and the refinement's, of one fan).
  BorderQueryCache borderCache;
  bool borderCacheOn = false;
  bool reentryProbe = false;
  // Set while the planner plans a shot for the test build's verbs: its prediction flies the
  // flight's own steps, so a planned shot rests where it was planned; the computer golfers'
  // own decisions predict with the coarse step.
  bool exactPrediction = false;
  // When false, AIFinishPlan leaves out the random errors and the plan is played as it was chosen.
  bool golferErrors = true;
  std::array<AICandidate, kAICandidateSlots> candidates;
  Fan fan;
  Columns cols;
  AICoreState s;
  AIStats stats;
  std::vector<AIAimMessage> aimMessages;
  u32 decisionClears = 0;
};
ModuleState gAICore;

// Called from inside the long simulation loops so that sound keeps being fed while a decision
// holds the main thread.
void ServiceSound() {
  CoreServiceSound();
  SndFeedStream();
  if (gAICore.reentryProbe) {
    // Cleared before the call, because a decision that does start simulates flights and comes back
    // through here; left set, it would nest again.
    gAICore.reentryProbe = false;
    AIMainPlayerDecision();
  }
}

// Indexed by club, 0 to 18; multiplies the random power error in AIFinishPlan.
constexpr f64 kPowerSpread[19] = {0.9, 0.9, 0.9, 1.0, 1.0, 1.0, 1.1, 1.2, 1.2, 1.3,
                                  1.4, 1.4, 1.45, 1.45, 1.5, 1.5, 1.6, 1.6, 1.0};
// Indexed by club in the same way; multiplies the last random turn of the launch bearing.
constexpr f64 kDirectionSpread[19] = {0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3,
                                      0.3, 0.3, 0.3, 0.4, 0.4, 0.4, 0.4, 0.4, 0.8};

// The value starts at 0, so an attribute the call leaves unwritten reads as 0.
f32 Attribute(u16 n) {
  f32 value = 0;
  AIPlrGetPlayerAttribute(n, &value);
  return value;
}

// The absolute bearing of a fan column.
f64 ColumnRelative(i32 c) { return gAICore.fan.left + (c - 5) * gAICore.fan.width / 512.0; }

// Bearings beyond the fan map to columns below 0 or past the end, so a result of AIBearingToColumn
// goes through this before it is used as an index.
i32 ClampColumn(i32 c) { return std::clamp(c, 0, static_cast<i32>(kAIColumns) - 1); }

// The hole's BMAP solids, the obstacles the golfer aims round.
std::vector<Object> SceneryObjects() {
  std::vector<Object> out;
  const MemHandle table = ColGetBmapTable();
  // No table, or one that cannot be locked, gives an empty list: the course is then treated as
  // free of obstacles.
  if (table == 0) return out;
  const u8* block = ColLock<const u8>(table);
  if (block == nullptr) return out;
  const u32 count = ReadLeU32(block);
  for (u32 i = 0; i < count && i < kColMaxRecords; ++i) {
    const ColPicture p = ColReadPicture(ColGetRecord(block, static_cast<u16>(i)));
    // Flight heights are later divided by the object's height, so flat or negative ones must not
    // get into the list.
    if (p.height <= 0) continue;
    out.push_back(Object{p.height, p.halfWidth, static_cast<u16>(i + 1), p.position});
  }
  return out;
}

// The two side points of an object: its position moved by its half-width across the line
// from the ball.
void SidePoints(const Object& o, WorldPos* left, WorldPos* right) {
  // For an object at bearing 0 the cosine is 1 and the sine 0, so the points come out at x - w and
  // x + w with z unchanged. The line is taken from the decision's ball, which must be set already.
  const f64 b = AIGroundBearing(static_cast<f64>(o.position.x) - gAICore.s.ball.x, static_cast<f64>(o.position.z) - gAICore.s.ball.z);
  const f64 w = o.halfWidth;
  // Across the line of sight: the bearing turned a quarter turn (right is b + pi/2).
  *left = WorldPos{static_cast<Fixed>(o.position.x - w * std::cos(b)), o.position.y,
                   static_cast<Fixed>(o.position.z - w * std::sin(b))};
  *right = WorldPos{static_cast<Fixed>(o.position.x + w * std::cos(b)), o.position.y,
                    static_cast<Fixed>(o.position.z + w * std::sin(b))};
}

// The fan's trial plan with the stage's choices.
AIShotPlan BasePlan(u16 club, f64 power) {
  AIShotPlan p;
  p.club = club;
  p.power = power;
  // Trial flights carry the golfer's own curve, so the fan's landing points already include it.
  p.aimError = gAICore.s.aimError;
  p.searchValue3 = 0;
  p.pullBack = 0;
  // A neutral scale; the launch code multiplies it by 0.01 when it passes it on.
  p.launchScale = 1.0;
  p.launchTurn = 0;
  p.ballStart = gAICore.s.ball;
  return p;
}

// 320 is the middle of the 640-wide screen, so this is where the camera looks. The guesses depend
// on the camera facing the shot.
f64 ScreenCentreBearing() { return AIWrapAngle(CamScreenXToBearing(&gAICore.s.ball, 320, 0)); }

}  // namespace

// ---- the plan ------------------------------------------------------------------------------

void AIEncodePlan(const AIShotPlan& plan, MouShotPlan* out) {
  // The packed layout is little-endian without padding: club at 0, twelve doubles from 2, eight
  // floats from 98, two points from 130 and the spare word at 154. Each block starts where the
  // last ends, as in 2 + 12 * 8 = 98.
  u8* p = out->data();
  std::memset(p, 0, kMouPlanSize);
  WriteLeU16(p + 0, plan.club);
  // The order of this list is the layout. AIDecodePlan has the same list, and a change to one
  // needs the same change in the other.
  const f64 doubles[12] = {plan.power,        plan.launchValue1,  plan.aimError,    plan.launchValue2,
                           plan.searchValue3, plan.launchValue3,  plan.bearing,     plan.launchBearing,
                           plan.pullBack,     plan.launchScale,   plan.launchTurn,  plan.restBearing};
  for (int i = 0; i < 12; ++i) WriteLeF64(p + 2 + 8 * i, doubles[i]);
  const f32 floats[8] = {plan.headerPower, plan.headerLaunch1, plan.headerAimError, plan.headerValue3,
                         plan.headerPullBack, plan.errorDraw1, plan.errorDraw2, plan.errorDraw3};
  for (int i = 0; i < 8; ++i) WriteLeF32(p + 98 + 4 * i, floats[i]);
  const WorldPos* points[2] = {&plan.ballStart, &plan.restPoint};
  for (int k = 0; k < 2; ++k) {
    WriteLeI32(p + 130 + 12 * k, points[k]->x);
    WriteLeI32(p + 134 + 12 * k, points[k]->y);
    WriteLeI32(p + 138 + 12 * k, points[k]->z);
  }
  WriteLeU16(p + 154, plan.spare);
}

AIShotPlan AIDecodePlan(const MouShotPlan& bytes) {
  const u8* p = bytes.data();
  AIShotPlan plan;
  plan.club = ReadLeU16(p);
  // Pointers in the order AIEncodePlan writes the values, so one loop can fill fields that are not
  // neighbours in the struct.
  f64* doubles[12] = {&plan.power,        &plan.launchValue1, &plan.aimError,   &plan.launchValue2,
                      &plan.searchValue3, &plan.launchValue3, &plan.bearing,    &plan.launchBearing,
                      &plan.pullBack,     &plan.launchScale,  &plan.launchTurn, &plan.restBearing};
  for (int i = 0; i < 12; ++i) *doubles[i] = ReadLeF64(p + 2 + 8 * i);
  f32* floats[8] = {&plan.headerPower, &plan.headerLaunch1, &plan.headerAimError, &plan.headerValue3,
                    &plan.headerPullBack, &plan.errorDraw1, &plan.errorDraw2, &plan.errorDraw3};
  for (int i = 0; i < 8; ++i) *floats[i] = ReadLeF32(p + 98 + 4 * i);
  WorldPos* points[2] = {&plan.ballStart, &plan.restPoint};
  for (int k = 0; k < 2; ++k) {
    *points[k] = WorldPos{ReadLeI32(p + 130 + 12 * k), ReadLeI32(p + 134 + 12 * k), ReadLeI32(p + 138 + 12 * k)};
  }
  plan.spare = ReadLeU16(p + 154);
  return plan;
}

// The conversion works on the packed form, so the plan is packed, converted in place and unpacked.
// The launch values and launch bearing that the flight code is given are read from the result, so
// this has to run before a launch.
void AIConvertPlan(AIShotPlan* plan) {
  MouShotPlan bytes{};
  AIEncodePlan(*plan, &bytes);
  MouSetupAIShot(bytes, &bytes);
  *plan = AIDecodePlan(bytes);
}

// ---- angles --------------------------------------------------------------------------------

f64 AIWrapAngle(f64 a) {
  // Infinity and NaN become 0, so that a failed calculation cannot spread through later bearings.
  // Other input ends in [0, 2 pi).
  if (!std::isfinite(a)) return 0.0;
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  // Adding 2 pi to a tiny negative remainder can round to exactly 2 pi; that is folded to 0 to
  // keep the range half open.
  if (a >= 2 * kPi) a = 0;
  return a;
}

// Gives the shorter way round, in (-pi, pi], which is what a difference of bearings needs: 6.1 rad
// becomes about -0.18.
f64 AISignedAngle(f64 a) {
  a = AIWrapAngle(a);
  if (a > kPi) a -= 2 * kPi;
  return a;
}

// The arguments of atan2 are turned so that 0 is towards -z and angles grow towards +x; negative
// results are lifted by a full turn.
f64 AIGroundBearing(f64 dx, f64 dz) {
  f64 b = std::atan2(dx, -dz);
  if (b < 0) b += kTwoPi;
  return b;
}

// ---- simulation ----------------------------------------------------------------------------

void AISimulateCandidate(const AIShotPlan& planIn, f64 rate) {
  // Flies one plan from the decision's ball and fills the current slot with its track, landing,
  // rest and surface codes. It works in the shared ball simulator, so flights cannot overlap and
  // the real ball has to be restored afterwards.
  ServiceSound();
  gAICore.s.lastRate = rate;
  AICandidate& c = gAICore.candidates[gAICore.s.slot];
  BflPrepareShot(PlrGetFlightSetup(), 320);
  MouSetPuttFlag(0);
  AIShotPlan plan = planIn;
  // Whatever start the plan carried is replaced by the decision's ball, so a stored plan can be
  // flown again after the context changes.
  plan.ballStart = gAICore.s.ball;
  AIConvertPlan(&plan);
  BflSetBallStart(&plan.ballStart);
  // Taken relative to the current fan centre; neighbouring candidates are later compared and
  // interpolated by this value.
  c.planBearing = static_cast<f32>(AISignedAngle(plan.bearing - gAICore.fan.centre));
  BflLaunchBall(static_cast<i16>(plan.club), plan.launchValue1, plan.launchValue2, plan.launchValue3,
                plan.launchBearing, 1);
  BflAdjustLaunchVector(plan.launchScale * 0.01, plan.launchTurn);
  BflSetFlightActive(1);
  // While this is on, surface lookups give the simulation's ground rather than the real codes. It
  // has to be off wherever this function wants the true surface, and off again when it ends.
  BorderSetSimulationOverride(1);
  ++gAICore.stats.simulatedFlights;

  const WorldPos start = plan.ballStart;
  // Turns a world position into fan terms: distance from the start, bearing from the fan's centre,
  // height above the start, with the world point kept for surface lookups.
  auto toPoint = [&](const WorldPos& p) {
    AITrajPoint t;
    t.distance = static_cast<f32>(GroundDistance(start, p));
    t.bearing = static_cast<f32>(AISignedAngle(
        AIGroundBearing(static_cast<f64>(p.x) - start.x, static_cast<f64>(p.z) - start.z) - gAICore.fan.centre));
    t.height = static_cast<f32>(static_cast<f64>(p.y) - start.y);
    t.point = p;
    return t;
  };
  c.steps = 0;
  u16 lost = 0;
  bool bounced = false;
  bool offTarget = false;
  f64 h0 = 0;
  i32 sinceBounce = 0;
  auto step = [&] {
    return gAICore.exactPrediction ? BflSimulateFlightStep(rate, &lost) : BflSimulateStep(rate, &lost);
  };
  // Ends when the step reports an end or the record is full; a flight cut off by the full record
  // still counts as settled.
  while (step() == 0 && c.steps < kAIMaxRecordedSteps) {
    WorldPos p;
    BflGetSimPosition(&p);
    ++gAICore.stats.simulatedSteps;
    if (BflGetBounceCount() > 0) {
      if (!bounced) {
        bounced = true;
        // Height of the first position seen after a bounce, the level from which a later drop is
        // measured.
        h0 = p.y;
      }
      // After the first bounce the real surface is read on alternate steps, which halves the
      // lookups. Once the ball has touched anything but class 1 the flag stays set.
      if (sinceBounce % 2 == 0) {
        BorderSetSimulationOverride(0);
        if (LieClass(BorderGetSurfaceCode(&p)) != 1) offTarget = true;
        BorderSetSimulationOverride(1);
      }
      ++sinceBounce;
      // A ball that has left class 1 and dropped more than a metre below its first bounce is not
      // followed further. The break comes before the point is recorded, so the track ends one step
      // earlier.
      if (offTarget && p.y < h0 - kMetre) break;
    }
    c.points[c.steps] = toPoint(p);
    gAICore.fan.minBearing = std::min<f64>(gAICore.fan.minBearing, c.points[c.steps].bearing);
    gAICore.fan.maxBearing = std::max<f64>(gAICore.fan.maxBearing, c.points[c.steps].bearing);
    ++c.steps;
  }
  gAICore.fan.longestSteps = std::max(gAICore.fan.longestSteps, c.steps);
  // Lost is the one thing that makes a flight unsettled; the fan's averages leave such flights
  // out.
  c.settled = lost == 0 ? 1 : 0;
  WorldPos rest;
  BflGetSimPosition(&rest);
  WorldPos landing, second;
  BflGetRestPositions(&landing, &second);
  // Without a bounce, or for a lost ball, the final position stands in for the landing.
  if (lost != 0 || BflGetBounceCount() == 0) landing = rest;
  BorderSetSimulationOverride(0);
  c.rest = toPoint(rest);
  c.landing = toPoint(landing);
  // Both end points take the last recorded height, so the profile has no jump at its end when the
  // loop stopped before recording the final position.
  if (c.steps > 0) {
    c.rest.height = c.points[c.steps - 1].height;
    c.landing.height = c.points[c.steps - 1].height;
  }
  // Pads the track with the rest point. The index is clamped so that a long flight cannot write
  // past the array.
  for (u16 i = 0; i < 10; ++i) c.points[std::min<i32>(c.steps + i, kAITrajPoints - 1)] = c.rest;
  c.landingCode = BorderGetSurfaceCode(&landing);
  // A ball that left the landscape rests nowhere: lie class 14.
  c.restCode = lost != 0 ? static_cast<u16>(14 << 8) : BorderGetSurfaceCode(&rest);
  gAICore.fan.maxLandingAny = std::max<f64>(gAICore.fan.maxLandingAny, c.landing.distance);
  plan.restPoint = rest;
  plan.restBearing = AIWrapAngle(AIGroundBearing(static_cast<f64>(rest.x) - start.x, static_cast<f64>(rest.z) - start.z));
  // The converted plan is what gets stored, with the rest it was seen to reach, so choosing this
  // candidate needs no further flight.
  c.plan = plan;
}

void AISimulatePlan(const AIShotPlan& plan, f64 rate) {
  // The work slot keeps trial flights away from the fan's candidates. Its contents last until the
  // next trial, so callers read their result at once.
  gAICore.s.slot = kAIWorkSlot;
  AISimulateCandidate(plan, rate);
}

void AIResimulateCandidate(u16 n) {
  if (n >= kAICandidateSlots) return;
  gAICore.s.slot = n;
  // Copied out first, since the flight writes its result into the slot this plan comes from.
  const AIShotPlan plan = gAICore.candidates[n].plan;
  AISimulateCandidate(plan, gAICore.s.lastRate);
}

// An index past the end gives the last slot instead of reading outside the array.
const AICandidate& AIGetCandidate(u16 n) { return gAICore.candidates[std::min<u16>(n, kAICandidateSlots - 1)]; }
u16 AIGetCandidateCount() { return static_cast<u16>(std::max(gAICore.fan.count, 0)); }

// Flies a trial, narrows the window to bearings where playable ground lies at about the trial's
// distance, then flies the candidates evenly across it. The record is updated with the new window,
// and fan statistics are renewed.
void AIBuildFan(AIFanRecord* fan) {
  gAICore.fan.centre = fan->centre;
  f64 left = AISignedAngle(fan->left - fan->centre);
  f64 right = AISignedAngle(fan->right - fan->centre);
  // The window is sampled at 200 bearings: 0.4712389 either side of the centre gives a step of
  // about 0.0047 rad.
  f64 step = AISignedAngle(fan->right - fan->left) / 200.0;
  const i32 n = std::clamp(fan->count, 1, 24);
  gAICore.fan.minBearing = 256.0;
  gAICore.fan.maxBearing = -256.0;

  // The trial shot down the centre tells how far the fan flies and how it drifts.
  AIShotPlan trial = fan->plan;
  trial.bearing = fan->centre;
  AISimulatePlan(trial, kFanRate);
  const AICandidate& t = gAICore.candidates[kAIWorkSlot];
  const f64 L = t.landing.distance;
  // How far sideways the trial came down from its aim. Surface samples lie at landing bearings
  // while candidates need aim bearings, so this is subtracted when one is turned into the other.
  const f64 o = AISignedAngle(t.landing.bearing);

  f64 smallest = 256.0, largest = -256.0;
  for (int i = 0; i < 200; ++i) {
    const f64 rel = left + i * step;
    const f64 b = fan->centre + rel;
    // Each bearing is tried at the trial's landing distance and a fifth short and long of it. A
    // sample needs lie class 1 and, except for the one at 0.8 L, bit 15 as well.
    const f64 distances[3] = {L, 0.8 * L, 1.2 * L};
    for (int k = 0; k < 3; ++k) {
      const WorldPos p = Along(gAICore.s.ball, b, distances[k]);
      const u16 code = BorderGetSurfaceCode(&p);
      if (LieClass(code) != 1) continue;
      if (k != 1 && (code & 0x8000) == 0) continue;
      smallest = std::min(smallest, rel);
      largest = std::max(largest, rel);
    }
  }
  // The start values of 256 and -256 are still there when no sample qualified; the window asked
  // for then stands.
  if (smallest < 255.0) left = AISignedAngle(smallest - o);
  if (largest > -255.0) right = AISignedAngle(largest - o);

  // Centred on the target's window, widened by a fifth each way.
  const f64 mid = AIWrapAngle(fan->centre + (left + right) / 2);
  // With edges at -0.1 and 0.3 the centre moves by 0.1, half is 0.2 and the new edges are -0.24
  // and 0.24.
  const f64 half = AISignedAngle(right - left) / 2;
  left = -half * 1.2;
  right = half * 1.2;
  gAICore.fan.centre = mid;
  fan->centre = mid;
  // The record gets the edges with the drift added, where balls come down; the module's fan below
  // keeps the edges as aims.
  fan->left = AIWrapAngle(mid + left + o);
  fan->right = AIWrapAngle(mid + right + o);
  gAICore.fan.left = left;
  gAICore.fan.right = right;
  gAICore.fan.width = right - left;
  if (gAICore.fan.width <= 0) gAICore.fan.width = 1e-6;
  // Twenty-one candidates span twenty gaps, hence n - 1. A single candidate has no gap and is
  // flown at the left edge.
  gAICore.fan.step = n > 1 ? AISignedAngle(right - left) / (n - 1) : 0.0;
  gAICore.fan.count = n;
  gAICore.fan.record = *fan;
  // The trial has already left its mark in these figures, and its bearings were taken from the old
  // centre, so they start afresh before the real candidates.
  gAICore.fan.maxLandingAny = 0;
  gAICore.fan.longestSteps = 0;
  gAICore.fan.minBearing = 256.0;
  gAICore.fan.maxBearing = -256.0;
  for (i32 i = 0; i < n; ++i) {
    AIShotPlan p = fan->plan;
    // Aims grow with the index. The height lookup, the column targets and the decision stage all
    // rely on neighbours in the array being neighbours in bearing.
    p.bearing = AIWrapAngle(mid + left + i * gAICore.fan.step);
    gAICore.s.slot = static_cast<u16>(i);
    AISimulateCandidate(p, kFanRate);
  }
  // Statistics over the settled candidates.
  f64 sumL = 0, sumR = 0;
  i32 settled = 0;
  gAICore.fan.minLanding = -1;
  gAICore.fan.maxLanding = -1;
  for (i32 i = 0; i < n; ++i) {
    const AICandidate& c = gAICore.candidates[i];
    if (c.settled == 0) continue;
    if (settled == 0 || c.landing.distance < gAICore.fan.minLanding) gAICore.fan.minLanding = c.landing.distance;
    gAICore.fan.maxLanding = std::max<f64>(gAICore.fan.maxLanding, c.landing.distance);
    sumL += c.landing.distance;
    sumR += c.rest.distance;
    ++settled;
  }
  // -1 tells AIBorderQuery that not one flight settled, and it then finds no edges.
  gAICore.fan.meanLanding = settled > 0 ? sumL / settled : -1.0;
  gAICore.fan.meanRest = settled > 0 ? sumR / settled : -1.0;
}

void AICandidateHeightAt(f64 d, u16 n, f64* height, f64* bearing) {
  const AICandidate& c = gAICore.candidates[std::min<u16>(n, kAICandidateSlots - 1)];
  // Past the rest, or with too few points to interpolate between, the ball is taken to lie at its
  // rest.
  if (d >= c.rest.distance || c.steps < 2) {
    *height = c.rest.height;
    *bearing = c.rest.bearing;
    return;
  }
  // The recorded distances grow along the flight (a ball rolling back is cut off).
  i32 lo = 0, hi = c.steps - 1;
  if (d <= c.points[0].distance) {
    *height = c.points[0].height;
    *bearing = c.points[0].bearing;
    return;
  }
  if (d >= c.points[hi].distance) {
    *height = c.points[hi].height;
    *bearing = c.points[hi].bearing;
    return;
  }
  // Bisection that keeps points[lo].distance <= d < points[hi].distance; the two tests above
  // establish this.
  while (hi - lo > 1) {
    const i32 mid = (lo + hi) / 2;
    if (c.points[mid].distance <= d) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const AITrajPoint& a = c.points[lo];
  const AITrajPoint& b = c.points[hi];
  // Two points at equal distance would divide by zero, so the nearer one is used as it is.
  const f64 span = static_cast<f64>(b.distance) - a.distance;
  const f64 f = span > 0 ? (d - a.distance) / span : 0.0;
  *height = a.height + (static_cast<f64>(b.height) - a.height) * f;
  *bearing = a.bearing + (static_cast<f64>(b.bearing) - a.bearing) * f;
}

// Asks how high the fan passes over a spot: at distance d each candidate has a bearing and a
// height, and the first neighbouring pair whose bearings enclose b is interpolated. The optional
// output is the aim that would send a ball over the spot.
f64 AIFanHeightAt(f64 d, f64 b, f64* bearing) {
  if (gAICore.fan.count <= 0) {
    ErrFatalMessage("MaxTrajSections range error in AICore!");
    return kNoHeight;
  }
  if (gAICore.fan.count == 1) return kNoHeight;
  for (i32 n = 0; n + 1 < gAICore.fan.count; ++n) {
    f64 h1, b1, h2, b2;
    AICandidateHeightAt(d, static_cast<u16>(n), &h1, &b1);
    AICandidateHeightAt(d, static_cast<u16>(n + 1), &h2, &b2);
    const f64 lo = std::min(b1, b2), hi = std::max(b1, b2);
    if (b < lo || b > hi) continue;
    // Computed from b1 and b2 in candidate order, not from lo and hi, so the weight still belongs
    // to the right flight when two paths have crossed.
    const f64 f = hi > lo ? (b - b1) / (b2 - b1) : 0.0;
    const AICandidate& c1 = gAICore.candidates[n];
    const AICandidate& c2 = gAICore.candidates[n + 1];
    if (bearing != nullptr) *bearing = c1.planBearing + (static_cast<f64>(c2.planBearing) - c1.planBearing) * f;
    const f64 landingHere = c1.landing.distance + (static_cast<f64>(c2.landing.distance) - c1.landing.distance) * f;
    // Beyond the landing, of either flight or between them, the ball is on the ground and has no
    // flight height to clear an object with.
    if (d > landingHere || d > c1.landing.distance || d > c2.landing.distance) return kNoHeight;
    if (h1 == kNoHeight || h2 == kNoHeight) return kNoHeight;
    return h1 + (h2 - h1) * f;
  }
  return kNoHeight;
}

// Each output may be null. Distance and height are in 16.16 and measured from the decision's ball,
// the bearing from the fan's centre.
void AIPointToFan(const WorldPos* point, f64* distance, f64* bearing, f64* height) {
  const f64 dx = static_cast<f64>(point->x) - gAICore.s.ball.x;
  const f64 dz = static_cast<f64>(point->z) - gAICore.s.ball.z;
  if (distance != nullptr) *distance = std::sqrt(dx * dx + dz * dz);
  if (bearing != nullptr) *bearing = AISignedAngle(AIGroundBearing(dx, dz) - gAICore.fan.centre);
  if (height != nullptr) *height = static_cast<f64>(point->y) - gAICore.s.ball.y;
}

i32 AIBearingToColumn(f64 relativeBearing) {
  // The inverse of ColumnRelative. With left -0.24 and width 0.48 a bearing of 0 gives 0.24 * 512
  // / 0.48 + 5 = 261. The result is not clamped.
  return static_cast<i32>(std::trunc((relativeBearing - gAICore.fan.left) * 512.0 / gAICore.fan.width)) + 5;
}

// Columns outside the array read as free.
u16 AIIsColumnBlocked(u16 column) { return column < kAIColumns ? gAICore.cols.blocked[column] : 0; }

void AIGetColumnEdges(u16 column, f32* nearEdge, f32* farEdge) {
  const bool in = column < kAIColumns;
  if (nearEdge != nullptr) *nearEdge = in ? gAICore.cols.nearEdge[column] : -1.0f;
  if (farEdge != nullptr) *farEdge = in ? gAICore.cols.farEdge[column] : -1.0f;
}

// Finds the class 1 point closest to the pin that is in sight of the ball and within `reach`. It
// needs the fan's centre, left edge and width but no flown candidates, so it can run before a fan
// exists.
WorldPos AIFindTargetPoint(f64 reach) {
  gAICore.cols.reach.fill(static_cast<f32>(reach));
  gAICore.cols.nearest.fill(-1.0f);
  gAICore.cols.farthest.fill(-1.0f);
  for (const Object& o : SceneryObjects()) {
    f64 d = 0;
    AIPointToFan(&o.position, &d, nullptr, nullptr);
    if (d >= reach) continue;
    WorldPos l, r;
    SidePoints(o, &l, &r);
    f64 bl = 0, br = 0;
    AIPointToFan(&l, nullptr, &bl, nullptr);
    AIPointToFan(&r, nullptr, &br, nullptr);
    i32 c0 = std::clamp(AIBearingToColumn(bl), 2, 510);
    i32 c1 = std::clamp(AIBearingToColumn(br), 2, 510);
    if (c0 > c1) std::swap(c0, c1);
    // An object cuts the reach of the columns it covers down to its own distance, so the scan
    // below does not pick a point behind it.
    for (i32 c = c0; c <= c1; ++c) gAICore.cols.reach[c] = std::min(gAICore.cols.reach[c], static_cast<f32>(d));
  }
  WorldPos pin;
  CrsGetPinPos(&pin);
  // The pin itself is the answer when no column offers anything.
  WorldPos best = pin;
  // Squares are compared, which saves the roots. This start value is (1000 * kMetre) squared, so a
  // point must lie within a kilometre of the pin to count.
  f64 bestDistance = 4294967296000000.0;
  for (i32 c = 3; c <= 508; c += 12) {
    const f64 b = gAICore.fan.centre + ColumnRelative(c);
    // Walks inwards in 6 m steps and stops at the first class 1 point, so a column offers its
    // farthest one. Nothing within 10 m of the ball is considered.
    for (f64 r = gAICore.cols.reach[c]; r > 10 * kMetre; r -= 6 * kMetre) {
      const WorldPos p = Along(gAICore.s.ball, b, r);
      if (LieClass(BorderGetSurfaceCode(&p)) != 1) continue;
      gAICore.cols.farthest[c] = gAICore.cols.nearest[c] = static_cast<f32>(r);
      const f64 dx = static_cast<f64>(p.x) - pin.x, dz = static_cast<f64>(p.z) - pin.z;
      if (dx * dx + dz * dz < bestDistance) {
        bestDistance = dx * dx + dz * dz;
        best = p;
      }
      break;
    }
  }
  return best;
}

// Compares the fan's height over each object with the object's own extent and blocks the columns
// where the two meet. It needs the flights of AIBuildFan, and it starts by clearing the marks of
// the previous fan.
void AIMarkBlockedColumns() {
  gAICore.cols.blocked.fill(0);
  if (gAICore.fan.count <= 0) return;
  for (const Object& o : SceneryObjects()) {
    ServiceSound();
    f64 d = 0, ob = 0, oh = 0;
    AIPointToFan(&o.position, &d, &ob, &oh);
    // An object beyond the longest landing cannot be met in the air.
    if (d >= gAICore.fan.maxLandingAny || o.height <= 0) continue;
    const f64 h = o.height;
    // The clearance demanded, in 16.16, growing with distance: at 100 m it is (5 + 0.3) * 0.6 =
    // 3.18 m.
    const f64 t = (d * 0.05 + 19660.8) * 0.6;
    WorldPos lp, rp;
    SidePoints(o, &lp, &rp);
    f64 dl = 0, bl = 0, dr = 0, br = 0;
    AIPointToFan(&lp, &dl, &bl, nullptr);
    AIPointToFan(&rp, &dr, &br, nullptr);
    // Expresses the flight's height as a share of the object: 0 at its foot, 1 at its top, -128
    // where no flight passes. A 10 m object standing 1 m above the ball and crossed at 6 m gives
    // 0.5.
    auto normalised = [&](f64 dist, f64 bearing) {
      const f64 fh = AIFanHeightAt(dist, bearing, nullptr);
      return fh == kNoHeight ? -128.0 : (fh - oh) / h;
    };
    const f64 nc = normalised(d, ob);
    const f64 nl = normalised(dl, bl);
    const f64 nr = normalised(dr, br);
    // Skips an object unless its right side is left of the outermost flight and its left side
    // right of the innermost, so some part of it can be in the fan.
    if (!(br < gAICore.fan.maxBearing && bl > gAICore.fan.minBearing)) continue;
    f64 sum = 0;
    i32 count = 0;
    for (const f64 v : {nc, nl, nr}) {
      if (v == -128.0) continue;
      sum += v;
      ++count;
    }
    if (count == 0) continue;
    const f64 m = sum / count;
    if (!(-t < m && m < t + 1)) continue;
    // With no flight over either side point the slices could not be measured one by one, so the
    // mean of what is known serves for all of them.
    const bool sidesMissing = nl == -128.0 && nr == -128.0;
    // The object is cut into 64 upright slices, matching the mask's columns, so that balls may
    // pass beside or under parts of it.
    for (i32 k = 0; k < 64; ++k) {
      const WorldPos a = Lerp(lp, rp, k / 64.0);
      const WorldPos b = Lerp(lp, rp, (k + 1) / 64.0);
      const WorldPos mid = Lerp(lp, rp, (k + 0.5) / 64.0);
      f64 sd = 0, sb = 0;
      AIPointToFan(&mid, &sd, &sb, nullptr);
      const f64 c = sidesMissing ? m : normalised(sd, sb);
      u8 lo = 0, hi = 15;  // an object without a mask blocks as a full band
      if (AIHitHasMask(o.id) != 0) {
        // 15 with 0 describes an empty band: before the margin its bottom is 0.9375 and its top
        // 0.0625.
        lo = 15;
        hi = 0;
        AIHitGetMask(o.id, k, &lo, &hi);
      }
      lo = std::min<u8>(lo, 15);
      hi = std::min<u8>(hi, 15);
      // Mask rows count down from the top in sixteenths. Rows 4 to 11 cover the heights from 1 -
      // 12/16 = 0.25 to 1 - 4/16 = 0.75, then the margin is added at both ends.
      const f64 bottom = 1.0 - (hi + 1) / 16.0 - t / h;
      const f64 top = t / h + 1.0 - lo / 16.0;
      if (!(bottom <= c && c <= top)) continue;
      f64 ba = 0, bb = 0;
      AIPointToFan(&a, nullptr, &ba, nullptr);
      AIPointToFan(&b, nullptr, &bb, nullptr);
      // Clamped because an object may stick out past the fan, and the marks below index the array
      // directly.
      i32 c0 = ClampColumn(AIBearingToColumn(ba));
      i32 c1 = ClampColumn(AIBearingToColumn(bb));
      if (c0 > c1) std::swap(c0, c1);
      for (i32 col = c0; col <= c1; ++col) gAICore.cols.blocked[col] = 1;
    }
  }
}

// Gives each column the landing and rest a shot aimed there would have, by interpolating the two
// candidates whose aims enclose it. It has to be run again whenever candidates have been flown
// anew.
void AIBuildColumnTargets() {
  WorldPos pin;
  CrsGetPinPos(&pin);
  const i32 n = gAICore.fan.count;
  for (i32 c = 0; c < kAIColumns; ++c) {
    const f64 rel = ColumnRelative(c);
    i32 i = 0;
    while (i < n && gAICore.candidates[i].planBearing < rel) ++i;
    gAICore.cols.bracketed[c] = i > 0 && i < n;
    if (!gAICore.cols.bracketed[c]) {
      // Class 14 and a pin distance of 1000 m make a column outside the candidates lose each
      // comparison it enters.
      gAICore.cols.landingClass[c] = gAICore.cols.restClass[c] = 14;
      gAICore.cols.pinDistance[c] = 65536000.0;
      gAICore.cols.landingDistance[c] = 0;
      gAICore.cols.stretched[c] = 0;
      gAICore.cols.restBearing[c] = -1.0;
      gAICore.cols.restPoint[c] = pin;
      continue;
    }
    const AICandidate& a = gAICore.candidates[i - 1];
    const AICandidate& b = gAICore.candidates[i];
    const f64 span = static_cast<f64>(b.planBearing) - a.planBearing;
    const f64 f = span > 0 ? (rel - a.planBearing) / span : 0.0;
    const WorldPos landing = Lerp(a.landing.point, b.landing.point, f);
    const WorldPos rest = Lerp(a.rest.point, b.rest.point, f);
    gAICore.cols.landingClass[c] = LieClass(BorderGetSurfaceCode(&landing));
    gAICore.cols.restClass[c] = LieClass(BorderGetSurfaceCode(&rest));
    // Measured from the interpolated points, so distance, bearing and surface code all describe
    // the same spot.
    const f64 D = GroundDistance(gAICore.s.ball, landing);
    const f64 R = GroundDistance(gAICore.s.ball, rest);
    gAICore.cols.landingDistance[c] = D;
    gAICore.cols.landingBearing[c] = AIGroundBearing(static_cast<f64>(landing.x) - gAICore.s.ball.x, static_cast<f64>(landing.z) - gAICore.s.ball.z);
    gAICore.cols.restBearing[c] = AIGroundBearing(static_cast<f64>(rest.x) - gAICore.s.ball.x, static_cast<f64>(rest.z) - gAICore.s.ball.z);
    gAICore.cols.pinDistance[c] = GroundDistance(rest, pin);
    // A landing at 100 m that rests at 110 m gives 112 m.
    gAICore.cols.stretched[c] = D + (R - D) * 1.2;
    gAICore.cols.restPoint[c] = rest;
  }
}

f64 AIGetMeanLanding() { return gAICore.fan.meanLanding; }

// ---- the search stage ----------------------------------------------------------------------

u16 AISearchStage(u16 mode) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  const i32 n = gAICore.fan.count;
  f64 nearestAll = 65536000.0, nearest = 65536000.0;
  i32 best = -1;
  std::array<bool, kAICandidateSlots> qualifies{};
  for (i32 i = 0; i < n; ++i) {
    const AICandidate& c = gAICore.candidates[i];
    const f64 d = GroundDistance(c.landing.point, pin);
    nearestAll = std::min(nearestAll, d);
    const u16 code = BorderGetSurfaceCode(&c.landing.point);
    // Mode 0 asks for class 1 with a surface other than 3; mode 1 settles for bit 15, so callers
    // try it second.
    qualifies[i] = mode == 1 ? (code & 0x8000) != 0 : (LieClass(code) == 1 && SurfaceByte(code) != 3);
    if (qualifies[i] && d < nearest) {
      nearest = d;
      best = i;
    }
  }
  // Returns without touching shotReady or the ready plan, so an earlier result survives a search
  // that finds nothing.
  if (best < 0) return 0;
  auto free = [&](i32 i) {
    const i32 col = AIBearingToColumn(gAICore.candidates[i].planBearing);
    // A candidate whose aim lies outside the columns counts as free.
    return col < 0 || col >= kAIColumns || gAICore.cols.blocked[col] == 0;
  };
  i32 chosen = best;
  // When the candidate nearest the pin is blocked, the search goes outwards both ways for one that
  // qualifies and is free.
  if (!free(best)) {
    i32 forward = best + 1;
    while (forward < n && !(qualifies[forward] && free(forward))) ++forward;
    i32 backward = best - 1;
    while (backward >= 0 && !(qualifies[backward] && free(backward))) --backward;
    const bool noBack = backward < 0;
    const bool noForward = forward >= n;
    if (noBack && noForward) {
      gAICore.s.shotReady = 0;
      return 0;
    }
    if (noBack) {
      chosen = forward;
    } else if (noForward) {
      chosen = backward;
    } else {
      // The smaller shift wins and a tie goes backward: with best 10, candidates 12 and 8 are
      // equally near and 8 is taken.
      chosen = (forward - best) < (best - backward) ? forward : backward;
    }
  }
  gAICore.s.ready = gAICore.candidates[chosen].plan;
  gAICore.s.shotReady = 1;
  gAICore.s.chosenCandidate = chosen;
  // Kept for AIRefineCandidates, which judges columns by how their landing compares with this one.
  gAICore.s.referenceDistance = gAICore.candidates[chosen].landing.distance;
  return 1;
}

// ---- the stages ----------------------------------------------------------------------------

u16 AIClubAllowed(u16 club) {
  // A bag of fewer than six clubs lifts the restrictions, since they could leave nothing to play.
  if (gAICore.s.fewClubs != 0 || club > 18) return 1;
  const u16 cls = LieClass(gAICore.s.savedLie);
  if (club == 0) return cls == 0 ? 1 : 0;
  // Clubs 1 to 4 are refused from lie classes 2 to 4; club 0 above needs class 0.
  if (club <= 4) return (cls >= 2 && cls <= 4) ? 0 : 1;
  if (club == 17) return SurfaceByte(gAICore.s.savedLie) == 8 ? 1 : 0;
  // Club 18 is kept out of full-shot searches; the putting code picks it directly without asking
  // here.
  if (club == 18) return 0;
  return 1;
}

// Finds the power and line that bring the ball to rest at the target. 0 means that the power given
// does not reach it; the plan then keeps its power and points straight at the target.
u16 AIAimAtPoint(const WorldPos* target, AIShotPlan* plan) {
  const f64 bt = AIGroundBearing(static_cast<f64>(target->x) - gAICore.s.ball.x, static_cast<f64>(target->z) - gAICore.s.ball.z);
  const f64 dt = GroundDistance(gAICore.s.ball, *target);
  gAICore.fan.centre = bt;
  plan->bearing = bt;
  AISimulatePlan(*plan, kFanRate);
  if (dt > gAICore.candidates[kAIWorkSlot].rest.distance) return 0;
  // Bisection, resting on more power meaning a longer shot. Eight passes narrow the range to 1/256
  // of the starting power.
  f64 lo = 0, hi = plan->power;
  plan->power = hi / 2;
  AISimulatePlan(*plan, kFanRate);
  for (int pass = 0; pass < 8; ++pass) {
    const AICandidate& c = gAICore.candidates[kAIWorkSlot];
    // A lost ball says nothing useful about distance, so it is treated as too long and the power
    // comes down.
    const bool long_ = dt < c.rest.distance || c.settled == 0 || LieClass(c.restCode) == 14;
    if (long_) {
      hi = plan->power;
    } else {
      lo = plan->power;
    }
    plan->power = (lo + hi) / 2;
    // Half the sideways miss is taken out each pass, because the power changes at the same time
    // and the curve with it.
    plan->bearing = AIWrapAngle(plan->bearing - AISignedAngle(c.plan.restBearing - bt) / 2);
    AISimulatePlan(*plan, kFanRate);
  }
  // The remaining miss is corrected in full but not flown again, so the work slot holds the flight
  // from just before this turn.
  plan->bearing = AIWrapAngle(plan->bearing - AISignedAngle(gAICore.candidates[kAIWorkSlot].plan.restBearing - bt));
  return 1;
}

namespace {

// A fan of 21 round the plan's bearing, its blocked columns, and the search.
u16 FanAndSearch(const AIShotPlan& plan, f64 halfWidth, bool bothModes) {
  AIFanRecord fan;
  fan.plan = plan;
  fan.centre = plan.bearing;
  fan.left = AIWrapAngle(plan.bearing - halfWidth);
  fan.right = AIWrapAngle(plan.bearing + halfWidth);
  fan.count = 21;
  // Saved before AIBuildFan moves the window, so that the main decision can rebuild the fan from
  // the original request with another aim error.
  gAICore.s.working = fan;
  gAICore.s.stageFactor = 1.0;
  AIBuildFan(&fan);
  AIMarkBlockedColumns();
  if (AISearchStage(0) != 0) return 1;
  return bothModes ? AISearchStage(1) : 0;
}

u16 Guess(f64 p, bool pin) {
  WorldPos target;
  const f64 centre = ScreenCentreBearing();
  gAICore.fan.centre = centre;
  // 72 degrees either side of the view. These only give the target search a column scale; the fan
  // proper is built later from the plan.
  gAICore.fan.left = -1.2566371;
  gAICore.fan.right = 1.2566371;
  gAICore.fan.width = gAICore.fan.right - gAICore.fan.left;
  gAICore.fan.count = std::max(gAICore.fan.count, 0);
  if (pin) {
    CrsGetPinPos(&target);
  } else {
    target = AIFindTargetPoint(250.0 * kMetre);
  }
  const f64 bt = AIGroundBearing(static_cast<f64>(target.x) - gAICore.s.ball.x, static_cast<f64>(target.z) - gAICore.s.ball.z);
  // 12 degrees either side when aiming at the pin, 27 degrees when aiming at open ground.
  const f64 half = pin ? 0.20943952 : 0.4712389;
  i32 lastAllowed = -1;
  // Club numbers fall as clubs get longer, so the first one that reaches is the shortest.
  for (i32 club = 18; club >= 0; --club) {
    if (PlrHasClub(static_cast<u8>(club)) == 0 || AIClubAllowed(static_cast<u16>(club)) == 0) continue;
    lastAllowed = club;
    AIShotPlan plan = BasePlan(static_cast<u16>(club), p);
    plan.bearing = bt;
    if (pin) plan.pullBack = gAICore.s.pullBack;
    // A club that cannot get there is passed over before a fan is spent on it.
    if (AIAimAtPoint(&target, &plan) == 0) continue;
    if (pin) {
      const f64 found = plan.power;
      AISimulatePlan(plan, kFanRate);
      if (SurfaceByte(gAICore.candidates[kAIWorkSlot].landingCode) != 1) {
        // Raises the power by a hundredth at a time until the landing has surface 1 or the power
        // is a quarter up, at most 23 flights; the further 3 % carries the ball a little past the
        // edge.
        while (SurfaceByte(gAICore.candidates[kAIWorkSlot].landingCode) != 1 && plan.power < 1.25 * found) {
          plan.power *= 1.01;
          AISimulatePlan(plan, kFanRate);
        }
        plan.power *= 1.03;
      }
    }
    if (FanAndSearch(plan, half, !pin) != 0) return 1;
  }
  // For open ground, when no club gave a shot, the longest allowed one is tried at 1.25 power
  // without asking whether it reaches.
  if (pin || lastAllowed < 0) return 0;
  AIShotPlan plan = BasePlan(static_cast<u16>(lastAllowed), 1.25);
  plan.bearing = bt;
  return FanAndSearch(plan, half, true);
}

}  // namespace

u16 AIFirstGuess(f64 powerFactor) { return Guess(powerFactor, false); }
u16 AISecondGuess(f64 powerFactor) { return Guess(powerFactor, true); }

// Rolls a putt with the ball's own stepping, not the coarse prediction used for candidates. The
// caller's plan is changed: club, clamped power, launch values and the rest it reached.
void AISimulatePutt(AIShotPlan* plan, AIPuttResult* result) {
  ServiceSound();
  BflSetBallStart(&gAICore.s.ball);
  BflPrepareShot(PlrGetFlightSetup(), 320);
  MouSetPuttFlag(0);
  plan->club = 18;
  plan->power = std::clamp(plan->power, 0.05, 1.25);
  plan->ballStart = gAICore.s.ball;
  AIConvertPlan(plan);
  BflSetBallStart(&gAICore.s.ball);
  BflLaunchBall(18, plan->launchValue1, plan->launchValue2, plan->launchValue3, plan->launchBearing, 1);
  BflAdjustLaunchVector(plan->launchScale * 0.01, plan->launchTurn);
  BflSetFlightActive(1);
  ++gAICore.stats.simulatedFlights;
  ++gAICore.stats.putts;
  // The bound ends the loop even if the ball is never reported at rest.
  for (int i = 0; i <= kBflMaxSteps + 1 && BflStep(0) == 0; ++i) ++gAICore.stats.simulatedSteps;
  WorldPos rest;
  BflGetBallPosition(&rest);
  BflShowSteps(0);
  WorldPos pin;
  CrsGetPinPos(&pin);
  const f64 toPin = GroundDistance(gAICore.s.ball, pin);
  result->distance = GroundDistance(gAICore.s.ball, rest);
  result->bearing = AIGroundBearing(static_cast<f64>(rest.x) - gAICore.s.ball.x, static_cast<f64>(rest.z) - gAICore.s.ball.z);
  // In metres, while distance stays in 16.16.
  result->miss = GroundDistance(rest, pin) / kMetre;
  // Relative to the distance to the pin: a putt that rolls 11 m at a hole 10 m away gives 0.1, a
  // short one is negative. On the pin itself it is 0.
  result->lengthError = toPin > 0 ? result->distance / toPin - 1.0 : 0.0;
  const f64 bp = AIGroundBearing(static_cast<f64>(pin.x) - gAICore.s.ball.x, static_cast<f64>(pin.z) - gAICore.s.ball.z);
  result->angleError = result->distance > 0 ? AISignedAngle(result->bearing - bp) : 0.0;
  plan->restPoint = rest;
  plan->restBearing = result->bearing;
}

// Corrects line and pace until the simulated putt stops near the hole, firms the pace, then
// corrects the line once more. It leaves a finished, ready plan and the putt flag set.
void AIPuttingStage() {
  WorldPos pin;
  CrsGetPinPos(&pin);
  const f64 d = GroundDistance(gAICore.s.ball, pin);
  const f64 bp = AIGroundBearing(static_cast<f64>(pin.x) - gAICore.s.ball.x, static_cast<f64>(pin.z) - gAICore.s.ball.z);
  AIShotPlan plan = BasePlan(18, MouGetPowerForDistance(static_cast<i32>(d)));
  plan.bearing = bp;
  // The putt is played without the golfer's aim error (the finished plan clears it), so it is
  // planned without it too: a line found for a sliced putt misses when played straight.
  plan.aimError = 0;
  AIPuttResult r;
  AISimulatePutt(&plan, &r);
  AIShotPlan best = plan;
  f64 bestMiss = r.miss;
  // Ends after ten corrections or once the miss is within 5 cm.
  for (int pass = 0; pass < 10 && bestMiss > 0.05; ++pass) {
    plan.bearing = AIWrapAngle(plan.bearing - r.angleError);
    // Half the length error is taken out: power 0.4 with an error of 0.1 becomes 0.38. The line
    // takes the whole correction.
    plan.power = plan.power - plan.power * r.lengthError * 0.5;
    AISimulatePutt(&plan, &r);
    // A correction can make things worse on sloping ground, so the best putt seen is kept, not the
    // last.
    if (r.miss < bestMiss) {
      bestMiss = r.miss;
      best = plan;
    }
  }
  plan = best;
  // Every putt is struck firm enough to hold its line past a dying pace: a little extra, more
  // the more it is aimed off the pin, so a short power draw still reaches the hole.
  plan.power *= 1.05;
  // The angle is capped at 45 degrees and 1.2732395 scales that to 1, so a putt aimed far off the
  // pin gains at most 0.05 power.
  const f64 a = std::min(std::fabs(AISignedAngle(plan.bearing - bp)), 0.7853982);
  plan.power = std::max(plan.power + a * 1.2732395 * 0.05, 0.1);
  AISimulatePutt(&plan, &r);
  // The earlier best lacked the extra pace, so the comparison starts over from the firmer putt.
  best = plan;
  bestMiss = r.miss;
  for (int pass = 0; pass < 5 && bestMiss > 0.05; ++pass) {
    // From here the line alone is corrected; changing the power would undo the added pace.
    plan.bearing = AIWrapAngle(plan.bearing - r.angleError);
    AISimulatePutt(&plan, &r);
    if (r.miss < bestMiss) {
      bestMiss = r.miss;
      best = plan;
    }
  }
  gAICore.stats.puttPlanMiss = bestMiss;
  AIShotPlan final = best;
  final.aimError = 0;
  final.searchValue3 = 0;
  final.pullBack = 0;
  final.launchScale = 1.0;
  final.launchTurn = 0;
  // The hole is recorded as the intended rest, not the spot the simulation stopped at.
  final.restBearing = bp;
  final.restPoint = pin;
  final.spare = 0;
  // The simulated putts turned this flag off, so it is set after the last of them.
  MouSetPuttFlag(1);
  // The simulation has moved the ball; both the flight and the player get the real position back.
  BflSetBallStart(&gAICore.s.ball);
  PlrSetBallPosition(&gAICore.s.ball);
  gAICore.s.ready = final;
  gAICore.s.shotReady = 1;
  CmntSaveShotContext();
}

// For each column of the fan, finds where the playable stretch nearest the mean landing begins and
// ends, and what the ground beyond costs. `scale` governs how far tight edges spread to
// neighbouring columns.
void AIBorderQuery(f64 scale) {
  gAICore.cols.nearEdge.fill(-1.0f);
  gAICore.cols.farEdge.fill(-1.0f);
  gAICore.cols.nearCost.fill(0.0f);
  gAICore.cols.farCost.fill(0.0f);
  const f64 mean = AIGetMeanLanding();
  if (mean <= 0) return;
  // A mean of 150.4 m gives 150 steps starting 75.2 m from the ball.
  const i32 steps = static_cast<i32>(std::floor(mean / kMetre));  // 0.5 to 1.5 x mean in 1 m steps
  if (steps <= 0) return;
  std::vector<u16> codes(static_cast<size_t>(steps) + 1);
  const f64 limit = 3.0 * mean;  // a stretch still going on there is taken as unbounded
  // One column is added on each side of the outermost aims, so that rounding to whole columns does
  // not leave an aim without edges.
  const i32 first = std::max(0, AIBearingToColumn(gAICore.candidates[0].planBearing) - 1);
  const i32 last = std::min<i32>(kAIColumns - 1, AIBearingToColumn(gAICore.candidates[std::max(gAICore.fan.count - 1, 0)].planBearing) + 1);
  // The border check asks twice of one fan (before and after the refinement, which changes
  // only the candidates' power): the edges found along the columns the first time stand.
  BorderQueryKey key{gAICore.s.ball, gAICore.fan.centre, gAICore.fan.left, gAICore.fan.width, mean, first, last};
  const bool known = gAICore.borderCacheOn && gAICore.borderCache.valid && gAICore.borderCache.key == key;
  if (known) {
    gAICore.cols.nearEdge = gAICore.borderCache.nearEdge;
    gAICore.cols.farEdge = gAICore.borderCache.farEdge;
    gAICore.cols.nearCost = gAICore.borderCache.nearCost;
    gAICore.cols.farCost = gAICore.borderCache.farCost;
  }
  for (i32 c = first; c <= last && !known; ++c) {
    const f64 b = gAICore.fan.centre + ColumnRelative(c);
    const f64 from = 0.5 * mean;
    // The surface lookups are the decision's main cost: every other metre is looked up, and a
    // metre between two of the same surface is taken to be that surface (only a patch under
    // 2 m long, between two lookups, would be missed), the others looked up as well.
    const auto lookup = [&](i32 k) {
      const WorldPos p = Along(gAICore.s.ball, b, from + k * kMetre);
      codes[k] = BorderGetSurfaceCode(&p);
    };
    for (i32 k = 0; k <= steps; k += 2) lookup(k);
    // With an odd number of steps the even lookups end one short, and the loop below stops before
    // the last entry, so it is read here.
    if (steps % 2 != 0) lookup(steps);
    for (i32 k = 1; k < steps; k += 2) {
      if (codes[k - 1] == codes[k + 1]) {
        codes[k] = codes[k - 1];
      } else {
        lookup(k);
      }
    }
    // The same test as the search stage's mode 0, so both agree on what counts as a place to land.
    auto inRegion = [](u16 code) { return LieClass(code) == 1 && SurfaceByte(code) != 3; };
    auto target = [&](i32 k) { return inRegion(codes[k]); };
    // The class-1 stretch nearest the mean (k = steps / 2).
    const i32 middle = steps / 2;
    i32 bestStart = -1, bestEnd = -1;
    i32 bestGap = 1 << 30;
    for (i32 k = 0; k <= steps;) {
      if (!target(k)) {
        ++k;
        continue;
      }
      i32 e = k;
      while (e + 1 <= steps && target(e + 1)) ++e;
      // Metres from the middle of the window to the stretch, 0 when it contains the middle. An
      // equal gap keeps the earlier stretch, the one nearer the ball.
      const i32 gap = middle < k ? k - middle : (middle > e ? middle - e : 0);
      if (gap < bestGap) {
        bestGap = gap;
        bestStart = k;
        bestEnd = e;
      }
      k = e + 1;
    }
    // With no stretch in the window the column keeps -1 for both edges.
    if (bestStart < 0) continue;
    // The window only finds the stretch; its edges are where it really begins and ends along
    // the column. A chip lands well inside a green that began before half the mean landing:
    // reporting no edge there left the columns towards the pin unmarked, and the golfer aimed
    // chips metres wide of it.
    // It strides two metres at a time, as the window above is looked up, and looks at the
    // metre between once it has left the region.
    auto walk = [&](f64* distance, f64 step, u16* beyond) {
      // Moves along the column until the region ends, leaving the last distance inside it and the
      // code just beyond. It gives false when it gets to the ball or past three mean landings
      // first, and the edge then stays unknown.
      const auto codeAt = [&](f64 d) {
        const WorldPos p = Along(gAICore.s.ball, b, d);
        return BorderGetSurfaceCode(&p);
      };
      const auto within = [&](f64 d) { return d > 0 && d <= limit; };  // else it reaches the ball, or runs on
      for (;;) {
        const f64 next = *distance + step;
        if (!within(next)) return false;
        const f64 stride = next + step;
        if (within(stride)) {
          const u16 far = codeAt(stride);
          // Two metres on is still inside, so the metre between is taken to be inside too and
          // needs no lookup.
          if (inRegion(far)) {
            *distance = stride;
            continue;
          }
          const u16 code = codeAt(next);
          if (!inRegion(code)) {
            *beyond = code;
          } else {
            *distance = next;
            *beyond = far;
          }
          return true;
        }
        // The two-metre stride would pass the limit, so this last metre is looked at by itself.
        const u16 code = codeAt(next);
        if (!inRegion(code)) {
          *beyond = code;
          return true;
        }
        *distance = next;
      }
    };
    f64 nearDistance = from + bestStart * kMetre;
    u16 nearBeyond = bestStart > 0 ? codes[bestStart - 1] : 0;
    // The walk happens only when the stretch touches the window's start; otherwise the window
    // already holds the edge and the code before it.
    if (bestStart > 0 || walk(&nearDistance, -kMetre, &nearBeyond)) {
      gAICore.cols.nearEdge[c] = static_cast<f32>(nearDistance);
      gAICore.cols.nearCost[c] = BorderGetSurfaceCost(LieClass(nearBeyond));
    }
    f64 farDistance = from + bestEnd * kMetre;
    u16 farBeyond = bestEnd < steps ? codes[bestEnd + 1] : 0;
    if (bestEnd < steps || walk(&farDistance, kMetre, &farBeyond)) {
      gAICore.cols.farEdge[c] = static_cast<f32>(farDistance);
      gAICore.cols.farCost[c] = BorderGetSurfaceCost(LieClass(farBeyond));
    }
  }
  // Stored before the smoothing below, which would otherwise be applied twice to the second query.
  if (!known && gAICore.borderCacheOn) {
    gAICore.borderCache = {true, key, gAICore.cols.nearEdge, gAICore.cols.farEdge, gAICore.cols.nearCost,
                           gAICore.cols.farCost};
  }
  // Smoothing: each pass takes the tightest edges of a column and its neighbours.
  const i32 passes = static_cast<i32>(std::trunc(8.0 * scale));
  // A scale of 0.5 gives four passes, so a tight edge spreads four columns each way. While
  // searching the scale is 0 and the edges stay raw.
  for (i32 pass = 0; pass < passes; ++pass) {
    // Results go into copies, so a pass reads the old values throughout; in place, an edge would
    // run right across the columns in one pass.
    auto nearEdge = gAICore.cols.nearEdge;
    auto farEdge = gAICore.cols.farEdge;
    for (i32 c = 0; c < kAIColumns; ++c) {
      f32 n = -1.0f, f = -1.0f;
      for (i32 k = std::max(0, c - 1); k <= std::min<i32>(kAIColumns - 1, c + 1); ++k) {
        // Tightest means the farthest near edge and the nearest far edge. -1 loses the first
        // comparison by itself but has to be excluded from the second.
        n = std::max(n, gAICore.cols.nearEdge[k]);
        if (gAICore.cols.farEdge[k] >= 0 && (f < 0 || gAICore.cols.farEdge[k] < f)) f = gAICore.cols.farEdge[k];
      }
      nearEdge[c] = n;
      farEdge[c] = f;
    }
    gAICore.cols.nearEdge = nearEdge;
    gAICore.cols.farEdge = farEdge;
  }
}

// Changes the candidates' power so that landing and roll fit between the edges, flies them again,
// and marks the columns by the outcome. It relies on AIBorderQuery having run for this fan.
void AIRefineCandidates() {
  AIBuildColumnTargets();
  const i32 n = gAICore.fan.count;
  for (i32 i = 0; i < n; ++i) {
    gAICore.s.refineCase[i] = 0;
    const i32 c = ClampColumn(AIBearingToColumn(gAICore.candidates[i].planBearing));
    const f64 N = gAICore.cols.nearEdge[c], F = gAICore.cols.farEdge[c];
    const bool hasN = N >= 0, hasF = F >= 0;
    if (!hasN && !hasF) continue;
    f64 lo = gAICore.candidates[i].landing.distance;
    f64 hi = lo + (static_cast<f64>(gAICore.candidates[i].rest.distance) - lo) * 1.2;
    // A ball that rolls back rests short of its landing; swapping keeps lo the nearer end.
    if (lo > hi) std::swap(lo, hi);
    // The landing and roll take more room than the strip has, so they are centred on it and the
    // overrun is shared.
    if (hasN && hasF && hi - lo > F - N) {
      gAICore.s.refineTarget[i] = (N + F) / 2;
      gAICore.s.refineCase[i] = 1;
    } else if (hasN && hasF) {
      if (lo > N && hi < F) continue;
      // With N at 90, F at 120 and a ball covering 85 to 100, the near end is short, so 90 becomes
      // the target for lo and the power is first scaled by 90 / 85.
      if (hi <= F) {
        gAICore.s.refineTarget[i] = N;
        gAICore.s.refineCase[i] = 2;
      } else {
        gAICore.s.refineTarget[i] = F;
        gAICore.s.refineCase[i] = 3;
      }
    } else if (hasN) {
      if (lo < N) {
        gAICore.s.refineTarget[i] = N;
        gAICore.s.refineCase[i] = 2;
      }
    } else if (F < hi) {
      gAICore.s.refineTarget[i] = F;
      gAICore.s.refineCase[i] = 3;
    }
  }
  // Distance does not grow in exact proportion to power, so the scaling is repeated from each new
  // flight.
  for (int pass = 0; pass < 3; ++pass) {
    for (i32 i = 0; i < n; ++i) {
      if (gAICore.s.refineCase[i] == 0) continue;
      f64 lo = gAICore.candidates[i].landing.distance;
      f64 hi = lo + (static_cast<f64>(gAICore.candidates[i].rest.distance) - lo) * 1.2;
      if (lo > hi) std::swap(lo, hi);
      f64 reference = 0;
      switch (gAICore.s.refineCase[i]) {
        case 1: reference = (lo + hi) / 2; break;
        case 2: reference = lo; break;
        case 3: reference = hi; break;
        default: ErrFatalMessage("Unhandled case in AICORE !"); return;
      }
      if (reference <= 0) continue;  // nothing to scale from
      AIShotPlan& plan = gAICore.candidates[i].plan;
      // Bounds the power however far off the target is.
      plan.power = std::clamp(plan.power * gAICore.s.refineTarget[i] / reference, 0.5, 1.25);
      AIResimulateCandidate(static_cast<u16>(i));
      gAICore.candidates[i].refinementMark = 0;
    }
  }
  // The raw edges come back from the cache and are smoothed by the golfer's error scale this time.
  AIBorderQuery(0.8 * AIGetErrorScale());
  // The powers have changed since the first call, so the landings have to be interpolated anew
  // before marking.
  AIBuildColumnTargets();
  const f64 ref = gAICore.s.referenceDistance;
  for (i32 c = 0; c < kAIColumns; ++c) {
    gAICore.cols.mark[c] = 0;
    if (ref <= 0) continue;
    const f64 D = gAICore.cols.landingDistance[c];
    const f64 ratio = D / ref;
    if (ratio < 0.5 || ratio > 1.5) continue;
    const bool both = gAICore.cols.landingClass[c] == 1 && gAICore.cols.restClass[c] == 1;
    if (both) gAICore.cols.mark[c] = 1;
    const f64 N = gAICore.cols.nearEdge[c], F = gAICore.cols.farEdge[c];
    // Being past the near edge or stopping short of the far one is enough on its own. A column
    // with neither edge known stays at 1.
    if (both && ((N >= 0 && D > N) || (F >= 0 && gAICore.cols.stretched[c] < F))) gAICore.cols.mark[c] = 2;
  }
}

// Settles the final aim among columns marked 2. It returns 0 once the ready plan has been
// adjusted, 1 to ask for a new fan with a changed aim error and 2 when no column is good.
u16 AIDecisionStage() {
  const i32 n = gAICore.fan.count;
  if (n <= 0) return 2;
  const i32 firstCol = AIBearingToColumn(gAICore.candidates[0].planBearing);
  const i32 lastCol = AIBearingToColumn(gAICore.candidates[n - 1].planBearing);
  for (i32 c = 0; c < kAIColumns; ++c) {
    // Columns behind scenery or outside the candidates' aims can have been marked by their
    // landings alone, so they are struck out here.
    if (gAICore.cols.blocked[c] != 0 || c < firstCol || c > lastCol) gAICore.cols.mark[c] = 0;
  }
  // The longest run of good columns.
  i32 runLength = 0, runStart = -1;
  for (i32 c = 0; c < kAIColumns;) {
    if (gAICore.cols.mark[c] != 2) {
      ++c;
      continue;
    }
    i32 e = c;
    while (e + 1 < kAIColumns && gAICore.cols.mark[e + 1] == 2) ++e;
    if (e - c + 1 > runLength) {
      runLength = e - c + 1;
      runStart = c;
    }
    c = e + 1;
  }
  if (runLength == 0) return 2;  // nothing good to aim at: no plan

  f64 slope = 0, intercept = 0;
  // Fits a straight line of landing distance against bearing over the good columns. Under eleven
  // in a row there is too little to judge a tilt by, and the slope stays 0.
  if (runLength >= 11) {
    f64 sx = 0, sy = 0, sxx = 0, sxy = 0;
    i32 count = 0;
    for (i32 c = 0; c < kAIColumns; ++c) {
      if (gAICore.cols.mark[c] != 2) continue;
      const f64 x = ColumnRelative(c), y = gAICore.cols.landingDistance[c];
      sx += x;
      sy += y;
      sxx += x * x;
      sxy += x * y;
      ++count;
    }
    const f64 den = count * sxx - sx * sx;
    if (count >= 2 && den != 0) {
      slope = (count * sxy - sx * sy) / den;
      intercept = (sy - slope * sx) / count;
    }
  }
  const i32 middle = ClampColumn(static_cast<i32>(runStart + runLength * 0.5));
  const f64 dMiddle = gAICore.cols.landingDistance[middle];
  // Needs searching to be set. The main decision clears it before the second border check, so the
  // aim error is corrected once at most and the two cannot chase each other.
  if (gAICore.s.searching != 0 && slope != 0 && dMiddle != 0) {
    // Distance change a radian over the distance itself is the tangent of the angle at which the
    // good landings lie across the line of play.
    const f64 s = slope / dMiddle;
    const f64 a = std::atan(s) * 57.29577866666166;
    const f64 g = a >= 0 ? 1.0 : -1.0;
    const f64 abs = std::fabs(a);
    f64 k = 0;
    // Rises from 0 at 30 degrees to 0.08 at 60 and falls to 0 at 85: 45 degrees gives 0.04, 70
    // gives 0.048.
    if (abs > 30 && abs < 85) k = abs < 60 ? 0.08 * (abs - 30) / 30 : 0.08 * (abs - 85) / -25;
    k *= g;
    f64 squares = 0;
    for (i32 c = runStart; c < runStart + runLength; ++c) {
      const f64 r = gAICore.cols.landingDistance[c] - (intercept + slope * ColumnRelative(c));
      squares += r * r;
    }
    // Spread of the landings about the fitted line, in metres. The more ragged they are the less
    // the slope is trusted: full effect to 30, half at 55, none above 80.
    const f64 scatter = std::sqrt(squares / (runLength * 0.6)) / kMetre;
    if (scatter > 80) {
      k = 0;
    } else if (scatter > 30) {
      k = k * (80 - scatter) / 50;
    }
    const f64 q = Attribute(0);
    // Attribute 0 gates the correction: none below 0.4, all of it above 0.75, half at 0.575.
    if (q < 0.4) {
      k = 0;
    } else if (q <= 0.75) {
      k = k * (q - 0.4) / 0.35;
    }
    if (k < 0) k /= 2;
    // Smaller changes are not worth flying another fan for.
    if (std::fabs(k) > 0.005) {
      gAICore.s.aimError = std::clamp(gAICore.s.aimError + k, -0.2, 0.2);
      return 1;
    }
  }

  f64 smallestPin = 1e300, largestD = -1;
  for (i32 c = 0; c < kAIColumns; ++c) {
    if (gAICore.cols.mark[c] != 2) continue;
    smallestPin = std::min(smallestPin, gAICore.cols.pinDistance[c]);
    largestD = std::max(largestD, gAICore.cols.landingDistance[c]);
  }
  std::vector<i32> byPin, byLength;
  for (i32 c = 0; c < kAIColumns; ++c) {
    if (gAICore.cols.mark[c] != 2) continue;
    // One list holds columns within 15 % of the best distance to the pin, the other those landing
    // over nine tenths as far as the longest. The shorter list is used, the length list on a tie.
    if (gAICore.cols.pinDistance[c] < 1.15 * smallestPin) byPin.push_back(c);
    if (gAICore.cols.landingDistance[c] > 0.9 * largestD) byLength.push_back(c);
  }
  gAICore.cols.mark.fill(0);
  const std::vector<i32>& pick = byPin.size() < byLength.size() ? byPin : byLength;
  i32 chosen = -1;
  if (!pick.empty()) {
    for (const i32 c : pick) gAICore.cols.mark[c] = 2;
    const i32 count = static_cast<i32>(pick.size());
    i32 index = -1;
    do {
      // With four columns the value runs from -1 to 5; results outside 0 to 3 are drawn again, and
      // trunc sends all between -1 and 1 to 0.
      index = static_cast<i32>(std::trunc((count + 2) * Draw() - 1));
    } while (index < 0 || index >= count);
    chosen = pick[index];
  } else {
    // With no pick the aim falls at random in the middle half of the longest run, away from its
    // edges.
    chosen = runStart + runLength / 4 + static_cast<i32>(os::Rand() * (runLength / 2) / 32767);
  }
  chosen = ClampColumn(chosen);
  const f64 b = ColumnRelative(chosen);
  for (i32 i = 1; i < n; ++i) {
    const AICandidate& lo = gAICore.candidates[i - 1];
    const AICandidate& hi = gAICore.candidates[i];
    if (b < lo.planBearing || b > hi.planBearing) continue;
    const f64 span = static_cast<f64>(hi.planBearing) - lo.planBearing;
    const f64 f = span > 0 ? (b - lo.planBearing) / span : 0.0;
    // Power is interpolated because the refinement may have given the two neighbours different
    // ones. Club and the remaining fields stay as the search stage copied them; if no pair
    // encloses the bearing the plan is unchanged.
    gAICore.s.ready.power = lo.plan.power + (hi.plan.power - lo.plan.power) * f;
    gAICore.s.ready.bearing = AIWrapAngle(b + gAICore.fan.centre);
    gAICore.s.ready.restBearing = gAICore.cols.restBearing[chosen];
    gAICore.s.ready.restPoint = gAICore.cols.restPoint[chosen];
    break;
  }
  return 0;
}

f64 AIGetErrorScale() {
  // 0 while searching, so trial edges stay raw. Otherwise a random amount for an erratic golfer,
  // or from 1 down to 0.15 as attribute 2 goes from 0 to 1.
  if (gAICore.s.searching != 0) return 0.0;
  if (gAICore.s.erratic != 0) return Draw();
  return 1.0 - 0.85 * Attribute(2);
}

// ---- the decision --------------------------------------------------------------------------

void AIFinishPlan() {
  // Turns the chosen plan into the one played: the header fields keep what was intended, then
  // random errors go into power, curve and direction. Run it once a plan, since a second pass
  // would add errors to errors.
  AIShotPlan& plan = gAICore.s.ready;
  if (!gAICore.golferErrors) {
    plan.headerPower = static_cast<f32>(plan.power);
    plan.headerLaunch1 = static_cast<f32>(plan.launchValue1);
    plan.headerAimError = static_cast<f32>(plan.aimError);
    plan.headerValue3 = static_cast<f32>(plan.searchValue3);
    plan.headerPullBack = static_cast<f32>(plan.pullBack);
    plan.ballStart = gAICore.s.ball;
    AIConvertPlan(&plan);
    return;
  }
  u32 n = 0, v2 = 0, v3 = 0, v4 = 0;
  WorldPos a, b;
  // n counts lost balls in a row. After a loss AIRecordShotResult stores the pin as the first
  // point and where the ball was lost as the second.
  AIPlrGetShotMemory(&n, &v2, &v3, &v4, &a, &b);
  f64 e1 = (Draw() - 0.5) * 2, e2 = (Draw() - 0.5) * 2, e3 = (Draw() - 0.5) * 2;
  // After one lost ball the stored values replace the draws; after more, each error is the mean of
  // the stored value and a fresh draw.
  if (n > 1) {
    e1 = (1.0 - v2 + e1) * 0.5;
    e2 = (1.0 - v3 + e2) * 0.5;
    e3 = (1.0 - v3 + e3) * 0.5;
  } else if (n == 1) {
    e1 = 1.0 - v2;
    e2 = e3 = 1.0 - v3;
  }
  plan.errorDraw1 = static_cast<f32>(e1);
  plan.errorDraw2 = static_cast<f32>(e2);
  plan.errorDraw3 = static_cast<f32>(e3);
  f64 ability = Attribute(0);
  // Each lost ball after the first takes 0.2 off the ability, not below 0: 0.7 with three losses
  // leaves 0.3.
  if (n > 1) {
    ability -= 0.2 * (n - 1.0);
    if (ability <= 0) ability = 0;
  }
  // The size of the errors, from 0.05 at ability 1 to 0.21 at 0.
  f64 s = 0.21 - 0.16 * ability;
  if (plan.club == 18) s /= 1 + (Attribute(3) - 0.5) * 0.3;
  // Off lie class 1, attribute 4 decides: at 1 the errors stay as they are, at 0 they double.
  if (LieClass(gAICore.s.savedLie) != 1) s /= 0.5 + 0.5 * Attribute(4);
  const u16 club = std::min<u16>(plan.club, 18);
  const f64 k = kPowerSpread[club];
  const f64 q = kDirectionSpread[club];
  // Must come before the power is altered below: the header is what the swing is set up from and
  // holds the intended values.
  plan.headerPower = static_cast<f32>(plan.power);
  plan.headerLaunch1 = static_cast<f32>(plan.launchValue1);
  plan.headerAimError = static_cast<f32>(plan.aimError);
  plan.headerValue3 = static_cast<f32>(plan.searchValue3);
  plan.headerPullBack = static_cast<f32>(plan.pullBack);
  // With s = 0.13, a spread of 1.2 and a draw of 0.5 the power is multiplied by 1.078.
  plan.power = (e1 * s * k + 1) * plan.power;
  if (n != 0) {
    const f64 d1 = GroundDistance(gAICore.s.ball, a);
    const f64 d2 = GroundDistance(gAICore.s.ball, b);
    // A ball lost at or beyond the pin's distance is followed by less power, one lost short of it
    // by more. Up to five losses the change is 0.2 in all; already strong shots are cut back in
    // either case.
    f64 t = d1 <= d2 ? -0.04 : 0.04;
    if (plan.power > 1.2) t = -0.04;
    const f64 m = n > 5 ? static_cast<f64>(n) : 5.0;
    plan.power += m * t;
  }
  plan.aimError += e2 * s * 0.12;
  plan.ballStart = gAICore.s.ball;
  // Power and curve errors have to be in the plan before the conversion, because the launch values
  // come out of it. The turns below work on its launch bearing and so come after.
  AIConvertPlan(&plan);
  // The angle between the start line and the intended rest, so this error grows with the curve of
  // the shot and vanishes for a straight one.
  const f64 dev = std::fabs(AISignedAngle(plan.launchBearing - plan.restBearing));
  if (plan.club != 18 && e3 > 0) e3 /= 2;
  const f64 g = e3 * dev * s * 4.0;
  // Launch and aim turn together here; the random turn after this goes to the launch alone.
  plan.launchBearing += g;
  plan.bearing += g;
  plan.launchBearing += (Draw() - 0.5) * s * q * 0.8;
  plan.launchBearing = AIWrapAngle(plan.launchBearing);
  plan.bearing = AIWrapAngle(plan.bearing);
}

namespace {

void Fallback() {
  // The last resort: club 16 at half power where the camera looks, so the golfer still has
  // something to play.
  AIShotPlan p = BasePlan(16, 0.5);
  p.bearing = p.restBearing = ScreenCentreBearing();
  p.spare = 0;
  gAICore.s.ready = p;
  gAICore.s.shotReady = 1;
  ++gAICore.stats.fallbacks;
}

u16 SearchBoth() { return AISearchStage(0) != 0 ? 1 : AISearchStage(1); }

// The border check: edges, refinement and the decision stage. 1 when the decision stage moved
// the aim error, 2 when it found nothing to aim at.
u16 BorderCheck() {
  // Emptied for each check and switched off afterwards, so edges cannot be reused after the
  // scenery or border data change.
  gAICore.borderCache = {};
  gAICore.borderCacheOn = true;
  AIBorderQuery(AIGetErrorScale());
  AIRefineCandidates();
  gAICore.borderCacheOn = false;
  return AIDecisionStage();
}

u16 PlanByClubs() {
  WorldPos pin;
  CrsGetPinPos(&pin);
  const f64 bp = AIGroundBearing(static_cast<f64>(pin.x) - gAICore.s.ball.x, static_cast<f64>(pin.z) - gAICore.s.ball.z);
  // Starts with the longest club and aims at the pin without asking whether the shot reaches; the
  // first fan that yields a landing is taken.
  for (u16 club = 0; club <= 17; ++club) {
    if (PlrHasClub(static_cast<u8>(club)) == 0 || AIClubAllowed(club) == 0) continue;
    AIShotPlan p = BasePlan(club, gAICore.s.powerFactor);
    const u16 surface = SurfaceByte(gAICore.s.savedLie);
    // Surfaces 5 to 7 get a quarter more power.
    if (surface >= 5 && surface <= 7) p.power *= 1.25;
    p.bearing = bp;
    if (FanAndSearch(p, 0.4712389, false) != 0) {
      AISearchStage(0);
      return 1;
    }
  }
  return 0;
}

void SendAim(u16 message, i16 marker, i16 pinY) {
  // Marker in the low half, pin height in the high: 320 and 100 give 6553920. The casts through
  // u16 stop a negative coordinate from spreading its sign into the other half.
  const u32 lParam = static_cast<u16>(marker) | (static_cast<u32>(static_cast<u16>(pinY)) << 16);
  // Recorded whether or not the view window exists, so the aiming can be checked without a screen.
  gAICore.aimMessages.push_back({message, lParam});
  if (WinIsInitialised() != 0 && WinWindowIDExists(kViewWindow) != 0) WinSendMessageToWindowID(kViewWindow, message, 0, lParam);
}

// Trial flights leave the ball wherever the last one ended. This puts back ball and lie and
// selects the plan's club, so the ready plan must be final first.
void RestoreBall() {
  BflSetBallStart(&gAICore.s.ball);
  PlrSetBallPosition(&gAICore.s.ball);
  AiGetServices().setPlayerLie(gAICore.s.savedLie);
  AiGetServices().setPlayerClub(static_cast<u8>(gAICore.s.ready.club));
}

}  // namespace

// Runs a whole decision for the current player: gather the context, try the guesses from best to
// crudest, check the borders, add the errors, then walk the aim marker. Playing the shot is left
// to AIPlayCalculatedShot.
void AIMainPlayerDecision() {
  gAICore.s.restart = 0;
  if (PlrIsAI() == 0) {
    ErrFatalMessage("Player type mismatch during AI player decision!");
    return;
  }
  // Sound is serviced during the flights, and a call from there could land here again and
  // overwrite the shared state.
  if (gAICore.s.running != 0) {
    ErrFatalMessage("Attempted to re-enter AIMainPlayerDecision");
    return;
  }
  gAICore.s.running = 1;
  gAICore.s.searching = 1;
  ++gAICore.stats.decisions;
  ScrSetCursor(8);
  ScrUpdateScreen();

  gAICore.s.fewClubs = AiGetServices().countClubs(0) < 6 ? 1 : 0;
  u32 v1 = 0;
  AIPlrGetShotMemory(&v1, nullptr, nullptr, nullptr, nullptr, nullptr);
  gAICore.s.erraticFactor = 1.0;
  f64 p = Attribute(5);
  // After a lost ball the golfer plays erratically: the power attribute gives way to a random
  // draw.
  if (v1 > 0) {
    gAICore.s.erratic = 1;
    p = Draw();
    gAICore.s.erraticFactor = 0.8;
  } else {
    gAICore.s.erratic = 0;
  }
  // With p at 0.5 this is 1.15, give or take 0.1.
  gAICore.s.powerFactor = 1.05 + 0.2 * p + 0.2 * (Draw() - 0.5);
  AiGetServices().playerShotSetting(&gAICore.s.savedSetting);
  gAICore.s.aimError = (Attribute(1) - 0.5) * 0.04;
  // Ball and lie are read once here and used by each stage. The player's own ball is not a
  // reliable source later, since the flights move it.
  PlrGetBallPosition(&gAICore.s.ball);
  gAICore.s.savedLie = PlrGetLie();
  {
    WorldPos pin;
    CrsGetPinPos(&pin);
    gAICore.s.pullBack = AIPullBackFactor(Attribute(0), gAICore.s.savedLie, GroundDistance(gAICore.s.ball, pin));
  }

  u16 attempts = 0;
  for (;;) {
    // At most four tries are made; the fifth entry is reported as an error.
    if (++attempts >= 5) {
      ErrFatalMessage("Multiple restart error in AICore");
      return;
    }
    const u16 surface = SurfaceByte(gAICore.s.savedLie);
    // On surfaces 1 and 2, or on class 1 close to its edge, the ball is putted and the fan search
    // is skipped altogether.
    if (surface == 1 || surface == 2 ||
        (LieClass(gAICore.s.savedLie) == 1 && BorderGetDistanceToEdge(&gAICore.s.ball) < 3.0)) {
      AIPuttingStage();
      gAICore.s.stageFactor = 1.0;
      gAICore.s.searching = 0;
      break;
    }
    gAICore.s.shotReady = 0;
    // Open ground first, then club by club at the pin. Failing both, the guess straight at the pin
    // below is tried.
    if (AIFirstGuess(gAICore.s.powerFactor) == 0 || gAICore.s.shotReady == 0) PlanByClubs();
    bool fallback = false;
    auto secondGuess = [&]() {
      // The curve is dropped for this attempt, so the pin is aimed at with a straight shot.
      gAICore.s.aimError = 0;
      if (AISecondGuess(gAICore.s.powerFactor) == 0 && gAICore.s.shotReady == 0) SearchBoth();
      if (gAICore.s.shotReady == 0) SearchBoth();
      if (gAICore.s.shotReady != 0) return true;
      // The first failure starts the whole attempt again, the second ends in the fallback shot.
      // The flag lasts for the decision, so there is one restart in all.
      if (gAICore.s.restart == 0) {
        gAICore.s.restart = 1;
        ++gAICore.stats.restarts;
        return false;
      }
      fallback = true;
      return false;
    };
    if (gAICore.s.shotReady == 0 && !secondGuess()) {
      if (fallback) {
        Fallback();
        break;
      }
      continue;
    }
    // Set for the first border check, which is the one allowed to ask for another aim error.
    gAICore.s.searching = 1;
    u16 check = BorderCheck();
    if (check == 1) {
      gAICore.s.shotReady = 0;
      gAICore.s.searching = 0;
      gAICore.s.working.plan.aimError = gAICore.s.aimError;
      // Starts from the saved request, not from the window AIBuildFan narrowed for the old curve.
      AIFanRecord fan = gAICore.s.working;
      fan.centre = fan.plan.bearing;
      AIBuildFan(&fan);
      AIMarkBlockedColumns();
      if (SearchBoth() != 0) check = BorderCheck();
    }
    // Nothing good to aim at, so the plan found so far is withdrawn and the guess at the pin gets
    // its turn.
    if (check == 2) gAICore.s.shotReady = 0;
    if (gAICore.s.shotReady == 0 && !secondGuess()) {
      if (fallback) {
        Fallback();
        break;
      }
      continue;
    }
    if (gAICore.s.shotReady != 0) break;
  }
  gAICore.s.searching = 0;

  AIFinishPlan();

  // The marker walks from the centre in 6-column steps until the camera's bearing crosses the
  // plan's.
  RestoreBall();
  gAICore.aimMessages.clear();
  i16 x = 320;
  const i16 pinY = CamGetPinScreenY(0);
  // The marker moves half as far as the tested column: x = 332 puts it at 326.
  i16 marker = static_cast<i16>((x - 320) / 2 + 320);
  SendAim(kMsgAimStart, marker, pinY);
  i16 previous = 0;
  u16 count = 0;
  for (;;) {
    // A bound on the walk in case the camera's bearings never cross the plan's.
    if (++count > 800) {
      ErrFatalMessage("Too many aiming steps in AICore");
      return;
    }
    SendAim(kMsgAimStep, marker, pinY);
    const f64 d = AISignedAngle(CamScreenXToBearing(&gAICore.s.ball, x, 0) - gAICore.s.ready.bearing);
    const i16 step = d >= 0 ? -6 : 6;
    // A change of direction means that the last step went past the plan's bearing, so the marker
    // is as close as it gets.
    if (previous != 0 && (step > 0) != (previous > 0)) break;
    previous = step;
    x = static_cast<i16>(x + step);
    marker = static_cast<i16>((x - 320) / 2 + 320);
    if (marker > 635 || marker < 5) break;
  }
  SendAim(kMsgAimEnd, marker, pinY);
  gAICore.stats.markerX = static_cast<u16>(marker);
  gAICore.stats.aimSteps = count;

  RestoreBall();
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests follow the computer golfers' decisions in the output.
  std::printf("ai: club %u power %.3f bearing %.4f marker %u from %.2f %.2f\n", gAICore.s.ready.club, gAICore.s.ready.power,
              gAICore.s.ready.bearing, gAICore.stats.markerX, gAICore.s.ball.x / kMetre, gAICore.s.ball.z / kMetre);
  std::fflush(stdout);
#endif
  // Given the intended values from the header, not the ones with errors in them.
  MouSetAISwingHeader(gAICore.s.ready.headerPower, gAICore.s.ready.headerLaunch1, gAICore.s.ready.headerPullBack, v1 > 9 ? 1 : 0);
  ScrSetCursor(0);
  ScrUpdateScreen();
  gAICore.s.running = 0;
}

namespace {

// The planner's context for a shot of the current player, whoever he is: his ball, lie, bag and
// stance, without a golfer's attributes (no aim error, no pull-back, a full swing's power).
void StartPlanning() {
  // Opens a planning session. FinishPlanning closes it, and so must any other way out: this mode
  // and the running flag would otherwise stay on and block later decisions.
  MouPlanForAnyPlayer(1);
  gAICore.s.restart = 0;
  gAICore.s.running = 1;
  gAICore.s.searching = 1;
  gAICore.s.shotReady = 0;
  gAICore.s.erratic = 0;
  gAICore.s.erraticFactor = 1.0;
  gAICore.s.powerFactor = 1.0;
  gAICore.s.aimError = 0;
  gAICore.s.pullBack = 0;
  gAICore.s.stageFactor = 1.0;
  gAICore.s.fewClubs = AiGetServices().countClubs(0) < 6 ? 1 : 0;
  AiGetServices().playerShotSetting(&gAICore.s.savedSetting);
  PlrGetBallPosition(&gAICore.s.ball);
  gAICore.s.savedLie = PlrGetLie();
}

// The last flown plan (the work slot) read on the real ground (the flight itself flies over
// fairway everywhere): true when a ball may be played wherever it came down and rolled, from
// its landing to its rest in 1 m steps (a roll across the pond short of a green would end in it).
bool LandsAndRollsInPlay() {
  const AICandidate& c = gAICore.candidates[kAIWorkSlot];
  const WorldPos& from = c.landing.point;
  const WorldPos& to = c.rest.point;
  // A roll of 12.3 m is cut into 13 steps, so 14 points are read; with no roll the landing alone
  // is checked.
  const f64 length = GroundDistance(from, to) / kMetre;
  const i32 steps = static_cast<i32>(std::ceil(length));
  for (i32 k = 0; k <= steps; ++k) {
    const f64 t = steps > 0 ? static_cast<f64>(k) / steps : 0.0;
    WorldPos p{static_cast<Fixed>(from.x + (to.x - from.x) * t), 0, static_cast<Fixed>(from.z + (to.z - from.z) * t)};
    if ((BorderGetSurfaceCode(&p) & 0x8000) == 0) return false;
  }
  return true;
}

// As AIAimAtPoint, but the power is found so that the ball comes down at `target` rather than
// rests there, and the line so that it comes down on the line. 0 when the club's full power
// does not carry so far.
u16 CarryToPoint(const WorldPos* target, AIShotPlan* plan) {
  const WorldPos& ball = gAICore.s.ball;
  const f64 bt = AIGroundBearing(static_cast<f64>(target->x) - ball.x, static_cast<f64>(target->z) - ball.z);
  const f64 dt = GroundDistance(ball, *target);
  gAICore.fan.centre = bt;
  plan->bearing = bt;
  // Whatever power the plan came with is replaced by a full swing, the most this function may use.
  plan->power = 1.0;
  AISimulatePlan(*plan, kFanRate);
  if (dt > gAICore.candidates[kAIWorkSlot].landing.distance) return 0;
  f64 lo = 0, hi = plan->power;
  // Ten halvings bring the power to within about a thousandth of a full swing. The midpoint
  // returned at the end has not been flown itself.
  for (int pass = 0; pass < 10; ++pass) {
    plan->power = (lo + hi) / 2;
    AISimulatePlan(*plan, kFanRate);
    const AICandidate& c = gAICore.candidates[kAIWorkSlot];
    if (dt < c.landing.distance) {
      hi = plan->power;
    } else {
      lo = plan->power;
    }
    const WorldPos& at = c.landing.point;
    const f64 landed = AIGroundBearing(static_cast<f64>(at.x) - ball.x, static_cast<f64>(at.z) - ball.z);
    plan->bearing = AIWrapAngle(plan->bearing - AISignedAngle(landed - bt) / 2);
  }
  plan->power = (lo + hi) / 2;
  return 1;
}

// The ready plan as planned (no golfer's errors), converted, its synthetic swing in the header.
void FinishPlanning(const AIShotPlan& plan) {
  // Stored first, because RestoreBall below takes the club from the ready plan.
  gAICore.s.ready = plan;
  AIShotPlan& r = gAICore.s.ready;
  r.ballStart = gAICore.s.ball;
  AIConvertPlan(&r);
  r.headerPower = static_cast<f32>(r.power);
  r.headerLaunch1 = static_cast<f32>(r.launchValue1);
  r.headerAimError = static_cast<f32>(r.aimError);
  r.headerValue3 = static_cast<f32>(r.searchValue3);
  r.headerPullBack = static_cast<f32>(r.pullBack);
  gAICore.s.shotReady = 1;
  gAICore.s.searching = 0;
  RestoreBall();
  MouSetAISwingHeader(r.headerPower, r.headerLaunch1, r.headerPullBack, 0);
  gAICore.s.running = 0;
  MouPlanForAnyPlayer(0);
}

}  // namespace

u16 AIPlanShot(u16 club, f64 power, f64 bearing, f64 curve) {
  // Refused while a decision or another plan is under way, as they share one state. The shot is
  // set up as given, without searching or checking where it goes.
  if (gAICore.s.running != 0 || club > 18) return 0;
  StartPlanning();
  AIShotPlan plan = BasePlan(club, power);
  plan.bearing = AIWrapAngle(bearing);
  plan.aimError = curve;
  FinishPlanning(plan);
  return 1;
}

void AIUseExactPrediction(u16 on) { gAICore.exactPrediction = on != 0; }

u16 AIPlanShotTo(const WorldPos* target) {
  if (gAICore.s.running != 0) return 0;
  struct Exact {
    // Reads the old setting before the constructor body switches it on; the destructor puts it
    // back on each return path.
    bool was = gAICore.exactPrediction;
    Exact() { gAICore.exactPrediction = true; }
    ~Exact() { gAICore.exactPrediction = was; }
  } exact;
  StartPlanning();
  WorldPos goal;
  CrsGetPinPos(&goal);
  if (target != nullptr) goal = *target;
  const u16 surface = SurfaceByte(gAICore.s.savedLie);
  const bool onGreen = surface == 1 || surface == 2 ||
                       (LieClass(gAICore.s.savedLie) == 1 && BorderGetDistanceToEdge(&gAICore.s.ball) < 3.0);
  if (onGreen && target == nullptr) {
    // The computer golfer's own putt at the hole, struck firm enough to drop.
    AIPuttingStage();
    FinishPlanning(gAICore.s.ready);
    return 1;
  }
  const f64 line = AIGroundBearing(static_cast<f64>(goal.x) - gAICore.s.ball.x, static_cast<f64>(goal.z) - gAICore.s.ball.z);
  if (onGreen) {
    // A putt to a point: rolled out with the flight's own steps, as the golfers' putts are,
    // its line and pace corrected until it stops at the point.
    const f64 d = GroundDistance(gAICore.s.ball, goal);
    AIShotPlan plan = BasePlan(18, MouGetPowerForDistance(static_cast<i32>(d)));
    plan.bearing = line;
    plan.aimError = 0;
    AIShotPlan best = plan;
    f64 bestMiss = -1;
    for (int pass = 0; pass < 16; ++pass) {
      AIPuttResult r;
      AISimulatePutt(&plan, &r);
      // The putt result measures its miss from the pin, so the distance to the point asked for is
      // worked out here.
      const f64 miss = GroundDistance(plan.restPoint, goal);
      if (bestMiss < 0 || miss < bestMiss) {
        bestMiss = miss;
        best = plan;
      }
      // Two centimetres is close enough. A target on the ball stops here too, before the division
      // by d below.
      if (miss < 0.02 * kMetre || d <= 0) break;
      const f64 rolled = GroundDistance(gAICore.s.ball, plan.restPoint);
      const f64 turn = rolled > 0 ? AISignedAngle(r.bearing - line) : 0.0;
      plan.bearing = AIWrapAngle(plan.bearing - turn);
      // Half the length error is corrected at a time, as in the putting stage, while the line
      // takes its whole correction.
      plan.power = std::clamp(plan.power - plan.power * (rolled / d - 1.0) * 0.5, 0.05, 1.25);
    }
    best.restPoint = goal;
    best.restBearing = line;
    MouSetPuttFlag(1);
    FinishPlanning(best);
    return 1;
  }
  // Else the shortest club that reaches the target, its power and line found by flying it; a
  // target out of every club's reach gets the longest club's full swing along the line to it.
  i32 longest = -1;
  for (i32 club = 17; club >= 0; --club) {
    const u8 c = static_cast<u8>(club);
    if (PlrHasClub(c) == 0 || AIClubAllowed(c) == 0) continue;
    longest = club;
    AIShotPlan plan = BasePlan(c, 1.0);
    plan.bearing = line;
    if (AIAimAtPoint(&goal, &plan) != 0) {
      // A shot that would come down or roll where no ball can be played (the pond short of
      // a green) on its way to the target is carried onto the target instead, with this club
      // or the shortest longer one that carries so far.
      if (!LandsAndRollsInPlay()) {
        // Starts with the same club, since it may carry the distance at more power, then goes to
        // longer ones. If none does, the rolling shot found first is kept.
        for (i32 longer = club; longer >= 0; --longer) {
          const u8 l = static_cast<u8>(longer);
          if (PlrHasClub(l) == 0 || AIClubAllowed(l) == 0) continue;
          AIShotPlan carried = BasePlan(l, 1.0);
          if (CarryToPoint(&goal, &carried) != 0) {
            plan = carried;
            break;
          }
        }
      }
      FinishPlanning(plan);
      return 1;
    }
  }
  // No club in the bag may be played from this lie, so the session is closed by hand and no plan
  // is made.
  if (longest < 0) {
    gAICore.s.searching = 0;
    gAICore.s.running = 0;
    RestoreBall();
    MouPlanForAnyPlayer(0);
    return 0;
  }
  AIShotPlan plan = BasePlan(static_cast<u16>(longest), 1.0);
  plan.bearing = line;
  FinishPlanning(plan);
  return 1;
}

void AIPlayCalculatedShot() {
  if (gAICore.s.shotReady == 0) {
    ErrFatalMessage("AI shot attempted but has not been calculated! \n");
    return;
  }
  const AIShotPlan plan = gAICore.s.ready;
  // A plan is good for one shot: the flag is cleared at once, and the work goes on from the copy.
  gAICore.s.shotReady = 0;
  BflSetBallStart(&plan.ballStart);
  PlrSetBallPosition(&plan.ballStart);
  BflPrepareShot(PlrGetFlightSetup(), 320);
  // The launch values are used as stored and not converted again, so the shot includes the errors
  // AIFinishPlan put in.
  BflLaunchBall(static_cast<i16>(plan.club), plan.launchValue1, plan.launchValue2, plan.launchValue3,
                plan.launchBearing, 1);
  BflAdjustLaunchVector(plan.launchScale * 0.01, plan.launchTurn);
  BflSetFlightActive(1);
  AiGetServices().setShotStartFrame(ScrGetLastUpdateTime());
}

u16 AIIsDecisionRunning() { return gAICore.s.running; }
void AIGetSavedShotSetting(u16* out) { *out = gAICore.s.savedSetting; }
void AIClearDecisionFlags() {
  // The plan itself is kept; it just no longer counts as ready.
  gAICore.s.shotReady = 0;
  ++gAICore.decisionClears;
}
u16 AIIsShotReady() { return gAICore.s.shotReady; }

void AIRecordShotResult(u16 restBit, const WorldPos* rest) {
  u32 count = 0, v2 = 0, v3 = 0, v4 = 0;
  AIPlrGetShotMemory(&count, &v2, &v3, &v4, nullptr, nullptr);
#ifdef TEEMARK_TEST_BUILD
  std::printf("ai: rest %.1f %.1f lie %s\n", rest->x / kMetre, rest->z / kMetre, restBit != 0 ? "in play" : "lost");
  std::fflush(stdout);
#endif
  if (restBit != 0) {
    // A ball in play ends the run of losses: the count returns to 0 and both points are set to the
    // ball.
    AIPlrSetShotMemory(0, v2, v3, v4, &gAICore.s.ball, &gAICore.s.ball);
    return;
  }
  WorldPos pin;
  CrsGetPinPos(&pin);
  // The order matters: AIFinishPlan takes the first point as the pin and the second as the lost
  // ball when it decides between more and less power.
  AIPlrSetShotMemory(count + 1, v2, v3, v4, &pin, rest);
}
u32 AIGetDecisionFlagClearsForTests() { return gAICore.decisionClears; }

const AIShotPlan& AIGetReadyPlan() { return gAICore.s.ready; }
void AISetReadyPlan(const AIShotPlan& plan) {
  gAICore.s.ready = plan;
  gAICore.s.shotReady = 1;
}
void AISetDecisionContext(const WorldPos* ball, LieWord lie, u16 fewClubs) {
  gAICore.s.ball = *ball;
  gAICore.s.savedLie = lie;
  gAICore.s.fewClubs = fewClubs;
}
// Sets the column scale without flying anything. The right edge must exceed the left, as the width
// divides in AIBearingToColumn and has no floor here.
void AISetFan(f64 centre, f64 left, f64 right, i32 count) {
  gAICore.fan.centre = centre;
  gAICore.fan.left = left;
  gAICore.fan.right = right;
  gAICore.fan.width = right - left;
  gAICore.fan.count = count;
}
f64 AIPullBackFactor(f64 ability, LieWord lie, f64 distanceToPin) {
  // Ability 0.5 gives -0.35. Off lie class 1 that halves to -0.175, and with the pin over 140 m
  // away (9175040 / 65536) it halves again to -0.0875.
  f64 pullBack = -0.2 - 0.3 * ability;
  if (LieClass(lie) != 1) pullBack /= 2;
  if (distanceToPin > 9175040.0) pullBack /= 2;
  return pullBack;
}
const AIStats& AIGetStats() { return gAICore.stats; }
// Takes effect once, the next time sound is serviced during a simulation.
void AISetReentryProbeForTests(bool on) { gAICore.reentryProbe = on; }
void AISetGolferErrorsForTools(bool on) { gAICore.golferErrors = on; }
void AIResetStats() { gAICore.stats = AIStats{}; }
const std::vector<AIAimMessage>& AIGetAimMessages() { return gAICore.aimMessages; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kAICoreReset(kStateLayerAi, [] { gAICore = ModuleState{}; });
