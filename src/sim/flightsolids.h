// The flight's ball against the current hole's solids.
//
// The course's data finds where a step meets a solid and turns the ball's velocity and spin into
// the solid's frame (course/collide.h); the bounce there, the first landing and the commentary's
// facts are the flight's, so the step's test that bounces the flight's ball lives here, on the
// flight's floor, and hands the collision those three (ColFlight).
#pragma once

#include "core/types.h"

// ColTestSegment with the flight's bounce (BflBounceOffObject), first landing
// (BflGetFirstLandingStep) and facts (BflNoteFact): what it returns and leaves in its
// arguments, course/collide.h says.
u16 ColTestBallPath(WorldPos* start, WorldPos* end, f64 spin[3], f64 velocity[3]);
