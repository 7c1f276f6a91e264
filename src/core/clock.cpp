#include "core/clock.h"

#include <atomic>

#include "platform/system.h"

namespace {

constexpr u64 kNanosPerSecond = 1000000000;

// Platform-clock nanoseconds at the start; written at start-up, read on every thread.
std::atomic<u64> g_startNanos{0};

// n x 1193046 / d truncated, split at whole units so that the product cannot overflow 64 bits
// (a plain n x 1193046 in nanoseconds would overflow after about four hours).
ProgramTicks ScaleToTicks(u64 n, u64 d) {
  return (n / d) * kTicksPerSecond + (n % d) * kTicksPerSecond / d;
}

}  // namespace

void SysResetClock() { g_startNanos.store(os::HighResolutionNanos(), std::memory_order_relaxed); }

ProgramTicks SysGetTicks() {
  const u64 now = os::HighResolutionNanos();
  const u64 start = g_startNanos.load(std::memory_order_relaxed);
  // The platform clock is monotonic; only a test clock set back before the start can read
  // earlier, and that counts as the start rather than as a time 584 years on.
  if (now < start) return 0;
  return ScaleToTicks(now - start, kNanosPerSecond);
}

u32 SysPaceMs(u32 milliseconds) { return os::QuickPace() ? milliseconds / 10 : milliseconds; }

bool SysQuickPace() { return os::QuickPace(); }

u32 SysGetTicks32() { return static_cast<u32>(SysGetTicks()); }

ProgramTicks SysTicksFromMilliseconds(u64 milliseconds) { return ScaleToTicks(milliseconds, 1000); }

u32 SysTicksSince32(u32 now, u32 then) { return now - then; }

bool SysTicksReached32(u32 now, u32 deadline) {
  return static_cast<i32>(now - deadline) >= 0;
}
