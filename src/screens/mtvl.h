// The swing trial and the advert page.
//
// From player creation the player may try the swing before he saves the player: the trial
// takes over screen 200 (the play screen's class) with a fixed photograph of the practice tee,
// MTVL_BD.JPG, and its depth image 0.ZB, both made by mkdata through exactly the camera below,
// so the golfer drawn at the fixed ball stands on the pictured tee. A panel carries a slider for
// player detail 9 (the mouse's swing range, 19 steps from 125 to 2000), a button that runs one
// swing (swing mode 2: nothing is launched) and two buttons that leave, the one keeping the
// slider's value in the details buffer, the other dropping it. The player being created stands
// in the player table for the trial only; the hole, the players and the trial's own data block
// are given back when it ends (GscEndSwingTrial).
//
// The advert page (1890) shows TKADVERT.JPG with ten info texts read from the language's
// PVINF301 to PVINF310 files; nothing in the game opens it, a test screen shows it.
#pragma once

#include "core/types.h"
#include "course/camera.h"

inline constexpr WindowID kMtvlScreen = 200;
inline constexpr WindowID kMtvlGolfer = 242;
inline constexpr WindowID kMtvlPanel = 1931;
inline constexpr WindowID kMtvlDrop = 1932;
inline constexpr WindowID kMtvlSwing = 1933;
inline constexpr WindowID kMtvlSlider = 1934;
inline constexpr WindowID kMtvlKeep = 1935;
// What the last swing did with the ball, and how a swing starts: lines over the photograph.
inline constexpr WindowID kMtvlResult = 1936;
inline constexpr WindowID kMtvlHint = 1937;
inline constexpr WindowID kAdvertPage = 1890;

// The detail-9 slider: step i holds trunc(exp(ln 16 x i / 18 + ln 125)).
inline constexpr u16 kMtvlSliderSteps = 19;
inline constexpr u16 kMtvlSliderStart = 12;
u16 GscMtvlStepValue(u16 step);
// The step whose value lies nearest `value` (the lower of two as near).
u16 GscMtvlNearestStep(u32 value);

// The trial's fixed scene: the ball's place (16.16 metres) and the camera of slots 0 and 1.
// mkdata renders MTVL_BD.JPG and 0.ZB through this camera.
WorldPos GscGetMtvlBall();
CameraSlot GscGetMtvlCamera();

// Builds screen 200 for the trial and its scene (the game flow's GamEnterShotViewer shows it).
// 0 or the first window error; an error of the FB bar, of adding the player or of the scene is
// fatal.
ErrorCode GscCreateMtvlScreen();
// The scene: hole 00, the player of the details buffer in the table, the slider set from his
// detail 9, the ball, the camera, the depth image, the solids, the flag and the driver's golfer.
void GscLoadMtvlHole();
// The trial's end: its data block freed, its player out of the table, the hole freed and the
// hole number of before.
void GscEndSwingTrial();

// What the trial keeps while it runs: the hole number and the number of players of before.
struct GscMtvlTrial {
  u8 hole = 0;
  u16 players = 0;
};
// 1 while a trial's data block is held; its contents then in *out when out is not null.
u16 GscGetSwingTrial(GscMtvlTrial* out);

// The advert page over the root (0 or the first window error), and its texts: window n of the
// page's ten text windows gets the file "PVINF(301 + n).<language extension>" (empty when the
// file cannot be read).
ErrorCode GscCreateAdvertPage();
ErrorCode GscFillInfoPageTexts(WinHandle page);

// Window procedures (classes 178, 179, 180 and 248).
i16 GwpMtvlExitButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpMtvlSwingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpMtvlSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpGolferViewProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
