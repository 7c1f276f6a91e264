// The computer golfer's shot: it plans every shot by flying candidate shots through the game's
// own ball flight (wind, slopes and surfaces count), then lets its attributes put the real shot
// off the plan.
//
// The module owns the shot plan, the candidate table (up to 24 simulated shots of a fan across
// a window of bearings, and a working slot), the fan and its per-column tables (521 columns:
// 5..517 span the fan, the rest are margins), the walks over the recorded trajectories that
// tell how high the shot family passes a tree, the stages that search club, power and aim, and
// the decision that strings them together and moves the on-screen aim marker to the plan.
//
// Units: distances and heights are 16.16 metres (65536 to the metre) held in floating point;
// bearings are radians in the ground plane, atan2(dx, -dz), kept in [0, 2 pi) or (-pi, pi].
// Every random draw is the runtime's 15-bit generator / 32768. Every candidate is converted by
// the swing's own plan conversion (MouSetupAIShot) before it is flown, so the golfer judges
// each plan through the very corrections that will play it. The computer golfers fly it with
// the flight's coarse prediction step (one integration every 0.2 s, the ball taken as stopped
// once slower than 5 m/s for a simulated second), which bounds a decision's cost; their
// misjudgements of a roll are their own. The planner's shots for the test build's verbs
// (AIPlanShotTo) fly the flight's own steps to its own stop instead, so they rest where planned.
// What a prediction leaves out by design is the ground's kind (it flies over fairway
// everywhere, the surfaces are read where it lands and rests), trees, the cup and the wind's
// changes. The decision runs on the main thread, is not re-entrant, and feeds the sound at
// every candidate and every tree.
#pragma once

#include <array>
#include <vector>

#include "core/types.h"
#include "sim/swing.h"

// ---- the shot plan -------------------------------------------------------------------------

struct AIShotPlan {
  u16 club = 0;
  f64 power = 0;          // the search's power setting
  f64 launchValue1 = 0;   // the adjusted speed
  f64 aimError = 0;       // the search's slice
  f64 launchValue2 = 0;   // the adjusted slice
  f64 searchValue3 = 0;   // the search's fade (0 in every stage)
  f64 launchValue3 = 0;   // the adjusted fade
  f64 bearing = 0;        // the planned bearing
  f64 launchBearing = 0;  // the launch bearing
  f64 pullBack = 0;       // the release timing
  f64 launchScale = 100;  // the spin value, hundredths
  f64 launchTurn = 0;     // the launch tilt, radians
  f64 restBearing = 0;    // from the ball to the predicted rest
  f32 headerPower = 0, headerLaunch1 = 0, headerAimError = 0, headerValue3 = 0, headerPullBack = 0;
  f32 errorDraw1 = 0, errorDraw2 = 0, errorDraw3 = 0;
  WorldPos ballStart;
  WorldPos restPoint;
  u16 spare = 0;          // the swing's shot flag
};

// The plan in the swing's 156-byte layout, and back.
void AIEncodePlan(const AIShotPlan& plan, MouShotPlan* out);
AIShotPlan AIDecodePlan(const MouShotPlan& bytes);
// The plan conversion: the launch values from the search values, through MouSetupAIShot.
void AIConvertPlan(AIShotPlan* plan);

// ---- angles --------------------------------------------------------------------------------

f64 AIWrapAngle(f64 a);    // into [0, 2 pi)
f64 AISignedAngle(f64 a);  // into (-pi, pi]
f64 AIGroundBearing(f64 dx, f64 dz);

// ---- candidates and the fan ----------------------------------------------------------------

inline constexpr u16 kAIColumns = 521;
inline constexpr u16 kAICandidateSlots = 25;
inline constexpr u16 kAIWorkSlot = 24;
inline constexpr u16 kAIMaxRecordedSteps = 236;
inline constexpr u16 kAITrajPoints = 246;

struct AITrajPoint {
  f32 distance = 0;  // ground distance from the start
  f32 bearing = 0;   // relative to the fan centre
  f32 height = 0;    // above the start
  WorldPos point;
};

struct AICandidate {
  std::array<AITrajPoint, kAITrajPoints> points{};
  i32 steps = 0;
  AITrajPoint rest;
  AITrajPoint landing;
  f32 planBearing = 0;  // the plan's bearing relative to the fan centre
  AIShotPlan plan;
  u16 settled = 0;
  u16 landingCode = 0;
  u16 restCode = 0;
  u16 refinementMark = 0;
};

struct AIFanRecord {
  AIShotPlan plan;
  f64 left = 0, right = 0, centre = 0;  // absolute bearings
  i32 count = 1;
};

void AISimulateCandidate(const AIShotPlan& plan, f64 rate);
void AISimulatePlan(const AIShotPlan& plan, f64 rate);
void AIResimulateCandidate(u16 n);
void AIBuildFan(AIFanRecord* fan);
const AICandidate& AIGetCandidate(u16 n);
u16 AIGetCandidateCount();
void AICandidateHeightAt(f64 d, u16 n, f64* height, f64* bearing);
f64 AIFanHeightAt(f64 d, f64 b, f64* bearing);
void AIPointToFan(const WorldPos* point, f64* distance, f64* bearing, f64* height);
WorldPos AIFindTargetPoint(f64 reach);
void AIMarkBlockedColumns();
void AIBuildColumnTargets();
// trunc((relative bearing - left) x 512 / width) + 5 for the current fan (not clamped).
i32 AIBearingToColumn(f64 relativeBearing);
u16 AIIsColumnBlocked(u16 column);
// The near and far edge of the target region along a column, as the last border query left them
// (ground distances from the ball, 16.16 units; -1.0 for none).
void AIGetColumnEdges(u16 column, f32* nearEdge, f32* farEdge);
f64 AIGetMeanLanding();

// ---- the stages ----------------------------------------------------------------------------

u16 AIFirstGuess(f64 powerFactor);
u16 AISecondGuess(f64 powerFactor);
u16 AIAimAtPoint(const WorldPos* target, AIShotPlan* plan);
struct AIPuttResult {
  f64 distance = 0, bearing = 0, miss = 0, lengthError = 0, angleError = 0;
};
void AISimulatePutt(AIShotPlan* plan, AIPuttResult* result);
void AIPuttingStage();
void AIBorderQuery(f64 scale);
void AIRefineCandidates();
// 1 when it changed the aim error (search again), 0 when the ready plan was aimed, 2 when no
// column was good enough to aim at (no plan).
u16 AIDecisionStage();
// mode 0: landing on lie class 1 off the tee; mode 1: landing in play. 1 when a plan is ready.
u16 AISearchStage(u16 mode);

// ---- the decision --------------------------------------------------------------------------

// Club 0..18 against the saved lie (any club with fewer than 6 in the bag or above 18).
u16 AIClubAllowed(u16 club);
void AIMainPlayerDecision();
void AIPlayCalculatedShot();
// Plans for the current player, whoever he is, without a golfer's attributes or errors, and
// leaves the plan ready with its synthetic swing in the swing header (MouSetAISwingHeader), to
// be played by the swing's replay (MouReplayPlannedShot). AIPlanShot: club, power (1.0 a full
// swing), absolute bearing (radians) and curve (the plan's slice) as given. AIPlanShotTo: the
// planner's choice towards `target` (null: the pin): on the green at the pin the computer
// golfers' putt; on the green towards a point a putt rolled out with the flight's own steps and
// corrected until it stops there; else the shortest club whose flown shot reaches the target,
// its power and line found by flying it (the longest club's full swing when none reaches); a
// shot that would come down where no ball can be played and roll on to the target is carried
// onto the target instead. Its predictions fly the flight's own steps (not the computer
// golfers' coarse step). 0 when no plan could be made (a decision under way, no club).
u16 AIPlanShot(u16 club, f64 power, f64 bearing, f64 curve);
u16 AIPlanShotTo(const WorldPos* target);
// The planner's exact prediction (1) or the computer golfers' coarse one (0, the default) for
// the candidates flown from now on; AIPlanShotTo takes the exact one for its own planning.
void AIUseExactPrediction(u16 on);
u16 AIIsDecisionRunning();
void AIGetSavedShotSetting(u16* out);
// Forgets a plan not yet played: the next computer golfer decides afresh.
void AIClearDecisionFlags();
u16 AIIsShotReady();
// After a computer golfer's shot comes to rest: with the rest bit set (the ball in play, or
// given) the memory of failed shots is cleared (count 0, both points the shot's start); with
// it clear the count of failed shots from this place grows by one, point A becomes the pin and
// point B the failed shot's rest, so that the next try leans short when the last went long.
void AIRecordShotResult(u16 restBit, const WorldPos* rest);
f64 AIGetErrorScale();

// ---- what the decision leaves, for the game's checks, the tests and the lab ----------------

const AIShotPlan& AIGetReadyPlan();
// Installs a plan as the ready one (tests and tools).
void AISetReadyPlan(const AIShotPlan& plan);
// The ball, lie and bag the decision works from, as its start saves them (tests and tools).
void AISetDecisionContext(const WorldPos* ball, LieWord lie, u16 fewClubs);
// A fan without flights: centre (absolute), left and right relative to it (tests and tools).
void AISetFan(f64 centre, f64 left, f64 right, i32 count);
// The pull-back factor of a golfer: -0.2 - 0.3 x ability, halved off lie class 1 and halved
// again more than 140 m (16.16 units) from the pin.
f64 AIPullBackFactor(f64 ability, LieWord lie, f64 distanceToPin);
// The finishing step on the ready plan (the golfer's errors), for the tests.
void AIFinishPlan();
struct AIStats {
  u32 decisions = 0;
  u32 simulatedFlights = 0;
  u32 simulatedSteps = 0;
  u32 fallbacks = 0;
  u32 restarts = 0;
  u32 putts = 0;
  u16 markerX = 320;
  u16 aimSteps = 0;
  f64 puttPlanMiss = 0;  // metres: how far from the hole the last planned putt came to rest
};
const AIStats& AIGetStats();
void AIResetStats();
// The messages the last aim walk sent to window 230: message and parameter.
struct AIAimMessage {
  u16 message = 0;
  u32 lParam = 0;
};
const std::vector<AIAimMessage>& AIGetAimMessages();
u32 AIGetDecisionFlagClearsForTests();
// The lab's diagnosis: with errors off the finishing step leaves the planned shot as planned
// (no draws, no memory correction), to tell the planner's misses from the golfer's.
void AISetGolferErrorsForTools(bool on);
// While set, the next sound service inside a simulation starts a decision of its own (the
// re-entry the decision must refuse).
void AISetReentryProbeForTests(bool on);
