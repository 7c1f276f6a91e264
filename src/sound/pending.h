// Sound services that the core calls: placeholders until they are written.
//
// The sound manager, the streams and the commentary are real (sound/manager.h, sound/stream.h,
// sound/commentary.h); nothing of the sound subsystem is left here.
#pragma once

#include "core/types.h"
