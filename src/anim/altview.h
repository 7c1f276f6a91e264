// The golfer in the play screen's two smaller alternative views: view 1 seen through camera
// slot 4, view 2 through slot 2 (the fly-over's camera, picture window 244). There the golfer
// is one still picture of the loaded swing set, chosen among twelve taken every 30 degrees
// round him by the camera's bearing seen from him (MIS000..MIS330, PTS.. with the putter),
// scaled to his size in that view, shown in window 232 (class 248) and hidden where the
// scenery stands in front.
#pragma once

#include "core/types.h"
#include "window/screenids.h"
#include "window/winclassids.h"

inline constexpr WindowID kAnimAltViewWindow = kPsAltView;
inline constexpr u16 kAnimAltViewClass = kWcGolferView;

// The alternative-view sprite mode: 0 none, 1 view 1, 2 view 2.
u16 AnimGetAltViewMode();
// The camera's bearing seen from the golfer in degrees, rounded to a multiple of 30 (0..330):
// the player's aim bearing less the bearing from slot `cameraSlot`'s eye to the ball, mirrored
// for a left-hander, with the corrections of sets 2 and 129. 0 while no player is current.
u16 AnimAltViewAngle(u16 cameraSlot);
// The arithmetic of the facing angle from the aim bearing and the eye's bearing (degrees).
u16 AnimAltViewAngleFrom(i32 aimDegrees, f64 eyeBearingDegrees, bool rightHanded, u8 set);

// Builds the sprite window for view 1 (flag bit 0, camera slot 4) or view 2 (bit 1, slot 2;
// bit 0 wins when both are set) under `parent`: the still of the facing angle read from the
// loaded set's folder, mirrored for a left-hander, placed with its hot spot on the ball and
// scaled to the golfer's size there. 55 (hidden) when the ball does not project or is too
// small in view 2, 66 for no valid view, 53 for a still that cannot be read.
ErrorCode AnimOpenAltViewSprite(const WorldPos* ball, u16 viewFlags, WinHandle parent);
// Scales the sprite into window 232 (view 2 projects and moves it again first); below 5 per
// cent (view 1) or 10 (view 2) the window is hidden. 55 when view 2 no longer sees the ball.
ErrorCode AnimScaleAltViewSprite(const WorldPos* ball, u16 view);
// Keys out the sprite's pixels where scenery stands in front (view 1, by slot 4's depth image)
// or that lie outside the fly-over picture window 244 inset by 4 (view 2), then shows window
// 232. Nothing while hidden; below the minimum size the view is closed.
ErrorCode AnimMaskAltViewSprite(u16 viewFlags);
void AnimFreeAltViewSprite();
// Frees the sprite, mode 0, hidden, and destroys window 232.
void AnimCloseAltView();
// For tests: 1 while the sprite is hidden, and its size per cent in the view.
u16 AnimIsAltViewHidden();
u16 AnimGetAltViewPercent();
