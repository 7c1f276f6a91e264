// Golf play services that the core, the display and window system and the course scene call
// once stood in here as placeholders, until their modules were written. Every one now lives in
// its own module's header; this header is left empty until the files that still include it
// drop the include.
#pragma once

#include <array>

#include "core/types.h"
