// Golfer animation and video services that the core, the display and window system and the
// course scene call: placeholders until the animation, swing-table, video and intro modules
// are written.
//
// Each of those modules, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then every function gives the neutral answer of a program in
// which no golfer is loaded and no intro or video plays: no frame to draw (the golfer is as far
// away as anything can be, so he hides nothing), no valid swings, sizes and positions 0.
#pragma once

#include <array>
#include <span>

#include "core/types.h"

// The first 10 bytes of a swing's entry in the swing table, as AnimBuildValidSwings lists them:
// bytes 2-3 i16 heading (the swing path) in degrees, 4 i8 tilt across, 5 i8 tilt along,
// 6 u8 stance half-width, 7 i8 stance offset, 8 u8 stance depth, 9 u8 swing number.
using AnimSwingInfo = std::array<u8, 10>;

// ---- Intro --------------------------------------------------------------------------------------
// Placeholder: there is no intro to play.

// Sets the intro's enable flag.
void IntroEnable();
// Placeholder: sets up the intro's windows at start; there is no intro, so none is made.
void IntroCreateWindows();
// Plays the intro and title sequence when enabled.
void IntroPlay();
// Stores the program clock's present time as the start of the opening sequence's waits.
void IntroMarkTime();

// ---- Golfer frames ------------------------------------------------------------------------------
// Placeholder: no golfer is loaded. A stand-in golfer can be switched on (off at start, like the
// stand-in player): a flat upright figure beside the current player's ball, as tall as the
// player's golfer box says at the ball's depth in camera slot 0, which the functions below then
// answer for, so that the flag, the shadows and the overlay layers cut it out.
void AnimSetPlaceholderGolfer(u16 on);

// Marks (non-zero) every byte of the 8-bit mask block `dest` that the golfer's current frame
// covers inside the rectangle; 0, or 53 when no frame is loaded (the mask is then untouched).
ErrorCode AnimBlitGolferFrame(MemHandle dest, i16 x, i16 y, i16 width, i16 height, u16 flags);
// The golfer's camera depth (as CamGetLastDepth: larger is nearer). With no golfer: the
// farthest depth there is, so that he is never in front of anything.
i32 AnimGetGolferDepth();
// The picture into which golfer frames are drawn.
void AnimSetTargetImage(MemHandle image);
// The number of the swing whose animation is loaded.
u32 AnimGetLoadedSwing();
// The golfer frames' size in pixels.
void AnimGetFrameSize(u16* width, u16* height);
// The golfer area's screen position.
void AnimGetGolferPos(i16* x, u16* y);
// The alternative-view sprite mode 0, 1 or 2.
u16 AnimGetAltViewMode();

// ---- Swing table ----------------------------------------------------------------------------------
// Placeholder: there is no swing table.

// Allocates count x 10 bytes into *list and lists the swings valid for `kind`; returns the
// count. With no swing table: 0 and no block (*list = 0); a caller must not read an entry.
u16 AnimBuildValidSwings(MemHandle* list, u8 kind);
// Placeholder: while no swing table lists swings of kinds 0 (full swings) and 18, the
// swing-space test takes these stance half-widths (16.16 m), which put the golfer's stance about
// 1 m and 0.5 m from the ball.
inline constexpr Fixed kAnimStandInStance0 = 0x10000;
inline constexpr Fixed kAnimStandInStance18 = 0x8000;
// Copies the first 10 bytes of the swing's table entry. The placeholder gives zeros (a swing
// path of 0) instead of the fatal error of a swing number beyond the table.
void AnimGetSwingInfo(AnimSwingInfo* out, u8 swing);
// The base name of a swing's animation files (the shadow file adds ".SHD"), zero-terminated
// and cut to fit `out`. The placeholder writes the empty name.
void AnimBuildSwingFileName(std::span<char> out, u8 swing);
// The camera's bearing seen from the golfer in degrees, a multiple of 30 (0..330).
u16 AnimGetViewAngle(u16 cameraSlot);

// ---- Video and the course fly-by ---------------------------------------------------------------
// Placeholder: no video is open and no fly-by plays.

// 1 while the course fly-by plays.
u16 EcbIsPlaying();
// Frees the video blocks and clears the open flag.
void VidFreeBuffers();

// Placeholder: loads the swing table of golfer figure `golfer` (bits 0-6; bit 7 the mirrored
// figure); there are no swing files yet, so nothing is loaded and the answer is 0.
ErrorCode AnimLoadSwingTable(u8 golfer);
