// How the current player's golfer stands in the view of camera slot 0: the angle between the
// view and his aim, and the screen box his swing covers. The photo choice picks its photograph by
// these, and the plan view and the game place the golfer by them; they read only the camera's
// projection and the player table's current record, so they stand on the scene's floor.
#pragma once

#include "core/types.h"

// Whole degrees -180..180 (truncated towards 0) from the bearing of camera slot 0's eye to
// `position` round to the aim bearing through screen column `screenX` (CamScreenXToBearing
// from `position` through slot 0): how far across the line of play the view looks.
i16 PlrGetAimAngleFromView(const WorldPos* position, i16 screenX);

// The golfer standing at the current player's ball, seen through camera slot 0 at camera depth
// `depth` (16.16, negative in front). His size is the sprite scale s of that depth
// (CamSpriteScale of CamDepthScale), the per cent at which the swing frames are drawn; a frame
// at 100 per cent stands 100 pixels tall, so *height = s. His swing reaches from the ball
// s x 180 / 100 pixels behind him and s x 20 / 100 in front (right-handed: behind is to the
// left). 55 when the ball does not project or s lies outside 10..200; the outputs are then
// left alone.
u16 PlrGetGolferScreenBox(i16* left, i16* right, i16* height, i32 depth);

// The columns a swing reaching `back` per cent of the sprite scale s behind the ball at column x
// and `front` per cent in front covers; behind is to the left for a right-handed golfer
// (PlrIsRightHanded).
void PlrGetSwingExtent(i16 x, i32 s, i32 back, i32 front, i16* left, i16* right);
