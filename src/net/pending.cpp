// Placeholders of the network-play services; see pending.h for what a neutral answer means here.
#include "net/pending.h"

// Placeholder: the session of the network core; a machine on its own is its own host.
u16 NETIsHost() { return 1; }
void NETCloseSession() {}
void NETReleaseEventHandle() {}

// Placeholder: the TCP/IP and DirectPlay drivers fill no link record yet.
i32 TCPIPSetup(LinkRecord* /*records*/, u32 /*room*/) { return -1; }
i32 DIREPSetup(LinkRecord* /*records*/, u32 /*room*/) { return -1; }

// Placeholder: no server thread and no lobby role to start or stop yet.
u16 NETRoleOpened(u16 /*role*/) { return 0; }
void NETRoleClosed(u16 /*role*/, u16 /*lobbyRolesLeft*/) {}
// Placeholder: nothing waits on the network core's events yet.
void NETSignalClient() {}
void NETSignalServer() {}

// Placeholder: session and polling; no session, nothing to poll.
u16 NETIsSessionActive() { return 0; }
u16 NETIsGameActive() { return 0; }
u16 NETPoll() { return 1; }
u16 NETSuspendPolling(u16 /*flag*/) { return 1; }
void NETWaitSemaphore(u16 /*semaphore*/, WindowID /*wid*/) {}
void NETCoordinateValidCourses(MemHandle /*list*/, u16 /*count*/) {}
void NETSendConnectionBroken(const void* /*block*/) {}
void NETNotifyMediaMessage() {}

// Placeholder: window-message forwarding; never on.
i16 NETApplySendWinMsgs() { return 0; }
u16 NETIsForwardingWinMsgs() { return 0; }
i16 NETSendWinSendMsg(WinHandle /*hwnd*/, WindowMessage /*msg*/, u16 /*wParam*/, u32 /*lParam*/) {
  return 0;
}
void NETAddWindowIdMapping(u16 /*key*/, WinHandle /*hwnd*/) {}
u16 NETMapWindowId(WindowID /*wid*/) { return 0; }
void NETRemoveWindowIdMapping(WinHandle /*hwnd*/) {}

// Placeholder: the shot between machines; the counter lets the tests see that an offline shot
// calls none of these.
namespace {
u32 gShotCalls = 0;
}  // namespace
u16 NETGetSendWinMsgs() { return 0; }
void NETSetSendWinMsgs(u16 /*on*/) { ++gShotCalls; }
u16 NETIsApplyingRemoteShot() { return 0; }
void NETSendSwing(u16 /*result*/, const WorldPos* /*position*/, LieWord /*lie*/) { ++gShotCalls; }
void NETSendSwingAbort(u16 /*result*/) { ++gShotCalls; }
i16 GclWaitForRemoteSwing(WorldPos* /*position*/) {
  ++gShotCalls;
  return 3;
}
u32 NETGetShotCallsForTests() { return gShotCalls; }

void NETSetHost(const NetAddress& /*address*/) {}
void NETPlayerSend(std::span<const u8, 444> /*record*/) {}
u16 NetMatchPlayQuery() { return 0; }

void NETSendEndGame() {}

void NETSendShuffle(const u8* /*holes18*/) {}
void GclWaitForShuffle(u8* /*holes18*/) {}
void GclSetMsgFilterMode(u16 /*mode*/) {}
