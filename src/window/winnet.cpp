// The network's table as the window system holds it; see winnet.h.
#include "window/winnet.h"

#include "core/memory.h"
#include "platform/statereset.h"

namespace {

u16 NoFlag() { return 0; }
u16 NoWindowId(WindowID) { return 0; }
i16 NoSend(WinHandle, WindowMessage, u16, u32) { return 0; }
void NoMapping(u16, WinHandle) {}
void NoUnmapping(WinHandle) {}
i16 NoApply() { return 0; }
u16 NoSuspend(u16) { return 0; }
void FreeEvent(WinHandle, u16 code, u32 lParam) {
  // The events that carry a block leave it to the handler to free; with no network nobody
  // reads it.
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  if (block != 0 && (code == kNetEventUserListed || code == kNetEventUserRemoved ||
                     code == kNetEventConnectionBroken || code == kNetEventConnectionResult)) {
    MemFreeMemory(&block);
  }
}
void NoChat(WinHandle) {}
i32 NoControlState() { return 3; }  // the controls enabled, as at start

constexpr WinNetworkTable kNoNetwork{NoFlag,      NoFlag,    NoFlag, NoFlag,    NoWindowId,
                                     NoSend,      NoMapping, NoUnmapping, NoApply, NoFlag,
                                     NoSuspend,   FreeEvent, NoChat, NoControlState};

// The module's state: one struct, which the tests' one reset makes fresh.
struct WinNetState {
  WinNetworkTable table = kNoNetwork;
};
WinNetState gWinNet;

template <typename F>
void Take(F* into, F from, F neutral) {
  *into = from != nullptr ? from : neutral;
}

}  // namespace

void WinInstallNetworkTable(const WinNetworkTable* table) {
  gWinNet.table = kNoNetwork;
  if (table == nullptr) return;
  Take(&gWinNet.table.isStarted, table->isStarted, kNoNetwork.isStarted);
  Take(&gWinNet.table.isSessionActive, table->isSessionActive, kNoNetwork.isSessionActive);
  Take(&gWinNet.table.isGameActive, table->isGameActive, kNoNetwork.isGameActive);
  Take(&gWinNet.table.isForwarding, table->isForwarding, kNoNetwork.isForwarding);
  Take(&gWinNet.table.mapWindowId, table->mapWindowId, kNoNetwork.mapWindowId);
  Take(&gWinNet.table.sendWinSendMsg, table->sendWinSendMsg, kNoNetwork.sendWinSendMsg);
  Take(&gWinNet.table.addWindowIdMapping, table->addWindowIdMapping, kNoNetwork.addWindowIdMapping);
  Take(&gWinNet.table.removeWindowIdMapping, table->removeWindowIdMapping, kNoNetwork.removeWindowIdMapping);
  Take(&gWinNet.table.applySendWinMsgs, table->applySendWinMsgs, kNoNetwork.applySendWinMsgs);
  Take(&gWinNet.table.poll, table->poll, kNoNetwork.poll);
  Take(&gWinNet.table.suspendPolling, table->suspendPolling, kNoNetwork.suspendPolling);
  Take(&gWinNet.table.handleEvent, table->handleEvent, kNoNetwork.handleEvent);
  Take(&gWinNet.table.toggleChat, table->toggleChat, kNoNetwork.toggleChat);
  Take(&gWinNet.table.controlState, table->controlState, kNoNetwork.controlState);
}

const WinNetworkTable& WinNetwork() { return gWinNet.table; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kWinNetReset(kStateLayerWindow, [] { gWinNet = WinNetState{}; });
