// INTERIM (not to land): stands in for the window looks until they reach main.
#pragma once
#include "core/types.h"
#include "window/window.h"
// Paints windows that show a picture or text, and sets and reads what they show. Set the text
// before its colours or font, since those setters do nothing on a window without a block.
i16 WinBitmapWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinTextWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
ErrorCode WinSetWindowBitmap(WinHandle hwnd, u16 pathIndex, const char* name, u16 masked);
ErrorCode WinSetWindowText(WinHandle hwnd, u16 text, u16 flags);
ErrorCode WinSetWindowString(WinHandle hwnd, const char* text, u16 flags);
void WinSetTextColour(WinHandle hwnd, u8 colour);
void WinSetTextColours(WinHandle hwnd, u8 colour1, u8 colour2);
void WinSetWindowFont(WinHandle hwnd, u16 font);
u16 WinGetWindowFont(WinHandle hwnd);
u8 WinGetTextColour(WinHandle hwnd);
u8 WinGetTextThirdColour(WinHandle hwnd);
// The buffer must hold the whole text and its terminator; no size is checked.
ErrorCode WinGetWindowText(WinHandle hwnd, char* buffer);
void WinGetWindowTextLength(WinHandle hwnd, u32* length);
