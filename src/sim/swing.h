// The swing's arithmetic: the back-swing length curve and its inverse, the frame table lookups,
// a computer golfer's synthetic swing, the shot set-up (stance, slope, lie tables), the launch
// values corrected for lie, slope, stance and overswing, the launch itself, the swing faults,
// and the recorded shot block that holds a swing and its flight so it can be shown again.
//
// The swing header and its path description are module state, as is the sample array a live
// swing fills; one swing at a time, on the main thread.
//
// The recorded shot block, little-endian: the 88-byte swing header (kMouHeaderSize), then by
// the header's version: 514 a 32-byte path block (length word 32, seven i16 path fields, four
// reserved bytes, the final ball position), 513 the seven path fields only (16 bytes counted),
// 512 and below the raw i16 samples; then the flight record (flightrec.h). The reader checks
// every length against the block before it changes anything.
#pragma once

#include <array>
#include <span>

#include "core/types.h"

inline constexpr u16 kMouMaxSamples = 2000;
inline constexpr u32 kMouHeaderSize = 88;
inline constexpr u32 kMouPathBlockSize = 32;
inline constexpr u16 kMouVersion = 514;
inline constexpr u16 kMouPutter = 18;
inline constexpr u16 kMouSandWedge = 17;

struct MouSwingHeader {
  f32 slice = 0;
  f32 fade = 0;
  f32 direction = 0;
  f32 swingSpeed = 0;      // V
  f32 startAngle = 0;      // club angle when recording started (radians)
  u32 samplePeriod = 0;    // program-clock ticks
  f32 startPosition = 0;   // path position when recording started
  u16 seed = 0;
  u16 samplesTaken = 0;
  u16 releaseCount = 0;    // sample count at the button release
  f32 adjustedSpeed = 0;
  std::array<u32, 7> wind{};
  f32 mouseScale = 0;
  u16 version = 0;
  u16 holedAtAddress = 0;  // not stored: a computer golfer's plan only
};

struct MouPathBlock {
  u16 length = kMouPathBlockSize;
  i16 overswingIndex = 0;
  i16 topIndex = 0;
  i16 followStartIndex = 0;
  i16 followEndIndex = 0;
  i16 topAmplitude = 0;
  i16 followAmplitude = 0;
  i16 releaseTiming = 0;  // x 32768
  WorldPos finalPosition;
};

MouSwingHeader& MouGetSwingHeader();
MouPathBlock& MouGetPathBlock();
// The swing's speed samples for its record and how many were taken: the live swing hands each
// over as it is read (MouRecordSample), a replay reads those its record brought.
std::span<const i16, kMouMaxSamples> MouGetSamples();
u16 MouGetSampleIndex();
void MouSetSampleIndex(u16 index);
// Keeps a live swing's sample at the next place of the record (the last place once full) and
// returns how many have been taken, at most kMouMaxSamples.
u16 MouRecordSample(i16 value);

// ---- curves and tables -------------------------------------------------------------------------

// The back-swing length (percent) for a club position x (a fraction of a full back swing);
// keep 0 in the back swing (warps x and remembers the warp), 1 in the down swing.
f64 MouOverswingCurve(f64 x, u16 keep);  // for the current player's club
f64 MouOverswingCurveFor(u16 club, f64 x, u16 keep);
// The path amplitude whose length is V (1.0 = 100 percent): the curve's inverse.
i16 MouSwingLengthToPosition(f64 v);
i16 MouSwingLengthToPositionFor(u16 club, f64 v);
// The over-power curve of a skill level (0..2) on an input in 1/10000.
f64 MouOverPowerCurve(u16 skillLevel, i32 value);

// The frame table of a swing's linkage record: eight rows of back-swing length (1/32 percent),
// frame position, down-swing start frame, follow-through end frame.
using MouFrameTable = std::array<std::array<i16, 4>, 8>;
// Piecewise linear over the rows, keyed on `keyColumn`, giving `valueColumn`; past the last
// row the last segment's end is kept, below the first the first segment extends.
i16 MouFrameLookup(const MouFrameTable& table, u16 keyColumn, u16 valueColumn, i16 value);

// A computer golfer's swing as a version-513 path description for the replay.
void MouSetAISwingHeader(f32 v, f32 adjustedSpeed, f32 timing, u16 holed);

// The fault of the deviations A and B: 0 none, 10..15.
u16 MouGetSwingFault(i16 a, i16 b);

// ---- the shot ----------------------------------------------------------------------------------

// What MouSetupShot gathers from the player and the ground.
struct MouShotInputs {
  u8 club = 0;
  u8 lieClass = 1;
  u16 shotSetting = 0;    // the player's stance word
  u16 leftHanded = 0;     // detail 7
  u16 skillLevel = 0;     // detail 5: 0, 1, 2
  f64 upSlope = 0;        // radians: positive when the ground rises along the aim line
  f64 sideSlope = 0;      // radians: positive when the ground falls to the aim line's right
};

// The set-up the launch values are corrected with.
struct MouShotSetup {
  MouShotInputs in;
  f64 overswingFactor = 0;
  f64 sideSlope = 0;       // radians
  f64 upSlope = 0;
  f64 sideSlopeFactor = 1;
  f64 clubFactor = 1;      // k: 1 driver, 0.33 sand wedge
  f64 w1 = 1, wS = 0;
  u16 shotFlag = 0;
  f64 attackAngle = 0;
  f64 stancePower = 1;
  f64 stanceSlice = 0;
  f64 stanceDirection = 0;
  f64 teeOffset = 0;
  f64 timingLimit = 0;
  f64 roughRate = 0;
  std::array<i16, 15> row{};
  std::array<i16, 4> tee{};
  f64 bearing = 0;         // the aim bearing of the set-up
  f64 pathRatio = 1;       // R of the analysed path; 1 for a plan
  f64 upperTiming = 0;     // set by MouAdjustSwing for the rough drag
  f64 lowerTiming = 0;
  f64 launchScale = 1;
  f32 keptSpeed = 0;
};

MouShotSetup& MouGetShotSetup();
// The set-up from explicit inputs (ground-effect tables as loaded).
void MouSetupShotFrom(const MouShotInputs& in, f64 bearing);
// The set-up for the current player at the held ball position (the flight's ball when none
// was held).
void MouSetupShot(f64 bearing);
// The ball the next set-up measures the ground slope at (the swing and a computer golfer's
// plan hold it).
void MouHoldBallPosition(const WorldPos* position);

// Corrects the launch values in place; outScale the spin value (percent), outAngle the launch
// tilt (radians).
void MouAdjustSwing(f64* speed, f64* slice, f64* fade, f64* direction, f64* timing, f64* bearing,
                    f64* outScale, f64* outAngle);
// Adjusts and launches the ball from the flight's start; returns the speed the adjustment kept
// (as the set-up keeps it), which the impact's sound and the ground's answer go by.
f64 MouLaunchSwing(f64 speed, f64 slice, f64 fade, f64 direction, f64 timing);
// A live swing's launch: the swing's own values go into the record's header with the speed the
// launch kept, then as MouLaunchSwing.
f64 MouLaunchLiveSwing(f64 speed, f64 slice, f64 fade, f64 direction, f64 timing);
// What the last MouLaunchSwing launched: the values as adjusted, the launch bearing (the
// set-up's bearing plus the direction), the spin value (percent) and the launch tilt.
struct MouLaunchValues {
  f64 speed = 0, slice = 0, fade = 0, direction = 0, bearing = 0, spin = 100, angle = 0;
};
const MouLaunchValues& MouGetLastLaunch();
// 1 when the last MouAdjustSwing made a duffed shot of it (a wood struck under the duff power):
// such a swing is not analysed for the tips.
u16 MouWasLastSwingDuffed();
f64 MouGetSwingMeasure(u16 index);
// The position two samples back of the live swing, for the slow-rough rule's applied steps.
void MouSetPositionTwoBack(f64 position);
i16 MouGetAppliedRoughSteps();
void MouSetAppliedRoughSteps(i16 steps);

// ---- a computer golfer's planned shot -----------------------------------------------------------

// The shot plan the computer golfers hand to the swing: 156 bytes, little-endian, at these
// offsets (the doubles are f64; the bytes between 90 and 130 belong to the planner and pass
// through unchanged).
inline constexpr u32 kMouPlanSize = 156;
enum : u32 {
  kMouPlanClub = 0,            // u8
  kMouPlanSpeed = 2,
  kMouPlanAdjustedSpeed = 10,
  kMouPlanSlice = 18,
  kMouPlanAdjustedSlice = 26,
  kMouPlanFade = 34,
  kMouPlanAdjustedFade = 42,
  kMouPlanBearing = 50,
  kMouPlanBearingCopy = 58,
  kMouPlanTiming = 66,
  kMouPlanSpin = 74,
  kMouPlanAngle = 82,
  kMouPlanBall = 130,          // three i32, 16.16 metres
  kMouPlanShotFlag = 154,      // u16
};
using MouShotPlan = std::array<u8, kMouPlanSize>;

// Turns a plan's search values into launch values under the same corrections as a human
// swing: the current player's club, ball and stance are set from the plan (the stance is the
// default one for the club and lie, with the plan's shot flag), then the set-up and the
// adjustment run; `out` receives the plan with the adjusted speed, slice, fade, the launch
// bearing (bearing plus direction), the spin value and the launch angle. `in` and `out` may be
// the same plan. Fatal for a player who is not a computer golfer.
void MouSetupAIShot(const MouShotPlan& in, MouShotPlan* out);
// The putt flag: set while a computer golfer's planned putt waits to be played, clear while
// its candidates are flown. With it set the plan conversion holds a putt's power within the
// 0.05 .. 1.25 that the golfer's putt simulations flew it at, so the putt played is the putt
// planned.
void MouSetPuttFlag(u16 on);
// While on, MouSetupAIShot converts a plan for any player, not only a computer golfer (the
// planner's shots for a human: ai/aicore.h AIPlanShot, AIPlanShotTo).
void MouPlanForAnyPlayer(u16 on);
u16 MouGetPuttFlag();

// ---- the recorded shot -------------------------------------------------------------------------

void MouEncodeHeader(const MouSwingHeader& header, std::span<u8, kMouHeaderSize> out);
void MouDecodeHeader(std::span<const u8, kMouHeaderSize> in, MouSwingHeader* header);

struct MouShotRecord {
  MouSwingHeader header;
  MouPathBlock path;
  bool hasPath = false;       // 513 and later
  bool hasFinal = false;      // 514 and later
  u16 sampleCount = 0;        // raw samples (512 and below)
  u32 flightOffset = 0;
};
// Reads a block's header and path part (not the flight). 0, or 90 when the block is shorter
// than what it declares, holds more than 2000 samples or a path block shorter than 32 bytes.
ErrorCode MouParseShotRecord(std::span<const u8> block, MouShotRecord* out,
                             std::span<i16, kMouMaxSamples> samples);

// A new block with the swing header, the path block and the current flight (owner 87).
MemHandle MouBuildShotRecord();
// Loads a block so that the swing and its flight can be shown again. 0, or 90 with nothing
// changed when the block does not hold a recorded shot.
ErrorCode MouReplaySwing(MemHandle handle, const WorldPos* ballStart);
// Where the replayed shot came to rest, exactly (the flight record's steps are rounded to
// 1/8192 m): 1 with *out set when the last block loaded held a final position (version 514),
// else 0. Whoever shows a replayed flight to its end puts the ball there.
u16 MouGetRecordedRest(WorldPos* out);
