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

// Placeholder: the game room, the creation panel and the chat strip as the lobby calls them.
ErrorCode GrmOpenGameRoom() { return 0; }
void GrmShowCreatorControls(u16 /*flag*/) {}
ErrorCode NscCreateGameCreationPanel(WinHandle /*lobby*/) { return 0; }
void NscRegisterGameCreationClasses() {}
ErrorCode ChtCreateChatPanel(WinHandle /*parent*/, u16 /*rows*/) { return 0; }

// Placeholder: registrars of the network screens.
void ChtRegisterClasses() { WinRegisterClass(95, 4, WinBitmapWindowProc); }

// Placeholder: the chat windows.
void ChtCreateChatWindows(WindowID /*screen*/) {}
void ChtPlaceChatPanel(WindowID /*screen*/, u16 /*mode*/) {}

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
std::vector<std::string> NscTakePlaceholderCalls() {
  std::vector<std::string> out;
  out.swap(g_calls);
  return out;
}
