// Test screens that open one front-end screen straight away (mainmenu, courseselect, match,
// tournament): built by its own creator and shown as the current screen, so that its look can
// be shot and checked before the game's roads lead there.
#pragma once

#include "core/types.h"

ErrorCode TstOpenMainMenuScreen();
ErrorCode TstOpenCourseSelectScreen();
ErrorCode TstOpenMatchScreen();
ErrorCode TstOpenTournamentScreen();
