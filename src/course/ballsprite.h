// The ball sprite: the ball in flight and at rest, 2 to 6 pixels across, with a soft edge.
//
// BALL.B24 (data folder 0) holds 15 pre-rendered ball images of 12 x 12 samples, each sample
// the bytes red, green, blue, alpha (255 opaque), row by row: exactly 8640 bytes, read whole at
// start-up. A frame of the flight picks one image from the depth of the ball's last projection
// (so that the ball seems to spin), takes every second sample from one of four sub-pixel
// phases, and keeps the rows and columns of that 6 x 6 grid that make up the sprite's size.
// The caller draws the sprite (depth mask, blending by the mask byte).
#pragma once

#include <span>

#include "core/types.h"

inline constexpr u32 kBallImageCount = 15;
inline constexpr u32 kBallImageSide = 12;
inline constexpr u32 kBallImageBytes = kBallImageSide * kBallImageSide * 4;  // 576
inline constexpr u32 kBallFileBytes = kBallImageCount * kBallImageBytes;     // 8640
inline constexpr u32 kBallSpriteSide = 6;  // output rows are always 6 entries apart

// Reads BALL.B24; a missing file ends the program naming it, and a file shorter than 8640
// bytes with "%s ball sprite file is the wrong size\n". A longer file is read to its first
// 8640 bytes. Returns 0.
ErrorCode BallLoadSprite();
// Uses the given bytes as the ball images (8640 of them; fewer leaves the table unchanged
// and answers kErrIncompatibleFile).
ErrorCode BallUseImages(std::span<const u8> bytes);

// The image for the current frame, from the depth of the last projected point.
u16 BallPickImage();
// The sprite of `size` (2..6) pixels in sub-pixel `phase` (0..3): 6 x 6 pixels of the screen's
// 16-bit format (5-5-5 or 5-6-5) and 6 x 6 mask bytes (the alpha), cleared outside the sprite.
// 0, or kErrBadSpriteFrame for a size or phase outside those ranges.
ErrorCode BallMakeSpriteFrame(u16* pixels, u8* mask, u16 size, i16 phase);
// The same selection on the image's bytes, one byte a pixel and no mask.
ErrorCode BallMakeSpriteFrame8(u8* out, u16 size, i16 phase);
