// The keyboard, the mouse swing's samples and the screen pointer.
//
// The keyboard gives one press at a time: each poll reads the 256-byte key state and takes the
// oldest press the device has queued (shifts aside, arrows folded onto the keypad codes), so that
// every key typed between two polls comes, in its order; a key held over several polls is one
// press. `KeyGetLastChar` turns the press into a character through the scan-code tables, with
// the shift as it stood when the key went down and caps lock. Keyboard start-up is `KeySetAcquired`, its shutdown
// `KeyClearAcquired`; `KeyIsAcquired` says whether it was started.
//
// The mouse serves two readers. The swing takes timed samples (`InpReadMouseBuffer`): each is
// one group of buffered records with the same time stamp, or, when the mouse is still for more
// than 1.5 sample periods, a zero-motion sample that keeps time; the intervals between samples
// give the mouse's report rate (`InpGetMouseRateSum` / `InpGetMouseRateCount`). The window
// system's pointer (`PtrReadPointer`) sums all motion available, slows it by the divisors
// (remainders carried), and keeps it inside the clip rectangles.
//
// Times are program ticks (1,193,046 a second, the program clock's unit); the sample period
// is 29826 ticks (25 ms). Main thread only. Start-up order: `PtrResetMotion`, `PtrResetStatus`,
// `InpInitDirectInput`, `KeySetAcquired`; shutdown: `InpReleaseDirectInput`,
// `KeyClearAcquired`, `PtrShutdown`.
#pragma once

#include "core/types.h"

// ---- devices ------------------------------------------------------------------------------

// Creates and acquires the keyboard and the mouse (64-record buffer). 1 when both were
// acquired, 0 on any failure.
u32 InpInitDirectInput();
void InpReleaseDirectInput();
// 1 when the keyboard device exists (it is acquired again), else 0.
u32 InpReacquireKeyboard();

// ---- keyboard -----------------------------------------------------------------------------

// Reads the key state while the game's window has the focus and notes a new press.
void InpPollKeyboard();
// Polls, then 1 when a press is waiting.
u16 KeyIsKeyReady();
// Waits for a press and returns its scan code; a caps-lock press toggles caps lock.
u8 KeyWaitForKey();
// Waits for a press and returns its character (0 for keys without one).
u8 KeyGetLastChar();
u8 KeyReadLastChar();
// The character of scan code `code` with the given shift and caps-lock states (0 for none).
u8 KeyCharFromScanCode(u8 code, bool shiftHeld, bool capsLock);
void KeyClearLastKey();
void KeyClearAll();
u8 KeyGetKeyState(u8 scanCode);
u16 KeyIsShiftDown();
void KeyToggleCapsLock();
u16 KeyGetCapsLock();
void KeyWaitAnyKey();
void KeyWaitKeyOrButton();
u16 KeyIsAcquired();
void KeySetAcquired();
void KeyClearAcquired();

// ---- mouse, swing side --------------------------------------------------------------------

inline constexpr i32 kInpSamplePeriod = 29826;  // ticks: 25 ms

// Stores the program clock in *timer.
void InpStartTimer(u32* timer);
// Whole periods since *timer (0 when none); when at least one, *timer advances by one period.
i16 InpTimerPeriods(u32* timer, i32 period);
// Immediate buttons: bit 0 left, bit 1 right.
void InpGetMouseButtons(u16* buttons);
// One sample: sample[0] dx, [1] dy, [2] buttons. Nonzero when a sample was produced. While an
// input script drives the mouse, the still-hand test keeps the script's time (platform/input.h
// ScriptClockMs) as the records do, so only a pause the script makes gives zero samples.
u16 InpReadMouseBuffer(i16 sample[3]);
// Sums every sample available now; *buttons keeps its value unless a sample came.
void InpReadMouseAccumulated(i16* dx, i16* dy, u16* buttons);
// The calibrated limits: x negative, x positive, y negative, y positive.
void InpSetMouseRange(const i16 range[4]);
// Clamps a motion to the calibrated limits and scales it to -256..256.
void InpNormaliseSwingDelta(i16* dx, i16* dy);
// value * numerator / denominator + offset.
i16 InpScaleAxis(i32 value, i32 numerator, i32 denominator, i32 offset);
// Discards the buffered mouse records; always 0 (no key is pending here). A press in them is
// forgotten, so that a click that ended one screen does not reach the next; a release is not:
// a button the hand has let go of reads as up afterwards. (Forgotten, it left the button word
// held, and the window system took the player's next click for the end of that old press: the
// first click on a panel or screen that had just placed the pointer did nothing.)
u16 InpFlushMouseBuffer();
// Before a swing: discards the buffered movement but keeps what the buttons did (a press just
// before the swing's sampling is still held, and its release reads as one: the swing's tips
// count the lets-go of the swing button); always 0.
u16 InpFlushMouseMovement();
// Before a swing reads: discards the buffered records, and the sample clock starts at the next
// report (no time-keeping samples are owed for the time before it). Until InpEndSwingSampling,
// while an input script drives the mouse, samples run on the script's clock alone
// (platform/input.h ScriptClockMs): a moment is sampled once the script has passed it, so the
// same script gives the same samples however fast the program runs. (The pointer reads the
// script's records as they come.)
void InpStartSwingSampling();
void InpEndSwingSampling();
// Between InpStartSwingSampling and InpEndSwingSampling, and while InpSetRawMotion(1) holds (the
// calibration), the mouse's raw movement is read (platform/input.h SetRawMotion); otherwise the
// pointer follows where the system pointer is, and when that starts again the system pointer is
// put where the game's stands.
void InpSetRawMotion(u16 on);
// The time of the last sample (program ticks; the script's time while a script drives the
// mouse): the swing's timers run on it, so a scripted swing reads no wall clock.
ProgramTicks InpGetSampleTime();
// Forgets the samples read but not yet taken, and the buttons.
void InpClearMouseDeltas();
// Records the time of a mouse report (GetTickCount ms) in the interval statistics.
void InpMeasureMouseRate(u32 reportTimeMs);
// The statistics the swing reads: sum and count of the accepted intervals, in ticks.
u32 InpGetMouseRateSum();
u32 InpGetMouseRateCount();
// The sample period a live swing keeps (ticks): the mouse's report interval, sum / count, once
// more than ten alike were counted, and the fixed 25 ms before that; never longer than 25 ms,
// the period at which a still hand is sampled. A pointer that reports only now and then (a
// tablet's or a remote desktop's jumps, a driver that moves it once a menu) counts long
// intervals alike too, and a period of a second made each 25 ms still sample at the address
// weigh a second: the swing went back to address at every one and took its pause each time,
// and the swing that followed came out a minute and more late.
u32 InpSwingSamplePeriod();

// ---- pointer ------------------------------------------------------------------------------

void PtrResetMotion();
u16 PtrResetStatus();
void PtrGetMouseStatus(u32* status);
u16 PtrShutdown();
// Reads all motion and writes the buttons (bit 0 left, bit 1 right, swapped for the left hand)
// and the pointer position.
void PtrReadPointer(u16* buttons, u16* x, u16* y);
void PtrSetClipRect(i16 left, i16 top, i16 right, i16 bottom);
void PtrSetOuterClipRect(i16 left, i16 top, i16 right, i16 bottom);
void PtrSetPosition(i16 x, i16 y);
void PtrSetDivisors(i16 x, i16 y);
// 0 swaps the left and right buttons.
void PtrSetButtonFlag(u16 flag);
void PtrFlushMouse();

// ---- tests --------------------------------------------------------------------------------
