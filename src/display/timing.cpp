#include "display/timing.h"

#include <climits>

#include "core/clock.h"
#include "display/ddraw.h"
#include "platform/statereset.h"

namespace {

u32 g_periodTicks = kDefaultFramePeriodTicks;
u32 g_periodMs = kDefaultFramePeriodMs;
u16 g_clampFrameTimes = 1;
u32 g_lastSmoothing = 0;
BlankWait g_blankWait = nullptr;

constexpr int kBlanksToMeasure = 32;
constexpr u32 kShortestInterval = 4096;      // 3.4 ms: a blank reported twice
constexpr u32 kStartReference = 0x10000000;  // longer than any real interval
constexpr int kMostMisses = 140;
constexpr double kGiveUpTicks = 9544371.76;  // 8 s
constexpr double kTicksPerMs = 1193.04647;
constexpr double kExactTicksPerSecond = 1193046.47;

u32 WaitBlank() { return g_blankWait ? g_blankWait() : SysWaitVerticalBlank(); }

u32 Defaults() {
  g_periodTicks = kDefaultFramePeriodTicks;
  g_periodMs = kDefaultFramePeriodMs;
  return 60;
}

}  // namespace

u32 TimMeasureRefresh() {
  const ProgramTicks start = SysGetTicks();
  if (!WaitBlank()) return Defaults();
  u64 reference = kStartReference;
  u64 sum = 0;
  int count = 0;
  int misses = 0;
  ProgramTicks last = SysGetTicks();
  while (count < kBlanksToMeasure) {
    if (!WaitBlank()) return Defaults();
    const ProgramTicks now = SysGetTicks();
    const u64 d = now - last;
    last = now;
    // The time limit holds for every blank: a wait that returns at once would otherwise give
    // only ignored intervals and never end.
    if (static_cast<double>(now - start) > kGiveUpTicks) return Defaults();
    if (d < kShortestInterval) continue;
    if (static_cast<double>(d) < 0.8 * static_cast<double>(reference)) {
      // A shorter period than the one we had: what came before were missed blanks.
      reference = d;
      sum = 0;
      count = 0;
      misses = 0;
    } else if (static_cast<double>(d) < 1.2 * static_cast<double>(reference)) {
      sum += d;
      ++count;
      misses = 0;
    } else if (++misses > kMostMisses) {
      return Defaults();
    }
  }
  g_periodTicks = static_cast<u32>(sum / count);
  g_periodMs = static_cast<u32>(g_periodTicks / kTicksPerMs);
  return static_cast<u32>(count * kExactTicksPerSecond / static_cast<double>(sum) + 0.5);
}

u32 TimGetFramePeriod() { return g_periodTicks; }
u32 TimGetFramePeriodMs() { return g_periodMs; }

i32 TimSmoothFrameTime(i32 frameTime, FrameTimeHistory* history) {
  const u32 now = SysGetTicks32();
  if (SysTicksSince32(now, g_lastSmoothing) > 10u * g_periodTicks) history->samples.fill(0);
  g_lastSmoothing = now;

  // A history from outside may hold any index; keep it on the table.
  const i32 index = history->next & 3;
  const i32 replaced = history->samples[index];
  const i32 longest = static_cast<i32>(4 * g_periodTicks);
  if (g_clampFrameTimes && frameTime > longest) frameTime = longest;

  history->smoothed = (history->smoothed + replaced) / 2;
  history->samples[index] = frameTime;
  history->next = index == 0 ? 3 : index - 1;

  i32 largest = INT32_MIN;
  i32 second = INT32_MIN;
  auto consider = [&](i32 value) {
    if (value >= largest) {
      second = largest;
      largest = value;
    } else if (value > second) {
      second = value;
    }
  };
  consider(replaced);
  for (const i32 sample : history->samples) consider(sample);
  if (history->smoothed < second) history->smoothed = second;
  return history->smoothed;
}

void TimSetBlankWaitForTests(BlankWait wait) { g_blankWait = wait; }

// Joins the tests' one reset of every module (platform/statereset.h): the periods, the clamp and
// the time of the last smoothing at their start values.
const StateReset kTimingReset(kStateLayerDisplay, [] {
  g_periodTicks = kDefaultFramePeriodTicks;
  g_periodMs = kDefaultFramePeriodMs;
  g_clampFrameTimes = 1;
  g_lastSmoothing = 0;
  g_blankWait = nullptr;
});
