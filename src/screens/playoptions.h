// The play options screen (900), the last before the first tee: tee with its ratings, the holes
// to play (all, the front or back nine, or chosen ones on the hole-count panel), wind and gusts,
// the computer golfers' skill, Mulligans and gimmes, play for handicap and handicap strokes.
// Every control writes its match option as it moves; the quick-start button stores the set-up
// as the quick-start settings; start begins the round.
//
// The hole-count panel (858) offers the eighteen holes as cells, a slider of the number of holes
// and a button that picks that many at random; its cells and slider keep the holes-in-play table
// of the match settings and option 6 (the count) in step.
#pragma once

#include <array>
#include <span>

#include "core/types.h"
#include "window/screenids.h"

inline constexpr WindowID kPoWindSlider = 922;
inline constexpr WindowID kPoGustSlider = 924;
inline constexpr WindowID kPoSkillSlider = 926;
inline constexpr WindowID kPoFirstTee = 935;
// The chosen tee's par, course rating and slope.
inline constexpr WindowID kPoParValue = 970;
inline constexpr WindowID kPoCourseRatingValue = 971;
inline constexpr WindowID kPoSlopeValue = 972;
inline constexpr WindowID kPoFirstHoles = 804;
inline constexpr WindowID kPoHolePanel = 858;
inline constexpr WindowID kPoFirstCell = 811;
inline constexpr WindowID kPoCountText = 866;
inline constexpr WindowID kPoCountSlider = 868;
inline constexpr WindowID kPoRandomButton = 870;
inline constexpr WindowID kPoMulliganSlider = 912;
inline constexpr WindowID kPoMulliganValue = 910;
inline constexpr WindowID kPoGimmeSlider = 920;
inline constexpr WindowID kPoGimmeValue = 918;
inline constexpr WindowID kPoPlayForHandicap = 958;
inline constexpr WindowID kPoHandicapStrokes = 962;
inline constexpr WindowID kPoQuickSave = 992;
inline constexpr WindowID kPoStart = 998;
inline constexpr WindowID kPoBack = 999;
// Unlimited Mulligans: the slider's last value, drawn as character 236 (an infinity sign).
inline constexpr u16 kPoUnlimited = 127;
inline constexpr char kPoInfinity = static_cast<char>(236);

// Builds the screen, hidden; 0 or the first failing code.
ErrorCode GscCreatePlayOptionsScreen();
// The hole-count panel on `parent`.
ErrorCode GscCreateHoleCountPanel(WinHandle parent);
// The chosen tee's par ("%02u"), rating ("%-u.%02u" of hundredths) and slope ("%3u") in 970-972.
ErrorCode GscShowCourseRatings(u16 tee);
// Play for handicap only on 18 holes of stroke play: enabled then, else cleared and disabled.
void GscUpdatePlayForHandicapBox();
// Whether the box may be used for `holes` holes in `format` (1 match play).
bool GscPlayForHandicapAllowed(u32 holes, u32 format);

// Each player of the game takes match option 2 (Mulligans), 3 (gimme) and the current course.
void GwpApplyPlayOptions();
// `count` of the 18 flags set at random: from p = 0, count times p := (p + os::Rand()) mod 18
// (the platform's generator, which os::Srand seeds), then the next free flag from there. At most
// 18 are set (a larger count sets all).
void GwpPickRandomHoles(std::array<u8, 18>* flags, u32 count);
// The Mulligan count as window 910 shows it: "%2u", 127 as the infinity sign.
void GwpFormatMulligans(char* out, u32 size, u16 value);
// Adds (+1) or removes (-1) nothing but writes the count (option 6) into 866; 0 just writes.
void GwpChangeHoleInPlay(i16 change, u16 hole);

// Window procedures (the game's class table binds them).
i16 GwpPlayOptionsSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 67
i16 GwpHoleCountSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 70
i16 GwpRatingLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);         // 162
i16 GwpHoleButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);         // 164
i16 GwpHoleCountTextProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 165
i16 GwpRandomHolesRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 166
i16 GwpPlayOptionsStartProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 173
i16 GwpTeeLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);            // 174
i16 GwpQuickSaveButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 175
i16 GwpMulliganSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 176
i16 GwpGimmeSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);        // 177
i16 GwpMulliganRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 241
i16 GwpHandicapRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 242
i16 GwpHoleCountBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);       // 246
