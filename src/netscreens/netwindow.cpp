// The network's table for the window system; see netwindow.h.
#include "netscreens/netwindow.h"

#include <cstring>

#include "core/bytes.h"
#include "core/memory.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "netscreens/pending.h"
#include "window/window.h"
#include "window/winnet.h"

namespace {

// Message 576: the network hands over an event and a block that is ours to free.
void HandleEvent(WinHandle root, u16 code, u32 lParam) {
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  const u8* data = nullptr;
  u32 size = 0;
  if (block != 0 && (code == kNetEventSlotAdded || code == kNetEventSlotRemoved ||
                     code == kNetEventConnectionBroken || code == kNetEventConnectionResult)) {
    MemGetPointerFromID(block, &data);
    size = MemGetSizeofMemoryBlock(block);
  }
  switch (code) {
    case kNetEventSlotAdded: {
      // A block shorter than an entry is refused rather than read past its end.
      if (data != nullptr && size >= sizeof(NetSlotEntry)) {
        NetSlotEntry entry{};
        std::memcpy(entry.data(), data, entry.size());
        u16 position = 0;
        if (NetSlotListAdd(1, &entry, &position) == 4 && NETIsGameActive()) ChtRefreshChatWindow();
      }
      MemFreeMemory(&block);
      break;
    }
    case kNetEventSlotRemoved: {
      if (data != nullptr && size >= 10) {
        u16 position = 0;
        if (NetSlotListRemove(1, ReadLeU32(data), ReadLeU32(data + 4),
                              ReadLeU16(data + 8), &position) == 3 &&
            NETIsGameActive()) {
          ChtRefreshChatWindow();
        }
      }
      MemFreeMemory(&block);
      break;
    }
    case kNetEventReturnToLobby:
      NmwReturnToLobby(6, root);
      break;
    case kNetEventConnectionBroken:
      if (data != nullptr) NETSendConnectionBroken(data);
      MemFreeMemory(&block);
      break;
    case kNetEventConnectionResult:
      NmwShowConnectionResult(1, 4);
      MemFreeMemory(&block);
      break;
    default:
      break;
  }
}

void ToggleChat(WinHandle screen) { ChtToggleChat(screen); }
i16 ApplySendWinMsgs() { return NETApplySendWinMsgs(); }

}  // namespace

void NetInstallWindowTable() {
  WinNetworkTable table;
  table.isStarted = NETIsStarted;
  table.isSessionActive = NETIsSessionActive;
  table.isGameActive = NETIsGameActive;
  table.isForwarding = NETShouldForward;
  table.mapWindowId = NETMapWindowId;
  table.sendWinSendMsg = NETSendWinSendMsg;
  table.addWindowIdMapping = NETAddWindowIdMapping;
  table.removeWindowIdMapping = NETRemoveWindowIdMapping;
  table.applySendWinMsgs = ApplySendWinMsgs;
  table.poll = NETPoll;
  table.suspendPolling = NETSuspendPolling;
  table.handleEvent = HandleEvent;
  table.toggleChat = ToggleChat;
  table.controlState = NscGetControlState;
  WinInstallNetworkTable(&table);
}
