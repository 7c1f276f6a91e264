// The flag: the pin's pole and waving cloth drawn into the hole photograph.
//
// The play screen creates the flag's windows as children of the play window 200: 340 (class
// 36, this module's procedure) is the flag area, whose paint composites the photograph behind
// it, the pole (child 341) and the cloth (child 342), cut where the scene's depth or the golfer
// stands in front; 343 and 345 point at a pin off the screen to the left or right. Each view
// places and sizes the flag to the pin's distance through camera slot 1 (FlgScaleToView); the
// play loop animates the cloth at a pace set by the wind (FlgAnimate). The ball drawing asks
// FlgMaskSpriteBehindFlag to hide the ball behind a nearer flag; the shadows and the overlay
// layers read the flag's depth, depth mask and visibility.
//
// Pictures: "FLAGTOP.EGB" (the cloth's frames side by side as one frame set; the course's
// GENERAL folder first, then data path 0) and "FLAGPOLE.TGA" (data path 0). The indicators'
// pictures "FLAGLEFT.P24" and "FLAGRGHT.P24" belong to the play screen's windows.
// Main thread only.
#pragma once

#include "core/types.h"
#include "display/tga.h"
#include "window/winclassids.h"

inline constexpr u16 kFlgWindowClass = kWcFlag;
inline constexpr WindowID kFlgAreaWindow = 340;
inline constexpr WindowID kFlgPoleWindow = 341;
inline constexpr WindowID kFlgClothWindow = 342;
inline constexpr WindowID kFlgLeftIndicator = 343;
inline constexpr WindowID kFlgRightIndicator = 345;
inline constexpr u32 kFlgCommentaryFact = 6;

// ---- start-up and pictures ---------------------------------------------------------------------

// Registers class 36, loads both pictures and takes the wind's side; the readers' error code.
ErrorCode FlgInit();
void FlgExit();
// Frees and loads both pictures again (a course change); a failure is fatal. Nothing before
// FlgInit or after FlgExit.
void FlgReloadPictures();

// ---- state words --------------------------------------------------------------------------------

void FlgSetMode(u16 mode);  // 1 while a swing is carried out
void FlgSetDisabled(u16 disabled);
u16 FlgIsDisabled();
u16 FlgIsInView();
u16 FlgShouldAnimate();
void FlgSetAnimate(u16 animate);
MemHandle FlgGetDepthMaskHandle();
// The flag area: x, y, width, height.
void FlgGetArea(i16 area[4]);
i32 FlgGetDepth();
u16 FlgIsShown();
// Test hook: the shown word without the play screen's windows.
void FlgSetShownForTests(u16 shown);
// 1 when window 340 exists and is not hidden.
u16 FlgIsWindowVisible();
void FlgSetLastFrameTime(u32 ticks);
void FlgClearBuffer();

// ---- placement and drawing -----------------------------------------------------------------------

void FlgScaleToView();
// Hides window 340 when the current player's ball is on the green (lie low byte 1) or the flag
// is not in view, else shows it; the shown word.
u16 FlgShowWindow();
// Renders the current cloth frame into window 342's picture and advances the frame.
void FlgScaleFrame();
// Frame delay in units of 25 ms: 5 in calm air down to 2 at 24 mph and more.
u16 FlgGetWaveDelay();
// 1 when the cloth covers a panel of the play screen.
u16 FlgOverlapsPanel();
void FlgAnimate(u32 now);
// Clears in a sprite's mask (one byte a pixel, rect x, y, width, height) what the flag covers
// when it is not farther from the camera than `depth` (the sprite's camera-space depth, 16.16
// metres, negative in front of the camera, as CamGetLastDepth gives it). Returns 0.
i16 FlgMaskSpriteBehindFlag(u8* mask, i32 depth, const i16 rect[4]);
i16 FlgWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// ---- the photograph ------------------------------------------------------------------------------

// Copies the play window 200's photograph under the rectangle into `out` (w x h screen pixels);
// 0 when there is none to copy (`out` is then left alone).
u16 FlgGetPhotographRect(i16 x, i16 y, i16 w, i16 h, u16* out);
// Test hook: where the photograph comes from; null restores the play window's.
using FlgPhotoSource = u16 (*)(i16 x, i16 y, i16 w, i16 h, u16* out);
void FlgSetPhotographSourceForTests(FlgPhotoSource source);

// ---- the parts, for tests -----------------------------------------------------------------------

// The cloth strip's frame count and size, and the current frame.
u16 FlgGetFrameCount();
u16 FlgGetFrameIndex();
