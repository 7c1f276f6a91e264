// The computer golfers' services as the game calls them: nothing of them is pending any more.
// The records, attributes, simulated scores and generated golfers are ai/aiplayers.h, the
// shot decision ai/aicore.h.
#pragma once

#include "ai/aicore.h"
#include "ai/aiplayers.h"
