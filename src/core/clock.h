// The program clock: ticks at 1,193,046 a second (1193.046 a millisecond) since the start.
//
// Everything in the game is timed in these ticks: waits, animation, delayed messages, the swing's
// mouse samples and the ball flight. The clock counts from the start set by SysResetClock, which
// the pointer reset calls first thing at start-up; before that it counts from the platform
// clock's origin (the process start). It is read on any thread.
//
// The count is 64 bits and never wraps. Several modules keep only the low 32 bits of a time
// (SysGetTicks32): such a copy wraps about every hour (2^32 ticks is 3600 s), so those times
// are compared by unsigned difference (SysTicksSince32, SysTicksReached32), never with < or >.
#pragma once

#include "core/types.h"

// Sets the clock's start to now; SysGetTicks reads 0 at this moment.
void SysResetClock();

// Ticks since the start: elapsed nanoseconds x 1193046 / 10^9, truncated. At every whole
// millisecond this is milliseconds x 1193.046, truncated (1000 ms is 1,193,046 ticks).
ProgramTicks SysGetTicks();

// The low 32 bits of SysGetTicks, for the modules that keep 32-bit times.
u32 SysGetTicks32();

// A wait that only paces a person (the reveal of the play view, the after-shot panel's delays,
// the hole preview's frames): `milliseconds` as given, or a tenth of it when the test build's
// whole-program tests shorten such waits (TEEMARK_QUICK_PACE). What happens, and in what order,
// stays the same; only the person's reading time goes.
u32 SysPaceMs(u32 milliseconds);

// Whether the person's waits are shortened (see SysPaceMs); the flight is then shown as fast as
// its frames can be drawn instead of at real speed.
bool SysQuickPace();

// Milliseconds x 1193.046, truncated: the tick count of a whole number of milliseconds.
ProgramTicks SysTicksFromMilliseconds(u64 milliseconds);

// Ticks from `then` to `now`, both 32-bit copies of the clock; right across a wrap as long as
// less than 2^32 ticks (an hour) lie between them.
u32 SysTicksSince32(u32 now, u32 then);

// True when the 32-bit time `now` has reached `deadline` (is at or after it), across a wrap, for
// a deadline less than half the 32-bit range (about 30 minutes) away on either side.
bool SysTicksReached32(u32 now, u32 deadline);
