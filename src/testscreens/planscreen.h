// The plan view's test screen (test build only, TEEMARK_TEST_SCREEN=plan).
//
// The first hole of the demo course is loaded with a stand-in player on the back tee, its tee
// photograph fills a stand-in play window (200), and the plan window 218 shows PLAN01.P24 at
// (10, 100) with the pin, the blinking ball marker and the aim arrow. On opening it logs
// "WINLOG <ms> 218 1 <pin x | y << 16> <ball x | y << 16>", the projected places; every paint
// of the play window logs "WINLOG <ms> 200 15 <target set> <surface type of the target>".
#pragma once

#include "core/types.h"

ErrorCode WinOpenPlanScreen();
