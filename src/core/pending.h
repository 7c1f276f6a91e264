// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include "core/types.h"


// Placeholder: the course flag under which the commentary measures how a short ball lies
// against the green's edge (fact 50); off (0) until the course scene names it.
u16 CrsGetEdgeFactFlag();
