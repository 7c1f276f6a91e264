// The developer test screens of the test build, and the one door the game opens onto them.
//
// The screens themselves live beside this file (the window system's message log, the sixteen
// fonts, a course photograph, the sound test); this module only maps a screen's name to its opener. The folder
// is compiled into the test build only, so nothing outside an `#ifdef TEEMARK_TEST_BUILD` may
// call into it.
#pragma once

#include <string_view>

#include "core/types.h"

// Opens the test screen called `name` (the names are those of the table in testscreens.cpp)
// under the root window. 1 when one was opened, 0 for an empty or unknown name (the caller goes
// on as usual). A screen that cannot be created is fatal.
u16 TstOpenTestScreen(std::string_view name);
