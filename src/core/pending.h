// Placeholders for services of the lower floors (core, display, course) that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include "core/types.h"


// Placeholder: the course flag under which the flight measures, for a ball resting within 50
// yards, where the line back to its start crosses the green's border (commentary fact 50).
// Nothing in the course scene carries such a flag: the course file holds the names and the tee
// and hole tables, the hole file the bearing, wind, colours, tee and pin positions and the two
// photograph values, and neither the course record nor the border file has a field for it. So
// it stays off (0) and fact 50 is always "no value"; no phrase of the commentary reads it.
u16 CrsGetEdgeFactFlag();
