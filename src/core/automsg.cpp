#include "core/automsg.h"

#include <cstdio>
#include <string>

#include "platform/statereset.h"
#include "platform/system.h"

namespace {

u16 g_enabled = 0;
WindowID g_currentScreen = 0;
WindowID g_previousScreen = 0;

// No screen current: the network's events and the keys that are routed by the current screen
// must not reach a screen of an earlier test.
const StateReset kAutoMsgReset(kStateLayerCore, [] {
  g_enabled = 0;
  g_currentScreen = 0;
  g_previousScreen = 0;
});

}  // namespace

u16 AutoMsgIsEnabled() { return g_enabled; }
void AutoMsgSetEnabled(u16 enabled) { g_enabled = enabled; }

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
