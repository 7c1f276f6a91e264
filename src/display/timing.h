// Display timing: the monitor's refresh period, measured once at screen start-up, and the
// smoothing of animation frame times.
//
// Times are program ticks (1,193,046 a second). Until the refresh is measured, and whenever the
// display offers no vertical-blank wait (headless), the frame period is that of a 60 Hz
// display: 19884 ticks, 16 ms. The smoothing keeps one slow frame from making the motion jump:
// it answers no less than the second largest of the last five frame times, and a frame time
// above four periods counts as four periods. Main thread only.
#pragma once

#include <array>

#include "core/types.h"

// The frame-time history of one animation, owned by its caller; start it zeroed.
struct FrameTimeHistory {
  std::array<i32, 4> samples{};
  i32 smoothed = 0;
  // The sample replaced next; it steps down from 3 to 0 and wraps to 3.
  i32 next = 0;
};

inline constexpr u32 kDefaultFramePeriodTicks = 19884;
inline constexpr u32 kDefaultFramePeriodMs = 16;

// Measures the refresh over 32 vertical blanks and answers it in Hz; sets both frame periods.
// Answers 60 with the default periods when the blank wait fails, or when no steady period is
// found within 8 seconds.
u32 TimMeasureRefresh();
u32 TimGetFramePeriod();
u32 TimGetFramePeriodMs();

// Smooths one frame time (ticks) through the caller's history; answers the smoothed time.
i32 TimSmoothFrameTime(i32 frameTime, FrameTimeHistory* history);

// ---- tests --------------------------------------------------------------------------------

// Replaces the vertical-blank wait (1 on success, 0 on failure); null restores the display's.
using BlankWait = u32 (*)();
void TimSetBlankWaitForTests(BlankWait wait);
