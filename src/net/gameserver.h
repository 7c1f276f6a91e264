// The game server: on the machine that hosts a network game, the relay between the players'
// machines.
//
// It keeps the game's machines as members under the game's local server record (the game
// tree of net/membertree.h) and relays every game event from one machine to all of them, the
// sender included where every machine must apply events in one order (player records, the
// playing order, the course list, the next hole, resignations, concessions); window messages and
// shot pieces go to the others only, since their sender has acted on them already. It numbers
// the player records in the order they arrive, completes the semaphores the machines wait at
// (naming the machine that controls the screens next), answers clock requests and test
// connections, and ends with the game. Relays go out with route class 1 and ask for an
// acknowledgement, except the shot pieces, shuffles, syncs and clock replies.
//
// It takes a packet only from a member of its game over that member's own link (this machine's
// own member through the in-process link; another member from the peer of the connection its
// machine made, as the link driver tells it), since anybody on the network can open a connection
// and claim any source: a stranger's packet is refused before flow control sees it. Window
// messages and shots come only from the machine that controls the screens (the one the last
// release named) or the one whose turn it is, and a resignation is always the sender's own.
// What is refused is traced and counted; the game goes on.
//
// GameServer runs on the server thread under "TreeLock"; it never closes its own role or frees
// its tree: the end of the game hands that to the main thread (net/netcore.h).
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

// Game commands (element 1).
enum : u8 {
  kGameKeepAlive = 21,
  kGameKeepAliveAnswer = 22,
  kGameText = 147,
  kGameJoin = 192,
  kGameWinMsg = 203,
  kGameSemaphore = 204,
  kGameSemaphoreOverride = 205,
  kGamePlayerRecord = 206,
  kGameShot = 207,
  kGameEnd = 208,
  kGameShuffle = 209,
  kGameCourses = 210,
  kGameTestConnection = 213,
  kGameSync = 214,
  kGameNextHole = 215,
  kGameResign = 216,
  kGameConcede = 217,
  kGameConcedeCode32 = 218,
  kGameClockRequest = 219,
  kGameClockReply = 220,
  kGameBroken = 221,
};

// Sizes of the game elements.
inline constexpr u32 kSemaphoreElementSize = 14;
inline constexpr u32 kPlayerRecordWireSize = 444;
inline constexpr u32 kShuffleSize = 18;

// A new game tree (the local server record, kind 2) and the record counter at 0. 0, or the
// memory manager's error.
ErrorCode GameServerInit();
// A player's machine joins the game: a member {D, H, C 2, L 1} named "%02x:%08x" and an entry of
// the reachability table. 0, or the tree's error.
u16 GameServerAddMember(const NetAddress& machine);
// The game's address: own D and H, C 2, L 1 (the root's).
NetAddress GameServerAddress();
// The dispatcher (server thread): every packet of route class 2, then the silence check. 0.
u16 GameServer();
// Frees the tree and closes role 0 (main thread).
void GameServerClose();
// Test connection (213) to a machine; its answer marks the machine reached.
u16 NETTestConnection(const NetAddress& address);
// Whether the machine answered a test connection (reachability table): 1 reached.
u16 GameServerPeerReached(const NetAddress& machine);
// 1 when that machine (D and H) is one of the game's machines. Any thread.
u16 GameServerHasPlayer(const NetAddress& machine);
// The slot the next player record gets.
u16 GameServerRecordCounter();
// Packets refused since the game began: a stranger's (no member, or a member's source over
// another link than that member's own) and a member's that was not its to send.
u32 GameServerRefusedCount();
