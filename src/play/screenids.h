// The screens' window ids moved to the window system's floor (window/screenids.h), where the
// scene and the animations can name them too; this name of the list stays for its includers.
#pragma once

#include "window/screenids.h"
