// Placeholders of the network-screen services; see pending.h for what a neutral answer means
// here.
#include "netscreens/pending.h"
#include "netscreens/netmsgwin.h"

#include "core/automsg.h"
#include "core/errors.h"
#include "platform/statereset.h"
#include "window/winclasses.h"
#include "window/window.h"

// Placeholder: chat; no network game.
i32 ChtToggleChat(WinHandle /*currentScreen*/) { return 0; }
i16 ChtRefreshChatWindow() { return 0; }
u16 ChtIsChatVisible() { return 0; }
void ChtCloseChatPanel() {}

// Placeholder: slot lists; nothing is stored, so nothing can be found.
u32 NetSlotListAdd(u16 /*list*/, const NetSlotEntry* /*entry*/, u16* /*position*/) { return 2; }
u32 NetSlotListRemove(u16 /*list*/, u32 /*key0*/, u32 /*key1*/, u16 /*key2*/, u16* /*position*/) {
  return 4;
}

// Placeholder: network results on screen.
i32 NmwReturnToLobby(u16 /*code*/, WinHandle /*hwnd*/) { return 0; }
void NmwShowConnectionResult(u32 /*kind*/, u32 /*code*/) {}
ErrorCode NscCreateLobbyScreen() { return 0; }
void NscShowLobbyScreen() {}

// Placeholder: registrars of the network screens.
void CnxRegisterClasses() {}
void NscRegisterLobbyClasses() {}
void ChtRegisterClasses() { WinRegisterClass(95, 4, WinBitmapWindowProc); }

// Placeholder: the connection screen's top window only; the live icon and chat windows.
ErrorCode CnxCreateConnectionScreen() {
  WinHandle hwnd = 0;
  if (WinWindowIDExists(1100)) {
    hwnd = WinGetWinHandleFromWindowID(1100);
    WinDestroyWindow(&hwnd);
  }
  return WinCreateWindow(&hwnd, 1100, 1, kWsHidden, 0, 0, 640, 480, kWinRootHandle, 4);
}
ErrorCode CnxShowConnectionScreen() {
  if (const ErrorCode error = NscCreateNetMsgWindows(); error != kErrNone) return error;
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && current != 1100 && WinWindowIDExists(current)) {
    WinSendMessageToWindowID(current, kWmDisable, 0, 0);
    WinSendMessageToWindowID(current, kWmHide, 0, 0);
  }
  WinSendMessageToWindowID(1100, kWmEnable, 1, 0);
  WinSendMessageToWindowID(1100, kWmShow, 1, 0);
  ScreenSetCurrentID(1100);
  return kErrNone;
}
void NscMoveLiveIcon(WindowID /*screen*/) {}
void ChtCreateChatWindows(WindowID /*screen*/) {}
void ChtPlaceChatPanel(WindowID /*screen*/, u16 /*mode*/) {}
void CnxCloseNetworkSession() {}

// Placeholder: the calls of the network message windows into screens and a lobby not built yet.
namespace {
std::vector<std::string> g_calls;
const StateReset kStateReset(kStateLayerScreens, [] { g_calls.clear(); });
i32 Note(const char* name) {
  g_calls.emplace_back(name);
  return 0;
}
}  // namespace
void ChtShowReceivedMessage(MemHandle /*block*/) { Note("ChtShowReceivedMessage"); }
void NscSetLiveDeadline(u32 /*ms*/) { Note("NscSetLiveDeadline"); }
void NmwEndNetworkGame(u16 /*reason*/, MemHandle /*block*/) { Note("NmwEndNetworkGame"); }
void NmwRejoinLobby() { Note("NmwRejoinLobby"); }
std::vector<std::string> NscTakePlaceholderCalls() {
  std::vector<std::string> out;
  out.swap(g_calls);
  return out;
}
