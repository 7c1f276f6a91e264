// The camera in the drawn scene: the golfer's stance fitted to the ground as the photograph's
// camera sees it, the placement of a golfer frame, the developer's plots of world points, and
// the depth masks of sprites.
//
// These work on the projection of course/camera.h but reach the swing table, the player, the
// commentary, the screen and the depth mask builder: they link with the scene, while the
// projection itself links with the course's data, below the simulation. course/camera.h
// includes this header, so that a caller of the camera sees both.
#pragma once

#include "core/types.h"

// ---- golfer stance --------------------------------------------------------------------------

// The swing valid for `club` (0-18) whose stance best fits the ground round the ball (byte 9
// of its entry); 0 when the swing table lists none for the club.
u8 CamChooseSwingForLie(const WorldPos* ball, u8 club, i16 preferredHeading);
// The screen slope of the ground under a golfer frame (10-byte entry of the swing list).
f64 CamPlaceAnimFrame(const WorldPos* golfer, i32* depth, const u8* entry, u16 flag);

// ---- developer aids -------------------------------------------------------------------------

void CamPlotWorldPoint(const WorldPos* world, u8 colour);
void CamPlotWorldLine(const WorldPos* a, const WorldPos* b);
ErrorCode CamGetDepthMask(MemHandle mask, i16* rectangle, i32 depth, u16 slot, i32 mode);
