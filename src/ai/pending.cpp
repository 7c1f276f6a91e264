// Placeholders of the computer golfers' records; see pending.h.
#include "ai/pending.h"

#include <algorithm>
#include <array>

namespace {

std::array<u8, 56> g_current{};

}  // namespace

void AIPlrSetDefaultNewPlr(u16 /*skill*/) { g_current.fill(0); }
void AIPlrWriteCurrentAttributes(std::span<u8, 56> out) { std::copy(g_current.begin(), g_current.end(), out.begin()); }
void AIPlrReadCurrentAttributes(std::span<const u8, 56> in) { std::copy(in.begin(), in.end(), g_current.begin()); }

void AIPlrNormaliseScoreTables() {}
void AIPlrSetPlayer(const void* /*record*/, u16 /*slot*/) {}
void AIPlrCopyRecord(u16 /*from*/, u16 /*to*/) {}
u16 AIIsDecisionRunning() { return 0; }
