// The club table, the launch and the flight integrator.
#include "sim/ballflight.h"

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/maths.h"
#include "core/options.h"
#include "core/pending.h"
#include "course/borders.h"
#include "course/camera.h"
#include "course/collide.h"
#include "sim/flightsolids.h"
#include "course/course.h"
#include "course/landscape.h"
#include "course/materials.h"
#include "platform/system.h"
#include "platform/statereset.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"

namespace {

// ---- constants ----------------------------------------------------------------------------

constexpr f64 kPi = 3.1415927;
constexpr f64 kGravity = 9.80665;
constexpr f64 kCupGravity = 18.0;
constexpr f64 kBallRadius = 0.0213;
constexpr f64 kStepSeconds = 0.025;
constexpr f64 kFaceClamp = 1.4959965238095236;
constexpr f64 kYard = 0.9144;
constexpr f64 kFixedToMetres = 1.0 / 65536.0;
constexpr Fixed kOffLandscape = kSplOffLandscapeHeight;
constexpr Fixed kTenMetres = 655360;
constexpr u16 kNoStep = 0x7FFF;
constexpr u16 kMaxRecursion = 10;
// The rating's distance weight: the class is ln of how many times nearer the pin the shot
// left the ball.
constexpr f64 kRatingDistanceWeight = 1.0;

struct ClubRow {
  f64 headSpeed, loftDegrees, tiltDegrees, coefficient;
};
constexpr std::array<ClubRow, kBflClubCount> kClubRows = {{
    {45, 11, 45, 1.56}, {43, 13, 43, 1.53}, {42, 15, 41, 1.52}, {39, 17, 39, 1.51},
    {39, 20, 37, 1.50}, {35, 23, 35.5, 1.49}, {33, 26, 34.5, 1.48}, {42, 16, 44, 1.45},
    {41, 19, 43, 1.44}, {40, 22, 42, 1.43}, {39, 25, 41, 1.42}, {38, 28, 40, 1.41},
    {37, 32, 38.5, 1.40}, {36, 36, 37, 1.39}, {35, 40, 36, 1.38}, {34, 44, 35.5, 1.37},
    {32, 48, 34.5, 1.36}, {31, 55, 34.5, 1.35}, {9, 10, 15, 1.25},
}};

// ---- state ----------------------------------------------------------------------------------

struct BallState {
  Fixed x = 0, y = 0, z = 0, ground = 0;
};

struct Vec3 {
  f64 x = 0, y = 0, z = 0;
};

std::array<i32, 64> NoFacts() {
  std::array<i32, 64> a{};
  a.fill(kBflNoFact);
  return a;
}

// The module's state: one struct, which the tests' one reset makes fresh.
struct BallFlightState {
  bool simulating = false;
  std::array<BflClub, kBflClubCount> clubs{};
  bool clubsFilled = false;
  f64 vel[3] = {};
  f64 spin[3] = {};
  f64 speed = 0;
  f64 spinRate = 0;
  f32 launchBearing = 0;
  u8 displaySpin = 0;
  BallState sim;                 // the integrator's ball
  BallState previous;            // the last cleared values
  WorldPos startPos;
  Fixed startGround = 0;
  // Where the ball last lay on playable ground, as another machine found it for the same shot
  // (BflSetLastPlayablePoint); until the next start.
  bool lastPlayableGiven = false;
  WorldPos lastPlayable{};
  WorldPos currentPos;
  WorldPos firstLanding;
  WorldPos secondLanding;
  WorldPos firstContact;
  Fixed carry = 0;
  u16 landingCount = 0;
  LieWord landingSurface = 0;
  u16 phase = kBflPhaseAtRest;
  u16 contactFlags = 0;
  LieWord lie = 0;
  u16 firstContactStep = kNoStep;
  u16 firstLandingStep = kNoStep;
  u16 firstSolidMaterial = 0;     // the first solid the flight met (0 none) and its step
  u16 firstSolidStep = kNoStep;
  u16 shownSteps = 0;
  u16 eventCursor = 0;
  WorldPos shownPos;
  Fixed shownGround = 0;
  BflFlightTrack track;
  f64 nearestApproach = 1.0e10;
  u16 nearestStep = 0xFFFF;
  u16 rimMarker = 0;
  f64 entryHeading = 0;
  std::array<u16, kBflSurfaceCount> coeffR{};
  std::array<u16, kBflSurfaceCount> coeffSF{};
  std::array<u16, kBflSurfaceCount> coeffRF{};
  f64 sandValue = 1.0;
  // Prediction steps in a row that moved the ball less than 5 m/s would.
  u32 slowSteps = 0;
  u16 stopCounter = 0;
  // Contact steps in a row off the green with the ball crawling (horizontal speed below 0.8 m/s).
  // On a slope the vertical speed that each contact step carries (gravity's step, then the lift
  // back onto the surface) keeps the stop counter from rising, and a ball in the rough would
  // creep downhill until the step limit, 35 s later, holding the player all that time.
  u16 crawlSteps = 0;
  u16 recursionDepth = 0;
  u16 recursionMaximum = 0;
  u16 flightActive = 1;
  // End-of-flight values.
  i32 statShotYards = 0;
  i32 statCarryYards = 0;
  i32 statBearing = 0;
  i32 statRollPercent = 0;
  u16 statPinApproach = 0;
  i16 preShotReaction = -1;
  u8 ratingClass = 0;
  u8 adaptiveByte = 128;
  WndState windAtEnd;
  std::array<i32, 64> notedFacts = NoFacts();
};
BallFlightState gBallFlight;

constexpr u16 kCrawlStepsToStop = 80;  // two seconds
constexpr f64 kCrawlSpeed = 0.8;
// The game's listener (sim/ballflight.h): the program's make-up, not the flight's state, so the
// tests' reset leaves it.
const BflListener* listener = nullptr;

// ---- small helpers ----------------------------------------------------------------------------

f64 Length3(const f64 v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
void Recompute() {
  gBallFlight.speed = Length3(gBallFlight.vel);
  gBallFlight.spinRate = Length3(gBallFlight.spin);
}

Fixed ToFixed(f64 metres) { return static_cast<Fixed>(metres * 65536.0); }
f64 Distance(const WorldPos& a, const WorldPos& b) {
  const f64 dx = (a.x - b.x) * kFixedToMetres, dy = (a.y - b.y) * kFixedToMetres,
            dz = (a.z - b.z) * kFixedToMetres;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
f64 Bearing(const WorldPos& from, const WorldPos& to) {
  return std::atan2(static_cast<f64>(to.x - from.x), -static_cast<f64>(to.z - from.z));
}
f64 WrapAngle(f64 a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}
WorldPos ToPos(const BallState& s) { return WorldPos{s.x, s.y, s.z}; }

Fixed Ground(const WorldPos& p) { return SplGetGroundHeight(&p); }

bool FixedSurface() { return BorderGetSimulationOverride() != 0; }

LieWord FindLie(const WorldPos& p) {
  u16 code = 0;
  return BorderFindSurfaceCode(&p, &code);
}
u16 LieClass(LieWord l) { return (l >> 8) & 0x7F; }
u16 SurfaceType(LieWord l) { return l & 0xFF; }
bool IsWater(LieWord l) { return LieClass(l) == 18 || LieClass(l) == 21; }
LieWord WithClass(LieWord l, u16 cls) { return static_cast<LieWord>((l & 0x80FF) | (cls << 8)); }

// The ground normal (unit) from the gradients at a point, with the surface's scatter.
Vec3 GroundNormal(const WorldPos& p, u16 surfaceType, f64* gxOut = nullptr, f64* gzOut = nullptr) {
  i32 gx = 0, gz = 0;
  SplGetGroundSlope(&p, &gx, &gz);
  SplScatterSlope(static_cast<i16>(surfaceType), &gx, &gz);
  const f64 fx = gx / 65536.0, fz = gz / 65536.0;
  if (gxOut) *gxOut = fx;
  if (gzOut) *gzOut = fz;
  const f64 len = std::sqrt(fx * fx + fz * fz + 1.0);
  return Vec3{-fx / len, 1.0 / len, -fz / len};
}

// An orthonormal frame (e1, n, e2), right-handed like (x, y, z).
struct Frame {
  Vec3 e1, n, e2;
};
Frame MakeFrame(const Vec3& n) {
  Vec3 a = std::fabs(n.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
  const f64 d = a.x * n.x + a.y * n.y + a.z * n.z;
  Vec3 e1{a.x - d * n.x, a.y - d * n.y, a.z - d * n.z};
  const f64 l = std::sqrt(e1.x * e1.x + e1.y * e1.y + e1.z * e1.z);
  e1 = {e1.x / l, e1.y / l, e1.z / l};
  const Vec3 e2{e1.y * n.z - e1.z * n.y, e1.z * n.x - e1.x * n.z, e1.x * n.y - e1.y * n.x};
  return Frame{e1, n, e2};
}
void ToFrame(const Frame& f, f64 v[3]) {
  const f64 x = v[0], y = v[1], z = v[2];
  v[0] = x * f.e1.x + y * f.e1.y + z * f.e1.z;
  v[1] = x * f.n.x + y * f.n.y + z * f.n.z;
  v[2] = x * f.e2.x + y * f.e2.y + z * f.e2.z;
}
void FromFrame(const Frame& f, f64 v[3]) {
  const f64 a = v[0], b = v[1], c = v[2];
  v[0] = a * f.e1.x + b * f.n.x + c * f.e2.x;
  v[1] = a * f.e1.y + b * f.n.y + c * f.e2.y;
  v[2] = a * f.e1.z + b * f.n.z + c * f.e2.z;
}

// ---- the listener ---------------------------------------------------------------------------

void TellShowStarts() {
  if (listener && listener->showStarts) listener->showStarts();
}
void TellSurface(LieWord surface, u16 when) {
  if (listener && listener->surface) listener->surface(surface, when);
}
void TellEvent(const BflEvent& event, const WorldPos& at) {
  if (listener && listener->event) listener->event(event.code, event.strength, &at);
}
void TellMoment(i32 moment) {
  if (listener && listener->moment) listener->moment(moment);
}
void TellSpeak() {
  if (listener && listener->speak) listener->speak();
}
void TellHoled() {
  if (listener && listener->holed) listener->holed();
}

void SetFactInternal(u16 fact, i32 value) {
  if (fact < gBallFlight.notedFacts.size()) gBallFlight.notedFacts[fact] = value;
  if (listener && listener->fact) listener->fact(fact, value);
}

f64 ToYards(f64 metres) { return metres / kYard; }

void UpdateNearest(const WorldPos& ball) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  const f64 dx = (pin.x - ball.x) * kFixedToMetres, dy = (pin.y - ball.y) * kFixedToMetres,
            dz = (pin.z - ball.z) * kFixedToMetres;
  const f64 d2 = dx * dx + dy * dy + dz * dz;
  if (d2 < gBallFlight.nearestApproach) {
    gBallFlight.nearestApproach = d2;
    if (d2 < 100.0 && gBallFlight.nearestStep == 0xFFFF) gBallFlight.nearestStep = gBallFlight.track.computedSteps;
  }
}

void RecordLanding(const WorldPos& at, LieWord surface, bool inCup) {
  ++gBallFlight.landingCount;
  if (gBallFlight.firstLandingStep == kNoStep) {
    gBallFlight.firstLandingStep = gBallFlight.track.computedSteps;
    gBallFlight.firstLanding = at;
    gBallFlight.carry = ToFixed(Distance(gBallFlight.startPos, at));
    gBallFlight.landingSurface = inCup ? 13 : surface;
    SetFactInternal(48, static_cast<i32>(ToYards(gBallFlight.carry * kFixedToMetres)));
    if (inCup) {
      SetFactInternal(36, 1);
      SetFactInternal(37, 0);
    } else {
      SetFactInternal(36, SurfaceType(surface));
      SetFactInternal(37, BflSurfaceClass(surface));
    }
  } else if (gBallFlight.landingCount == 2) {
    gBallFlight.secondLanding = at;
  }
}

u8 ClampStrength(f64 value, i32 low, i32 high) {
  return static_cast<u8>(std::clamp(static_cast<i32>(std::min(value, 1.0e6)), low, high));
}

// ---- the bounce -----------------------------------------------------------------------------

struct Pending {
  u8 code = kBflEventNone;
  u8 strength = 0;
};

// Velocity and spin in the contact frame (y along the surface normal).
Pending Bounce(f64 v[3], f64 s[3], u16 surface, bool onSolid) {
  const u16 m = surface < kBflSurfaceCount ? surface : 0;
  const f64 e = gBallFlight.coeffR[m] / 1000.0;
  const f64 mu = gBallFlight.coeffSF[m] / 1000.0;
  // 1. the motion into the y-z plane
  const f64 beta = std::atan2(v[0], v[2]);
  const f64 cb = std::cos(beta), sb = std::sin(beta);
  auto turn = [](f64 w[3], f64 c, f64 sn) {
    const f64 x = w[0], z = w[2];
    w[0] = x * c - z * sn;
    w[2] = x * sn + z * c;
  };
  turn(v, cb, sb);
  turn(s, cb, sb);
  // 2. restitution, and the sand that swallows a steep ball
  const f64 vyIn = v[1];
  v[1] = -e * v[1];
  if (m == kMatSand && std::fabs(vyIn) > 3.0) {
    const f64 incidence = std::atan2(std::fabs(vyIn), std::fabs(v[2]));
    const f64 off = (incidence - 1.57079635) * (incidence - 1.57079635);
    if (std::fabs(vyIn) > 32.0 * off + 3.0 * gBallFlight.sandValue + 4.0) {
      gBallFlight.contactFlags |= kBflPhasePlugged;
    } else if (std::fabs(vyIn) > 26.0 * off + 3.0 * gBallFlight.sandValue) {
      gBallFlight.contactFlags |= kBflPhaseSandLying;
    }
  }
  // 3. solids
  if (onSolid) {
    if (gBallFlight.contactFlags & kBflPhaseSolid) {
      v[2] *= 0.95;
      s[0] *= 0.95;
    }
    gBallFlight.contactFlags |= kBflPhaseSolid;
  }
  gBallFlight.contactFlags |= kBflPhaseBounced;
  // 4. friction: grip into rolling, or slide
  const f64 impulse = (v[1] - vyIn) * mu;
  const f64 slipX = v[0] - kBallRadius * s[2], slipZ = v[2] + kBallRadius * s[0];
  const f64 slip = std::sqrt(slipX * slipX + slipZ * slipZ);
  if (2.0 * slip <= 7.0 * impulse) {
    v[2] = (5.0 * v[2] - 0.0426 * s[0]) / 7.0;
    v[0] = (5.0 * v[0] + 0.0426 * s[2]) / 7.0;
    s[0] = -v[2] / kBallRadius;
    s[2] = v[0] / kBallRadius;
  } else if (slip > 0.0) {
    const f64 sa = slipX / slip, ca = slipZ / slip;
    v[0] -= impulse * sa;
    v[2] -= impulse * ca;
    s[0] -= 2.5 * impulse * ca / kBallRadius;
    s[2] += 2.5 * impulse * sa / kBallRadius;
  }
  s[1] *= 0.5;
  // 5. back, and the sound of it
  turn(v, cb, -sb);
  turn(s, cb, -sb);
  Pending event;
  event.strength = ClampStrength(std::fabs(vyIn - v[1]) * 10.0, 0, 127);
  if (m == kMatPath) {
    event.code = 29;
  } else if (event.strength > 100) {
    event.code = kBflEventHardImpact;
  } else if (event.strength > 60) {
    event.code = kBflEventMediumImpact;
  } else if (event.strength > 9) {
    event.code = kBflEventSoftImpact;
  }
  return event;
}

// ---- the cup ----------------------------------------------------------------------------------

// The ball near the cup, in metres relative to the pin (the bottom of the cup's axis at ground
// level), in the frame levelled by the slope at the pin.
struct CupWork {
  WorldPos pin;
  f64 px = 0, py = 0, pz = 0;  // the ball
  f64 vy = 0;                  // the vertical speed in the levelled frame
  f64 sgx = 0, sgz = 0;        // the slope at the pin
  f64 dt = 0;                  // what is left of the step
};

// Whether the ball is over the cup (within its 6 cm radius), or reaches it within the step:
// then it is moved to the edge and the rest of the step is left, and the heading it came in
// with is kept for the rim marker.
bool ReachesTheCup(CupWork& c) {
  if (!(gBallFlight.phase & kBflPhaseOverCup)) {
    if (c.px * c.px + c.py * c.py + c.pz * c.pz >= 4.0) return false;
    const f64 r2 = c.px * c.px + c.pz * c.pz;
    if (r2 < 0.06 * 0.06) {
      gBallFlight.phase |= kBflPhaseOverCup;
    } else {
      const f64 h = std::max(std::sqrt(gBallFlight.vel[0] * gBallFlight.vel[0] + gBallFlight.vel[2] * gBallFlight.vel[2]), 0.0001);
      const f64 e = (-c.px * gBallFlight.vel[0] - c.pz * gBallFlight.vel[2]) / h;
      const f64 disc = 0.0036 - (r2 - e * e);
      if (disc > 0 && e > 0) {
        const f64 t = (e - std::sqrt(disc)) / h;
        if (t <= c.dt) {
          c.px += gBallFlight.vel[0] * t;
          c.py += gBallFlight.vel[1] * t;
          c.pz += gBallFlight.vel[2] * t;
          c.dt -= t;
          gBallFlight.phase |= kBflPhaseOverCup;
        }
      }
    }
    if (!(gBallFlight.phase & kBflPhaseOverCup)) return false;
    gBallFlight.entryHeading = std::atan2(gBallFlight.vel[0], gBallFlight.vel[2]);
  }
  return true;
}

// The frame levelled by the slope at the pin.
void LevelByTheSlope(CupWork& c) {
  i32 igx = 0, igz = 0;
  SplGetGroundSlope(&c.pin, &igx, &igz);
  c.sgx = igx / 65536.0;
  c.sgz = igz / 65536.0;
  c.py -= c.sgx * c.px + c.sgz * c.pz;
  c.vy = gBallFlight.vel[1] - (c.sgx * gBallFlight.vel[0] + c.sgz * gBallFlight.vel[2]);
}

// A ball 15 cm down and falling drops in at 2 m/s or less (the cup's event, a rim marker when
// it turned more than 45 degrees on the way); a faster one bounces off the bottom with a tenth
// of its speed. True when it is holed.
bool DropsIn(CupWork& c, Pending* event) {
  if (!(-c.py > 0.15 && c.vy < 0)) return false;
  const f64 total = std::sqrt(gBallFlight.vel[0] * gBallFlight.vel[0] + c.vy * c.vy + gBallFlight.vel[2] * gBallFlight.vel[2]);
  if (!(total <= 2.0)) {
    c.vy *= -0.1;
    return false;
  }
  gBallFlight.phase = kBflPhaseHoled;
  const f64 heading = std::atan2(gBallFlight.vel[0], gBallFlight.vel[2]);
  if (std::fabs(WrapAngle(heading - gBallFlight.entryHeading)) > 0.785398175) gBallFlight.rimMarker = 1;
  c.px = c.pz = 0;
  event->code = kBflEventCup;
  event->strength = 127;
  gBallFlight.vel[0] = gBallFlight.vel[1] = gBallFlight.vel[2] = 0;
  c.vy = 0;
  gBallFlight.speed = 0;
  return true;
}

// A ball rolling on the lip (6 to 4.5 cm from the axis) follows its curve down and is pulled
// in; off it, or inside, it leaves the ground.
void RollOnTheLip(CupWork& c, f64 r, f64 ux, f64 uz, f64 before, f64 step) {
  if (r > 0.06) return;  // on the green round the cup
  if (!(r > 0.045)) {
    gBallFlight.phase &= static_cast<u16>(~kBflPhaseContact);
    return;
  }
  const f64 f = std::clamp((0.06 - r) / 0.015, 0.0, 1.0);
  const f64 a = std::asin(f);
  const f64 lipHeight = -(1.0 - std::cos(a)) * 0.015;
  if (c.py > lipHeight) {
    gBallFlight.phase &= static_cast<u16>(~kBflPhaseContact);
    return;
  }
  c.vy = std::min(0.0, (lipHeight - before) / step);
  c.py = lipHeight;
  const f64 pull = std::sin(2.0 * a) * kCupGravity * step / 2.0;
  gBallFlight.vel[0] = (gBallFlight.vel[0] + ux * pull) * (1.0 - 0.00001);
  gBallFlight.vel[2] = (gBallFlight.vel[2] + uz * pull) * (1.0 - 0.00001);
}

// A ball in the air in the cup meets the lip's round edge (restitution 0.2), the wall or the
// bottom (0.4); the first such touch is the flight's first landing when it has none.
void BounceInTheCup(CupWork& c, f64 r, f64 ux, f64 uz) {
  const f64 depth = -c.py;
  const f64 lipDx = 0.06 - r, lipDz = 0.015 - depth;
  const bool none = r < 0.045 || depth < 0 ||
                    (r <= 0.06 && depth <= 0.015 && std::sqrt(lipDx * lipDx + lipDz * lipDz) > 0.015);
  if (none) return;
  const f64 m = r - 0.045;
  Vec3 n;
  f64 restitution = 0.4;
  if (m < 0.015 && depth < 0.015) {
    n = Vec3{ux * lipDx, lipDz, uz * lipDx};
    restitution = 0.2;
  } else if (m <= depth) {
    n = Vec3{ux * std::max(r, 0.001), 0, uz * std::max(r, 0.001)};
  } else {
    n = Vec3{0, 1, 0};
  }
  const f64 nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(nl > 0)) return;
  n = {n.x / nl, n.y / nl, n.z / nl};
  const f64 vn = gBallFlight.vel[0] * n.x + c.vy * n.y + gBallFlight.vel[2] * n.z;
  if (!(vn <= 0)) return;
  const f64 change = -(1.0 + restitution) * vn;
  gBallFlight.vel[0] += change * n.x;
  c.vy += change * n.y;
  gBallFlight.vel[2] += change * n.z;
  if (gBallFlight.firstLandingStep == kNoStep) {
    WorldPos at{c.pin.x + ToFixed(c.px), c.pin.y + ToFixed(c.py + c.sgx * c.px + c.sgz * c.pz),
                c.pin.z + ToFixed(c.pz)};
    RecordLanding(at, 0, true);
  }
}

// The rest of the step in steps of 1 ms under the cup's stronger gravity, until the ball rolls
// back out over the edge.
void MoveInTheCup(CupWork& c) {
  f64 left = c.dt;
  while (left >= 0.00001) {
    const f64 step = left < 0.001 ? left : 0.001;
    left -= step;
    const f64 before = c.py;
    c.vy -= kCupGravity * step;
    c.px += gBallFlight.vel[0] * step;
    c.py += c.vy * step;
    c.pz += gBallFlight.vel[2] * step;
    const f64 hx = -c.px, hz = -c.pz;
    const f64 r = std::sqrt(hx * hx + hz * hz);
    const f64 ux = r > 0 ? hx / r : 0, uz = r > 0 ? hz / r : 0;
    if (r > 0.06 && gBallFlight.vel[0] * hx + gBallFlight.vel[2] * hz < 0) {
      gBallFlight.phase &= static_cast<u16>(~kBflPhaseOverCup);
      if (gBallFlight.phase & kBflPhaseContact) c.vy = 0;
      c.px += gBallFlight.vel[0] * left;
      c.pz += gBallFlight.vel[2] * left;
      c.py += c.vy * left;
      break;
    }
    if (gBallFlight.phase & kBflPhaseContact) {
      RollOnTheLip(c, r, ux, uz, before, step);
    } else {
      BounceInTheCup(c, r, ux, uz);
    }
  }
}

// Back into the world: the trial position, and the ground under it (the cup's bottom, 15 cm
// down, while over the cup); a ball that left the cup turned by more than 30 degrees sets the
// rim marker.
void LeaveTheCup(const CupWork& c, BallState* trial) {
  gBallFlight.vel[1] = c.vy + c.sgx * gBallFlight.vel[0] + c.sgz * gBallFlight.vel[2];
  const f64 y = c.py + c.sgx * c.px + c.sgz * c.pz;
  trial->x = c.pin.x + ToFixed(c.px);
  trial->y = c.pin.y + ToFixed(y);
  trial->z = c.pin.z + ToFixed(c.pz);
  if (gBallFlight.phase & (kBflPhaseOverCup | kBflPhaseHoled)) {
    trial->ground = c.pin.y - 9830;
  } else {
    const f64 heading = std::atan2(gBallFlight.vel[0], gBallFlight.vel[2]);
    if (std::fabs(WrapAngle(heading - gBallFlight.entryHeading)) > 0.5235987833333333) gBallFlight.rimMarker = 1;
    trial->ground = Ground(ToPos(*trial));
    if (trial->y < trial->ground) trial->y = trial->ground;
  }
  Recompute();
}

// The ball of `state` moving for dt toward `trial`. 1 when the cup took the ball (it moved it
// and wrote trial), 0 when the ball is not at the cup.
bool CupContact(const BallState& state, BallState* trial, f64 dt, Pending* event) {
  if (FixedSurface()) return false;
  CupWork c;
  CrsGetPinPos(&c.pin);
  const WorldPos ball = ToPos(state);
  UpdateNearest(ball);
  c.px = (ball.x - c.pin.x) * kFixedToMetres;
  c.py = (ball.y - c.pin.y) * kFixedToMetres;
  c.pz = (ball.z - c.pin.z) * kFixedToMetres;
  c.dt = dt;
  if (!ReachesTheCup(c)) return false;
  LevelByTheSlope(c);
  if (DropsIn(c, event)) c.dt = 0;
  MoveInTheCup(c);
  LeaveTheCup(c, trial);
  return true;
}

// ---- the integrator -------------------------------------------------------------------------

void DampBy(f64 k, f64 factorSpeed) {
  const f64 factor = std::max(0.1, 1.0 - k / 1000.0 * factorSpeed);
  for (int i = 0; i < 3; ++i) {
    gBallFlight.vel[i] *= factor;
    gBallFlight.spin[i] *= factor;
  }
  gBallFlight.speed *= factor;
  gBallFlight.spinRate *= factor;
}

f64 SurfaceDamping(u16 type) {
  switch (type) {
    case kMatLightRough: return 10;
    case kMatMediumRough: return 20;
    case kMatHeavyRough:
    case kMatHeather: return 40;
    case kMatSand: return 50;
    case kMatSemiRough: return 5;
    default: return 0;
  }
}

bool Lost(const BallState& s) {
  return s.ground == kOffLandscape || (s.y == kOffLandscape && FixedSurface());
}

// One step's working values, shared by its stages: where it starts, the trial point it moves
// to, what it met on the way and the event it leaves.
struct StepWork {
  BallState* state = nullptr;  // the step's start; the step is taken into it
  f64 dt = 0;
  f64 scale = 0;
  Pending event;
  f64 wind[3] = {};            // m/s at the ball, dying down near the ground
  f64 vx0 = 0, vz0 = 0;        // the horizontal velocity the step began with
  BallState trial;
  f64 fraction = 1.0;          // of the step before an impact
  bool cupTook = false;
  bool impact = false;
  bool haveLie = false;
  LieWord contactLie = 0;
};

// 1. Runaway values (a numerical blow-up) stop the ball dead rather than fly it off.
void StopRunawayValues() {
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(gBallFlight.vel[i]) < 999.0) || !(std::fabs(gBallFlight.spin[i]) < 9999.0)) {
      gBallFlight.vel[0] = gBallFlight.vel[1] = gBallFlight.vel[2] = gBallFlight.spin[0] = gBallFlight.spin[1] = gBallFlight.spin[2] = 0;
      break;
    }
  }
  Recompute();
  if (!(gBallFlight.speed < 999.0) || !(gBallFlight.spinRate < 9999.0)) {
    gBallFlight.vel[0] = gBallFlight.vel[1] = gBallFlight.vel[2] = gBallFlight.spin[0] = gBallFlight.spin[1] = gBallFlight.spin[2] = 0;
    Recompute();
  }
}

// 2. The spinning ball's picture turns with the spin about the flight's horizontal axis.
void TurnSpinPicture(f64 dt) {
  const f64 h = std::atan2(gBallFlight.vel[0], gBallFlight.vel[2]);
  const f64 turn = (gBallFlight.spin[0] * std::cos(h) + gBallFlight.spin[2] * std::sin(h)) * 1608.4954624 * dt;
  gBallFlight.displaySpin = static_cast<u8>(gBallFlight.displaySpin + static_cast<i32>(turn));
}

// 3. and 4. The wind's gusts at the ball, dying down below ten metres above the ground. False
// when the ball has left the landscape (the flight is lost).
bool WindAtTheBall(StepWork& w) {
  i32 windFixed[3] = {};
  WndUpdateGusts(windFixed, 0);
  const Fixed heightAbove = w.state->y - w.state->ground;
  if (Lost(*w.state)) {
    gBallFlight.phase = kBflPhaseLost;
    return false;
  }
  gBallFlight.currentPos = ToPos(*w.state);
  w.wind[0] = windFixed[0] / 65536.0;
  w.wind[2] = windFixed[2] / 65536.0;
  if (heightAbove < kTenMetres) {
    const f64 share = std::max<Fixed>(heightAbove, 0) / static_cast<f64>(kTenMetres);
    w.wind[0] *= share;
    w.wind[2] *= share;
  }
  return true;
}

void MakeTrial(StepWork& w, f64 t) {
  w.trial.x = w.state->x + static_cast<Fixed>(gBallFlight.vel[0] * t * 65536.0);
  w.trial.y = w.state->y + static_cast<Fixed>(gBallFlight.vel[1] * t * 65536.0);
  w.trial.z = w.state->z + static_cast<Fixed>(gBallFlight.vel[2] * t * 65536.0);
  w.trial.ground = Ground(ToPos(w.trial));
}

// 6. The trial step: in the air, or touching the ground (a bounced ball's first contact step
// is halved, so that it does not sink far).
void TrialStep(StepWork& w) {
  MakeTrial(w, w.dt);
  if (w.trial.y > w.trial.ground) {
    gBallFlight.phase &= static_cast<u16>(~kBflPhaseContact);
    return;
  }
  if ((gBallFlight.phase & kBflPhaseBounced) && w.scale == 0.0) {
    w.dt *= 0.5;
    MakeTrial(w, w.dt);
  }
  gBallFlight.phase |= kBflPhaseContact;
  if (gBallFlight.firstContactStep == kNoStep) {
    gBallFlight.firstContactStep = gBallFlight.track.computedSteps;
    gBallFlight.firstContact = ToPos(w.trial);
  }
}

// 7. Rolling contact: the ground pushes the ball back onto its surface with friction; a ball
// coming down too hard for that is an impact instead. False when the flight ends in this step
// (lost, slipped into water, stopped).
bool RollOnTheGround(StepWork& w) {
  gBallFlight.phase &= static_cast<u16>(~kBflPhaseBounced);
  w.cupTook = CupContact(*w.state, &w.trial, w.dt, &w.event);
  if (w.cupTook) return true;
  const WorldPos tp = ToPos(w.trial);
  w.contactLie = FindLie(tp);
  w.haveLie = true;
  TellSurface(w.contactLie, 2);
  if (LieClass(w.contactLie) == kBflLieClassLost) {
    gBallFlight.phase = kBflPhaseLost;
    return false;
  }
  const u16 type = SurfaceType(w.contactLie);
  const u16 m = type < kBflSurfaceCount ? type : 0;
  const f64 f = gBallFlight.coeffRF[m] / 1000.0;
  const Vec3 n = GroundNormal(tp, type);
  f64 depth = (w.trial.ground - w.trial.y) * kFixedToMetres;
  const f64 vyShare = gBallFlight.speed > 0 ? gBallFlight.vel[1] / gBallFlight.speed : 0.0;
  f64 denominator = n.y - f * vyShare;
  // A rolling friction from the materials file large enough to cancel the normal would
  // divide by zero: the ground then pushes as if without friction.
  if (!(denominator > 1e-6)) denominator = n.y;
  const f64 dt = w.dt;
  f64 a = depth / denominator / (dt * dt) + kGravity;
  // A ball that rolls into water slips in with a small splash; one that arrives hard
  // enough to bounce lands in it (the impact below), with a splash by its speed.
  if (IsWater(w.contactLie) && !(a / kGravity / n.y > 10.0)) {
    // It stops where the step began: the step into the water is not taken.
    w.event.strength = ClampStrength(gBallFlight.speed * 10.0, 20, 127);
    w.event.code = kBflEventSplashSmall;
    gBallFlight.phase = kBflPhaseStopped;
    return false;
  }
  // A trial point exactly on the ground has no depth: a still ball stops, a moving one
  // rolls on.
  const f64 q = depth > 0 ? gBallFlight.speed * gBallFlight.speed / (2.0 * kGravity * depth)
                          : (gBallFlight.speed > 0 ? 1.0e30 : 0.0);
  if (q < 1.0 && !IsWater(w.contactLie)) {
    if (q < 0.25) {
      gBallFlight.vel[0] = gBallFlight.vel[1] = gBallFlight.vel[2] = gBallFlight.spin[0] = gBallFlight.spin[1] = gBallFlight.spin[2] = 0;
      gBallFlight.speed = gBallFlight.spinRate = 0;
      gBallFlight.phase = kBflPhaseStopped;
      w.state->y = w.state->ground;
      return false;
    }
    if (type < 5) {
      // Pulled back along the step to where the ball's speed runs out, on the ground.
      w.trial.x = w.state->x + static_cast<Fixed>((w.trial.x - w.state->x) * q);
      w.trial.z = w.state->z + static_cast<Fixed>((w.trial.z - w.state->z) * q);
      w.trial.ground = Ground(ToPos(w.trial));
      w.trial.y = w.trial.ground;
      // The depth of the full step stays: it lifts the ball onto the surface below.
      a = 0;
    }
  }
  if (a / kGravity / n.y > 10.0) {
    gBallFlight.phase &= static_cast<u16>(~kBflPhaseContact);
    w.impact = true;
    return true;
  }
  f64 acc[3];
  if (gBallFlight.speed > 0) {
    acc[0] = a * (n.x - f / gBallFlight.speed * gBallFlight.vel[0]);
    acc[1] = a * (n.y - f / gBallFlight.speed * gBallFlight.vel[1]) - kGravity;
    acc[2] = a * (n.z - f / gBallFlight.speed * gBallFlight.vel[2]);
  } else {
    acc[0] = a * n.x;
    acc[1] = a * n.y - kGravity;
    acc[2] = a * n.z;
  }
  gBallFlight.vel[0] += acc[0] * dt;
  gBallFlight.vel[2] += acc[2] * dt;
  gBallFlight.vel[1] = gBallFlight.vel[1] + depth / dt - kGravity * dt;
  const f64 k = SurfaceDamping(type);
  if (k > 0) DampBy(k, gBallFlight.speed);
  f64 wx = gBallFlight.vel[0] - kBallRadius * gBallFlight.spin[2], wz = gBallFlight.vel[2] + kBallRadius * gBallFlight.spin[0];
  const f64 limit = f * std::max(0.0, acc[1] + kGravity);
  const f64 slip = std::sqrt(wx * wx + wz * wz);
  if (slip > limit && slip > 0) {
    wx *= limit / slip;
    wz *= limit / slip;
  }
  gBallFlight.vel[0] -= wx * dt;
  gBallFlight.vel[2] -= wz * dt;
  gBallFlight.spin[0] -= 2.0 * wz / kBallRadius * dt;
  gBallFlight.spin[2] += 2.0 * wx / kBallRadius * dt;
  Recompute();
  w.trial.y = w.trial.ground;
  return true;
}

// 8. Impact: where the step meets the ground, the landing, and the bounce off the surface
// there (water takes the ball). False when the ball splashed down.
bool LandAndBounce(StepWork& w) {
  const WorldPos from = ToPos(*w.state), to = ToPos(w.trial);
  WorldPos at;
  w.fraction = BflIntersectGroundFraction(&from, &at, &to);
  w.cupTook = CupContact(*w.state, &w.trial, w.dt, &w.event);
  if (w.cupTook) return true;
  w.contactLie = FindLie(at);
  w.haveLie = true;
  RecordLanding(at, w.contactLie, false);
  // The first landing puts the flight's lie back to "in flight", except on the green,
  // where the lie word stays as it was.
  if (gBallFlight.landingCount == 1 && SurfaceType(w.contactLie) != 1) gBallFlight.lie = kBflLieInFlight;
  TellSurface(w.contactLie, 2);
  if (IsWater(w.contactLie)) {
    w.event.strength = ClampStrength(gBallFlight.speed * 10.0, 20, 127);
    w.event.code = gBallFlight.speed <= 3.0 ? kBflEventSplashSmall : kBflEventSplashLarge;
    gBallFlight.phase = kBflPhaseStopped;
    w.state->x = at.x;
    w.state->y = at.y;
    w.state->z = at.z;
    w.state->ground = at.y;
    return false;
  }
  const u16 type = SurfaceType(w.contactLie);
  const Frame frame = MakeFrame(GroundNormal(at, type));
  ToFrame(frame, gBallFlight.vel);
  ToFrame(frame, gBallFlight.spin);
  w.event = Bounce(gBallFlight.vel, gBallFlight.spin, type, false);
  FromFrame(frame, gBallFlight.vel);
  FromFrame(frame, gBallFlight.spin);
  Recompute();
  gBallFlight.phase |= gBallFlight.contactFlags;
  w.trial.x = at.x;
  w.trial.y = at.y;
  w.trial.z = at.z;
  w.trial.ground = at.y;
  return true;
}

// 9. The air, always (over the cup too): spin decay, drag and lift against the wind, gravity.
void AirStep(const StepWork& w) {
  const f64 dt = w.dt;
  const f64 decay = std::exp(-0.06 * dt);
  for (f64& s : gBallFlight.spin) s *= decay;
  const f64 u[3] = {gBallFlight.vel[0] - w.wind[0], gBallFlight.vel[1], gBallFlight.vel[2] - w.wind[2]};
  const f64 uLen = Length3(u);
  const f64 sLen = Length3(gBallFlight.spin);
  const f64 k = uLen * 0.0187 * dt;
  const f64 ratio = uLen > 0 ? kBallRadius * sLen / uLen : 0.0;
  const f64 drag = k * (0.227 + 0.278 * ratio);
  const f64 lift = sLen > 0 ? k * std::sqrt(ratio) * (0.58 - 0.24 * ratio) / sLen : 0.0;
  const f64 cross[3] = {u[1] * gBallFlight.spin[2] - u[2] * gBallFlight.spin[1], u[2] * gBallFlight.spin[0] - u[0] * gBallFlight.spin[2],
                        u[0] * gBallFlight.spin[1] - u[1] * gBallFlight.spin[0]};
  for (int i = 0; i < 3; ++i) gBallFlight.vel[i] += lift * cross[i] - drag * u[i];
  gBallFlight.vel[1] -= kGravity * dt;
  Recompute();
}

// 10. Long grass near the ground holds the ball back by its kind.
void LongGrass(const StepWork& w) {
  const Fixed above = w.trial.y - w.trial.ground;
  if (above >= 3277) return;
  const u16 type = BorderGetSurfaceType(&gBallFlight.currentPos, FixedSurface() ? 1 : 0);
  f64 k2 = 0;
  if (type == kMatLightRough) k2 = 10;
  else if (type == kMatMediumRough) k2 = 20;
  else if (type == kMatHeavyRough || type == kMatHeather) k2 = 40;
  else if (type == kMatSemiRough && above < 2637) k2 = 5;
  if (k2 > 0) DampBy(k2, gBallFlight.speed * 40.0 * w.dt);
}

// 11. The collision solids on the step's way (trees, furniture, water plates, the flag pole):
// the ball is put where it met one, with the solid's sound. False when that ended the flight
// (water met as a solid).
bool HitSolids(StepWork& w) {
  if (FixedSurface()) return true;
  WorldPos from = ToPos(*w.state), to = ToPos(w.trial);
  const f64 vBefore[3] = {gBallFlight.vel[0], gBallFlight.vel[1], gBallFlight.vel[2]};
  const u16 hit = ColTestBallPath(&from, &to, gBallFlight.spin, gBallFlight.vel);
  if (hit == 0) return true;
  if (gBallFlight.firstSolidMaterial == 0) {
    gBallFlight.firstSolidMaterial = hit;
    gBallFlight.firstSolidStep = gBallFlight.track.computedSteps;
  }
  UpdateNearest(to);
  gBallFlight.phase |= gBallFlight.contactFlags;
  w.trial.x = to.x;
  w.trial.y = to.y;
  w.trial.z = to.z;
  w.trial.ground = Ground(to);
  if (gBallFlight.firstLandingStep == kNoStep) RecordLanding(to, 0, false);
  const f64 change[3] = {gBallFlight.vel[0] - vBefore[0], gBallFlight.vel[1] - vBefore[1], gBallFlight.vel[2] - vBefore[2]};
  Recompute();
  Pending solid;
  solid.strength = ClampStrength(Length3(change) * 10.0, 10, 127);
  switch (hit) {
    case 13:
      solid.code = solid.strength >= 101 ? 31 : solid.strength >= 51 ? 32 : kBflEventNone;
      break;
    case 14: solid.code = 35; break;
    case 15:
      gBallFlight.phase = kBflPhaseWaterSolid;
      solid.strength = std::clamp<u8>(solid.strength, 20, 127);
      solid.code = kBflEventSplashLarge;
      break;
    case 16: solid.code = 28; break;
    case 17: solid.code = 29; break;
    case 18: solid.code = 30; break;
    default:
      solid.code = solid.strength > 100  ? kBflEventHardImpact
                   : solid.strength > 60 ? kBflEventMediumImpact
                   : solid.strength > 30 ? kBflEventSoftImpact
                                         : kBflEventNone;
      break;
  }
  if (solid.code != kBflEventNone) w.event = solid;
  if (gBallFlight.phase >= kBflPhaseStopped) {
    *w.state = w.trial;
    return false;
  }
  return true;
}

// 12. The stop rule of a ball on the ground or a solid: on the green a slow ball counts up by
// two a step and a faster one down by one, stopping past 32; elsewhere a slow or turned-back
// ball counts up by two and any other starts again, stopping past 20, and a crawling ball
// stops after two seconds. False when the ball stopped.
bool StopRule(StepWork& w) {
  if (!(gBallFlight.phase & (kBflPhaseContact | kBflPhaseSolid))) return true;
  const u16 type = w.haveLie ? SurfaceType(w.contactLie)
                             : BorderGetSurfaceType(&gBallFlight.currentPos, FixedSurface() ? 1 : 0);
  if (type == kMatGreen) {
    const f64 m = std::max(0.0, std::fabs(gBallFlight.vel[1] + 0.3) - 0.3);
    if (std::fabs(gBallFlight.vel[0]) + m + std::fabs(gBallFlight.vel[2]) < 0.3 || gBallFlight.speed < 0.6) {
      gBallFlight.stopCounter = static_cast<u16>(gBallFlight.stopCounter + 2);
    } else if (gBallFlight.stopCounter > 0) {
      --gBallFlight.stopCounter;
    }
    if (gBallFlight.stopCounter > 32) {
      gBallFlight.phase = kBflPhaseStopped;
      return false;
    }
    return true;
  }
  const bool reversed = gBallFlight.vel[0] * w.vx0 + gBallFlight.vel[2] * w.vz0 < 0;
  if (std::fabs(gBallFlight.vel[0]) + std::fabs(gBallFlight.vel[1]) + std::fabs(gBallFlight.vel[2]) < 0.8 ||
      (gBallFlight.speed < 0.8 && (gBallFlight.speed < 0.2 || reversed))) {
    gBallFlight.stopCounter = static_cast<u16>(gBallFlight.stopCounter + 2);
  } else {
    gBallFlight.stopCounter = 0;
  }
  gBallFlight.crawlSteps = std::hypot(gBallFlight.vel[0], gBallFlight.vel[2]) < kCrawlSpeed ? static_cast<u16>(gBallFlight.crawlSteps + 1) : 0;
  if (gBallFlight.stopCounter > 20 || gBallFlight.crawlSteps >= kCrawlStepsToStop) {
    gBallFlight.phase = kBflPhaseStopped;
    return false;
  }
  return true;
}

// One step of the ball over dt seconds: the stages in the order the flight meets them. The
// event is the step's sound (the last one met wins).
Pending Integrate(BallState* state, f64 dt, f64 scale) {
  StepWork w;
  w.state = state;
  w.dt = dt;
  w.scale = scale;
  StopRunawayValues();
  TurnSpinPicture(w.dt);
  if (!WindAtTheBall(w)) return w.event;
  w.vx0 = gBallFlight.vel[0];
  w.vz0 = gBallFlight.vel[2];
  w.trial = *state;

  if (gBallFlight.phase & kBflPhaseOverCup) {
    // 5. the cup routine moves the ball
    w.cupTook = CupContact(*state, &w.trial, w.dt, &w.event);
  } else {
    TrialStep(w);
    if (gBallFlight.phase & kBflPhaseContact) {
      if (!RollOnTheGround(w)) return w.event;
    } else if (w.trial.y <= w.trial.ground) {
      w.impact = true;
    }
    if (w.impact && !LandAndBounce(w)) return w.event;
  }
  AirStep(w);
  LongGrass(w);
  if (!HitSolids(w)) return w.event;
  if (!StopRule(w)) return w.event;

  // 13. the step is taken
  *state = w.trial;
  if (Lost(*state) || (w.haveLie && LieClass(w.contactLie) == kBflLieClassLost)) {
    gBallFlight.phase = kBflPhaseLost;
    return w.event;
  }

  // 14. the rest of a step cut short by an impact
  if (w.impact && !w.cupTook && w.fraction < 0.95 && gBallFlight.phase < kBflPhaseStopped &&
      gBallFlight.recursionDepth < kMaxRecursion) {
    ++gBallFlight.recursionDepth;
    gBallFlight.recursionMaximum = std::max(gBallFlight.recursionMaximum, gBallFlight.recursionDepth);
    const Pending deeper = Integrate(state, (1.0 - w.fraction) * w.dt, scale);
    --gBallFlight.recursionDepth;
    if (deeper.code != kBflEventNone) w.event = deeper;
  }
  return w.event;
}

// ---- the launch -------------------------------------------------------------------------------

void ResetFlight() {
  gBallFlight.track.computedSteps = 0;
  gBallFlight.track.eventCount = 0;
  gBallFlight.track.events[0] = BflEvent{};
  gBallFlight.track.reaction = -1;
  gBallFlight.shownSteps = 0;
  gBallFlight.eventCursor = 0;
  gBallFlight.firstContactStep = kNoStep;
  gBallFlight.firstLandingStep = kNoStep;
  gBallFlight.firstSolidMaterial = 0;
  gBallFlight.firstSolidStep = kNoStep;
  gBallFlight.landingCount = 0;
  gBallFlight.landingSurface = 0;
  gBallFlight.carry = 0;
  gBallFlight.nearestApproach = 1.0e10;
  gBallFlight.nearestStep = 0xFFFF;
  gBallFlight.rimMarker = 0;
  gBallFlight.stopCounter = 0;
  gBallFlight.slowSteps = 0;
  gBallFlight.crawlSteps = 0;
  gBallFlight.recursionDepth = 0;
  gBallFlight.recursionMaximum = 0;
  gBallFlight.contactFlags = 0;
  gBallFlight.phase = kBflPhaseLaunched;
}

void StartFromBallStart() {
  gBallFlight.previous = BallState{gBallFlight.startPos.x, gBallFlight.startPos.y, gBallFlight.startPos.z, gBallFlight.startGround};
  gBallFlight.sim = gBallFlight.previous;
  gBallFlight.currentPos = gBallFlight.startPos;
  gBallFlight.shownPos = gBallFlight.startPos;
  gBallFlight.shownGround = gBallFlight.startGround;
  gBallFlight.firstLanding = gBallFlight.secondLanding = gBallFlight.firstContact = gBallFlight.startPos;
}

// Shows one step: the track entry, then the events of that step.
void ShowOneStep(WorldPos* position, WorldPos* display, bool withEffects) {
  const BflTrackEntry& e = gBallFlight.track.steps[gBallFlight.shownSteps];
  gBallFlight.shownPos.x += 8 * e.dx;
  gBallFlight.shownPos.y += 8 * e.dy;
  gBallFlight.shownPos.z += 8 * e.dz;
  gBallFlight.shownGround += 8 * e.dGround;
  while (gBallFlight.eventCursor < gBallFlight.track.eventCount && gBallFlight.track.events[gBallFlight.eventCursor].step <= gBallFlight.shownSteps) {
    const BflEvent& ev = gBallFlight.track.events[gBallFlight.eventCursor++];
    if (withEffects && ev.step == gBallFlight.shownSteps) TellEvent(ev, gBallFlight.shownPos);
  }
  if (withEffects) {
    if (gBallFlight.track.computedSteps > 0 && gBallFlight.shownSteps + 1 == gBallFlight.track.computedSteps - 1) {
      const f64 inches = std::sqrt(gBallFlight.nearestApproach) * 36.0 / kYard;
      const bool holed = LieClass(gBallFlight.lie) == kBflLieClassHoled;
      SetFactInternal(43, (inches >= 120.0 || holed) ? -1000 : static_cast<i32>(inches));
      TellMoment(kBflMomentLastStepShown);
      if (gBallFlight.phase == kBflPhaseAtRest) TellSpeak();
    }
    if (gBallFlight.shownSteps == gBallFlight.firstLandingStep) TellMoment(kBflMomentFirstLandingShown);
  }
  ++gBallFlight.shownSteps;
  if (position) *position = gBallFlight.shownPos;
  if (display) *display = WorldPos{gBallFlight.shownPos.x, gBallFlight.shownGround, gBallFlight.shownPos.z};
}

void FinishFlight() {
  const u16 endPhase = gBallFlight.phase;
  gBallFlight.currentPos = WorldPos{gBallFlight.previous.x, gBallFlight.previous.y, gBallFlight.previous.z};
  gBallFlight.currentPos.y = Ground(gBallFlight.currentPos);
  const WorldPos rest = ToPos(gBallFlight.sim);

  // Fact 49: from where the ball first touched down to where it lies, in feet.
  if (gBallFlight.firstContactStep != kNoStep) {
    const WorldPos restOnGround = gBallFlight.currentPos;
    const f64 fixedDistance = Distance(gBallFlight.firstContact, restOnGround) * 65536.0;
    SetFactInternal(49, static_cast<i32>(fixedDistance * 5.0061643905839896e-5));
  } else {
    SetFactInternal(49, 0);
  }

  LieWord resting = FindLie(rest);
  if (endPhase & kBflPhaseLost) {
    resting = static_cast<LieWord>(WithClass(resting, kBflLieClassLost) & 0x7FFF);
  } else if (endPhase & 32) {
    resting = static_cast<LieWord>(WithClass(resting, 18) & 0x7FFF);
  } else if (endPhase & kBflPhaseHoled) {
    resting = WithClass(resting, kBflLieClassHoled);
  } else if (endPhase & 0x200) {
    resting = WithClass(resting, 7);
  } else if (endPhase & 0x100) {
    resting = WithClass(resting, 6);
  }
  gBallFlight.lie = resting;
  const bool holed = LieClass(gBallFlight.lie) == kBflLieClassHoled;

  // End-of-flight facts.
  WorldPos pin;
  CrsGetPinPos(&pin);
  const WorldPos& S = gBallFlight.startPos;
  const WorldPos& L = gBallFlight.firstLandingStep != kNoStep ? gBallFlight.firstLanding : rest;
  const WorldPos& R = rest;
  // Both less the cup's 3 cm: a ball resting (or starting) nearer the pin than that gives a
  // small negative distance, passed on as it is.
  const f64 d = ToYards(Distance(S, pin) - 0.03);
  const f64 r = holed ? 0.0 : ToYards(Distance(R, pin) - 0.03);
  const f64 s = ToYards(Distance(R, S));
  const f64 shotBearing = Bearing(S, R);
  gBallFlight.statBearing = static_cast<i32>(shotBearing * 32768.0 / kPi);
  gBallFlight.statShotYards = static_cast<i32>(s);
  gBallFlight.statCarryYards = static_cast<i32>(ToYards(gBallFlight.carry * kFixedToMetres));
  const f64 straight = Distance(S, R);
  gBallFlight.statRollPercent =
      straight > 0 ? static_cast<i32>((straight - gBallFlight.carry * kFixedToMetres) * 100.0 / straight) : 0;

  if (gBallFlight.firstLandingStep != kNoStep && ToYards(Distance(L, R)) >= 2.0) {
    f64 deg = (Bearing(R, L) - Bearing(L, S)) * 180.0 / kPi;
    while (deg > 180.0) deg -= 360.0;
    while (deg < -180.0) deg += 360.0;
    SetFactInternal(53, static_cast<i32>(deg));
  } else {
    SetFactInternal(53, -1000);
  }
  if (holed) {
    SetFactInternal(47, -1000);
  } else {
    f64 side = (Bearing(pin, R) - Bearing(pin, S) - kPi) * 1.2732395259258147;
    while (side < -0.5) side += 8.0;
    SetFactInternal(47, static_cast<i32>(side + 0.5));
  }
  SetFactInternal(46, d != 0 ? static_cast<i32>(s * 100.0 / d) : -1000);
  SetFactInternal(27, static_cast<i32>(s * 3.0));
  SetFactInternal(26, static_cast<i32>(s));
  SetFactInternal(30, std::clamp(static_cast<i32>(r * 36.0), 1, 120));
  SetFactInternal(29, static_cast<i32>(r * 3.0));
  SetFactInternal(28, static_cast<i32>(r));
  {
    f64 deg = (shotBearing - Bearing(S, pin)) * 180.0 / kPi;
    if (deg < -180.0) deg += 360.0;
    SetFactInternal(21, static_cast<i32>(deg));
  }
  SetFactInternal(31, static_cast<i32>(BorderGetDistanceToEdge(&R) / kYard));
  const f64 inches = std::sqrt(gBallFlight.nearestApproach) * 36.0 / kYard;
  const i32 approach = (inches >= 120.0 || holed) ? -1000 : static_cast<i32>(inches);
  SetFactInternal(43, approach);
  gBallFlight.statPinApproach = static_cast<u16>(approach);
  SetFactInternal(38, BflSurfaceClass(gBallFlight.landingSurface));
  SetFactInternal(39, SurfaceType(FindLie(R)));
  SetFactInternal(44, gBallFlight.rimMarker);
  {
    i32 edge = -1000;
    if (CrsGetEdgeFactFlag() && r <= 50.0) {
      f64 t = 0;
      if (BorderGetCrossing(&R, &S, &t)) {
        if (SurfaceType(gBallFlight.lie) != 4) {
          edge = t >= 0.5 ? 2 : -2;
        } else if (t >= 0.0 && t <= 1.0) {
          edge = t < 0.15 ? -1 : (t <= 0.85 ? 0 : 1);
        }
      }
    }
    SetFactInternal(50, edge);
  }
  BflRateShot(static_cast<f32>(d), static_cast<f32>(r), static_cast<f32>(s));
  SetFactInternal(45, static_cast<i8>(gBallFlight.ratingClass));
  if (holed) TellHoled();
  TellMoment(kBflMomentFinished);
  if (gBallFlight.firstLandingStep != kNoStep && gBallFlight.shownSteps > gBallFlight.firstLandingStep) {
    TellMoment(kBflMomentFirstLandingShown);
  }
  WndGetState(&gBallFlight.windAtEnd);

  gBallFlight.track.endLie = gBallFlight.lie;
  gBallFlight.track.endPhase = endPhase;
  gBallFlight.track.events[std::min<u16>(gBallFlight.track.eventCount, kBflMaxEvents)].step = 0xFFFF;
  gBallFlight.phase = kBflPhaseAtRest;
}

// Appends the step's event; the 100th and later overwrite the 99th.
void AppendEvent(const Pending& event) {
  if (event.code == kBflEventNone) return;
  const u16 index = gBallFlight.track.eventCount < kBflMaxEvents ? gBallFlight.track.eventCount : kBflMaxEvents - 1;
  gBallFlight.track.events[index] = BflEvent{gBallFlight.track.computedSteps, event.code, event.strength};
  if (gBallFlight.track.eventCount < kBflMaxEvents) ++gBallFlight.track.eventCount;
  gBallFlight.track.events[gBallFlight.track.eventCount] = BflEvent{};
}

Fixed ClearLow(Fixed v) { return static_cast<Fixed>(static_cast<u32>(v) & ~7u); }

// One computed step: integrate, clear the low bits, store the deltas.
void ComputeOneStep() {
  const Pending event = Integrate(&gBallFlight.sim, kStepSeconds, 1.0);
  BallState cleared{ClearLow(gBallFlight.sim.x), ClearLow(gBallFlight.sim.y), ClearLow(gBallFlight.sim.z), ClearLow(gBallFlight.sim.ground)};
  // A delta must fit its i16 (about 160 m/s): a runaway step is cut to what the track can
  // hold, and the ball is put where the track says, so that shown and computed never part.
  auto delta = [](Fixed now, Fixed before, Fixed* adjusted) {
    const i64 d = (static_cast<i64>(now) - before) / 8;
    const i64 c = std::clamp<i64>(d, -32768, 32767);
    *adjusted = static_cast<Fixed>(before + c * 8);
    return static_cast<i16>(c);
  };
  BflTrackEntry& entry = gBallFlight.track.steps[gBallFlight.track.computedSteps];
  entry.dx = delta(cleared.x, gBallFlight.previous.x, &cleared.x);
  entry.dy = delta(cleared.y, gBallFlight.previous.y, &cleared.y);
  entry.dz = delta(cleared.z, gBallFlight.previous.z, &cleared.z);
  entry.dGround = delta(cleared.ground, gBallFlight.previous.ground, &cleared.ground);
  gBallFlight.sim = cleared;
  AppendEvent(event);
  gBallFlight.previous = cleared;
  ++gBallFlight.track.computedSteps;
  if (gBallFlight.track.computedSteps > kBflMaxSteps && gBallFlight.phase < kBflPhaseStopped) {
    gBallFlight.phase = (gBallFlight.phase & kBflPhaseOverCup) ? kBflPhaseHoled : kBflPhaseStopped;
  }
}

}  // namespace

// ---- the club table -------------------------------------------------------------------------

void BflInitClubTable() {
  for (size_t i = 0; i < kBflClubCount; ++i) {
    gBallFlight.clubs[i].headSpeed = kClubRows[i].headSpeed;
    gBallFlight.clubs[i].loft = kClubRows[i].loftDegrees * 3.1415927 / 180.0;
    gBallFlight.clubs[i].faceAxisTilt = kClubRows[i].tiltDegrees * 3.1415927 / 180.0;
    gBallFlight.clubs[i].coefficient = kClubRows[i].coefficient;
  }
  gBallFlight.clubsFilled = true;
}

const BflClub& BflGetClub(u16 club) {
  if (!gBallFlight.clubsFilled) BflInitClubTable();
  return gBallFlight.clubs[club < kBflClubCount ? club : 0];
}

f64 BflClubCoefficientWeight(u16 club) {
  return (BflGetClub(club).coefficient - BflGetClub(17).coefficient) /
         (BflGetClub(0).coefficient - BflGetClub(17).coefficient);
}

f64 BflClubLoftWeight(u16 club) {
  return (BflGetClub(club).loft - BflGetClub(0).loft) / (BflGetClub(17).loft - BflGetClub(0).loft);
}

// ---- the launch -------------------------------------------------------------------------------

void BflSetBallStart(const WorldPos* start) {
  gBallFlight.lastPlayableGiven = false;
  gBallFlight.startPos = *start;
  gBallFlight.startGround = Ground(gBallFlight.startPos);
  gBallFlight.currentPos = gBallFlight.startPos;
  StartFromBallStart();
}

void BflSetLaunchVectors(f64 ballSpeedIn, f64 faceBearing, f64 faceElevation) {
  const f64 sE = std::sin(faceElevation), cE = std::cos(faceElevation);
  const f64 sD = std::sin(faceBearing), cD = std::cos(faceBearing);
  const f64 p = cD * cE;
  const f64 r = std::sqrt(std::max(0.0, 1.0 - p * p));
  // A face square to the path (r = 0) gives no spin and no sideways share.
  const f64 a1 = r > 0 ? sD / r : 0.0;
  const f64 a2 = r > 0 ? sE * cD / r : 0.0;
  const f64 w = ballSpeedIn * r * (1.3 - 0.4 * r * r) / 1.461333333333 / 0.0213;
  const f64 vn = 1.517341040462 * ballSpeedIn * p;
  const f64 vt = 0.00852 * w;
  gBallFlight.vel[0] = vt * a1;
  gBallFlight.vel[1] = vn * sE - vt * cE * a2;
  gBallFlight.vel[2] = vn * cE + vt * sE * a2;
  gBallFlight.spin[0] = w * a2;
  gBallFlight.spin[1] = w * cE * a1;
  gBallFlight.spin[2] = -w * sE * a1;
  gBallFlight.speed = std::sqrt(vn * vn + vt * vt);
  gBallFlight.spinRate = w;
  ResetFlight();
}

void BflLaunchBall(i16 club, f64 power, f64 pathValue, f64 faceValue, f64 aimBearing,
                   u16 rightHanded) {
  const u16 c = static_cast<u16>(club >= 0 && club < kBflClubCount ? club : 0);
  const BflClub& k = BflGetClub(c);
  const f64 wC = BflClubCoefficientWeight(c);
  const f64 wL = BflClubLoftWeight(c);
  gBallFlight.slowSteps = 0;

  // The face normal turned about the tilted shaft axis, in 2.14 and 16.16 fixed point.
  const f64 theta = pathValue / 2.0 + faceValue;
  const i16 sinTheta = SysSin14(theta), cosTheta = SysCos14(theta);
  const i16 sinAlpha = SysSin14(k.faceAxisTilt), cosAlpha = SysCos14(k.faceAxisTilt);
  i32 X = 0;
  i32 Y = static_cast<i32>(std::sin(k.loft) * 65536.0);
  i32 Z = static_cast<i32>(std::cos(k.loft) * 65536.0);
  SysRotate2D14(sinAlpha, cosAlpha, &Y, &X);
  SysRotate2D14(sinTheta, cosTheta, &Z, &X);
  SysRotate2D14(sinAlpha, cosAlpha, &X, &Y);
  f64 D = std::atan2(static_cast<f64>(X), static_cast<f64>(Z)) + pathValue / 2.0;
  f64 E = std::asin(std::clamp(Y / 65536.0, -1.0, 1.0));
  D = std::clamp(D, -kFaceClamp, kFaceClamp);
  E = std::clamp(E, -kFaceClamp, kFaceClamp);

  gBallFlight.lie = kBflLieInFlight;
  TellSurface(gBallFlight.lie, 0);
  StartFromBallStart();
  gBallFlight.startGround = Ground(gBallFlight.startPos);
  gBallFlight.previous.ground = gBallFlight.sim.ground = gBallFlight.startGround;
  gBallFlight.shownGround = gBallFlight.startGround;
  BflSetLaunchVectors(power * k.headSpeed, D, E);

  TellShowStarts();

  const f64 D1 = D - pathValue * wC * 0.5 + faceValue * wL * 0.5;
  f64 D2 = D1 - pathValue / 2.0;
  if (rightHanded == 0) {
    gBallFlight.vel[0] = -gBallFlight.vel[0];
    gBallFlight.spin[1] = -gBallFlight.spin[1];
    gBallFlight.spin[2] = -gBallFlight.spin[2];
    D2 = -D2;
  }
  const f64 phi = 3.1415927 + aimBearing + D2;
  const f64 cp = std::cos(phi), sp = std::sin(phi);
  auto turn = [&](f64 w[3]) {
    const f64 x = w[0], z = w[2];
    w[0] = x * cp - z * sp;
    w[2] = x * sp + z * cp;
  };
  turn(gBallFlight.vel);
  turn(gBallFlight.spin);
  gBallFlight.launchBearing = static_cast<f32>(std::atan2(gBallFlight.vel[0], -gBallFlight.vel[2]));
}

void BflStartFlight(const f64 velocity[3], const f64 spinIn[3]) {
  gBallFlight.lie = kBflLieInFlight;
  StartFromBallStart();
  gBallFlight.startGround = Ground(gBallFlight.startPos);
  gBallFlight.previous.ground = gBallFlight.sim.ground = gBallFlight.startGround;
  gBallFlight.shownGround = gBallFlight.startGround;
  ResetFlight();
  for (int i = 0; i < 3; ++i) {
    gBallFlight.vel[i] = velocity[i];
    gBallFlight.spin[i] = spinIn[i];
  }
  Recompute();
  gBallFlight.launchBearing = static_cast<f32>(std::atan2(gBallFlight.vel[0], -gBallFlight.vel[2]));
}

void BflAdjustLaunchVector(f64 backspinScale, f64 tilt) {
  const f64 h = std::atan2(gBallFlight.vel[0], -gBallFlight.vel[2]);
  const f64 ch = std::cos(h), sh = std::sin(h);
  // Turns (x, z) by the angle whose cosine and sine are c and s. A heading h lies at
  // (sin h, -cos h): turned by -h it points along -z, the heading's frame with x across the
  // flight, and turned by +h it comes back.
  auto turn = [](f64 w[3], f64 c, f64 s) {
    const f64 x = w[0], z = w[2];
    w[0] = x * c - z * s;
    w[2] = x * s + z * c;
  };
  turn(gBallFlight.vel, ch, -sh);
  turn(gBallFlight.spin, ch, -sh);
  gBallFlight.spin[0] *= backspinScale;
  const f64 ct = std::cos(tilt), st = std::sin(tilt);
  const f64 y = gBallFlight.vel[1], z = gBallFlight.vel[2];
  gBallFlight.vel[1] = y * ct - z * st;
  gBallFlight.vel[2] = y * st + z * ct;
  turn(gBallFlight.vel, ch, sh);
  turn(gBallFlight.spin, ch, sh);
  Recompute();
}

void BflScaleLaunch(f64 k) {
  for (int i = 0; i < 3; ++i) {
    gBallFlight.vel[i] *= k;
    gBallFlight.spin[i] *= k;
  }
  gBallFlight.speed *= k;
  gBallFlight.spinRate *= k;
}

void BflSetGroundTables() {
  const f64 w = std::min<u32>(MatchGetOption(kMoGround), 100) / 100.0;
  for (u16 m = 0; m < kBflSurfaceCount; ++m) {
    gBallFlight.coeffR[m] = static_cast<u16>(ColGetMaterialConstant(1, m) * w + ColGetMaterialConstant(4, m) * (1 - w));
    gBallFlight.coeffSF[m] = static_cast<u16>(ColGetMaterialConstant(2, m) * w + ColGetMaterialConstant(5, m) * (1 - w));
    gBallFlight.coeffRF[m] = static_cast<u16>(ColGetMaterialConstant(3, m) * w + ColGetMaterialConstant(6, m) * (1 - w));
  }
  gBallFlight.sandValue = w + 0.3 * (1.0 - w);
}

void BflPrepareShot(const BflShotSetup& shot, u16 aimScreenX) {
  BflSetFlightAtRest();
  WorldPos ball = shot.ball;
  const u8 club = shot.club;
  const LieWord playerLie = shot.lie;
  const Fixed toPin = CrsDistanceToPin(&ball);
  WorldPos pin;
  CrsGetPinPos(&pin);

  const f64 distance = toPin * kFixedToMetres;
  const f64 fall = distance < 0.06 ? 0.0 : 50.0 * (pin.y - ball.y) * kFixedToMetres / distance;
  SetFactInternal(7, static_cast<i32>(std::clamp(fall, -3.0, 3.0)));
  SetFactInternal(8, club);
  const u16 low = playerLie & 0xFF;
  const bool putting = club == 18 && (low == 1 || low == 2 || low == 4);
  SetFactInternal(12, putting ? 1 : 0);
  SetFactInternal(1, static_cast<i32>(MatchGetOption(kMoGusts)));
  SetFactInternal(2, static_cast<i32>(MatchGetOption(kMoGround) * 3.99 / 100.0));
  SetFactInternal(51, 0);
  SetFactInternal(52, 0);

  i32 gx = 0, gz = 0;
  SplGetGroundSlope(&ball, &gx, &gz);
  f64 zPart = gz / -65536.0, xPart = gx / -65536.0;
  const f64 beta = CamScreenXToBearing(&ball, static_cast<i16>(aimScreenX), 0);
  SysRotateDoubles(std::sin(beta), std::cos(beta), &zPart, &xPart);
  SetFactInternal(18, static_cast<i32>(std::clamp(8.2 * std::atan(zPart), -3.0, 3.0)));
  f64 across = std::clamp(8.2 * std::atan(xPart), -3.0, 3.0);
  if (shot.leftHanded) across = -across;
  SetFactInternal(19, static_cast<i32>(across));

  if (!putting) {
    SetFactInternal(17, -1000);
    gBallFlight.preShotReaction = -1;
  } else {
    const f64 phi = std::atan2(static_cast<f64>(pin.x - ball.x), -static_cast<f64>(pin.z - ball.z));
    const i32 stepX = (pin.x - ball.x) / 16, stepZ = (pin.z - ball.z) / 16;
    SysRotateLoad(std::sin(phi), std::cos(phi));
    std::array<f64, 14> c{};
    WorldPos at = pin;
    for (int i = 0; i < 14; ++i) {
      if (i > 0) {
        at.x += stepX;
        at.z += stepZ;
      }
      i32 sx = 0, sz = 0;
      SplGetGroundSlope(&at, &sx, &sz);
      f64 z = sz / -65536.0, x = sx / -65536.0;
      SysRotateNext(&z, &x);
      c[i] = x;
    }
    f64 z0 = 0, x0 = 0;
    SysRotateLast(&z0, &x0);
    f64 sum = 0, change = 0;
    for (int i = 0; i < 14; ++i) sum += c[i];
    for (int i = 1; i < 14; ++i) change += std::fabs(c[i] - c[i - 1]);
    const f64 A = std::clamp(sum * 30.0 / 15.0 * 8.2, -3.0, 3.0);
    const f64 B = std::clamp(change * 30.0 / 15.0 * 8.2, -3.0, 3.0);
    const f64 E = std::exp((2.0 * std::fabs(fall) + std::fabs(A) + B) / 500.0);
    const f64 n = std::max(3.0, std::trunc(distance / 0.0254));
    const f64 L = std::log(n / 12.0) / std::log(2.0);
    SetFactInternal(13, static_cast<i32>(L));
    SetFactInternal(14, static_cast<i32>(A * 2.0 + 0.5));
    SetFactInternal(15, static_cast<i32>(B * 2.0 + 0.5));
    SetFactInternal(16, static_cast<i32>(E) - 1);
    SetFactInternal(17, static_cast<i32>(L * E));
    gBallFlight.preShotReaction = -2;
  }
  BflSetGroundTables();
}

f32 BflGetLaunchBearing() { return gBallFlight.launchBearing; }
void BflSetLaunchBearing(f32 bearing) { gBallFlight.launchBearing = bearing; }
void BflGetVelocity(f64 out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = gBallFlight.vel[i];
}
void BflGetSpin(f64 out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = gBallFlight.spin[i];
}
f64 BflGetBallSpeed() { return gBallFlight.speed; }
f64 BflGetSpinRate() { return gBallFlight.spinRate; }

// ---- the flight -------------------------------------------------------------------------------

u16 BflStep(u32 deadline, BflClock clock, u32 margin) {
  if (gBallFlight.phase == kBflPhaseAtRest) return 1;
  if (clock == nullptr) deadline = 0;
  u32 end = 0;
  if (deadline != 0) {
    if (!gBallFlight.flightActive) return 0;
    end = deadline - margin;
  }
  while (gBallFlight.phase < kBflPhaseStopped) {
    ComputeOneStep();
    if (deadline == 0 || SysTicksReached32(clock(), end)) break;
  }
  if (gBallFlight.phase >= kBflPhaseStopped && (deadline == 0 || !SysTicksReached32(clock(), deadline))) {
    FinishFlight();
    return 1;
  }
  return 0;
}

// The computer golfers' prediction step: one integration over the whole 1/rate seconds, so a
// fan of 21 candidates costs a bounded number of integrator steps and a decision keeps within
// its frame budget. Its misjudgements (a coarse step rolls on where the real ball's steps are
// held, and a ball slower than 5 m/s is taken as stopped after a simulated second) are the
// computer golfers' own. A ball the stop rule has stopped lies still and counts as slow.
u16 BflSimulateStep(f64 rate, u16* lost) {
  const Fixed x0 = gBallFlight.sim.x;
  const Fixed z0 = gBallFlight.sim.z;
  gBallFlight.simulating = true;
  if (gBallFlight.phase < kBflPhaseStopped) Integrate(&gBallFlight.sim, 1.0 / rate, 1.0);
  gBallFlight.simulating = false;
  if (gBallFlight.sim.y == kOffLandscape) gBallFlight.phase = kBflPhaseLost;
  *lost = gBallFlight.phase == kBflPhaseLost ? 1 : 0;
  const f64 moved = std::fabs(static_cast<f64>(gBallFlight.sim.x) - x0) + std::fabs(static_cast<f64>(gBallFlight.sim.z) - z0);
  if (moved <= 327680.0 / rate) {
    ++gBallFlight.slowSteps;
  } else {
    gBallFlight.slowSteps = 0;
  }
  return (gBallFlight.slowSteps > rate || *lost != 0) ? 1 : 0;
}

// The planner's exact prediction (the test build's planned shots): 1/rate seconds of the
// flight's own steps, computed as the shown flight computes them, so that the prediction rests
// where the launched ball will; it ends where the flight ends.
u16 BflSimulateFlightStep(f64 rate, u16* lost) {
  const i32 steps = std::max<i32>(1, static_cast<i32>(std::lround(1.0 / (rate * kStepSeconds))));
  gBallFlight.simulating = true;
  for (i32 i = 0; i < steps && gBallFlight.phase < kBflPhaseStopped; ++i) ComputeOneStep();
  gBallFlight.simulating = false;
  if (gBallFlight.sim.y == kOffLandscape) gBallFlight.phase = kBflPhaseLost;
  *lost = gBallFlight.phase == kBflPhaseLost ? 1 : 0;
  return gBallFlight.phase >= kBflPhaseStopped ? 1 : 0;
}

void BflGetSimPosition(WorldPos* out) { *out = ToPos(gBallFlight.sim); }

u16 BflAdvanceToTime(i32 elapsedTicks, WorldPos* ball, WorldPos* shadow) {
  const i64 target = static_cast<i64>(std::max(0, elapsedTicks) / 1193046.5 * 40.0);
  while (gBallFlight.track.computedSteps < target && gBallFlight.flightActive && gBallFlight.phase < kBflPhaseAtRest) BflStep(0);
  const i64 toShow = std::clamp<i64>(target - gBallFlight.shownSteps, 0, kBflTrackEntries);
  BflShowStep(static_cast<i16>(toShow), ball, shadow, 1);
  if (toShow == 0) {
    if (ball) *ball = gBallFlight.shownPos;
    if (shadow) *shadow = WorldPos{gBallFlight.shownPos.x, gBallFlight.shownGround, gBallFlight.shownPos.z};
  }
  return (BflHasStepsToShow() || (gBallFlight.lie & 0x8000)) ? 1 : 0;
}

u16 BflShowStep(i16 count, WorldPos* position, WorldPos* display, u16 withEffects) {
  u16 shown = 0;
  for (i16 i = 0; i < count && gBallFlight.shownSteps < gBallFlight.track.computedSteps; ++i) {
    ShowOneStep(position, display, withEffects != 0);
    ++shown;
  }
  return shown;
}

u16 BflHasStepsToShow() {
  return (gBallFlight.phase < kBflPhaseStopped || gBallFlight.shownSteps < gBallFlight.track.computedSteps) ? 1 : 0;
}
u16 BflIsAtRest() { return gBallFlight.phase == kBflPhaseAtRest ? 1 : 0; }

void BflSetFlightAtRest() {
  gBallFlight.currentPos = gBallFlight.startPos;
  gBallFlight.phase = kBflPhaseAtRest;
  gBallFlight.shownSteps = gBallFlight.track.computedSteps;
}

void BflSetFlightActive(u16 active) { gBallFlight.flightActive = active; }

void BflRewindFlight() {
  TellShowStarts();
  gBallFlight.shownSteps = 0;
  gBallFlight.eventCursor = 0;
  gBallFlight.shownPos = gBallFlight.startPos;
  gBallFlight.shownGround = gBallFlight.startGround;
  gBallFlight.currentPos = gBallFlight.startPos;
  gBallFlight.phase = gBallFlight.track.endPhase >= kBflPhaseStopped ? static_cast<u16>(kBflPhaseAtRest) : gBallFlight.track.endPhase;
  gBallFlight.lie = gBallFlight.track.endLie;
  // A finished flight shown again (a retake, a swing that arrived from another machine) is not
  // computed again: the ball rests where its track ends, not where it was struck.
  if (gBallFlight.phase == kBflPhaseAtRest) {
    WorldPos end = gBallFlight.startPos;
    Fixed ground = gBallFlight.startGround;
    for (u16 i = 0; i < gBallFlight.track.computedSteps; ++i) {
      end.x += 8 * gBallFlight.track.steps[i].dx;
      end.y += 8 * gBallFlight.track.steps[i].dy;
      end.z += 8 * gBallFlight.track.steps[i].dz;
      ground += 8 * gBallFlight.track.steps[i].dGround;
    }
    gBallFlight.currentPos = WorldPos{end.x, ground, end.z};
  }
}

void BflShowSteps(u16 /*view*/) {
  const LieWord keep = gBallFlight.lie;
  BflRewindFlight();
  BflShowStep(static_cast<i16>(gBallFlight.track.computedSteps), &gBallFlight.currentPos, nullptr, 0);
  gBallFlight.currentPos.y = gBallFlight.shownGround;
  gBallFlight.lie = keep;
}

void BflGetBallPosition(WorldPos* out) { *out = gBallFlight.currentPos; }
void BflSetBallPosition(const WorldPos* position) { gBallFlight.currentPos = *position; }
LieWord BflGetLie() { return gBallFlight.lie; }
void BflSetLie(LieWord l) { gBallFlight.lie = l; }
u32 BflGetComputedTimeMs() { return gBallFlight.track.computedSteps * 1000u / 40u; }
u32 BflGetShownTimeMs() {
  if (gBallFlight.phase < kBflPhaseStopped) return 0;
  return static_cast<u32>(gBallFlight.track.computedSteps - gBallFlight.shownSteps) * 1000u / 40u;
}

i32 BflGetShotStatistic(u16 index) {
  switch (index) {
    case 0: return gBallFlight.statShotYards;
    case 1: return gBallFlight.statCarryYards;
    case 2: return gBallFlight.statBearing;
    case 3: return gBallFlight.statRollPercent;
    default: return gBallFlight.statPinApproach;
  }
}

void BflFindLastPlayablePoint(WorldPos* out) {
  if (gBallFlight.lastPlayableGiven) {
    *out = gBallFlight.lastPlayable;
    return;
  }
  WorldPos p = gBallFlight.startPos;
  *out = gBallFlight.startPos;
  for (u16 i = 0; i < gBallFlight.track.computedSteps; ++i) {
    p.x += 8 * gBallFlight.track.steps[i].dx;
    p.y += 8 * gBallFlight.track.steps[i].dy;
    p.z += 8 * gBallFlight.track.steps[i].dz;
    const u16 cls = LieClass(BorderGetSurfaceCode(&p));
    if (cls < 12 || cls == kBflLieClassHoled) *out = p;
  }
}

void BflSetLastPlayablePoint(const WorldPos* point) {
  gBallFlight.lastPlayableGiven = true;
  gBallFlight.lastPlayable = *point;
}

void BflGetRestPositions(WorldPos* first, WorldPos* second) {
  *first = gBallFlight.firstLanding;
  *second = gBallFlight.landingCount >= 2 ? gBallFlight.secondLanding : gBallFlight.firstLanding;
}

u16 BflDepthNoise() { return static_cast<u16>((-static_cast<i64>(CamGetLastDepth())) % 8847); }
i32 BflGetBallDepthSeed() { return BflDepthNoise(); }

void BflBounceOffObject(f64 velocity[3], f64 spinIn[3], u8 material) {
  const Pending event = Bounce(velocity, spinIn, material, true);
  (void)event;
  gBallFlight.contactFlags &= static_cast<u16>(~kBflPhaseContact);
}

f64 BflIntersectGroundFraction(const WorldPos* start, WorldPos* out, const WorldPos* end) {
  return SplIntersectGround(start, out, end);
}

void BflIntersectGround(const WorldPos* start, WorldPos* out, const WorldPos* end) {
  BflIntersectGroundFraction(start, out, end);
}

i32 BflRatingClass(f64 a, f64 b, LieWord restingLie) {
  const f64 value = std::log((a + 1.0 / 12.0) * kRatingDistanceWeight / (b + 1.0 / 12.0)) - 0.7;
  i32 cls = static_cast<i32>(value);
  if (SurfaceType(restingLie) != 1) cls -= 2;
  return std::clamp(cls, -3, 4);
}

void BflRateShot(f32 a, f32 b, f32 c) {
  (void)c;  // the shot's length does not enter the class
  i32 cls = BflRatingClass(a, b, gBallFlight.lie);
  const bool holed = LieClass(gBallFlight.lie) == kBflLieClassHoled;
  i16 reaction = gBallFlight.preShotReaction;
  if (!holed) {
    const f64 threshold = gBallFlight.rimMarker ? 0.2222222222222222 : 0.3888888888888889;
    // The flight's end value is read as the class the flight ends with (after the holed
    // adjustment below, where there is one): the comparisons then choose the best shots.
    if (b < threshold && static_cast<i32>(MatchGetOption(kMoHolesLeft) / 6 + 3) < cls) reaction = 0;
  } else {
    cls = std::max(cls + 1, 2);
    if (!(4 - gBallFlight.rimMarker > cls)) {
      if (os::Rand() <= gBallFlight.adaptiveByte) {
        reaction = 2;
        gBallFlight.adaptiveByte = static_cast<u8>(std::max(5, gBallFlight.adaptiveByte - 1));
      } else {
        reaction = 1;
        gBallFlight.adaptiveByte = static_cast<u8>(std::min(250, gBallFlight.adaptiveByte + 1));
      }
    }
  }
  if (reaction == -2) reaction = -1;
  gBallFlight.ratingClass = static_cast<u8>(static_cast<i8>(cls));
  gBallFlight.track.reaction = reaction;
}

i16 BflGetShotReaction() { return OptGetOption(7) ? gBallFlight.track.reaction : static_cast<i16>(-1); }

// ---- what the flight left -------------------------------------------------------------------------

u16 BflGetPhase() { return gBallFlight.phase; }
u16 BflGetEndPhase() { return gBallFlight.track.endPhase; }
u16 BflGetComputedSteps() { return gBallFlight.track.computedSteps; }
u16 BflGetFirstLandingStep() { return gBallFlight.firstLandingStep; }
u16 BflGetBounceCount() { return gBallFlight.landingCount; }
u16 BflGetFirstSolidMaterial() { return gBallFlight.firstSolidMaterial; }
u16 BflGetFirstSolidStep() { return gBallFlight.firstSolidStep; }
Fixed BflGetCarry() { return gBallFlight.carry; }
const BflFlightTrack& BflGetTrack() { return gBallFlight.track; }
i32 BflGetNotedFact(u16 fact) { return fact < gBallFlight.notedFacts.size() ? gBallFlight.notedFacts[fact] : kBflNoFact; }
void BflNoteFact(u16 fact, i32 value) { SetFactInternal(fact, value); }
void BflClearNotedFacts() { gBallFlight.notedFacts.fill(kBflNoFact); }

i32 BflSurfaceClass(LieWord surface) {
  const u8 first = static_cast<u8>(surface & 0xFF);
  const u8 second = static_cast<u8>(surface >> 8);
  if (first == 1) return 1;
  if (first == 2) return 2;
  if (first == 8) return 3;
  if (second & 0x80) return 0;
  const i32 k = (second & 127) - 15;
  return (k == 0 || k == 1 || k == 3 || k == 6) ? 4 : 5;
}

void BflSetListener(const BflListener* table) { listener = table; }
const BflListener* BflGetListener() { return listener; }
void BflNoteHoled() { TellHoled(); }

BflFlightTrack* BflGetTrackForReplay() { return &gBallFlight.track; }
void BflSetPhase(u16 value) { gBallFlight.phase = value; }
void BflGetStart(WorldPos* out) { *out = gBallFlight.startPos; }
Fixed BflGetStartGround() { return gBallFlight.startGround; }

const StateReset kBallFlightReset(kStateLayerSim, [] { gBallFlight = BallFlightState{}; });
