// Placeholders of the network-screen services; see pending.h for what a neutral answer means
// here.
#include "netscreens/pending.h"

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
i32 NscGetControlState() { return 3; }
ErrorCode NscCreateLobbyScreen() { return 0; }
void NscShowLobbyScreen() {}

// Placeholder: registrars of the network screens.
void CnxRegisterClasses() {}
void NscRegisterLobbyClasses() {}
void ChtRegisterClasses() { WinRegisterClass(95, 4, WinBitmapWindowProc); }
