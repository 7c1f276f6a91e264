// The network test screen; see netscreen.h.
#include "testscreens/netscreen.h"

#include <cstdio>

#include "core/automsg.h"
#include "core/errors.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/netcore.h"
#include "net/router.h"
#include "netscreens/netmsgwin.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

constexpr u16 kNetScreenClass = 509;  // only one test screen opens in a run
constexpr WindowMessage kMsgStartGame = 1002;
constexpr u32 kStartDelayMs = 100;
constexpr u16 kSemaphoreSwing = 7;

void Log(WinHandle hwnd, u16 code, u32 lParam) {
  std::printf("NETLOG %ld %u %u %u\n", os::ClockMs(),
              static_cast<unsigned>(WinGetWindowIDFromWinHandle(hwnd)), static_cast<unsigned>(code),
              static_cast<unsigned>(lParam));
  std::fflush(stdout);
}

// Window 3990 as the network made it, with every event written down first.
i16 LoggedNetMsgProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) Log(hwnd, wParam, lParam);
  return NscNetMsgWindowProc(hwnd, msg, wParam, lParam);
}

i16 NetScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) {
    Log(hwnd, wParam, lParam);
    return 0;
  }
  if (msg == kMsgStartGame) {
    // The one-machine game's turn: this machine is the only member, so its own request releases.
    NETWaitSemaphore(kSemaphoreSwing, kNetTestScreenId);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

// A game of one machine on the INTERNAL link, hosted here.
ErrorCode StartOneMachineGame() {
  if (NETStartup() != kNetOk) return kErrClosingDown;
  if (const ErrorCode error = GameServerInit(); error != kErrNone) return error;
  NetAddress own{};
  NETGetOwnAddress(&own);
  GameServerAddMember(own);
  NETNoteCurrentPlayer(own);
  if (NETOpenRole(nullptr, kRoleGameServer) != kNetOk || NETOpenRole(nullptr, kRoleGameClient) != kNetOk) {
    return kErrClosingDown;
  }
  GclStart(GameServerAddress());
  GclSetMachineCount(1);
  NETSetGameActive(1);
  return kErrNone;
}

}  // namespace

ErrorCode TstOpenNetScreen() {
  if (const ErrorCode error = StartOneMachineGame(); error != kErrNone) return error;
  if (const ErrorCode error = NscCreateNetMsgWindows(); error != kErrNone) return error;
  WinRegisterClass(kNetMsgClass, 0, &LoggedNetMsgProc);
  WinRegisterClass(kNetScreenClass, 0, &NetScreenProc);
  WinHandle screen = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kNetTestScreenId, kNetScreenClass, kWsEnabled, 0, 0,
                                              640, 480, kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  ScreenSetCurrentID(kNetTestScreenId);
  WinPostDelayedMessage(kStartDelayMs, screen, kMsgStartGame, 0, 0);
  return kErrNone;
}
