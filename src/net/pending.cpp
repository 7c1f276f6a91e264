// Placeholders of the network-play services; see pending.h for what a neutral answer means here.
#include "net/pending.h"


// Placeholder: the DirectPlay driver fills no link record yet.
i32 DIREPSetup(LinkRecord* /*records*/, u32 /*room*/) { return -1; }

// Placeholder: the game server's address until the game client holds it.
namespace {
const NetAddress gNoGameServer{};
}  // namespace
const NetAddress* NETGetGameServerAddress() { return &gNoGameServer; }

// Placeholder: the servers' and clients' dispatchers find nothing to do; nothing to start.
u16 LobbyServerDispatch() { return 18; }
u16 GameServer() { return 18; }
u16 GameClient() { return 18; }
void GclCheckConnection(u16 /*idle*/) {}
void GclReplayWinMsg() {}
u16 LobbyServerInit() { return 0; }
void LobbyServerDeInit() {}
void NETFreeSessionTrees() {}

// Placeholder: session and polling; no session, nothing to poll.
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

// Placeholder: the shot between machines; the counter lets the tests see that an offline shot
// calls none of these.
namespace {
u32 gShotCalls = 0;
}  // namespace
u16 NETGetSendWinMsgs() { return 0; }
void NETSetSendWinMsgs(u16 /*on*/) { ++gShotCalls; }
void NETSendSwing(u16 /*result*/, const WorldPos* /*position*/, LieWord /*lie*/) { ++gShotCalls; }
void NETSendSwingAbort(u16 /*result*/) { ++gShotCalls; }
i16 GclWaitForRemoteSwing(WorldPos* /*position*/) {
  ++gShotCalls;
  return 3;
}
u32 NETGetShotCallsForTests() { return gShotCalls; }

void NETPlayerSend(std::span<const u8, 444> /*record*/) {}
u16 NetMatchPlayQuery() { return 0; }

void NETSendEndGame() {}

void NETSendShuffle(const u8* /*holes18*/) {}
void GclWaitForShuffle(u8* /*holes18*/) {}
void GclSetMsgFilterMode(u16 /*mode*/) {}
