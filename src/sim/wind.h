// The wind of a hole and its gusts.
//
// The wind blows from the hole's own direction with a mean speed and a gust range set by the
// match sliders (options 8 and 9). It changes in discrete updates: one per 0.025 s step of a
// ball flight, one per second of waiting between shots. Every 20 or so updates its direction
// drifts by a random step that is turned back toward the hole's direction when it would stray
// far from it, and its speed moves toward random goal speeds within the gust range.
//
// The randomness is the wind's own generator (seed x 1664525 + 1013904223), kept in the seven
// words of the wind state, so a state saved with WndGetState and put back with WndSetState
// replays the very same gusts: a shot can be played again, on this machine or another, under
// the same wind.
//
// Units: speeds are 16.16 m/s (the sliders work in miles per hour), directions 32768 units to
// a full turn, the vector (x, 0, z) in 16.16 m/s with bearing b meaning (sin b, 0, -cos b).
#pragma once

#include <array>

#include "core/types.h"
#include "platform/system.h"

// The seven words of the wind state, in their stored order.
struct WndState {
  u32 seed = 0;
  i32 goalSpeed = 0;     // 16.16 m/s
  i32 speedStep = 0;     // 16.16 m/s, the step of the last update
  i32 countdown = 0;     // updates until the next direction change
  i32 direction = 0;     // 32768 to a turn
  i32 currentSpeed = 0;  // 16.16 m/s
  u32 clock = 0;         // low 32 bits of the program clock at the last advance
};

// The strength record the sliders set.
struct WndStrength {
  i32 directionStep = 2048;
  i32 directionDelay = 20;
  i32 speedStepDivisor = 5;
  i32 sliderSpeed = 4 << 16;         // 16.16 miles per hour
  i32 gustRange = (5 << 16) / 2;     // 16.16 miles per hour
  i32 maximumSpeed = 0;              // 16.16 m/s
  i32 minimumSpeed = 0;              // 16.16 m/s
};

// ---- a hole's wind -----------------------------------------------------------------------

// Starts the wind of the current hole from a seed: the hole's direction (CrsGetHoleWind), the
// strength from match options 8 and 9, the countdown, and the clock at `now` (the low 32 bits of
// the program clock, SysGetTicks32, as the caller reads it: the wind reads no clock itself).
void WndInitForHole(u32 seed, u32 now);
// The same with a seed made from the local date and time the caller hands it.
void WndStartHole(const os::CalendarTime& local, u32 now);
// The seed of a hole in a network game, the same on every machine of the game: from the game
// server's machine (its H word), the course, the hole and the rounds left. The date and time
// seed of a hole differs from machine to machine, and with it the wind each showed and played.
u32 WndSharedHoleSeed(u32 gameServerH, u16 course, u16 hole, u16 roundsLeft);
// Slider speed, gust range and the minimum and maximum speeds from match options 8 and 9;
// goal and current speed start at the minimum.
void WndSetStrengthFromOptions();
// Option 8 (0..100) as a speed in 16.16 miles per hour: 30 at the top of the slider.
i32 WndSliderToSpeed(u16 option8);

// ---- the gusts ------------------------------------------------------------------------------

// Advances the wind and writes its vector (x, 0, z in 16.16 m/s); returns the seed. Mode 1:
// one update per whole second from the last advance to `now` (the low 32 bits of the program
// clock, read by the caller; the clock restarts there); mode 2: 40 updates; any other: one
// update (the flight's mode, once per step), `now` unread.
u32 WndUpdateGusts(i32 wind[3], i16 mode, u32 now = 0);
void WndSetSpeedAndDirection(i32 speed, i32 direction);
// Speed in miles per hour: current speed x 2.236936292.
f64 WndGetSpeedMph();
// A speed of the wind state (16.16 m/s) in miles per hour, as WndGetSpeedMph reads the current
// one: a recorded shot's wind is shown as the play screen showed it.
f64 WndSpeedToMph(i32 speed);
// Direction relative to camera slot 0's view, 0..32768.
i32 WndGetViewDirection(i32 direction);

// ---- the state --------------------------------------------------------------------------------

void WndGetState(WndState* out);
void WndSetState(const WndState& state);
// A recorded swing keeps the wind state it flew in as seven words: seed, goal speed, speed step,
// countdown, direction, current speed and clock, in that order.
using WndWords = std::array<u32, 7>;
WndWords WndStateToWords(const WndState& state);
WndState WndStateFromWords(const WndWords& words);
const WndStrength& WndGetStrength();
i32 WndGetHoleDirection();

u16 WndIsActive();
void WndSetActive(u16 on);
u32 WndGetSeed();
// A seed of 0 is ignored.
void WndSetSeed(u32 seed);
// The flag's side: always 0 (the cloth flies to the right of the pole).
u16 WndGetFlagWave();
// Match option 10 x 256 / 100, or 256 while a lesson runs.
u16 WndGetCloudScale();
