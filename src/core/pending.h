// Stand-ins for functions of modules that are not written yet.
//
// Each declaration here is a placeholder: the module named beside it will supply the real one,
// and the declaration and its definition in pending.cpp go when it does.
#pragma once

#include "core/types.h"

// Placeholder: replaced by the main routine (core/mainroutine), which keeps the thread-local
// sound-service flag. Until then the main thread is the sound-service thread.
u16 IsSoundServiceThread();

// Placeholder: replaced by the sound manager's service step, which feeds streamed sound.
void SndService();

// Placeholder: replaced by the packet codec, which counts the bytes its packets hold.
i32 ZampMemoryUsage();
