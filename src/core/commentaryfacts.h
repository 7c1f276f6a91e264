// The commentary's facts by number, as the simulation, the scene and the game store them for the
// phrase rules (sound/commentaryrules.h): the rule files name facts by these numbers, so a
// number is named once here, on a floor every writer stands on. Only the facts the code writes
// are named; the rest of the 337 are the rules' own.
#pragma once

#include "core/types.h"

enum CommentaryFact : u32 {
  kFactWindStrength = 3,   // 0-5, by doublings of the wind's strength
  kFactWindDirection = 4,  // degrees from the view
  kFactClub = 8,
  kFactStanceTilt = 9,     // 0 level, 1-2 tilted along the line, 3-4 across it
  kFactLieSurface = 10,
  kFactLieClass = 11,
  kFactUpSlope = 18,       // -3..3
  kFactSideSlope = 19,     // -3..3, for the player's hand
  kFactDirectionError = 20,  // degrees
  kFactCurve = 22,         // -4..4
  kFactPowerFifths = 23,
  kFactPowerPercent = 24,
  kFactShotFlag = 54,
};
