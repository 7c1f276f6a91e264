// The 'live' indicator: window 1165, a small lamp that travels with the player from screen to
// screen during network play and flickers for a minute after the network last said it is alive.
//
// The lobby screen makes it, the game room and the game's screens in a network game move it under
// themselves, the connection screen starts it, and every keep-alive answer (event 22 at window
// 3990) moves its deadline on. It animates NETLIVE.EGB at ten frames a second by posting itself
// command 3 with the next frame 100 ms later, until the deadline (program-clock ticks, low 32
// bits) has passed; then it stays shown on frame 0. It keeps its corner (10, 454 at first) from
// screen to screen, and there is only ever one.
//
// Its procedure answers show (96) without passing it on, so that nothing but the start makes it
// visible: NscStartLiveIndicator hands show to the default procedure itself.
#pragma once

#include "core/types.h"
#include "window/window.h"
#include "window/winclassids.h"

inline constexpr WindowID kLiveIconId = 1165;
inline constexpr u16 kLiveIconClass = kWcLiveIcon;
inline constexpr u16 kLiveCmdFrame = 3;     // lParam: the frame to show
inline constexpr u16 kLiveCmdRefresh = 42;  // lParam: a program-clock value (32 bits)

// 56 when the screen does not exist. Makes 1165 under the screen (once), else moves it there.
ErrorCode NscCreateLiveIcon(WindowID screen);
// Makes 1165 a child of the screen; 0 (also when there is no indicator).
i32 NscMoveLiveIcon(WindowID screen);
// Shows 1165, sets the deadline a minute on and shows frame 0, which starts the animation.
void NscStartLiveIndicator();
// The deadline := now + ms.
void NscSetLiveDeadline(u32 ms);
void NscSetLiveStopped(u16 flag);
// 1 when stopped, or when the deadline is at or before the clock.
u16 NscLiveDeadlinePassed();
i16 NscLiveIconProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
