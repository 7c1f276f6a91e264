// The wind window (207 on the play screen): the wind's speed in the player's units and its arrow
// as the view sees it, advanced once a second while the window is up. The wind itself is the
// simulation's (sim/wind.h); this is its picture on the game's screen.
#pragma once

#include "core/types.h"

// The frame of the 16-frame arrow strip (22.5 degrees apart, frame 0 blowing straight away from
// the camera) nearest a direction relative to the view (32768 to a turn).
u16 WndGetArrowFrame(i32 viewDirection);
// Writes the speed into the wind window: "%4.0f" miles per hour with unit text 126 when system
// option 11 is 1, else km/h (x 1.6) with unit text 127; the number goes into 211 and the unit
// into 210. The arrow 209 turns to the wind as the view sees it.
void WndShowWindText();
// A speed in miles per hour in the player's units (system option 11: 1 miles per hour, else
// km/h, x 1.6), and the text id of that unit: as the wind window shows it.
f64 WndSpeedInPlayerUnits(f64 mph);
TextID WndSpeedUnitText();
// Command 3 advances the wind by 40 updates, rewrites the text and comes back after 1000 ms.
i16 WndWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
