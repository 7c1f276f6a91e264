// The network message windows; see netmsgwin.h.
#include "netscreens/netmsgwin.h"

#include <cstdio>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/textids.h"
#include "core/services.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/lobbyclient.h"
#include "net/logonrecord.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/nettrace.h"
#include "net/router.h"
#include "net/tcpdriver.h"
#include "netscreens/chat.h"
#include "netscreens/connect.h"
#include "netscreens/liveicon.h"
#include "netscreens/lobby.h"
#include "netscreens/netcontrols.h"
#include "platform/statereset.h"
#include "play/gamesound.h"
#include "play/player.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/screenids.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"

namespace {

constexpr WindowID kLiveIcon = kLiveIconId;
constexpr u16 kCmdLiveRefresh = kLiveCmdFrame;
constexpr u16 kKeyEscape = 27;
constexpr u16 kEndReasonResigned = 8;
// A game that is over (ended, or a machine's connection broke) sends this machine back to its
// lobby once the lobby answers the rejoin. When no answer comes (the lobby's server was the
// machine that left, or closed with the game), the game's screens go back by themselves after
// this long, rather than keep the player on a game nobody plays any more.
constexpr u32 kRejoinAnswerMs = 8000;
// The player whose host was lost is told once the connection screen has come (a play screen
// whose flight is still on screen goes a little later): looked for at this period, at most
// kTellHostLostTries times.
constexpr u32 kTellHostLostMs = 250;
constexpr u32 kTellHostLostTries = 120;
constexpr WindowID kLobbyScreen = kLobbyScreenId;
// The same for a player whose game ended because another machine of it was lost: told in the
// lobby it goes back to.
bool OnAGameScreen() {
  switch (ScreenGetCurrentID()) {
    case kPsScreen: case kScdScreen: case kSelScreen: case kGscMatchScreen: case kPoScreen: case kGscCourseSelect:
      return true;
    default: return false;
  }
}

void FreeBlock(u32 lParam) {
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  if (block != 0) MemFreeMemory(&block);
}

// The current screen hears the event as if it had been sent to it.
i16 PassToScreen(WinHandle self, u16 code, u32 lParam) {
  const WindowID screen = ScreenGetCurrentID();
  if (screen != 0 && WinWindowIDExists(screen) != 0) {
    return WinSendMessageToWindowID(screen, kWmNetEvent, code, lParam);
  }
  return WinDefWindowProc(self, kWmNetEvent, code, lParam);
}

// The bytes of a request's block when it holds at least `size`; null otherwise.
u8* BlockBytes(MemHandle block, u32 size) {
  u8* bytes = nullptr;
  if (block == 0 || MemGetSizeofMemoryBlock(block) < size || MemGetPointerFromID(block, &bytes) != 0) return nullptr;
  return bytes;
}

// The NetAddress at the start of a request's block (a lobby to join, a game box clicked).
bool BlockAddress(MemHandle block, NetAddress* out) {
  const u8* bytes = BlockBytes(block, 10);
  if (bytes == nullptr) return false;
  std::memcpy(out->data(), bytes, 10);
  return true;
}

// GOLFLNK.INI [GLOBAL] HostingGame is exactly "YES".
bool Hosting() {
  char value[kIniValueSize] = {};
  return IniGetString("GOLFLNK.INI", "GLOBAL", "HostingGame", value) == 1 && std::strcmp(value, "YES") == 0;
}

// The connection result of a host that could not listen (kind kNmwResultPortTaken, the port),
// or 0 when the open failed for another reason.
MemHandle PortTakenBlock() {
  const u32 port = TcpListenFailedPort();
  if (port == 0) return 0;
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(8, &block, &bytes, MID_TCPIPC, 0) != kErrNone) return 0;
  const u32 kind = kNmwResultPortTaken;
  std::memcpy(bytes, &kind, 4);
  std::memcpy(bytes + 4, &port, 4);
  return block;
}

u16 OpenLobbyClient() {
  const LinkRecord* link = NETGetLinkRecord(NETGetCurrentLink());
  return link != nullptr ? NETOpenRole(link, kRoleLobbyClient) : static_cast<u16>(kNetFailed);
}

// This machine's host went away (its program ended, or its machine is gone): whatever this
// machine was doing on the host's lobby or game cannot go on. The game ends here (its waits end
// with the game client), the current screen gives way to the connection screen (the play screen
// quits its round on the way, as when the session closes), and the player is told there.
void HostLost(WinHandle self) {
  NETDebugPrint("%s : the host is lost: back to the connection screen\n", "netmsgwin");
  WinRemoveDelayedMessagesParam(self, kWmNetEvent, kNetEventLeftBehind);
  NETSetSendWinMsgs(0);
  NETApplySendWinMsgs();
  if (NETIsRoleRunning(kRoleGameClient)) NETCloseRole(kRoleGameClient);
  if (NETIsRoleRunning(kRoleGameServer)) GameServerClose();
  NscSetControlState(kNscControlsOn);
  const WindowID screen = ScreenGetCurrentID();
  if (screen == kPsScreen && WinWindowIDExists(kPsScreen) != 0) {
    WinSendMessageToWindowID(kPsScreen, kWmNetEvent, kNetEventSessionClosed, 0);
  } else if (screen != kConnectionScreenId) {
    NmwCloseEditBox();
    WinCloseMessageDialog();
    if (const ErrorCode error = CnxCreateConnectionScreen(); error != kErrNone) ErrFatalError(error);
    CnxShowConnectionScreen();
    CnxCloseNetworkSession();
    if (screen != 0 && WinWindowIDExists(screen) != 0) {
      WinHandle old = WinGetWinHandleFromWindowID(screen);
      WinDestroyWindow(&old);
    }
  } else {
    CnxCloseNetworkSession();
  }
  WinRemoveDelayedMessagesParam(self, kWmNetEvent, kNetEventTellHostLost);
  WinPostDelayedMessage(0, self, kWmNetEvent, kNetEventTellHostLost, 0);
  WinRepaintAll();
}

// A host's lobby server runs whenever its lobby client does: its own hail logs this machine on
// over the INTERNAL link, and the joiners' hails are answered the same way. Without it the first
// machine on a network could never log on, nor a host back from a game take the next joiner.
void OpenHostsLobbyServer() {
  if (!Hosting() || NETIsRoleRunning(kRoleLobbyServer) != 0) return;
  const LinkRecord* link = NETGetLinkRecord(NETGetCurrentLink());
  if (link != nullptr) NETOpenRole(link, kRoleLobbyServer);
}

// ---- 3990: the network's events ----------------------------------------------------------------

i16 Event(WinHandle self, u16 code, u32 lParam) {
  switch (code) {
    case kNetEventText:
      ChtShowReceivedBlock(static_cast<MemHandle>(lParam & 0xFFFF));
      FreeBlock(lParam);
      return 0;
    case kNetEventNothing:
      return 0;
    case kNetEventKeepAlive:
      NscSetLiveDeadline(lParam);
      if (WinWindowIDExists(kLiveIcon) != 0) {
        WinSendMessageToWindowID(kLiveIcon, kWmCommand, kCmdLiveRefresh, 0);
      }
      return 0;
    case kNetEventTurnElsewhere:
      NscSetControlState(kNscTurnElsewhere);
      return 0;
    case kNetEventTurnHere:
      NscSetControlState(kNscControlsOn);
      return 0;
    case kNetEventResigned:
      NmwEndNetworkGame(kEndReasonResigned, static_cast<MemHandle>(lParam & 0xFFFF));
      FreeBlock(lParam);
      return 0;
    case kNetEventConceded: {
      // The screen's answer may open a box: no network traffic meanwhile.
      NETSuspendPolling(1);
      const i16 answer = PassToScreen(self, code, lParam);
      NETSuspendPolling(0);
      return answer;
    }
    case kNetEventGameOver:
      if (GclTakeMemberLost() != 0) {
        // A machine of the game was lost: the player hears why, once back in the lobby.
        WinRemoveDelayedMessagesParam(self, kWmNetEvent, kNetEventTellPlayerLeft);
        WinPostDelayedMessage(kTellHostLostMs, self, kWmNetEvent, kNetEventTellPlayerLeft, 0);
      }
      NETSetSendWinMsgs(0);
      NETApplySendWinMsgs();
      NETSetExtAddrMatches(0);
      OpenLobbyClient();
      // A host's lobby server closed when its game started: its lobby is served again, so that
      // its own lobby client logs on there and lists it, and the next joiner's hail is answered.
      OpenHostsLobbyServer();
      if (NETIsRoleRunning(kRoleGameClient)) NETCloseRole(kRoleGameClient);
      if (NETIsRoleRunning(kRoleGameServer)) GameServerClose();
      NscSetControlState(kNscControlsOn);
      // A joiner asks its host's lobby to take it back. A host serving its lobby again logs on
      // there by its own hail, whose answer takes it back (a join of its own would be its
      // leaving that lobby, which closes it).
      if (NETIsRoleRunning(kRoleLobbyServer) == 0) NmwRejoinLobby();
      WinRemoveDelayedMessagesParam(self, kWmNetEvent, kNetEventLeftBehind);
      WinPostDelayedMessage(kRejoinAnswerMs, self, kWmNetEvent, kNetEventLeftBehind, 0);
      return 0;
    case kNetEventHostLost:
      HostLost(self);
      return 0;
    case kNetEventTellHostLost:
      // The server is gone (the way back to the connection screen is its button's).
      if (ScreenGetCurrentID() == kConnectionScreenId || lParam >= kTellHostLostTries) {
        NmwShowConnectionResult(1, 4);
      } else {
        WinPostDelayedMessage(kTellHostLostMs, self, kWmNetEvent, kNetEventTellHostLost, lParam + 1);
      }
      return 0;
    case kNetEventTellPlayerLeft:
      if (ScreenGetCurrentID() == kLobbyScreen || lParam >= kTellHostLostTries) {
        NmwCloseEditBox();
        WinCreateMessageDialog(WinGetCurrentScreenWindow(), 4, WinGetTextFromID(kTxtPlayerLeft));
        NscLogMessage(kTxtPlayerLeft);
      } else {
        WinPostDelayedMessage(kTellHostLostMs, self, kWmNetEvent, kNetEventTellPlayerLeft, lParam + 1);
      }
      return 0;
    case kNetEventLeftBehind:
      if (NETIsGameActive() == 0 && OnAGameScreen()) {
        NETDebugPrint("%s : no answer from the lobby: back to it\n", "netmsgwin");
        return PassToScreen(self, kNetEventReturnToLobby, 0);
      }
      return 0;
    default:
      return PassToScreen(self, code, lParam);
  }
}

// ---- 3992: the screens' requests ---------------------------------------------------------------

i16 Request(u16 code, u32 lParam) {
  NscLogRequest(code);
  const MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  switch (code) {
    case kNetRequestText:
      if (u8* text = BlockBytes(block, kLobbyMessageSize)) SendMessageToList(text);
      FreeBlock(lParam);
      break;
    case kNetRequestOpenLobbyClient:
      if (OpenLobbyClient() != kNetOk) {
        if (WinWindowIDExists(kNetMsgWindow) != 0) {
          // A host whose listen port another program holds is told so (a result block).
          WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kNetMsgWindow), kWmNetEvent, kNetEventConnectionResult, PortTakenBlock());
        }
      } else {
        OpenHostsLobbyServer();
      }
      break;
    case kNetRequestGiveUp:
      // A connection attempt given up (time-out, cancel, the player's way back): its session
      // goes, or the next Connect would find it open and do nothing.
      // (Never under a running game: its dialogue buttons post 10 too.)
      if (NETIsGameActive() == 0 && (NETIsSessionActive() != 0 || NETIsRoleRunning(kRoleLobbyClient) != 0)) {
        NETCloseSession();
      }
      break;
    case kNetRequestDialogue:
      break;
    case kNetRequestStartGame:
      // The game room's start request: its block is a LobbyStartRequest, freed by the sender.
      if (block != 0) SendGameStartRequest(block);
      break;
    case kNetRequestCommence:
      NETDebugPrint("%s : NET_MSG_COMMENCE_GAME\n", "netmsgwin");
      NETSemaphoreOverride();
      break;
    case kNetRequestJoinLobby: {
      NetAddress lobby{};
      if (BlockAddress(block, &lobby)) sendjoinlobby(lobby);
      FreeBlock(lParam);
      break;
    }
    case kNetRequestCreateLobby:
      // A 32-byte name and 5 bytes of lobby data.
      if (const u8* request = BlockBytes(block, 37)) sendcreatelobby(request);
      FreeBlock(lParam);
      break;
    case kNetRequestWrongWindow:
      NETDebugPrint("%s : %d : NET_MSG_CONNECTION_NOTMADE wrong window\n", "netmsgwin", __LINE__);
      break;
    case kNetRequestMemberIn:
    case kNetRequestMemberOut:
      FreeBlock(lParam);
      break;
    case kNetRequestKeepAlive:
      if (NETIsGameActive() != 0) {
        GclSendKeepAlive();
      } else {
        SendKeepAlive();
      }
      break;
    case kNetRequestResign:
      GclSendPlayerResignation();
      break;
    case kNetRequestGameNotice: {
      NetAddress lobby{};
      if (BlockAddress(block, &lobby)) SendLobbyNotice(lobby);
      FreeBlock(lParam);
      break;
    }
    case kNetRequestConcede:
    case kNetRequestConcede32:
      GclSendPlayerConceding(code);
      break;
    default:
      NETDebugPrint("%s : UNKNOWN Network Msg 0x%x\n", "netmsgwin", code);
      break;
  }
  return 0;
}

}  // namespace

i16 NscNetMsgWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) return Event(hwnd, wParam, lParam);
  if (msg == kWmEnable || msg == kWmShow) return 0;
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

i16 NscNetRequestWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) return Request(wParam, lParam);
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- results in front of the player ------------------------------------------------------------

namespace {

u32 g_noticeKind = 0;
const StateReset kNoticeReset(kStateLayerScreens, [] { g_noticeKind = 0; });

void PostRequest(u16 code, u32 lParam) {
  if (WinWindowIDExists(kNetRequestWindow) == 0) return;
  WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kNetRequestWindow), kWmNetEvent, code, lParam);
}

// A button of a network dialogue gives back the children of the screen the dialogue stands on:
// the screen under it when it was opened (a network event may have made another one current
// since), and nothing when that screen went with the dialogue.
void RestoreDialogueScreen(WinHandle button) {
  const WinHandle frame = WinGetParent(button);
  if (WinDialogueRestoresScreen(frame) != 0) {
    WinRestoreChildWindows(WinGetSavedScreen());
  } else if (WinIsValidHandle(frame) != 0) {
    WinHandle gone = frame;
    WinDestroyWindow(&gone);
  }
}

}  // namespace

void NmwRegisterClasses() {
  WinRegisterClass(kNmwContinueClass, 4, &NmwContinueButtonProc);
  WinRegisterClass(kNmwReconnectClass, 4, &NmwReconnectButtonProc);
}

i16 NmwContinueButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinPushButtonProc(hwnd, msg, wParam, lParam);
  RestoreDialogueScreen(hwnd);
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  PostRequest(kNetRequestDialogue, 0);
  WinRepaintAll();
  return 0;
}

i16 NmwReconnectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinHandle old = WinGetCurrentScreenWindow();
  const WindowID oldId = WinGetWindowIDFromWinHandle(old);
  RestoreDialogueScreen(hwnd);
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  PostRequest(kNetRequestGiveUp, 0);
  if (const ErrorCode error = CnxCreateConnectionScreen(); error != kErrNone) ErrFatalError(error);
  CnxShowConnectionScreen();
  CnxCloseNetworkSession();
  // The connection screen itself may have been the current one (it was made anew).
  if (oldId != kConnectionScreenId && WinWindowIDExists(oldId) != 0) {
    old = WinGetWinHandleFromWindowID(oldId);
    WinDestroyWindow(&old);
  }
  WinRepaintAll();
  return 0;
}

NmwConnectionResult NmwConnectionResultFor(u32 kind, u32 code) {
  if (kind == 0) return {code == 216 ? kTxtConnectRefused : kTxtConnectFailed, 4, 0};
  if (kind == kNmwResultPortTaken) return {kTxtPortTaken, 4, 0};
  if (code == 1) return {kTxtConnectDone, 4, 0};
  // The server is gone whatever the player answers: the one button is an OK that takes him back
  // to the connection screen (a Cancel offered nothing to cancel).
  if (code == 4) return {kTxtServerGone, 4, kNmwReconnectClass};
  return {kTxtConnectTimedOut, 4, 0};
}

void NmwCloseEditBox() {
  u16 edited = kGadNoEditWindow;
  if (GadGetEditState(&edited) == 0 || edited == kGadNoEditWindow || WinIsValidHandle(edited) == 0) return;
  NETSuspendPolling(1);
  WinSendMessage(edited, kWmChar, kKeyEscape, 0);
  NETSuspendPolling(0);
}

void NmwShowConnectionResult(u32 kind, u32 code) {
  NmwCloseEditBox();
  const NmwConnectionResult result = NmwConnectionResultFor(kind, code);
  char text[512];
  if (kind == kNmwResultPortTaken) {
    std::snprintf(text, sizeof text, WinGetTextFromID(result.text), static_cast<unsigned>(code));
  } else {
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(result.text));
  }
  WinCreateMessageDialog(WinGetCurrentScreenWindow(), result.mode, text, result.buttonClass);
  NscLogMessage(result.text);
}

i32 NmwReturnToLobby(WinHandle window) {
  if (const ErrorCode error = NscCreateLobbyScreen(); error != kErrNone) ErrFatalError(error);
  NscShowLobbyScreen();
  WinSetDialogueFrameStyle(1);
  GamStartMusic(0);
  if (window != 0 && WinIsValidHandle(window) != 0 && window != kWinRootHandle) {
    WinSendMessage(window, kWmDestroy, 0, 0);
  }
  CoreServiceSound();
  PlrResetAll();
  return 0;
}

void NmwShowNetworkNotice(u32 kind) {
  char text[512];
  std::snprintf(text, sizeof text, "%s", WinGetTextFromID(kind == 3 ? kTxtWaitForHost : kTxtWaitForPlayers));
  WinCreateMessageDialog(WinGetCurrentScreenWindow(), 5, text);
  g_noticeKind = kind;
}

// The notice does not hold the network: a network event may have replaced the screen it stood
// on meanwhile, which took the notice with it.
void NmwCloseNetworkNotice() { WinCloseMessageDialog(); }

void NmwRejoinLobby() {
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (const ErrorCode error = MemAllocateMemory(10, &block, &bytes, MID_LOADDRV, 0); error != kErrNone) {
    ErrFatalError(error);
  }
  NetAddress lobby{};
  if (NETGetLobbyAddress(&lobby) != 0) {
    if (const NetAddress* own = NETGetLobbyClientRecord()) lobby = *own;
  }
  std::memcpy(bytes, lobby.data(), lobby.size());
  if (WinWindowIDExists(kNetRequestWindow) == 0) {
    MemFreeMemory(&block);
    return;
  }
  PostRequest(kNetRequestJoinLobby, block);
}

void NmwEndNetworkGame(u16 /*reason*/, MemHandle /*block*/) {
  NETSuspendPolling(1);
  if (NETIsGameServer() != 0) {
    NETSendEndGame();
    const WindowID screen = ScreenGetCurrentID();
    if (screen != 0 && WinWindowIDExists(screen) != 0) WinSendMessageToWindowID(screen, kWmDisable, 0, 0);
  }
  NETSuspendPolling(0);
}

ErrorCode NscCreateNetMsgWindows() {
  if (WinWindowIDExists(kNetMsgWindow) != 0) return kErrNone;
  WinRegisterClass(kNetMsgClass, 0, &NscNetMsgWindowProc);
  WinRegisterClass(kNetRequestClass, 0, &NscNetRequestWindowProc);
  WinHandle hwnd = 0;
  if (const ErrorCode e = WinCreateWindow(&hwnd, kNetMsgWindow, kNetMsgClass, kWsHidden, 0, 0, 1, 1,
                                          kWinRootHandle, 0);
      e != kErrNone) {
    return e;
  }
  hwnd = 0;
  return WinCreateWindow(&hwnd, kNetRequestWindow, kNetRequestClass, kWsHidden, 0, 0, 1, 1,
                         kWinRootHandle, 0);
}
