// Slider bars: the gadget with which settings and selection screens let the player pick a value.
//
// A slider is a class-14 window (or a screen's own class that passes on what it does not
// handle) holding four children made by GadDefineSliderBar: two arrow buttons (class 15) at the
// ends, the track between them (class 16) and the thumb (class 17) that slides along it. Its
// record (SliderData, MID_SLIDERBAR, in data word 0) says whether it is horizontal or vertical,
// which of the two picture sets it wears, and its position: a step index into a table of 32-bit
// values that the screen fills (a stepped slider), or 0 to 65535 mapped onto a minimum and a
// maximum (a continuous one). A vertical slider counts upward: position 0 has the thumb at the
// bottom.
//
// The arrows, a track click and the end of a thumb drag send the slider command 273 with these
// codes; the slider steps itself on 15 to 18 and ignores the rest, which are for the screens that
// extend it. Every routine that takes a slider handle checks its record's memory id (fatal 56).
// The drag state is module-wide: one thumb is dragged at a time.
//
// The handle list (class 26) is a slider whose step values are memory handles (low 16 bits)
// with their index (high 16 bits).
#pragma once

#include "core/types.h"
#include "window/window.h"

// Slider flags.
enum : u16 {
  kGadSliderSetMask = 3,      // the picture set, 0 or 1
  kGadSliderVertical = 4,
  kGadSliderNoThumb = 8,
  kGadArrowSecond = 16,       // on an arrow's flags: the increasing arrow
};

// Command codes (wParam of command 273).
enum : u16 {
  kGadArrowSetState = 3,   // to an arrow: state := lParam (0 disabled, 1 normal, 2 pressed)
  kGadSliderArrowDown = 7,
  kGadSliderStepDown = 15,
  kGadSliderStepUp = 16,
  kGadSliderPageDown = 17,
  kGadSliderPageUp = 18,
  kGadSliderDragEnd = 19,
  kGadHandleListInsert = 24,
  kGadHandleListQuery = 25,
};

// ---- pictures -----------------------------------------------------------------------------------

// Reads the arrow strips, track pieces of both sets (data folder 0); every failure is fatal,
// naming the file. Returns 0.
ErrorCode GadLoadSliderPictures();
void GadFreeSliderPictures();
// Frees the value table of a slider record (the window system frees the record itself).
void GadFreeSliderValueTable(MemHandle record);

// ---- class procedures ---------------------------------------------------------------------------

i16 GadSliderBarProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GadSliderArrowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GadSliderTrackProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GadSliderThumbProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GadHandleListProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// ---- building and stepping ----------------------------------------------------------------------

// Builds the arrows, track and thumb inside an already created slider window. A vertical slider
// on a window wider than high is fatal (91). A stepped slider gets a zeroed value table for the
// screen to fill; its thumb is placed when the screen calls GadUpdateSliderThumb.
ErrorCode GadDefineSliderBar(WinHandle hwnd, u16 flags, u16 stepCount, u16 position);
ErrorCode GadSetSliderSteps(WinHandle hwnd, u16 stepCount, u16 position);
// The count and the value table, which the caller fills; fatal 56 on a continuous slider.
ErrorCode GadGetSliderSteps(WinHandle hwnd, u16* stepCount, MemHandle* valueTable);
// Stepped: the table's value at the position. Continuous: minimum + position x (maximum -
// minimum) / 65535, computed in 64 bits.
u32 GadGetSliderValue(WinHandle hwnd);
// Stepped: the position of the first table entry at or past the value in the table's order.
// Continuous: the value is a percentage (above 100, or negative, counts as 100).
void GadSetSliderValue(WinHandle hwnd, i32 value);
void GadSetSliderPercent(WinHandle hwnd, u32 percentage);
void GadSetSliderPosition(WinHandle hwnd, u16 index);
// The step index, or 0..65535 on a continuous slider.
u16 GadGetSliderPosition(WinHandle hwnd);
void GadGetSliderLimits(WinHandle hwnd, u32* minimum, u32* maximum);
// which 0: the minimum, else the maximum.
void GadSetSliderLimit(WinHandle hwnd, u32 value, u16 which);
void GadUpdateSliderThumb(WinHandle hwnd);
// Codes 15 and 17 decrease, 16 and 18 increase. 1 when the position changed.
u16 GadStepSlider(WinHandle hwnd, u16 code);

// ---- parts --------------------------------------------------------------------------------------

// 0 first arrow, 1 second arrow, 2 track, 3 thumb.
WinHandle GadGetSliderChild(WinHandle hwnd, u16 which);
u16 GadIsSliderHorizontal(WinHandle hwnd);
u16 GadGetSliderSet(WinHandle hwnd);
// Stores the flags and places the arrow at its end of the slider, one strip frame in size.
void GadSetArrowFlags(WinHandle arrow, u16 flags);
// 0 left, 1 right, 2 bottom (decreasing), 3 top (increasing).
u16 GadGetArrowDirection(WinHandle arrow);
u16 GadGetArrowState(WinHandle arrow);
u16 GadIsSecondArrow(WinHandle arrow);
// 1 when the point (x | y << 16) lies on the increasing side of the thumb.
u16 GadIsPastThumb(WinHandle hwnd, u32 point);
u16 GadIsSliderDragging();

// The pointer clip rectangle the last drag start set (left, top, right, bottom), for tests.
void GadGetDragClipForTests(i16* left, i16* top, i16* right, i16* bottom);
