// The computer golfer attributes screen (6300): seven sliders from 0 to 100 over the current
// attribute block of the golfer being made or edited on player creation, three presets that fill
// the block with a level's defaults, accept (the edits stay) and back (the block as it was when
// the screen opened). The game layer backs the block up and builds the screen on the way in
// (GamEnterAIStatsScreen); both buttons return to player creation for the same golfer.
#pragma once

#include "core/types.h"

inline constexpr WindowID kAiScreen = 6300;
inline constexpr WindowID kAiAccept = 6302;
inline constexpr WindowID kAiBack = 6304;
inline constexpr WindowID kAiFirstSlider = 6311;
inline constexpr WindowID kAiFirstPreset = 6330;
inline constexpr u16 kAiRows = 7;

// Builds the screen, hidden, its sliders set from the block; 0 or the first failing code.
ErrorCode GscCreateAIStatsScreen();
// A slider's 0..100 for an attribute (rounded), and back.
i32 AIStatFromAttribute(float attribute);
float AIAttributeFromStat(i32 stat);

// Window procedures (the game's class table binds them).
i16 GwpAIStatsOkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);       // 331
i16 GwpAIStatsCancelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 332
i16 GwpAIStatsSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 333
i16 GwpAIStatsDefaultProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 334
