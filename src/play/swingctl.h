// The live swing: the conductor of one swing played with the mouse. It prepares the shot (aim
// bearing, ground slope, stance, club and lie tables, mouse scale), then takes one timed mouse
// sample at a time, moves the club along its arc, picks the golfer's animation frame, launches
// the ball at impact and keeps going until the swing is done, cancelled or replayed to its end.
// The same loop replays a swing held in the swing header (a recorded shot, a computer golfer's
// synthetic swing) and captures swings for the lessons. The arithmetic it uses (length curve,
// frame lookups, launch corrections, the recorded shot) lives in sim/swing.h.
//
// Time: every timer of the swing runs on the samples' own times (core/input.h
// InpGetSampleTime), so a swing driven by the input script reads no wall clock and the same
// script gives the same swing, seed, launch and flight on every run. Only the short pause at
// address after a reset and the message pump look at real time.
//
// Entry points for the play screen and the play of a hole:
// - MouPlayShot(mode, &outcome): one swing of the current player from his ball; the result
//   code as MouControlSwing gives it, and what was launched. After result 0 the flight goes on:
//   the caller shows it, calling MouSwingInputLoop while the follow-through runs
//   (MouIsFollowThroughOver) and painting the golfer window with MouGetSwingFrame.
// - MouCheckEscape while a swing runs, MouGetSwingFlag for the speech rate.
// Swing modes: 0 replay of the swing header (after MouReplaySwing or MouSetAISwingHeader),
// 1 a live swing, 2 lesson capture (nothing launched, ends a second after impact), 3 and above
// live input launching the header's values.
//
// Main thread only; one swing at a time.
#pragma once

#include "anim/swingtable.h"
#include "core/types.h"

// Results of MouControlSwing.
enum : i16 {
  kMouSwingFlying = 0,     // launched: the flight goes on and the caller shows it
  kMouSwingHoled = 1,      // a computer golfer's plan holed the ball without a stroke
  kMouSwingCancelled = 3,  // Esc, the cancel button at address, or the program quits
  kMouSwingOver = 4,       // the shot is over (flight shown to its end, or a lesson ended it)
  kMouSwingCaptured = 5,   // lesson capture finished, a second after impact
};

// The golfer window of the play and swing-trial screens.
inline constexpr WindowID kMouGolferWindow = 242;

i16 MouControlSwing(const WorldPos* ballPosition, u16 mode);

// What a swing of the current player launched.
struct MouSwingOutcome {
  i16 result = kMouSwingCancelled;
  f64 speed = 0;      // V, the swing-speed value (capped at 1.25)
  f64 slice = 0;
  f64 fade = 0;
  f64 direction = 0;
  f64 timing = 0;     // the release timing p
  u16 samples = 0;    // samples taken since recording started
};
// Runs one swing of the current player from his ball position (`PlrGetBallPosition`) in
// `mode` (1 live; 0 replays the swing header) and fills *outcome.
i16 MouPlayShot(u16 mode, MouSwingOutcome* outcome);

// Takes every sample that is due (a replay: those due as the call began, the rest at the next);
// 1 when the golfer's frame (F >> 5) changed since the last call.
u16 MouSwingInputLoop();
// Back to address (only while no swing is done).
void MouResetSwing();
// One sample: speed, dy, button; 0 when none is due.
i16 MouReadSwingSample(i16 sample[3]);
// Per-sample upkeep: the wind's gusts and the flag's waving, by elapsed sample periods.
void MouServiceSwingTimers();
// The swing flag word: 1 while a swing runs; setting 0 also flushes the pointer device.
void MouSetSwingFlag(u16 flag);
u16 MouGetSwingFlag();
// Leaves the swing at address as the other button does (a swing under way plays on to its end):
// the round is ending under it.
void MouAbandonSwing();
// 1 when a waiting key was Esc while the swing may be abandoned (no swing done, the player is
// not computer-driven): the swing is abandoned and *result becomes 3. A waiting key is
// consumed in any case.
u16 MouCheckEscape(u16* result);

// The golfer's frame: the frame position F >> 5.
u16 MouGetSwingFrame();
// 1 once the swing is done and its follow-through complete (or its second after impact ran).
u16 MouIsFollowThroughOver();
// 1 when the swing that just ended swept through the ball without the swing button held (a
// lesson's swing or the trial's, which then end a second later with no shot).
u16 MouWasSweptWithoutButton();
// Measures of the last swing's analysis at impact: the launch values as formed (before the
// adjustment), the release timing and the path ratio R.
struct MouImpactValues {
  f64 speed = 0, slice = 0, fade = 0, direction = 0, timing = 0, ratio = 1;
  f64 meanSlope = 0, halfSlope = 0;
};
const MouImpactValues& MouGetImpactValues();
// The fault code of the last analysed swing (MouGetSwingFault of its two deviations).
u16 MouGetLastSwingFault();

// The impact sound (by club, lie, adjusted speed x and release p) and the ground's answer at the
// ball: a divot, a spray of grass or sand.
void MouFinishLaunch(f64 x, f64 p);

// Moves P by one sample and returns the frame position F (the club path of the analysis).
i16 MouAdvanceClubPath(i16 speed, u16 downSwing);

// The swing's linkage (speed factors, the top, impact and end frame positions, the frame
// table): read from the loaded swing animation by MouControlSwing; screens and tests without a
// golfer give one here (it is used while no swing animation is loaded).
void MouUseLinkage(const AnimSwingLinkage& linkage);

// Tips: after a recorded, analysed swing the fault histories move on and, with tips on (only
// in lessons), the tip with the highest level is handed to the lesson module.
u16 MouGiveSwingTip(u16 force);

// The prompts that come before the fault tips, counted over the analysed swings with tips on
// (from the program's start, like the fault histories): 5 at every tenth swing; 6 once the
// last five swings have none fairly long (back past 600) or the last ten none long (past
// 1000); and, over the swings that struck nothing though the button was the player's (the
// down swing begun without it: `unstruck`), 7 at every third such swing that was fairly long
// while both counts are under 11, else 8 (9 when the button was let go more than three times)
// once they reach the threshold, which then moves 3 on. The counters move with every swing,
// this one included; 0 when no prompt is due (the fault tips then have their turn).
struct MouTipCounters {
  u16 swings = 0;
  u16 sinceFairlyLong = 0;
  u16 sinceLong = 0;
  u16 unstruck = 0;
  u16 threshold = 3;
};
struct MouTipSwing {
  bool fairlyLong = false;
  bool longSwing = false;
  bool unstruck = false;
  u16 releases = 0;
};
u16 MouCalibrationPrompt(MouTipCounters& counters, const MouTipSwing& swing);
// The text prompt 5 formats, "CalibX=%d, CalibY=%d" of the mouse calibration's spans on x and
// y (empty before the first).
const char* MouGetCalibrationText();
// A tip code handed on to the lessons (which take it only while one runs).
void MouShowSwingTip(u16 code);
// The tip code handed on last since the swing started (0 none).
u16 MouGetLastSwingTip();
// A swing starts: its button presses, lets-go and still samples are counted afresh.
void MouBeginSwingChecks();
// Each live sample (its movement after the hand's turn, and the swing button) looked at before
// the swing gets going: 40 still samples after a recorded swing give its tip; with tips on, the
// fourth press of the button since the swing started gives tip 1, and a movement that starts
// more than 120 degrees away from a back swing's (judged once it has gone 1200 counts) tip 2.
// The code returned becomes the swing's pending tip.
u16 MouCheckSwingStart(i16 dx, i16 dy, u16 button);

// The next swing replay (mode 0) launches the computer golfers' ready plan (ai/aicore.h) at
// impact whoever the player is, as a computer golfer's synthetic swing does: the header must
// hold the plan's synthetic swing (MouSetAISwingHeader). The test build's scripted shots.
void MouReplayPlannedShot();
// 1 from MouReplayPlannedShot until the swing that replays it starts.
u16 MouIsPlannedShotWaiting();

// For tests: the short pause at address as the swing starts again (0.12 s) can be left out.
void MouSetAddressPauseForTests(u16 on);
