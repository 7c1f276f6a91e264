// Placeholders of the computer golfers' records; see pending.h.
#include "ai/pending.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/textids.h"
#include "course/course.h"
#include "platform/system.h"
#include "play/handicaps.h"
#include "play/player.h"
#include "window/window.h"

namespace {

std::array<u8, 56> g_current{};
std::array<u8, 56> g_spare{};
std::array<i32, 7> g_stats{};
constexpr std::array<i32, 7> kOrder = {0, 5, 2, 6, 1, 3, 4};

float Attribute(u16 n) {
  u32 bits = 0;
  for (u16 i = 0; i < 4; ++i) bits |= static_cast<u32>(g_current[n * 4u + i]) << (8 * i);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void StoreAttribute(u16 n, float value) {
  u32 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (u16 i = 0; i < 4; ++i) g_current[n * 4u + i] = static_cast<u8>(bits >> (8 * i));
}

float Draw() { return static_cast<float>(os::Rand() / 32768.0); }

}  // namespace

void AIPlrSetDefaultNewPlr(u16 skill) {
  g_current.fill(0);
  for (u16 n = 1; n <= 6; ++n) StoreAttribute(n, 0.5F);
  StoreAttribute(9, 1.0F);
  PlrSetBufferDetail(5, skill);
  const float r = Draw();
  switch (skill) {
    case 0: AIPlrSetNewAttribute(0, r * 0.45F); break;
    case 1: AIPlrSetNewAttribute(0, 0.25F + r * 0.4F); break;
    case 2: AIPlrSetNewAttribute(0, 0.6F + r * 0.25F); break;
    default:
      ErrFatalMessage("AIPlrSetDefaultNewPlr() in AIPlayrs called with unsupported skill level! \n");
      return;
  }
  StoreAttribute(7, 10000.0F);
  StoreAttribute(8, -10000.0F);
}

u16 AIPlrGetNewAttribute(u16 n, float* out) {
  if (n > 13) return 0;
  *out = Attribute(n);
  return 1;
}

u16 AIPlrSetNewAttribute(u16 n, float value) {
  if (n > 13) return 0;
  StoreAttribute(n, value);
  if (n == 0) {
    const i16 tenths = static_cast<i16>(10.0F * (28.0F - 32.0F * value));
    PlrSetBufferDetail(10, static_cast<u16>(tenths));
    HcpUpdateHandicapKind(tenths);
  }
  return 1;
}

i32 AIPlrGetAttributeOrder(u16 i) { return i < kOrder.size() ? kOrder[i] : 0; }
void AIPlrRestoreCurrentAttributes() { g_current = g_spare; }
i32 AIPlrGetStatValue(u16 n) { return n < g_stats.size() ? g_stats[n] : 0; }
void AIPlrSetStatValue(u16 n, i32 value) {
  if (n < g_stats.size()) g_stats[n] = value;
}
void AIPlrWriteCurrentAttributes(std::span<u8, 56> out) { std::copy(g_current.begin(), g_current.end(), out.begin()); }
void AIPlrReadCurrentAttributes(std::span<const u8, 56> in) { std::copy(in.begin(), in.end(), g_current.begin()); }

void AIPlrNormaliseScoreTables() {}
void AIPlrSetPlayer(const void* /*record*/, u16 /*slot*/) {}
void AIPlrCopyRecord(u16 /*from*/, u16 /*to*/) {}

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
void AIPlrBackupCurrentAttributes() { g_spare = g_current; }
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
