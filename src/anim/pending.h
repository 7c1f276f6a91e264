// Golfer animation and video services that the core, the display and window system and the
// course scene call: placeholders until the alternative views, video and intro modules are
// written.
//
// Each of those modules, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then every function gives the neutral answer of a program in
// which no intro or video plays and no alternative view shows the golfer.
#pragma once

#include "core/types.h"

// ---- Intro --------------------------------------------------------------------------------------
// IntroEnable, IntroRun, IntroMarkTime and IntroCreateWindows live in anim/intro.h.

// ---- The stand-in golfer ----------------------------------------------------------------------------
// Placeholder: the scene test screen still shows a stand-in golfer (off at start): a flat
// upright figure beside the current player's ball, as tall as the player's golfer box says at
// the ball's depth in camera slot 0. While it is on and no swing animation is loaded, the
// golfer animation's coverage, depth, size and position (anim/golfer.h) answer for it, so that
// the flag, the shadows and the overlay layers cut it out.
void AnimSetPlaceholderGolfer(u16 on);
// Its coverage as AnimBlitGolferFrame gives the golfer's (53 when it is off or out of view),
// its depth (the farthest there is when off), frame size and top-left (0 when off).
ErrorCode AnimStandInBlit(MemHandle dest, i16 x, i16 y, i16 width, i16 height, u16 flags);
i32 AnimStandInDepth();
void AnimStandInSize(u16* width, u16* height);
void AnimStandInPos(i16* x, u16* y);

// ---- Alternative views ----------------------------------------------------------------------------
// The golfer animation lives in anim/golfer.h, the swing table in anim/swingtable.h.
// Placeholder: there are no alternative-view golfer stills yet.

// The alternative-view sprite mode 0, 1 or 2.
u16 AnimGetAltViewMode();
// The camera's bearing seen from the golfer in degrees, a multiple of 30 (0..330).
u16 AnimAltViewAngle(u16 cameraSlot);

// Placeholder: while the swing-space test has no swing table to ask (none is loaded before a
// player becomes current), it takes these stance half-widths (16.16 m) for kinds 0 (full
// swings) and 18, which put the golfer's stance about 1 m and 0.5 m from the ball.
inline constexpr Fixed kAnimStandInStance0 = 0x10000;
inline constexpr Fixed kAnimStandInStance18 = 0x8000;

// ---- Video and the hole previews ------------------------------------------------------------------
// VidFreeBuffers lives in anim/video.h, EcbIsPlaying in anim/preview.h.
