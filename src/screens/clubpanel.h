// The club distance panel (window 4300): the clubs of the current player's bag in two columns
// over the club bag, each line with the club's name, a mark of its kind and its greatest
// distance; a click on a line chooses that club.
//
// The game flow builds it afresh whenever it refreshes the club and stance windows; a panel
// built before is taken down first. Lines are 4311 + i for the i-th club of the bag (i from 0),
// filled left to right and then downwards, 84 x 14 pixels each from (467, 328).
#pragma once

#include "core/types.h"
#include "window/screenids.h"
#include "window/winclassids.h"

inline constexpr WindowID kCdpPanel = 4300;
inline constexpr u16 kCdpLineClass = kWcClubDistanceLine;

struct CdpLinePlace {
  u16 x;
  u16 y;
};
// Where the i-th line of the panel stands.
CdpLinePlace CdpGetLinePlace(u16 index);
// The distance a line shows for a club's maximum (16.16 metres): whole yards when `yards`, else
// whole metres, each rounded.
u32 CdpShownDistance(i32 maximum, bool yards);

// Builds the panel under `parent`; the first window error, the panel then left as far as it got.
ErrorCode GscCreateClubDistancePanel(WinHandle parent);
i16 GwpClubDistanceLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
