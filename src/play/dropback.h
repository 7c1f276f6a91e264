// The dropback: after a ball has to be dropped (the in-game drop, or the after-shot panel's drop
// button for a lost ball), the player moves the drop point along the line from the pin through
// the ball's spot, one yard at a time, to any legal place behind it, and confirms or cancels.
//
// The line starts at the base point B (the ball's spot when the drop began) and steps by d, one
// yard (59926 in 16.16 metres) from B toward the pin; the point of step n is B - n x d on the
// ground, so steps grow away from the hole. A point is legal when its border surface code has
// the top bit set, a photograph shows it and the golfer has room to swing there. The panel
// 1295 under the play window holds the forward (1290) and backward (1291) arrows and the
// confirm (1292) and cancel (1293) texts; the up and down arrow keys move the point too.
#pragma once

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kDrpPanel = 1295;
inline constexpr WindowID kDrpForward = 1290;
inline constexpr WindowID kDrpBackward = 1291;
inline constexpr WindowID kDrpConfirm = 1292;
inline constexpr WindowID kDrpCancel = 1293;
inline constexpr i32 kDrpYard = 59926;     // 0.9144 m in 16.16
inline constexpr u16 kDrpSearchLimit = 1000;

struct DrpStep {
  i32 x = 0;
  i32 z = 0;
};

// The step vector from `base` toward `pin`: one yard long; (0, 59926) when the base lies on
// the pin.
DrpStep DrpStepToward(const WorldPos& base, const WorldPos& pin);
// The step number of a point: its horizontal distance from the base in yards, rounded to the
// nearest.
u32 DrpStepOf(const WorldPos& base, const WorldPos& point);
// The point of step n on the line (its height on the ground).
WorldPos DrpPointOfStep(u32 n);

// 1 and the photograph when a ball may be dropped at the point.
u16 DrpIsLegalDropPoint(const WorldPos* point, u16* photo);
// The next legal point toward the hole (steps s - 1 down to 1) or away from it (s + 1 on, at
// most to step 1000, or to the step a failed search began from). 1 with the point and its
// photograph, or 0.
u16 DrpFindForward(const WorldPos* point, WorldPos* out, u16* photo);
u16 DrpFindBackward(const WorldPos* point, WorldPos* out, u16* photo);

// 1 when a drop is possible and, unless `testOnly`, started: with `check` the player must have
// played a stroke on the hole and the drop is from his ball; without, from the last playable
// point of the flight.
u32 DrpStartDropBack(u32 check, u16 testOnly);
// 1 from the in-game action (one stroke), 2 from the after-shot panel (two).
void DrpSetDropKind(u32 kind);
u32 DrpGetDropKind();
// The ball moves to the next legal point: `backward` 1 away from the hole. 1 when it moved.
u16 DrpMoveBall(u16 backward);
// Confirms the drop at the ball's point, or cancels it.
void DrpConfirm();
void DrpCancel();
// The panel's keys: up (200) and down (208) move, Esc cancels, left and right do nothing. 1 when
// the key was the panel's.
u16 DrpPanelKey(u16 key);
// Plays again from where the last shot started (one stroke), when there is such a place.
void DrpPlayFromPreviousSpot();
// The panel and its four controls on the play screen, hidden; the first error is returned.
ErrorCode DrpCreateDropBackWindows(WinHandle screen);

i16 DrpDropPanelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 DrpDropButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// Tests decide legality themselves (null returns to the course's answer).
using DrpLegality = u16 (*)(const WorldPos* point, u16* photo);
void DrpSetLegalityForTests(DrpLegality legality);
// Tests take the repaint of everything themselves (null returns to the window system's).
using DrpRepaint = void (*)();
void DrpSetRepaintForTests(DrpRepaint repaint);
// The base point and step of the drop under way, and whether a failed search set the limit.
WorldPos DrpGetBase();
DrpStep DrpGetStep();
u16 DrpIsLimitSet();
