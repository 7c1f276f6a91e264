// Placeholders of the golf-play services; see pending.h for what a neutral answer means here.
#include "play/gametexts.h"
#include "play/pending.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/automsg.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "play/matchsettings.h"
#include "course/divot.h"
#include "course/flag.h"
#include "display/overlay.h"
#include "display/screen.h"
#include "platform/system.h"
#include "play/holestart.h"
#include "play/player.h"
#include "screens/playscreen.h"
#include "window/winlooks.h"
#include "window/winclasses.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif





// Placeholder: procedures of screens and controls not built yet.
TEEMARK_DEFAULT_WINDOW_PROC(GamPendingControlProc)
