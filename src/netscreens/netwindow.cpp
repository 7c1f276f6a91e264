// The network's table for the window system; see netwindow.h.
#include "netscreens/netwindow.h"

#include <cstring>

#include "core/memory.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "netscreens/chat.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netmsgwin.h"
#include "netscreens/tcpipprompt.h"
#include "window/window.h"
#include "window/winnet.h"

namespace {

// Message 576: the network hands over an event and a block that is ours to free.
void HandleEvent(WinHandle root, u16 code, u32 lParam) {
  // The block's handle is the low half of lParam, so 0x00030012 gives handle 0x12. With a handle
  // of 0 the data pointer stays null, which the cases below test before they read.
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  const u8* data = nullptr;
  u32 size = 0;
  // For the return to the lobby and for unknown codes, lParam is not looked up as a memory block.
  if (block != 0 && (code == kNetEventUserListed || code == kNetEventUserRemoved ||
                     code == kNetEventConnectionBroken || code == kNetEventConnectionResult)) {
    MemGetPointerFromID(block, &data);
    size = MemGetSizeofMemoryBlock(block);
  }
  switch (code) {
    case kNetEventUserListed: {
      // A block shorter than an entry is refused rather than read past its end.
      if (data != nullptr && size >= kLobbyEntryBytes) {
        u8 entry[kLobbyEntryBytes];
        // The list is handed a local copy of exactly one entry, and further bytes in the block are
        // ignored.
        std::memcpy(entry, data, sizeof entry);
        u16 position = 0;
        // List 1 is updated with or without a running game. The chat's members are refreshed only
        // when an entry was really added during a game.
        if (LobbyListInsert(1, entry, &position) == kLobbyListAdded && NETIsGameActive()) ChtRefreshMembers();
      }
      MemFreeMemory(&block);
      break;
    }
    case kNetEventUserRemoved: {
      // A removal names its entry by the address at the block's start. A block under 10 bytes
      // removes nothing but is still freed.
      if (data != nullptr && size >= 10) {
        u16 position = 0;
        NetAddress address;
        std::memcpy(address.data(), data, address.size());
        if (LobbyListDelete(1, address, &position) == kLobbyListRemoved && NETIsGameActive()) {
          ChtRefreshMembers();
        }
      }
      MemFreeMemory(&block);
      break;
    }
    case kNetEventReturnToLobby:
      NmwReturnToLobby(root);
      break;
    case kNetEventConnectionBroken:
      // This has to come before the free, since data points into the block.
      if (data != nullptr) NETSendConnectionBroken(data);
      MemFreeMemory(&block);
      break;
    case kNetEventConnectionResult:
      // The block's content is not read here, and the message is shown with fixed arguments.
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

// The table is filled completely before it is installed, so the window system is never handed a
// half-filled one. The TCP/IP prompt is not an entry of it and is installed separately.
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
  // The TCP/IP driver's questions to the connection screen.
  TCPIPInstallPrompt();
}
