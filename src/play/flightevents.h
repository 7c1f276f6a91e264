// The game's listener of the ball flight.
//
// The flight (sim/ballflight.h) tells what happens through one table of functions; this module
// fills it: facts, surfaces and moments go to the commentary, the events of the shown steps to
// the sound manager (and a splash to the divots' hot spot in the water), the start of a shown
// flight to the play screen's frame clock. The table is installed when the program starts
// (GamInit, and before any test of a program that links the game), so every flight of the
// game is heard and commented as it is shown.
#pragma once

// Installs the game's listener as the flight's.
void GamInstallFlightEvents();
