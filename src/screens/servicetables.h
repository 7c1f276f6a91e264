// The services tables the higher floors fill by static objects, asked as the program starts.
//
// Eight tables (core/services.h, display/screen.h's ScrServices, course/solids.h's
// ColSceneServices, sim/simservices.h, scene/sceneservices.h, anim/animservices.h,
// sound/soundservices.h, ai/aiservices.h) are filled by static objects beside the modules that
// answer them; the others are installed by explicit calls from src/main.cpp. This floor stands
// above all eight, so it can ask every one of them whether a filler was left out of the link
// (core/tablecheck.h).
#pragma once

#include <cstddef>
#include <vector>

struct SvcEmptyEntry {
  const char* table;  // the table's type name
  size_t entry;       // its place in the table, from 0
};

// Every empty entry of the eight tables, in the order above; none in a whole program.
std::vector<SvcEmptyEntry> SvcEmptyEntries();

// Writes one line a missing entry to the error stream ("services: SimServices entry 12 is
// empty"); true when there is none.
bool SvcCheckServiceTables();
