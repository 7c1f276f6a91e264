// The main routine's steps above core (core/mainroutine.h's table), filled with the display, the
// sound, the course, the game and its screens, the lessons and the network: installed by main
// before it hands over to the main routine.
#pragma once

void GscInstallMainRoutineSteps();
