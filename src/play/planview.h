// The plan view: a small window of the play screen (window 218, class 46) showing the hole from
// above through a fixed plan camera per hole, with the pin, the ball and the aim line drawn
// over the plan picture. Clicking in it sets a target on the hole.
//
// The plan camera of hole hh is GPLANhh.CAM in the course's GENERAL folder: tagged values, a
// tag being a u16 tag number and the u16 0x0100, its value 4 bytes after the tag's start, as
// 32-bit floats stored most significant byte first. Tag 0x0300 is the eye (x, y, z, metres),
// 0x0400 the target, 0x0C00 the field of view (radians; -1.0 counts as missing). When a tag
// occurs more than once the last whole occurrence counts; one cut off by the file's end is not
// read. The camera is camera slot 5, seen through viewport slot 5: window 218's rectangle
// inset by one pixel.
//
// The ball marker blinks: command 273 with code 31, posted to the window every 500 ms while it
// is shown, switches it between sizes 1 and 20. Play-screen windows that do not exist count
// as hidden.
#pragma once

#include <span>
#include <vector>

#include "core/types.h"
#include "window/winclassids.h"

inline constexpr WindowID kPlanWindowId = 218;
inline constexpr u16 kPlanClass = kWcPlanView;
inline constexpr i16 kPlanSlot = 5;
inline constexpr u16 kPlanBlinkCode = 31;
inline constexpr u32 kPlanBlinkMs = 500;
inline constexpr u16 kPlanTagEye = 0x0300;
inline constexpr u16 kPlanTagTarget = 0x0400;
inline constexpr u16 kPlanTagFov = 0x0C00;
inline constexpr u16 kPlanTagMark = 0x0100;

struct PlanCamera {
  WorldPos eye;
  WorldPos target;
  f32 fov = 0;
};

// Reads the three values from a camera file's bytes: 0, or 59 when a tag is missing (or the
// field of view is -1.0).
ErrorCode PlanParseCamera(std::span<const u8> file, PlanCamera* out);
// "...GENERAL\GPLANhh.CAM" of the current course and hole.
void PlanGetCameraFileName(char* out, size_t size);
// Reads the current hole's plan camera, sets viewport and camera slot 5 and the scale. 0; 57
// when the file cannot be opened; 59 when it cannot be read or a tag is missing.
ErrorCode PlanLoadCamera();
// Metres per pixel (16.16) along x and z from the pin and the ball projected through slot 5:
// each the plain difference when the two points share a column (row); both 0 when either point
// is off the view.
void PlanComputeScale();
void PlanGetScale(i32* x, i32* z);

void PlanRegisterClass();
i16 PlanWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// 0 when no window has the id or it is hidden; else 1 when the point lies on a pixel of the
// window's picture that is not transparent.
u16 PlanIsWindowVisible(WindowID wid, u32 point);

void PlanSetAimMode(u16 value);
void PlanClearAimMode();
u16 PlanGetAimMode();
void PlanSetFlag();
void PlanClearFlag();
u16 PlanGetFlag();

// A click at the point (x | y << 16): the plan view counts as open, and a point on a surface of
// the hole becomes the target. Then PlanShowTarget.
void PlanClickTarget(u32 point);
// 1 with the target when one is set.
u16 PlanGetTarget(WorldPos* out);
// The view of the target: with a target set the play screen's controls step aside (messages
// 40, 96, 24, 6 to window 200), the way back (266) is shown (enabled with more than one
// player) and told (command 6, 1), window 200 shows the photograph chosen for the target point,
// the ball window 246 is shown when the ball is in view, and all is repainted with the balls.
// Without one window 266 gets message 52. Pending messages 520 of window 200 and window 279 go.
void PlanShowTarget();
// x 520 when the golfer stands left of it and window 214 is shown, else 10; y 100. A move
// reloads the camera (a failure is fatal) and recomputes the aim.
void PlanPlaceWindow();

// The aim line's end: the current club's longest carry from the ball toward the pin, through
// slot 5, clipped to the plan window. No line (end at the ball) when the ball lies at the pin.
void PlanComputeAim();

// The segment clipped to the screen, then walked pixel by pixel (Bresenham, the longer axis
// driving, the error starting at half of it): the out point is the last pixel for which
// `inside` holds, the walk stopping at the first pixel outside after it; the start when none.
using PlanInsideTest = bool (*)(i16 x, i16 y, void* context);
void PlanClipLineWith(i16 x0, i16 y0, i16 x1, i16 y1, i16 out[2], PlanInsideTest inside,
                      void* context);
// The same against window 218's picture.
void PlanClipLine(i16 x0, i16 y0, i16 x1, i16 y1, i16 out[2]);
// Dragging the aim end with the pointer (the aim mode's value 218): the end lies on the line
// from the ball through the pointer, at the pointer while it is within the current club's
// reach on the plan (its longest carry over the ball-to-pin distance, times that distance on
// screen), else at the reach with the pointer held there; clipped to the plan window. A pointer
// off the plan window goes back to window 250's place, and the plan window gets message 52 and
// window 230 message 44.
void PlanDragAim();
struct PlanDrag {
  i16 end[2] = {0, 0};
  bool movePointer = false;  // the pointer goes to `pointer`
  i16 pointer[2] = {0, 0};
  bool offWindow = false;    // the pointer is not over the plan
};
// The arithmetic of the drag for a ball and pointer on the screen and a reach in pixels, with
// `inside` telling the plan window's pixels.
PlanDrag PlanDragAimWith(i16 bx, i16 by, i16 px, i16 py, f64 reach, PlanInsideTest inside, void* context);

// What the aim draws from the ball (bx, by) to its end (ex, ey): while the aim follows the
// pointer (the plan window's own aim) the line and a cross at its end (two diagonals 2 pixels
// each way, colour 7); otherwise the line as an arrow, two head strokes from the end, each the
// line turned 33.75 degrees to a side and an eighth of it long (`clip`: cut at the plan
// window's edge). Nothing when the end is the ball.
struct PlanStroke {
  i16 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  u8 colour = 0;
  bool clip = false;
};
std::vector<PlanStroke> PlanAimStrokes(i16 bx, i16 by, i16 ex, i16 ey, bool followsPointer);
