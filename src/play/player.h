// The players: what the game knows of each golfer on the course and how he stands in the view.
//
// Today the module holds the view geometry of the current player's golfer (the aim angle across
// the view and the screen box his swing covers), which the photo choice needs; the player table
// itself (details, files, turn order) joins it later. The current player's ball, photograph and
// handedness still come from the stand-in of play/pending.h until that table exists.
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
