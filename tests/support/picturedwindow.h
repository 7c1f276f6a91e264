// A window that paints a picture of its own size (a panel, a question), for tests of what stands
// in front of what on the screen.
#pragma once

#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/memoryids.h"
#include "window/window.h"
#include "window/winlooks.h"

namespace testsupport {

// `classId` must be a registered class with at least 2 extra bytes (the picture's word).
inline WinHandle PicturedWindow(WindowID wid, WinHandle parent, i16 x, i16 y, u16 w, u16 h, u16 classId,
                                u16 children = 1) {
  WinHandle hwnd = 0;
  EXPECT_EQ(WinCreateWindow(&hwnd, wid, classId, kWsEnabled, x, y, w, h, parent, children), 0);
  BitmapInfo look;
  look.format = WinScreenFormatCode();
  look.width = w;
  look.height = h;
  void* pixels = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(w) * h * 2, &look.pixels, &pixels, MID_WIN, 0), 0);
  EXPECT_EQ(WinSetWindowImage(hwnd, &look), 0);
  return hwnd;
}

}  // namespace testsupport
