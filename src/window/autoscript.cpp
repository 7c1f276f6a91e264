#include "window/autoscript.h"

#include <array>

#include "platform/statereset.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

u16 g_failed = 0;
void (*g_passHook)() = nullptr;
const StateReset kAutoScriptReset(kStateLayerWindow, [] {
  g_failed = 0;
  g_passHook = nullptr;
});

constexpr long kWindowWaitMs = 10000;

struct Step {
  WindowID wid;
  WindowMessage msg;
  u16 wParam;
  long pauseMs;
};
// Join the network game: the connection screen's buttons, a name typed into its edit box, the
// game room's ready button.
constexpr std::array<Step, 7> kSteps = {{
    {1132, kWmLeftUp, 0, 4000},
    {1133, kWmLeftUp, 0, 500},
    {1116, kWmLeftUp, 0, 500},
    {1116, kWmChar, 'A', 200},
    {1116, kWmChar, 13, 200},
    {4305, kWmLeftUp, 0, 15000},
    {1134, kWmLeftUp, 0, 1000},
}};

void Pass() {
  if (WinProcessInput(0) == 1) os::Sleep(kWinIdleSleepMs);
  if (g_passHook != nullptr) g_passHook();
}

// Input passes until the clock reaches `until` or, with a window id, until that window exists.
// True when the window is there (or none was asked for).
bool RunUntil(long until, WindowID wid) {
  for (;;) {
    if (wid != 0 && WinWindowIDExists(wid)) return true;
    if (os::ClockMs() >= until) return wid == 0;
    Pass();
  }
}

}  // namespace

u32 AutoMsgRunScript(u32 skip) {
  if (skip != 0) return 0;
  g_failed = 0;
  for (const Step& step : kSteps) {
    const long end = os::ClockMs() + step.pauseMs;
    if (g_failed != 0) continue;
    if (!RunUntil(os::ClockMs() + kWindowWaitMs, step.wid)) {
      g_failed = 1;
      continue;
    }
    WinSendMessageToWindowID(step.wid, step.msg, step.wParam, 0);
    RunUntil(end, 0);
  }
  return 0;
}

u16 AutoMsgScriptFailed() { return g_failed; }

void AutoMsgSetPassHookForTests(void (*hook)()) { g_passHook = hook; }
