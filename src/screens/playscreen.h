// The play screen (window 200): the photograph of the hole with the 3-D view (230) in its middle
// band and the panels round it, the after-shot and shot-info panels, the in-game menu and the
// procedures of the screen's own controls.
//
// GscCreatePlayScreen builds every window hidden, in a fixed order (later windows paint over
// earlier ones and take the pointer first), each under a fixed window id; the game flow fills
// and shows them when it enters the screen and addresses the ball. The after-shot panel (251)
// and the in-game menu (239) are built each time they open and destroyed when they close.
//
// Every creator returns the first failing window creation's, picture load's or text setting's
// ErrorCode and builds nothing after it; its caller hands it to ErrFatalError. Pictures come
// from data folder 0. Main thread only.
#pragma once

#include <array>

#include "core/types.h"
#include "play/screenids.h"

// ---- window ids --------------------------------------------------------------------------------


// The shot-setting word's fields (bits 0-5 stance, 6-11 ball position, 12-14 tee height step,
// 15 the shot flag) as the stance panel shows and writes them.
inline constexpr i16 kPsStanceLimit = 16;
inline constexpr i16 kPsStanceStep = 4;
inline constexpr u16 kPsShotSettingAtStart = 0x3000;

// The signed 6-bit field at `shift` (0 stance, 6 ball position).
i16 PsGetStanceField(u16 word, u16 shift);
u16 PsSetStanceField(u16 word, u16 shift, i16 value);
u16 PsGetTeeStep(u16 word);
u16 PsSetTeeStep(u16 word, u16 step);

// ---- building -----------------------------------------------------------------------------------

// Builds the whole screen, hidden; the game enters it with GamEnterPlayScreen.
ErrorCode GscCreatePlayScreen();
ErrorCode GscCreateHoleInfoPanel(WinHandle parent);
ErrorCode GscCreateHeightPanel(WinHandle parent);
ErrorCode GscCreateTracePanel(WinHandle parent);
ErrorCode GscCreateStancePanel(WinHandle parent);
// flags: the low bits (without 0x7E0) the kind 0-3, bits 32/64/128 the match result.
ErrorCode GscCreateAfterShotPanel(WindowID screen, u32 flags);
// The after-shot panel's background and buttons for its flags, the network's screen-control
// state (the buttons are active from 2 up) and the player's play option (the mulligans).
struct PsPanelButton {
  WindowID wid;
  u16 classId;
  u32 style;
  u16 x;
  u16 y;
  TextID text;
  u16 flags;
  u8 colour1;
  u8 colour2;
};
struct PsAfterShotLayout {
  const char* background;
  std::array<PsPanelButton, 5> buttons;
  u16 count;
};
PsAfterShotLayout PsGetAfterShotLayout(u32 flags, i32 controlState, u8 playOption);
ErrorCode GscCreateShotInfoPanel(WinHandle panel);
// The in-game menu 239 over `parent`: one row per bit of `mask` from bit 0 up. A row count
// other than `expected` is fatal ("Option count and required option list mismatch!").
ErrorCode GscCreateOptionsScreen(WinHandle parent, u16 expected, u32 mask);

// Shows the current shot-setting word on the stance panel and writes back what the sliders can
// hold.
void GwpUpdateStancePanel();
// Opens the message dialogue over hwnd in mode 1 with text 350, its confirming button of class
// `yesClass`.
void GwpAskQuitRound(WinHandle hwnd, u16 yesClass);

// ---- window procedures ----------------------------------------------------------------------------

i16 GwpPlayScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpPlayViewProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpAimMarkerProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpClubBagButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpStanceToggleProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpStanceSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpTeeHeightSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpStanceFootButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpRecordSymbolProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpMenuQuitItemProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpMenuPlanViewItemProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpMenuPhotoItemProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpQuitYesButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpConcedeYesButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpDialogueCloseButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
