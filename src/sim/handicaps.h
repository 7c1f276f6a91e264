// Handicaps: every profile carries a handicap index in tenths of a stroke (detail 10, negative
// for a plus handicap) and a handicap kind (detail 5) with its own range of index values. This
// module turns the index into a course handicap for the tee being played (by the tee's slope and
// rating), gives the strokes a player receives on a hole by its stroke index, and after an
// 18-hole stroke-play round works out a new index from the player's recent rounds (a weighted
// history of 20); the game shows the change on its handicap panel (play/hcppanel.h).
//
// Course values are those of the tee of match option 1: par (course field 1), rating x 100
// (field 2), slope (field 3), stroke index (field 6). A slope of 0 counts as the standard 113.
#pragma once

#include "core/types.h"

inline constexpr i32 kHcpStandardSlope = 113;
inline constexpr i32 kHcpCourseHandicapCap = 364;

// The slope of the tee of match option 1, 113 when the course gives 0.
i32 HcpGetSlope();
// trunc((index / 10 x slope / 113.001 + rating / 100 - par) x 10 + 0.5) in single precision,
// at most 364 (tenths).
i32 HcpCourseHandicap(i16 index);
// Strokes received on `hole` (negative for a plus handicap); 0 unless match option 11 is 1.
i16 HcpStrokesOnHole(u16 index, u8 hole);
// The value clamped to the kind's range: kind 0 200..5000, 1 40..220, 2 -5000..80; any other
// kind gives 0.
i16 HcpClampHandicapValue(u16 kind, i16 value);
// The kind a value calls for, starting from `kind` (the kind is sticky inside its range).
u16 HcpKindForValue(u16 kind, i16 value);
// Re-derives the details buffer's kind from a value; 1 when it changed.
i16 HcpUpdateHandicapKind(i16 value);
// The same for the current player's record.
i16 HcpUpdateCurrentKind(i16 value);
// The per-hole cap of equitable scoring for an index: 6 below 9.1 up to 11 above 49.0.
i16 HcpStrokeCap(i16 index);
// The current player's 18 hole scores, each capped for his index.
i16 HcpAdjustedGross();
// Pushes the round's differential into the current player's history and returns the new index
// (tenths): the weighted mean of the history, padded to five rounds.
u32 HcpComputeNewIndex(i16 adjustedGross);
// Adjusted gross, rounds counted + 1, new index; writes it (detail 10) unless `showOnly` or
// fewer than two rounds are recorded. 1 when written.
i16 HcpUpdatePlayer(u32 showOnly);
