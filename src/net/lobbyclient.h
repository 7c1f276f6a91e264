// The lobby client: how a machine meets the others before a network game.
//
// A machine logs on to a lobby server (which runs on any machine of the game, on its server
// thread), sees the users, lobbies and games there, exchanges text messages, joins a lobby and
// is started into a game with the others. The lobby client keeps its own lobby record, the list
// of known lobby servers and the hail timer; its dispatcher takes the packets of route class 5
// from the router on every NETPoll and hands each to its handler, which turns lists into 60-byte
// entries posted to the network message window (3990) as message 576. The senders build the
// outgoing lobby messages; the screens reach them through the network request window (3992).
//
// Every received list is checked: a list element's length must be a whole number of rows (10
// bytes an address, 5 bytes a D and H), names are taken 32 bytes a row only where the element
// holds them (names past its data stay empty), and every name or text is copied bounded and
// terminated. Main thread only.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"
#include "net/router.h"
#include "window/netevents.h"

struct ZampParsedPacket;

// Lobby message numbers (element 1).
enum : u8 {
  kLobbyStartFailed = 11,
  kLobbySyncRequest = 18,
  kLobbySyncReply = 19,
  kLobbyNotice = 20,
  kLobbyKeepAlive = 21,
  kLobbyKeepAliveAnswer = 22,
  kLobbyError = 111,
  kLobbyJoin = 140,
  kLobbyLogonReply = 141,
  kLobbyJoinFailed = 142,
  kLobbyListRequest = 143,
  kLobbyListing = 144,
  kLobbyCreated = 145,
  kLobbyRemoved = 146,
  kLobbyText = 147,
  kLobbyCreate = 149,
  kLobbyStartRequest = 151,
  kLobbyGameStart = 152,
  kLobbyStartFailed2 = 153,
  kLobbyGameJoin = 192,
  kLobbyValidate = 193,
  kLobbyPeerHail = 194,
  kLobbyHail = 195,
  kLobbyServerAnnounce1 = 196,
  kLobbyServerAnnounce2 = 197,
  kLobbyServerAnnounce3 = 198,
  kLobbyLogon = 199,
  kLobbyIgnored = 200,
  kLobbyLost = 211,
  kLobbyClock = 212,
  kLobbyBroken = 221,
};

// The protocol version this program speaks (element 4).
inline constexpr u16 kLobbyProtocol = 513;
// Counts of 65535 in a logon reply: not given.
inline constexpr u16 kLobbyCountNotGiven = 65535;
inline constexpr u32 kLobbyHailMs = 3000;
inline constexpr u16 kNoServer = 65535;

// Results of the handlers and senders.
enum : i32 { kLcOk = 0, kLcRefused = 1, kLcNoMemory = 8, kLcMissing = 17 };

// Elements of the lobby's messages (their ids mean other things in the game's messages).
enum : u8 {
  kLobbyElVersion = 4,         // u16 protocol version (kLobbyProtocol)
  kLobbyElText = 11,           // a text, zero-terminated
  kLobbyElSeverity = 12,       // u16 an error message's severity
  kLobbyElErrorNumber = 13,    // u16 an error message's number
  kLobbyElSenderName = 15,     // a text's sender name
  kLobbyElListTag = 25,        // a listing's byte 2
  kLobbyElJoinReason = 27,     // u16 why a join failed
  kLobbyElListKind = 132,      // u8 1 users, 2 lobbies, 3 games
  kLobbyElExtAddress = 133,    // D and H of the address the server sees (EXT_ADDR)
  kLobbyElSyncInfo = 137,      // a sync reply's server details
  kLobbyElAddresses = 138,     // NetAddresses of 10 bytes
  kLobbyElLobbyName = 141,     // 32-byte lobby name
  kLobbyElUserCount = 142,     // u16 users; 65535 not given
  kLobbyElLobbyCount = 143,    // u16 lobbies; 65535 not given
  kLobbyElGameCount = 144,     // u16 games; 65535 not given
  kLobbyElPacketAddress = 145, // one NetAddress (PPKTADDRESS)
  kLobbyElMachines = 149,      // entries of 5 bytes: D and H
  kLobbyElNameIds = 151,       // the ids of the name elements present
  kLobbyElLobbyNames = 154,    // names of 32 bytes
  kLobbyElUserNames = 155,
  kLobbyElGameNames = 156,
  kLobbyElAccessList = 161,    // a lobby's access list (not taken)
  kLobbyElLobbyData = 162,     // a lobby's own data, copied whole
  kLobbyElServerName = 204,    // a lobby server's name, zero-terminated
  kLobbyElPlayerName = 205,    // 32-byte player name (42 bytes in a game join)
};

// A 60-byte list entry handed to the screens (the receiver frees it).
inline constexpr u32 kLobbyEntrySize = 60;
enum : u32 { kEntryUser = 1, kEntryLobby = 2, kEntryGame = 4 };
// The offsets of its fields, the same for the lobby client that writes it and the screens that
// read it: address 0, kind (u32) 10, name (32) 14, present (u16) 46.
enum : u32 { kEntryAddressAt = 0, kEntryKindAt = 10, kEntryNameAt = 14, kEntryPresentAt = 46 };

// A 172-byte message block: text (128) at 0, sender at 128, u16 handle of an address list at
// 138 (10 bytes a row), sender name (32) at 140.
inline constexpr u32 kLobbyMessageSize = 172;
enum : u32 { kMessageTextAt = 0, kMessageSenderAt = 128, kMessageListAt = 138, kMessageNameAt = 140 };
inline constexpr u32 kLobbyTextSize = 128;

// A lobby server the client knows of.
struct LobbyServerNode {
  u16 index = 0;
  NetAddress address{};
  char name[32] = {};
};

// ---- the core ------------------------------------------------------------------------------------
// Called when the lobby-client role opens: the record becomes the automatic lobby, logged off.
void LobbyClientStart();
// When the lobby roles have closed: the server list freed (and the automatic lobby left when
// this machine was logged on).
void LobbyClientReset();
const NetAddress* NETGetLobbyClientRecord();
// 1 when the machine is a user this logged-on client has heard of and not heard removed: in a
// room, one of its members. Any thread.
u16 LobbyClientKnowsUser(const NetAddress& machine);
void LobbyClientSetState(u32 state);
u32 LobbyClientGetState();
// The index of the new server, or 65535 when the name is listed already.
u16 Addserver(const NetAddress& address, const char* name);
void FreeServerList();
const LobbyServerNode* GetServerNode(u16 index);
// Every NETPoll: the hail every 3000 ms while the external address matches; else, once, code
// 22 to window 3992 when it differs. 0.
u16 LobbyClientHailTick();
void LobbyClientTick();
// Takes the packets of route class 5: 18 when there was none, else the last handler's result;
// a non-zero result ends this poll's loop (the rest waits for the next poll).
u16 LobbyClientDispatch();

// ---- the receive handlers ------------------------------------------------------------------------
i32 NETReceiveCreated(const ZampParsedPacket* packet);
i32 NETReceiveRemoved(const ZampParsedPacket* packet);
i32 LogonReplyReceived(const ZampParsedPacket* packet);
i32 LobbyReceiveMessage(const ZampParsedPacket* packet);
i32 LobbyReceiveError(const ZampParsedPacket* packet);
i32 NETReceiveListing(const ZampParsedPacket* packet);
i32 NETReceiveGameStart(const ZampParsedPacket* packet);
i32 NETReceiveSyncReply(const ZampParsedPacket* packet);
i32 LobbyReceiveClock(const ZampParsedPacket* packet);
i32 LobbyReceiveJoinFailed(const ZampParsedPacket* packet);
i32 ValidateAddress(const ZampParsedPacket* packet);
i32 PeerHailReceive(const ZampParsedPacket* packet);
i32 LobbyReceiveServer(const ZampParsedPacket* packet);
i32 LobbyReceiveBroken(const ZampParsedPacket* packet);
i32 LobbyReceiveLost(const ZampParsedPacket* packet);

// ---- the senders (0 sent, 1 the route refused, 8 not built) -------------------------------------------
i32 sendhail();
// `request`: the 32-byte lobby name, then 5 bytes of lobby data.
i32 sendcreatelobby(const u8* request);
i32 sendjoinlobby(const NetAddress& lobby);
i32 sendmessagetoaddress(const NetAddress& to, const u8* block172);
// `block`: a LobbyStartRequest {u16 peer list handle, u8 element 33, u8 element 16}; the list
// and the block are freed.
i32 SendGameStartRequest(MemHandle block);
i32 SendListRequest(u16 kind);
i32 SendSyncRequest(const NetAddress& to);
// One text to every address of the block's list; the list is freed. 1 when it has none.
i32 SendMessageToList(u8* block172);
i32 SendGameJoin();
i32 SendKeepAlive();
i32 SendRemoveSelfFromAutoLobby();
i32 SendLobbyNotice(const NetAddress& lobby);
// The lobby-server link's logon request once the remote logon handed its socket over: 199 with
// this machine's address, to every machine, class 6.
i32 SendLogonRequest();
// Whether a game start was asked for and has not come yet.
u16 LobbyStartRequested();
