#include "play/holestart.h"

#include <algorithm>

#include "core/clock.h"
#include "core/entry.h"
#include "core/mainroutine.h"
#include "core/prefetch.h"
#include "display/screen.h"
#include "display/timing.h"
#include "platform/system.h"
#include "play/ballflight.h"
#include "sound/manager.h"

namespace {

// ---- frame pacing ----
constexpr u32 kLoadingGrant = 19088;          // 16 ms
constexpr f64 kWaitMargin = 3579.1395;        // 3.0 ms
constexpr u32 kMostPeriodsPerFrame = 10;
constexpr u32 kLongestWaitPeriods = 80;

u32 gDeadline = 0;
u32 gLastPresent = 0;
u32 gShotStartFrame = 0;
u32 gFramePeriod = 0;
FrameTimeHistory gHistory;
u16 gSwingInProgress = 0;
i16 gPuttFollow = -1;
GamWaitHook gWaitHook = nullptr;

u32 Now() { return SysGetTicks32(); }

void WaitABit() {
  if (gWaitHook != nullptr) {
    gWaitHook();
    return;
  }
  if (IsSoundServiceThread() != 0) SndService();
  os::Sleep(1);
}

}  // namespace

u32 GamGetFramePeriod() {
  if (gFramePeriod == 0) gFramePeriod = TimGetFramePeriod();
  return gFramePeriod;
}

u32 GamPaceFrame(u16 first) {
  const u32 period = GamGetFramePeriod();
  if (first == 1) {
    gLastPresent = Now();
    gHistory = FrameTimeHistory{};
    gDeadline = gLastPresent;
  }
  const i32 frameTime = TimSmoothFrameTime(static_cast<i32>(Now() - gLastPresent), &gHistory);
  f64 budget = frameTime * 1.05;
  // The flight is computed ahead while the frame waits, unless it is already late.
  const bool late = static_cast<i32>(Now() - gDeadline) > 0;
  if (!(late && BflHasStepsToShow() != 0)) {
    const u16 before = BflGetComputedSteps();
    BflStep(gDeadline);
    if (BflGetComputedSteps() != before) PrefRunStep(gDeadline);
  }
  if (first != 1) {
    const u32 start = Now();
    while (static_cast<i32>(static_cast<u32>(gDeadline - kWaitMargin) - Now()) > 0) {
      if (Now() - start > kLongestWaitPeriods * period) break;
      WaitABit();
    }
  }
  gDeadline = ScrUpdateScreen();
  gLastPresent = Now();
  SysPumpMessages();
  const bool loading = gSwingInProgress != 0 || PrefGetCount() > 0;
  if (loading) {
    budget += kLoadingGrant;
    if (gPuttFollow != -1) budget += kLoadingGrant;
  }
  u32 steps = 1;
  gDeadline += period;
  while (steps < kMostPeriodsPerFrame && static_cast<f64>(static_cast<i32>(gDeadline - gLastPresent)) < budget) {
    gDeadline += period;
    ++steps;
  }
  if (steps == 1 && loading) gDeadline += period;
  return gDeadline;
}

u32 GamGetFrameDeadline() { return gDeadline; }
void GamSetShotStartFrame(u32 frame) { gShotStartFrame = frame; }
u32 GamGetShotStartFrame() { return gShotStartFrame; }
void GamSetSwingInProgress(u16 active) { gSwingInProgress = active; }
u16 GamIsFramePacing() { return gSwingInProgress; }
void GamSetPuttFollow(i16 value) { gPuttFollow = value; }
void GamSetPaceWaitForTests(GamWaitHook hook) { gWaitHook = hook; }
void GamSetFrameDeadlineForTests(u32 deadline) { gDeadline = deadline; }
