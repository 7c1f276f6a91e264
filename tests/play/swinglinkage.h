// What the swing tests share: the world they start in, and their golfer, whose back swing turns at
// frame 20 (position 640), who strikes at 30 and ends at 45 (the frame table maps lengths evenly
// onto the back swing's frames).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "anim/swingtable.h"
#include "core/memory.h"
#include "platform/system.h"
#include "window/window.h"

namespace swingtest {

// The memory, the window system with its root and the test clock at `start` nanoseconds, as
// every swing test starts.
inline void StartSwingWorld(uint64_t* clock, uint64_t start) {
  os::MarkMainThread();
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  WinInitialiseWithoutData();
  ASSERT_EQ(WinCreateRootWindow(4), 0);
  *clock = start;
  os::SetTestClock(clock);
}

inline AnimSwingLinkage TestLinkage() {
  AnimSwingLinkage l{};
  l[0] = 100;
  l[1] = 100;
  const auto put = [&l](size_t at, i16 v) {
    l[at] = static_cast<u8>(v & 0xFF);
    l[at + 1] = static_cast<u8>((v >> 8) & 0xFF);
  };
  put(2, 640);
  put(4, 960);
  put(6, 1440);
  for (int r = 0; r < 8; ++r) {
    const i16 frame = static_cast<i16>(r * 640 / 7);
    put(8 + 8 * r, static_cast<i16>(r * 3200 / 7));
    put(10 + 8 * r, frame);
    put(12 + 8 * r, frame);
    put(14 + 8 * r, 1440);
  }
  return l;
}

}  // namespace swingtest
