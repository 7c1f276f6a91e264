// The window system's own classes: the picture window (2), the text label (4), the push button
// (5), the two-state button (6), the labelled control (11, with its label part 12 and box part
// 13), the three-state button (19), and the message dialogue's button (23) and frame (25).
//
// Screens build on them: a screen procedure handles its own messages and passes the rest to
// WinBitmapWindowProc or a button procedure, which end in WinDefWindowProc. Pictures and texts
// come from the look records of winlooks.h; buttons paint their composed face (buttons.h) and
// their text, in colour 1, or colour 2 while the pointer is over them or they are pressed.
// A picture window's paint rectangle, when set, is its animation frame (the frame's rows of
// the strip at the window's place); WinPaintBitmapRect paints any part of the picture.
#pragma once

#include "core/types.h"

// Command codes (message 273) the classes understand.
enum : u16 {
  kCmdBroadcast = 1,     // lParam: the message to send to every child
  kCmdSelectFrame = 3,   // lParam: the animation frame
  kCmdCloseDialog = 4,   // the dialogue frame closes the dialogue
  kCmdComposeFace = 6,   // lParam: fetch the background first when non-zero
  kCmdBoxPressed = 7,    // the labelled control's box tells its control
  kCmdBoxClicked = 9,
  kCmdBoxRightClick = 10,
  kCmdBoxRightUp = 11,
  kCmdBoxEntered = 13,
  kCmdBoxLeft = 14,
};

// The procedure of a built-in class, or null for a class the window system does not build here
// (the dialog gadgets).
using WindowProcPointer = i16 (*)(WinHandle, WindowMessage, u16, u32);
WindowProcPointer WinGetBuiltInClassProc(u16 classId);

i16 WinBitmapWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinTextWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinPushButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinNavButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinThreeStateButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinLabelledControlProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinLabelPartProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinBoxPartProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinDialogButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinDialogFrameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// Sets the pressed byte of the TextInfo in data word 0; a window without one is left alone.
void WinSetButtonPressed(WinHandle hwnd, u8 pressed);
// Paints only the part x, y, w, h (screen coordinates) of a picture window's picture, without
// its children; the picture's own paint rectangle is left as it was. 87 without a picture.
ErrorCode WinPaintBitmapRect(WinHandle hwnd, i16 x, i16 y, i16 w, i16 h);
// When 0, picture windows paint only their picture (1 at start).
void WinSetBitmapChildPaint(u16 flag);
