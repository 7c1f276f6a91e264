#include "core/automsg.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

u16 g_enabled = 0;
u16 g_failed = 0;
WindowID g_currentScreen = 0;
WindowID g_previousScreen = 0;
void (*g_passHook)() = nullptr;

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

u16 AutoMsgIsEnabled() { return g_enabled; }
void AutoMsgSetEnabled(u16 enabled) { g_enabled = enabled; }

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

WindowID ScreenGetCurrentID() { return g_currentScreen; }
void ScreenSetCurrentID(WindowID wid) { g_currentScreen = wid; }
WindowID ScreenGetPreviousID() { return g_previousScreen; }
void ScreenSetPreviousID(WindowID wid) { g_previousScreen = wid; }

void SysWriteBuildReport(char* buffer, size_t size) {
  if (size == 0) return;
  std::string name = os::ExecutablePath();
  if (name.empty()) name = "TEEMARK.EXE";
  std::string when;
  if (os::FileTimeText(name.c_str(), &when)) {
    std::snprintf(buffer, size, "%s compiled on %s", name.c_str(), when.c_str());
  } else {
    std::snprintf(buffer, size, "Creation date for %s not found", name.c_str());
  }
}

void SysPrintBuildInfo(const char* name) {
  std::printf("\nMake definitions for %s\n", name);
  std::string when;
  if (os::FileTimeText(name, &when)) std::printf("compiled on %s\n", when.c_str());
  std::printf("Version %u.%-2u\n\n", 2u, 1u);  // the written "%-02u": the 0 does nothing beside -
  std::printf("NETWORK ");
  std::printf("WIN ");
  std::printf("\n");
}

void AutoMsgSetPassHookForTests(void (*hook)()) { g_passHook = hook; }
