// The ball flight: the club table, the launch, and the flight, bounce and roll to rest.
//
// A shot starts with BflSetBallStart (where the ball lies) and BflLaunchBall (club, power,
// swing path and face, aim bearing, hand), which turns a lofted face struck along a path into
// the ball's velocity (m/s) and spin (rad/s) in world axes, in fixed point exactly as every
// other machine computes it. BflStep then integrates the flight in steps of 0.025 s (at most
// 1400) under gravity, drag, spin lift and the wind's gusts, against the landscape, the
// collision solids and the cup, bounces and rolls the ball, stops it and decides its lie. Each
// computed step leaves four i16 deltas (x, y, z, ground height, in 1/8192 m) in a fixed track
// and at most one event (an impact sound, a splash, the cup) in a fixed event list, so the
// display (BflAdvanceToTime, BflShowStep) can run behind the computation and the recorder
// (flightrec.h) can store and replay the flight without simulating it.
//
// Axes and units: x and z across the ground, y up, positions 16.16 metres; a bearing b is the
// direction (sin b, 0, -cos b); pi is 3.1415927. The ball is a point on the ground at rest (y
// is the ground height); its radius (0.0213 m) only enters spin, friction and lift.
//
// The flight is module state: one flight at a time, on the main thread. Nothing is allocated
// while it runs. It is a function of that state and of the course's ground, surfaces and solids:
// it plays no sound, says nothing and reads no clock. What happens (a bounce on a surface, a
// splash, the cup, the ball at rest, a divot's place, a commentary fact) reaches the game through
// one listener the game installs (BflSetListener, below), and the one caller that computes
// against a deadline hands over its own clock.
#pragma once

#include <array>

#include "core/types.h"

// ---- sizes ------------------------------------------------------------------------------------

inline constexpr u16 kBflClubCount = 19;
inline constexpr u16 kBflMaxSteps = 1400;
// The step counter passes 1400 before the flight is stopped, so a track holds one entry more.
inline constexpr u16 kBflTrackEntries = kBflMaxSteps + 1;
inline constexpr u16 kBflMaxEvents = 99;
// The event after the last holds the end marker (step 0xFFFF).
inline constexpr u16 kBflEventSlots = kBflMaxEvents + 1;
inline constexpr u16 kBflSurfaceCount = 23;

// FlightPhase values and bits.
enum : u16 {
  kBflPhaseLaunched = 0,
  kBflPhaseContact = 1,      // touches the ground in this step
  kBflPhaseOverCup = 2,      // within the cup's radius; the cup routine moves it
  kBflPhaseBounced = 4,
  kBflPhaseSolid = 8,
  kBflPhaseStopped = 16,
  kBflPhaseWaterSolid = 48,  // stopped in water met as a solid
  kBflPhaseLost = 64,        // left the landscape
  kBflPhaseHoled = 128,
  kBflPhaseSandLying = 0x110,
  kBflPhasePlugged = 0x210,
  kBflPhaseAtRest = 1024,
};

// Event codes of the event list (the sound effect played when the step is shown).
enum : u8 {
  kBflEventHardImpact = 9,
  kBflEventMediumImpact = 10,
  kBflEventSoftImpact = 11,
  kBflEventCup = 27,
  kBflEventSplashLarge = 33,
  kBflEventSplashSmall = 34,
  kBflEventNone = 255,
};

inline constexpr LieWord kBflLieInFlight = 0x8C00;
inline constexpr u16 kBflLieClassHoled = 13;
inline constexpr u16 kBflLieClassLost = 14;

struct BflClub {
  f64 headSpeed = 0;     // m/s for a full swing
  f64 loft = 0;          // radians
  f64 faceAxisTilt = 0;  // radians
  f64 coefficient = 0;
};

struct BflTrackEntry {
  i16 dx = 0, dy = 0, dz = 0, dGround = 0;  // 1/8192 m
};

struct BflEvent {
  u16 step = 0xFFFF;
  u8 code = kBflEventNone;
  u8 strength = 0;  // 0..127
};

// The computed flight as the display and the recorder read it.
struct BflFlightTrack {
  u16 computedSteps = 0;
  u16 eventCount = 0;
  std::array<BflTrackEntry, kBflTrackEntries> steps{};
  std::array<BflEvent, kBflEventSlots> events{};
  i16 reaction = -1;           // the crowd reaction of the finished flight
  LieWord endLie = 0;          // the resting lie
  u16 endPhase = 0;            // the phase the flight ended with (16, 64, 128 ...)
};

// ---- the club table and the launch ----------------------------------------------------------

// Fills the 19 clubs; called once at start-up.
void BflInitClubTable();
const BflClub& BflGetClub(u16 club);
// (coefficient - SW's) / (driver's - SW's): 1 for the driver, 0 for the sand wedge.
f64 BflClubCoefficientWeight(u16 club);
// (loft - driver's) / (SW's - driver's): 0 for the driver, 1 for the sand wedge.
f64 BflClubLoftWeight(u16 club);

// Where the next flight starts (16.16 m); also the current position. The ground height under
// it comes from the landscape.
void BflSetBallStart(const WorldPos* start);
// Launches from the start: club 0..18, power (1.0 a full swing), path and face in radians,
// aim bearing in radians, rightHanded 0 mirrors the shot about the aim line.
void BflLaunchBall(i16 club, f64 power, f64 pathValue, f64 faceValue, f64 aimBearing,
                   u16 rightHanded);
// Velocity and spin in the club's frame from the face's bearing and elevation; resets the
// flight's counters. Called by the launch.
void BflSetLaunchVectors(f64 speed, f64 faceBearing, f64 faceElevation);
// Turns the velocity in its vertical plane by `tilt` and scales the backspin.
void BflAdjustLaunchVector(f64 backspinScale, f64 tilt);
// Scales speed and spin, vectors and rates alike.
void BflScaleLaunch(f64 k);
// Starts a flight from the start with given vectors (m/s, rad/s), counters reset as by the
// launch: for the shot simulation of tools and tests.
void BflStartFlight(const f64 velocity[3], const f64 spin[3]);
// The shot about to be played, as the player table holds it.
struct BflShotSetup {
  WorldPos ball;          // where the ball lies (16.16 m)
  u8 club = 0;            // 0..18, 18 the putter
  LieWord lie = 0;
  bool leftHanded = false;  // the slope across the line is read from the other side
};
// Before a swing: the flight at rest and the pre-shot commentary facts of `shot`; then the
// ground tables (BflSetGroundTables).
void BflPrepareShot(const BflShotSetup& shot, u16 aimScreenX);
// The per-surface restitution, sliding and rolling friction (thousandths) from the course's
// materials blended by match option 10, and the sand value.
void BflSetGroundTables();
f32 BflGetLaunchBearing();
void BflGetVelocity(f64 out[3]);
void BflGetSpin(f64 out[3]);
f64 BflGetBallSpeed();
f64 BflGetSpinRate();

// ---- the flight -------------------------------------------------------------------------------

// The caller's clock: the 32-bit tick count its deadline is in.
using BflClock = u32 (*)();
// Computes flight steps: with a deadline, by the caller's clock until `margin` ticks before it
// (a step must still fit), and the flight is finished if it stopped before the deadline; with
// deadline 0 (or no clock) one step. 1 when the flight is at rest or has just been finished.
u16 BflStep(u32 deadline, BflClock clock = nullptr, u32 margin = 0);
// One step of the computer golfers' prediction: a single integration over 1/rate seconds;
// *lost 1 when the ball left the landscape. 1 when the ball is lost or has moved slower than
// 5 m/s for more than a simulated second (more than `rate` steps in a row).
u16 BflSimulateStep(f64 rate, u16* lost);
// The planner's exact prediction step: 1/rate seconds of the flight's own steps (as BflStep
// computes them, so the prediction rests where the launched ball will). 1 when the flight has
// ended (stopped, in water, holed or lost).
u16 BflSimulateFlightStep(f64 rate, u16* lost);
void BflGetSimPosition(WorldPos* out);
// The time-driven display: steps computed and shown up to `elapsedTicks` since the launch;
// the shown ball and its shadow point. 1 while steps remain or the lie is in play.
u16 BflAdvanceToTime(i32 elapsedTicks, WorldPos* ball, WorldPos* shadow);
// Shows up to `count` computed steps; sounds and hot spots with `withEffects`. Returns the
// number of steps shown.
u16 BflShowStep(i16 count, WorldPos* position, WorldPos* display, u16 withEffects);
u16 BflHasStepsToShow();
u16 BflIsAtRest();
void BflSetFlightAtRest();
void BflSetFlightActive(u16 active);
// Back to the start of the computed flight, for showing it again.
void BflRewindFlight();
// Rewinds and shows every computed step without effects.
void BflShowSteps(u16 view);

void BflGetBallPosition(WorldPos* out);
void BflSetBallPosition(const WorldPos* position);
LieWord BflGetLie();
void BflSetLie(LieWord lie);
u32 BflGetComputedTimeMs();
u32 BflGetShownTimeMs();
// 0 the shot's distance and 1 the carry (whole yards), 2 the shot's bearing (32768 to a half
// turn), 3 the roll as a percentage of the shot, other the pin approach of the flight's end.
i32 BflGetShotStatistic(u16 index);
// The last shown position whose surface is playable (class below 12, or 13); for a shot
// replayed from another machine, the point that machine found (BflSetLastPlayablePoint).
void BflFindLastPlayablePoint(WorldPos* out);
// The flight's last playable point as the machine that played the shot found it: a drop from a
// hazard starts there on every machine, whatever this machine's replay of the track made of it.
// Forgotten at the next start (BflSetBallStart).
void BflSetLastPlayablePoint(const WorldPos* point);
// The first and second landing positions.
void BflGetRestPositions(WorldPos* first, WorldPos* second);
// (-camera depth of the last projected point) % 8847, a cheap choice that follows the view.
u16 BflDepthNoise();
i32 BflGetBallDepthSeed();

// The collision solids' bounce: velocity and spin in the contact frame (y along the solid's
// normal), the material's constants, changed in place.
void BflBounceOffObject(f64 velocity[3], f64 spin[3], u8 material);
// Where the segment meets the landscape (by repeated interpolation: SplIntersectGround).
void BflIntersectGround(const WorldPos* start, WorldPos* out, const WorldPos* end);
// The same, also giving the fraction of the segment before the meeting point.
f64 BflIntersectGroundFraction(const WorldPos* start, WorldPos* out, const WorldPos* end);

// The crowd rating of a finished flight from the start distance, the distance left and the
// shot's distance (yards).
void BflRateShot(f32 startDistance, f32 remaining, f32 shotDistance);
// The rating class of a shot from its start distance and what remains: trunc(ln((a + 1/12) /
// (b + 1/12)) - 0.7), 2 less off the green, within -3..4.
i32 BflRatingClass(f64 a, f64 b, LieWord restingLie);
// The reaction value when system option 7 is on, else -1.
i16 BflGetShotReaction();

// The commentary's class of a surface lie word: 1, 2 and 3 for the surface types 1 (green), 2 and
// 8; else 0 in flight (bit 15), 4 for the lie classes 15, 16, 18 and 21, 5 for the others.
i32 BflSurfaceClass(LieWord surface);

// ---- what the flight tells the game -----------------------------------------------------------
//
// One table of functions, filled and installed by the game (play/flightevents.cpp). Every entry
// may be null; a flight without a listener (a tool's, a test's) tells nobody. The calls come at
// the step and in the order the flight meets them: while a step is computed (surfaces, facts),
// while it is shown (events, moments) and when the flight is finished (facts, holed, moment 1).
enum : i32 {
  kBflMomentFinished = 1,          // the flight is over: its end facts are noted
  kBflMomentFirstLandingShown = 2, // the step of the first landing has been shown
  kBflMomentLastStepShown = 3,     // the last step is being shown
};
struct BflListener {
  // The flight starts to be shown (a launch, a rewind): the display takes this frame as its
  // time 0.
  void (*showStarts)();
  // The ball's surface: phase 0 at the launch (the lie "in flight"), 2 at each contact with the
  // ground and each landing (the surface's lie word).
  void (*surface)(LieWord lie, u16 phase);
  // A commentary fact (0..63) and its value, as the flight learns it.
  void (*fact)(u16 fact, i32 value);
  // A shown step's event (kBflEvent... or a solid's sound, strength 0..127) where the ball is
  // shown: the sound, and for a splash the hot spot in the water.
  void (*event)(u8 code, u8 strength, const WorldPos* at);
  // A moment of the flight for the commentary (kBflMoment...).
  void (*moment)(i32 moment);
  // The last step has been shown with the flight at rest: the commentary speaks now.
  void (*speak)();
  // The ball went in (noted before the flight's end facts are passed on).
  void (*holed)();
};
// The listener of every flight from now on (null: none). The table must outlive its use.
void BflSetListener(const BflListener* listener);
const BflListener* BflGetListener();
// Tells the listener the ball went in: for the recorder's replay, which ends a flight too.
void BflNoteHoled();

// ---- what the flight left (display, recorder, tools) -----------------------------------------

u16 BflGetPhase();
u16 BflGetEndPhase();
u16 BflGetComputedSteps();
u16 BflGetFirstLandingStep();  // 0x7FFF before the first landing
// How often the ball has come down on the ground since the launch (the computer golfers' bounce
// count); the first two landing points are BflGetRestPositions'.
u16 BflGetBounceCount();
// The material of the first collision solid the flight met (0 none; 13 foliage) and the step
// it was met in (0x7FFF none).
u16 BflGetFirstSolidMaterial();
u16 BflGetFirstSolidStep();
Fixed BflGetCarry();           // 16.16 m
const BflFlightTrack& BflGetTrack();
// The last value the flight gave a commentary fact (0..63), or kBflNoFact.
inline constexpr i32 kBflNoFact = -0x7FFFFFFF;
i32 BflGetNotedFact(u16 fact);
// Passes a fact to the commentary and notes it.
void BflNoteFact(u16 fact, i32 value);
void BflClearNotedFacts();

// ---- for the recorder's replay ------------------------------------------------------------------

// The track to fill from a recorded flight: the recorder writes steps, events, counts, the
// reaction and the end values, then calls BflRewindFlight and the display functions.
BflFlightTrack* BflGetTrackForReplay();
void BflSetLaunchBearing(f32 bearing);
void BflSetPhase(u16 phase);
// The start of the flight (16.16 m) and the ground under it.
void BflGetStart(WorldPos* out);
Fixed BflGetStartGround();
