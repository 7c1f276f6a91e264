// The swing-space test: is there room for the golfer to stand at the ball and swing?
//
// Before the golfer is placed at the ball, the play code asks whether the ground round the
// stance is not too steep, no water lies under the ball or the stance, and no collision solid
// or picture solid stands in the golfer's body or the club's path, for a ball seen in a given
// photograph. The verdict record is the caller's: byte 0 set to 1 skips the slope test, byte 1
// receives the verdict code in its low 7 bits (bit 7 is kept): 0x11 no room (slope, solid, or
// an obstacle near the golfer or the club), 0x13 a picture solid fills the golfer's body.
//
// Sizes come from the golfer's scale (the fourth value of the club table's first club, 1.56):
// reach, body and club ellipses. The stance half-widths come from the swings of kinds 0 and 18
// the animation lists. Main thread only.
#pragma once

#include "core/types.h"

struct CameraSlot;

inline constexpr u8 kColNoRoom = 0x11;
inline constexpr u8 kColBodyBlocked = 0x13;

// 1 when the golfer has room; 0 when not, with the verdict code set, or 0 with the verdict
// untouched when water lies under the ball or under the far stance point. The photograph's
// camera (from the current hole's photo database) goes into camera slot 6.
u16 ColCheckSwingSpace(const WorldPos* ball, u16 photo, u8* verdict);
// The same seen through a given camera.
u16 ColCheckSwingSpaceFrom(const WorldPos* ball, const CameraSlot* camera, u8* verdict);

// Whether a disc of radius `radius` at offset d (x and z; both are moved to the disc's nearest
// point) from a point reaches into the ellipse round it of half-sizes `across` and `along` the
// forward direction f (16.16 unit vector). A point within the disc itself is inside.
u16 ColInEllipse(i32 d[3], const i32 f[3], i32 across, i32 along, i32 radius);
