#include "core/entry.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/crash.h"
#include "core/errors.h"
#include "core/services.h"
#include "platform/display.h"
#include "core/automsg.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/statereset.h"
#include "platform/system.h"

namespace {

u16 g_noIntro = 0;
u16 g_noSound = 0;

// The window is always full-screen in this program; the style word is kept for the record.
u32 g_fullScreen = 0;
constexpr u32 kStartWindowStyle = 0x90080000;
u32 g_windowStyle = kStartWindowStyle;
u32 g_screenWidth = 0;
u32 g_screenHeight = 0;
u32 g_screenDepth = 0;

u32 g_active = 1;
u32 g_restorePending = 0;

// The switches and the window's words as at the start of a process.
const StateReset kEntryReset(kStateLayerCore, [] {
  g_noIntro = g_noSound = 0;
  g_fullScreen = 0;
  g_windowStyle = kStartWindowStyle;
  g_screenWidth = g_screenHeight = g_screenDepth = 0;
  g_active = 1;
  g_restorePending = 0;
});

// The word stands at `from` and ends there: at the end of the line or at a blank.
bool WordAtIgnoringCase(const std::string& line, size_t from, const char* word) {
  size_t i = from;
  for (const char* w = word; *w; ++w, ++i) {
    if (i >= line.size()) return false;
    if (std::tolower(static_cast<unsigned char>(line[i])) != *w) return false;
  }
  return i == line.size() || line[i] == ' ';
}

}  // namespace

// Every option on the line counts, wherever it stands: a dash after a blank, then the word
// up to the next blank or the end of the line, in any mix of capitals.
void ParseCommandLine() {
  const std::string& line = os::GetCommandLine();
  static constexpr const char* kOptions[] = {"wireplay", "automsg", "nosound", "log"};
  for (size_t pos = 0; pos + 1 < line.size(); ++pos) {
    if (line[pos] != ' ' || line[pos + 1] != '-') continue;
    const size_t rest = pos + 2;
    for (int option = 0; option < 4; ++option) {
      if (!WordAtIgnoringCase(line, rest, kOptions[option])) continue;
      switch (option) {
        case 0: g_noIntro = 1; break;
        case 1: AutoMsgSetEnabled(1); break;
        case 2: SetNoSoundFlag(0, 1); break;
        default: break;  // "log" is accepted and does nothing
      }
      pos = rest + std::strlen(kOptions[option]) - 1;
      break;
    }
  }
}

u16 GetWireplayFlag() { return g_noIntro; }
void SetWireplayFlag(u16 value) { g_noIntro = value; }
u16 GetNoSoundFlag() { return g_noSound; }
void SetNoSoundFlag(u32 condition, u16 value) {
  if (condition == 0) g_noSound = value;
}

void ClearCommandLineFlags() {
  g_noIntro = 0;
  AutoMsgSetEnabled(0);
  g_noSound = 0;
}

void UpdateRegistryKey() {
  if (!reg::KeyExists(kProductKey2) || reg::KeyExists(kProductKey)) return;
  reg::CreateKey(kProductKey);
  for (const char* name : {"Path", "Version"}) {
    std::string value;
    // Failures of the query or the write are not reported, as nothing depends on them.
    if (reg::QueryString(kProductKey2, name, &value)) reg::SetString(kProductKey, name, value);
  }
}

void GcfProbeDirectX(u32* version, u32* platform) { os::ProbePlatform(version, platform); }

u32 IsApplicationActive() { return g_active; }

intptr_t MainWindowProc(unsigned message, uintptr_t wParam, intptr_t /*lParam*/) {
  switch (message) {
    case disp::kMsgActivate:
      g_active = (wParam & 0xFFFF) != 0;
      if (!g_active) {
        g_restorePending = 1;
      } else {
        // Whatever covered the window is gone: everything must be drawn again.
        CoreRepaintScreen();
        g_restorePending = 0;
      }
      return 0;
    default:
      return 0;
  }
}

u32 CreateMainWindow() {
  return disp::CreateMainWindow(kProductTitle, MainWindowProc) ? 1 : 0;
}

void SysPumpMessages() { disp::PumpEvents(); }

int WinMain(u16 (*mainRoutine)()) {
  os::MarkMainThread();
  os::SetWaitPump(SysPumpMessages);

  ParseCommandLine();

  // A second copy ends at once and touches nothing, not even the registry; it says why, or the
  // player is left wondering why nothing came up.
  if (!os::AcquireInstanceLock(kProductTitle)) {
    os::ReportSecondInstance(kProductTitle);
    os::ExitProcess(0);
  }
  os::InstallStopSignals();

  // The start folder is the data folder, read-only to the game: what it writes goes to the
  // player's own folders. Its "cd" folder, when there is one, is the disc.
  if (std::string message; !fs::SetUpPlayerFolders(&message)) {
    os::MessageBox(message.c_str(), kProductTitle);
    os::ExitProcess(1);
  }
  fs::SetUpDrives(fs::MapPath(fs::GetCurrentFolder()).value_or("."));

  if (ErrLoadWarnings() != 0) ErrShowWarning(0, "WARNINGS.TXT");

  UpdateRegistryKey();

  u32 version = 0;
  u32 platform = 0;
  GcfProbeDirectX(&version, &platform);
  if (platform != 1) ErrShowWarning(1);
  if (version == 0) ErrShowWarning(2);
  if (version < 0x500) ErrShowWarning(3);

  g_fullScreen = 1;
  (void)g_fullScreen;
  (void)g_windowStyle;

  g_screenWidth = 640;
  g_screenHeight = 480;
  g_screenDepth = 16;

  if (!CreateMainWindow()) ErrShowWarning(7);

  SysRunGuarded(mainRoutine);
  SysShutdown();
  return 0;
}
