// Placeholders of the computer golfers' shot decision; see pending.h.
#include "ai/pending.h"

namespace {
u32 g_decisionClears = 0;
}  // namespace
void AIMainPlayerDecision() {}
void AIClearDecisionFlags() { ++g_decisionClears; }
u32 AIGetDecisionFlagClearsForTests() { return g_decisionClears; }
u16 AIIsDecisionRunning() { return 0; }

void AIPlayCalculatedShot() {}
