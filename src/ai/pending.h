// Computer-golfer services that the play of a hole calls: placeholders until the shot decision
// is written. The records, attributes, simulated scores and generated golfers are real
// (ai/aiplayers.h).
#pragma once

#include "core/types.h"

#include "ai/aiplayers.h"

// Placeholder: the computer golfer's choice of club, aim and power for his next shot; it makes
// none, so a computer golfer's swing never starts by itself.
void AIMainPlayerDecision();
// Placeholder: clears the decision-made and hole-data-loaded flags of the computer golfers, so
// that the next one decides afresh; the counter lets the tests see it.
void AIClearDecisionFlags();
u32 AIGetDecisionFlagClearsForTests();

// Placeholder: 1 while a computer golfer decides its shot; no computer golfer decides yet.
u16 AIIsDecisionRunning();

// Placeholder: the computer golfers' planned shot is not built; a replayed computer golfer's
// swing launches nothing at impact (no plan was made to launch).
void AIPlayCalculatedShot();
