// Placeholders of the computer golfers' records; see pending.h.
#include "ai/pending.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/textids.h"
#include "course/course.h"
#include "play/player.h"
#include "window/window.h"

namespace {

std::array<u8, 56> g_current{};

}  // namespace

void AIPlrSetDefaultNewPlr(u16 /*skill*/) { g_current.fill(0); }
void AIPlrWriteCurrentAttributes(std::span<u8, 56> out) { std::copy(g_current.begin(), g_current.end(), out.begin()); }
void AIPlrReadCurrentAttributes(std::span<const u8, 56> in) { std::copy(in.begin(), in.end(), g_current.begin()); }

void AIPlrNormaliseScoreTables() {}
void AIPlrSetPlayer(const void* /*record*/, u16 /*slot*/) {}
void AIPlrCopyRecord(u16 /*from*/, u16 /*to*/) {}
void AIPlrGetRecord(u16 /*slot*/, std::array<u8, 225>* out) { out->fill(0); }

void AIPlrLoadCurrentAttributes(u16 /*slot*/) {}
void AIPlrSetPlayerAttribute(u16 /*slot*/, u16 /*attribute*/, i32 /*value*/) {}
void AIPlrCalcRoundScores(u16 /*slot*/) {}
i8 AIPlrGetHoleScore(u16 slot, u16 hole) {
  const PlayerRecord* r = PlrGetSlotRecord(slot);
  const u16 tee = r != nullptr && r->tee >= 0 ? static_cast<u16>(r->tee) : 0;
  return static_cast<i8>(CrsGetCourseInfo(5, hole, tee));
}
void AIPlrLoadNameFile() {}
void AIPlrFreeNameFile() {}
void AIPlrBackupRecords() {}
void AIPlrBackupCurrentAttributes() {}
void AIPlrFreeBackup() {}
void AIPlrCreatePlrToFill(u16 /*kind*/, PlayerRecord* out) {
  PlrNewPlayerDetails(kPlrTypeComputer);
  PlrAiRecord ai{};
  PlrGetPlayerFromNewPlayer(out, &ai);
  out->details.fileNumber = kPlrNoFileNumber;
  char name[kPlrNameSize];
  std::snprintf(name, sizeof name, "%s %u", WinGetTextFromID(kTxtNewComputerName),
                static_cast<unsigned>(kPlrNoFileNumber));
  std::snprintf(out->details.name.data(), out->details.name.size(), "%s", name);
}
namespace {
u32 g_decisionClears = 0;
}  // namespace
void AIMainPlayerDecision() {}
void AIClearDecisionFlags() { ++g_decisionClears; }
u32 AIGetDecisionFlagClearsForTests() { return g_decisionClears; }
u16 AIIsDecisionRunning() { return 0; }

void AIPlayCalculatedShot() {}
