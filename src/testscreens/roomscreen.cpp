// The network game's test screens; see roomscreen.h.
#include "testscreens/roomscreen.h"

#include <cstdio>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "net/logonrecord.h"
#include "net/netcore.h"
#include "net/router.h"
#include "netscreens/addrlist.h"
#include "netscreens/chat.h"
#include "netscreens/gamecreate.h"
#include "netscreens/gameroom.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netmsgwin.h"
#include "netscreens/netnames.h"
#include "screens/playscreen.h"
#include "testscreens/playdemo.h"
#include "window/gadget.h"
#include "window/winclassids.h"
#include "window/wingeom.h"
#include "window/slider.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/window.h"

namespace {

constexpr WindowID kLobby = 1107;
const NetAddress kHost = NetAddrMake(1, 0x0A000001, 3, 0);

// Builds a 60 byte list entry by hand: the address in the first 10 bytes, the name in the 32 from
// offset 14 (cut to 31 characters), the flags at kGrmFlagsAt, the rest zero. Table 1 takes the
// game's members, table 0 the people in the lobby.
void Entry(u16 table, const NetAddress& address, const char* name, u32 flags = 0) {
  u8 entry[60] = {};
  std::memcpy(entry, address.data(), 10);
  std::snprintf(reinterpret_cast<char*>(entry + 14), 32, "%s", name);
  std::memcpy(entry + kGrmFlagsAt, &flags, 4);
  u16 position = 0;
  LobbyListInsert(table, entry, &position);
}

// Sets the logged-on state directly instead of going through a logon. The server's address shares
// the host's second number but ends in 4, 1 where the host's ends in 3, 0, so the two stay
// distinct. Call it before building a screen.
ErrorCode BeTheHost() {
  NETSetOwnAddress(kHost);
  NETSetLoggedOn(1);
  NETSetLogonExtAddress(kHost);
  NETGetLogonRecord()->serverAddr = NetAddrMake(1, 0x0A000001, 4, 1);
  return NscCreateNetMsgWindows();
}

// Makes the window that the panels are created in, with 40 child slots, and makes it the current
// screen before the chat panel is added. On an error the caller gets the code and what was already
// created stays.
ErrorCode LobbyStandIn(WinHandle* lobby) {
  if (const ErrorCode e = WinCreateWindow(lobby, kLobby, kWcPicture, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 40);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(*lobby, 0, "GAMEROOM.TGA", 0); e != kErrNone) return e;
  ScreenSetCurrentID(kLobby);
  return ChtCreateChatPanel(*lobby, kChtStripRows);
}

// Fills table 1 directly, where ListMember goes through the room's queue: the play screen's chat
// is shown without a game room. Jock has no flags, so he is listed but not connected.
void Members() {
  Entry(1, kHost, "Hamish", kGrmCreator | kGrmConnected | kGrmChosen);
  Entry(1, NetAddrMake(1, 0x0A000002, 3, 0), "Isobel", kGrmConnected);
  Entry(1, NetAddrMake(1, 0x0A000003, 3, 0), "Jock", 0);
}

// A member as the lobby server lists him to the room, applied at the room's next tick.
void ListMember(const NetAddress& address, const char* name) {
  // Address and name lie where Entry puts them, and the rest starts as zero. The queued record
  // takes effect when the queue is drained, so callers follow with GrmDrainMemberQueue.
  GrmRecord record{};
  std::memcpy(record.data(), address.data(), 10);
  std::snprintf(reinterpret_cast<char*>(record.data() + 14), 32, "%s", name);
  GrmCheckNewMember(&record);
  NetQPushRecord(0, record.data());
}

}  // namespace

ErrorCode TstOpenGameCreateScreen() {
  if (const ErrorCode e = BeTheHost(); e != kErrNone) return e;
  WinHandle lobby = 0;
  if (const ErrorCode e = LobbyStandIn(&lobby); e != kErrNone) return e;
  if (const ErrorCode e = NscCreateGameCreationPanel(lobby); e != kErrNone) return e;
  WinRepaintAll();
  return kErrNone;
}

// The lobby's people are put in table 0 before the room opens, and the members come afterwards
// through the queue.
ErrorCode TstOpenGameRoomScreen() {
  if (const ErrorCode e = BeTheHost(); e != kErrNone) return e;
  WinHandle lobby = 0;
  if (const ErrorCode e = LobbyStandIn(&lobby); e != kErrNone) return e;
  for (const char* name : {"Alasdair", "Bridget", "Callum", "Hamish"}) {
    // The first letter makes the address unique: Alasdair's 'A' is 0x41, giving 0x0C000041. Two
    // names with the same initial would share an address.
    Entry(0, NetAddrMake(1, 0x0C000000u + static_cast<u8>(name[0]), 3, 0), name);
  }
  if (const ErrorCode e = GrmOpenGameRoom(); e != kErrNone) return e;
  GrmShowCreatorControls(1);
  // The members arrive as the lobby server lists them, and are applied at the room's next tick.
  for (const char* name : {"Hamish", "Isobel", "Jock"}) {
    // Hamish gets the number in kHost, this machine's own address; the others add their initial,
    // so Isobel is 0x0A000049 and Jock 0x0A00004A. Members uses other numbers for these two.
    ListMember(NetAddrMake(1, std::strcmp(name, "Hamish") == 0 ? 0x0A000001 : 0x0A000000u + static_cast<u8>(name[0]), 3, 0), name);
  }
  // Drained at once so that Isobel is in the list before the next call marks her connected by her
  // address. Jock stays unconnected, as the chat line below says.
  GrmDrainMemberQueue(1);
  GrmSetMemberConnected(NetAddrMake(1, 0x0A000000u + 'I', 3, 0), 1);
  GrmShowMemberList();
  ChtShowReceivedLine(NetAddrMake(1, 0x0A000000u + 'I', 3, 0), "Shall we play the Demo Links?", "Isobel");
  ChtShowReceivedLine(kHost, "Aye, once Jock is connected we start.", "Hamish");
  WinRepaintAll();
  return kErrNone;
}

// The same room at Isobel's machine, a joiner: no choose control, no Start, but her note of what
// the room waits for; her own line is marked connected once the creator's validation arrives
// (after 1 s).
ErrorCode TstOpenGameRoomJoinerScreen() {
  // BeTheHost does not fit here: this machine's own address is Isobel's, while the logon and
  // server addresses stay the host's.
  const NetAddress isobel = NetAddrMake(1, 0x0A000000u + 'I', 3, 0);
  NETSetOwnAddress(isobel);
  NETSetLoggedOn(1);
  NETSetLogonExtAddress(kHost);
  NETGetLogonRecord()->serverAddr = NetAddrMake(1, 0x0A000001, 4, 1);
  if (const ErrorCode e = NscCreateNetMsgWindows(); e != kErrNone) return e;
  WinHandle lobby = 0;
  if (const ErrorCode e = LobbyStandIn(&lobby); e != kErrNone) return e;
  for (const char* name : {"Alasdair", "Bridget"}) {
    Entry(0, NetAddrMake(1, 0x0C000000u + static_cast<u8>(name[0]), 3, 0), name);
  }
  if (const ErrorCode e = GrmOpenGameRoom(); e != kErrNone) return e;
  for (const char* name : {"Hamish", "Isobel"}) {
    ListMember(name[0] == 'H' ? kHost : isobel, name);
  }
  GrmDrainMemberQueue(1);
  MemHandle block = 0;
  u8* bytes = nullptr;
  // If the allocation fails the room still opens, only without the validation. The host's address
  // goes at offset 128, where the chat message in TstOpenChatPlayScreen carries its sender. The
  // block is not freed here, as its handle travels with the message.
  if (MemAllocateMemory(172, &block, &bytes, MID_NETLIST, 0) == kErrNone) {
    std::memset(bytes, 0, 172);
    std::memcpy(bytes + 128, kHost.data(), 10);
    WinPostDelayedMessage(1000, WinGetWinHandleFromWindowID(kGrmScreen), kWmNetEvent, kNetEventValidateAddress, block);
  }
  ChtShowReceivedLine(kHost, "Welcome, Isobel.", "Hamish");
  WinRepaintAll();
  return kErrNone;
}

// Opens the host's room, then posts the start of the game at 300 ms and the list of players at 400
// ms, so that the start is due first.
ErrorCode TstOpenGameStartScreen() {
  if (const ErrorCode e = TstOpenGameRoomScreen(); e != kErrNone) return e;
  WinPostDelayedMessage(300, WinGetWinHandleFromWindowID(kGrmScreen), kWmNetEvent, kNetEventGameStart, 0);
  for (const char* name : {"Hamish", "Isobel"}) {
    MemHandle block = 0;
    u8* bytes = nullptr;
    if (MemAllocateMemory(60, &block, &bytes, MID_NETLIST, 0) != kErrNone) continue;
    std::memset(bytes, 0, 60);
    // 'H' is replaced by 1 to give the host's 0x0A000001, and Isobel keeps 0x0A000049, so both
    // match the members already in the room. Jock, who was not marked connected, is not sent.
    const NetAddress a = NetAddrMake(1, 0x0A000000u + static_cast<u8>(name[0] == 'H' ? 1 : name[0]), 3, 0);
    std::memcpy(bytes, a.data(), 10);
    std::snprintf(reinterpret_cast<char*>(bytes + 14), 32, "%s", name);
    WinPostDelayedMessage(400, WinGetWinHandleFromWindowID(kGrmScreen), kWmNetEvent, kNetEventUserListed, block);
  }
  return kErrNone;
}

// The play screen must exist before the chat windows, which are created on it, and the members are
// listed and the game marked active before the chat starts.
ErrorCode TstOpenChatPlayScreen() {
  if (const ErrorCode e = BeTheHost(); e != kErrNone) return e;
  if (const ErrorCode e = TstOpenPlayScreen(); e != kErrNone) return e;
  Members();
  NETSetGameActive(1);
  ChtStartGameChat();
  if (const ErrorCode e = ChtCreateChatWindows(kPsScreen); e != kErrNone) return e;
  ChtPlaceChatPanel(kPsScreen, 0);
  ChtShowReceivedLine(kHost, "Good luck everyone.", "Hamish");
  // A line from another machine while the panel is closed.
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(172, &block, &bytes, MID_NETCHAT, 0) == kErrNone) {
    std::memset(bytes, 0, 172);
    std::snprintf(reinterpret_cast<char*>(bytes), 128, "%s", "Nice drive! Mind the bunker on the left.");
    const NetAddress isobel = NetAddrMake(1, 0x0A000002, 3, 0);
    std::memcpy(bytes + 128, isobel.data(), 10);
    // The name fills the block to its end: 128 bytes of text, the address at 128, and the name
    // from 140 to 172.
    std::snprintf(reinterpret_cast<char*>(bytes + 140), 32, "%s", "Isobel");
    // Sent to the network message window rather than to the chat panel, unlike the direct call
    // above for Hamish's line.
    WinPostDelayedMessage(1500, WinGetWinHandleFromWindowID(kNetMsgWindow), kWmNetEvent, kNetEventText, block);
  }
  return kErrNone;
}
