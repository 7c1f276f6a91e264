/*
 * Builds one 640 by 480 window with two child pads and logs the messages that reach them. Each
 * procedure prints a message before acting on it, then hands it to WinDefWindowProc; the exception
 * is the character d, which the screen's procedure handles itself.
 */
#include "testscreens/windowscreen.h"

#include <cstdio>

#include "core/errors.h"

#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kTestScreenClass = kWcTest500;
constexpr u16 kTestPadClass = kWcTest501;
// Longer than both delays, 100 and 50 ms, so both messages are overdue when the sleep ends.
constexpr u32 kBusyMs = 150;

void Log(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  std::printf("WINLOG %ld %u %u %u %u\n", os::ClockMs(),
              static_cast<unsigned>(WinGetWindowIDFromWinHandle(hwnd)), static_cast<unsigned>(msg),
              static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
  // Flushed line by line, so that a program reading the output through a pipe sees each message at
  // once.
  std::fflush(stdout);
}

i16 TestScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  Log(hwnd, msg, wParam, lParam);
  if (msg == kWmChar && wParam == 'd') {
    // The message due later is posted first, so posting order and due order differ. Each carries
    // its delay in wParam, which makes the two log lines easy to tell apart.
    WinPostDelayedMessage(100, hwnd, kTestLateMessage, 100, 0);
    WinPostDelayedMessage(50, hwnd, kTestEarlyMessage, 50, 0);
    // A long piece of work inside a procedure: both messages fall due before the next pass.
    os::Sleep(kBusyMs);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

i16 TestPadProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  Log(hwnd, msg, wParam, lParam);
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Classes come before the windows that use them, and the screen before its pads, which need its
// handle as parent.
ErrorCode WinOpenTestScreen() {
  WinRegisterClass(kTestScreenClass, 0, &TestScreenProc);
  WinRegisterClass(kTestPadClass, 0, &TestPadProc);
  WinHandle screen = 0;
  WinHandle pad = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kTestScreenId, kTestScreenClass, kWsEnabled,
                                              0, 0, 640, 480, kWinRootHandle, 2);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinCreateWindow(&pad, kTestPadAId, kTestPadClass, kWsEnabled, 100,
                                              100, 200, 100, screen, 0);
      error != kErrNone) {
    return error;
  }
  return WinCreateWindow(&pad, kTestPadBId, kTestPadClass, kWsEnabled, 400, 100, 200, 100, screen,
                         0);
}

