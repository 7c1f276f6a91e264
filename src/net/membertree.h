// The member trees of the two servers, and the senders they share.
//
// A tree is a chain of lobby nodes linked by u16 memory handles (memory id 96): the root is the
// 70-byte local server record of the lobby or game (net/localserver.h); under a lobby hang its
// members (the machines taking part, 76-byte nodes) and, in the lobby server, sub-lobbies. The
// lobby server keeps one tree (its lobby and the machines that joined it), the game server
// another (the game and its players' machines). Each member carries a mark, the number of the
// semaphore its machine waits at (0 none), and the time of its last keep-alive.
//
// Node fields (offsets in the block; numbers little-endian):
//   0 address (10)   14 name (32, zero-terminated)   46 active (u16)   48 silence reported (u8)
//   54 count of children (u16)   56 data block handle (u16)   58 its size (u16)   60 mark (u32)
//   64 first child   66 first sub-lobby   68 next sibling   70 parent (members)   72 stamp (u32)
// The stamp makes a member node 76 bytes, 2 more than the lobby record's own layout had room
// for; the nodes never leave this machine.
//
// "TreeLock" guards both trees (and the lobby server's name table): the server thread's
// dispatchers hold it while they read or change a tree, and the main thread while it builds
// one, adds to it or frees it. It is taken before "SRLock" (a relay sends under it).
#pragma once

#include <initializer_list>

#include "core/types.h"
#include "net/netaddress.h"
#include "net/zamp.h"
#include "platform/system.h"

inline constexpr u32 kMemberNodeSize = 76;
inline constexpr u32 kMemberNameSize = 32;
inline constexpr u32 kMemberSilenceMs = 60000;

// The trees' roots, one a server.
enum : u16 { kTreeLobby = 0, kTreeGame = 1 };
MemHandle* MemberTreeRoot(u16 tree);
os::Mutex* MemberTreeLock();

// ---- fields --------------------------------------------------------------------------------------
NetAddress MemberAddress(MemHandle node);
u16 MemberIsActive(MemHandle node);
u32 MemberMark(MemHandle node);
void MemberSetMark(MemHandle node, u32 mark);
u32 MemberStamp(MemHandle node);
void MemberSetStamp(MemHandle node, u32 stamp);
MemHandle MemberFirstChild(MemHandle node);
MemHandle MemberNext(MemHandle node);
u16 MemberCount(MemHandle node);
// The node's name (at most 31 characters).
void MemberName(MemHandle node, char out[kMemberNameSize]);

// ---- the tree ------------------------------------------------------------------------------------
// The first lobby node (searching sub-lobbies first, depth first) whose address equals the key
// in all 10 bytes; 0 when none.
MemHandle FindMemberByAddress(MemHandle first, const NetAddress* key);
// Frees every node of the chain at *head (children, data blocks, sub-lobbies); *head := 0.
void FreeMemberTree(MemHandle* head);
// A new active member under the lobby: 0 added, 7 no such lobby, 1 a child of that name exists
// already, 8 no memory.
u16 LobbyTreeAddMember(MemHandle* head, const NetAddress* lobby, const NetAddress* member,
                       const char* name);
// Removes the lobby's child whose address equals the member's in all 10 bytes: 0, or 7.
u16 DeleteMember(MemHandle* head, const NetAddress* lobby, const NetAddress* member);
// The lobby's child of the member's machine (D and H); 0 when none.
MemHandle LobbyTreeFindChild(MemHandle head, const NetAddress* lobby, const NetAddress* member);
// 1 when every active child has the same mark (that mark in *mark), else 0. A lobby without
// active children answers 1 with mark 0.
u16 LobbyTreeMarksEqual(MemHandle head, const NetAddress* lobby, u32* mark = nullptr);
// The first active child whose mark is 0 stops counting (active := 0): 1 when one did.
u16 LobbyTreeDropUnmarked(MemHandle head, const NetAddress* lobby);
void LobbyTreeClearMarks(MemHandle head, const NetAddress* lobby);

// ---- the senders ---------------------------------------------------------------------------------
// To each active child of the lobby but the machine of `except` (null: none): 1 = command,
// 134 = the child, 135 = the lobby, the element (id 0: none), 136 = the route class; with an
// acknowledgement asked when `ack`. 0 when at least one member was sent to, else 1.
u16 SendToMembers(MemHandle head, u16 ack, const NetAddress* lobby, const NetAddress* except,
                  u8 command, u8 element, u8 routeClass, const void* data, u32 length);
// The same with two optional elements.
u16 SendToMembers2(MemHandle head, u16 ack, const NetAddress* lobby, const NetAddress* except,
                   u8 command, u8 element1, const void* data1, u32 length1, u8 element2,
                   const void* data2, u32 length2, u8 routeClass);
// A text message (147) relayed to every active member of the lobby of its element 134. The relay
// comes from the lobby; element 138 names the machine that wrote the line (its 10-byte address).
inline constexpr u8 kTextSenderElement = 138;
// The game server names its game as `group`: a line to the game goes to all its members, whatever
// address its writer gave (a game's chat with no member chosen names the lobby it came from).
// kNetFailed when no member of the lobby was reached (the automatic lobby has no tree).
u16 ServerSendMessageTo(MemHandle head, const ZampParsedPacket* packet, const NetAddress* group = nullptr);
// Answers a keep-alive (21) with 22 while the server it reached runs: 0 answered, 8 the
// requester missing, 1 not answered.
u16 ServerKeepAliveReply(const ZampParsedPacket* packet);
// The game's member of the requester's machine gets stamp := now. 1.
u16 ServerStampMember(const ZampParsedPacket* packet);
// The game's tick: a member silent for more than 60000 ms is reported once per silence to the
// network message window (576, code 16, a 10-byte block of its address).
void ServerCheckStamps();

// The element `id` of a parsed packet copied into `out` when it holds exactly `size` bytes
// (at least `size` when `atLeast`): true then.
bool ZampGetExact(const ZampParsedPacket* packet, u8 id, void* out, u32 size, bool atLeast = false);
// One element of a packet to build.
struct NetElement {
  u8 id;
  const void* data;
  u32 length;
};
// Builds and routes 1 = command, 134 = to, 135 = from, the elements, 136 = the route class, with
// an acknowledgement asked for when `ack`; memory id `owner`; `failure` traced when the route
// refuses. 0 sent, 1 refused, 8 not built.
u16 NETSendElements(u8 command, const NetAddress& to, const NetAddress& from, u8 routeClass,
                    std::initializer_list<NetElement> elements, bool ack, u8 owner,
                    const char* failure);
// A finished packet copied into a managed block (memory id `owner`) and routed: 0 sent, 1 not,
// 8 no memory. The codec's buffer is freed in every case.
u16 NETSendBuilt(u8** packet, u32* length, u8 owner, const char* failure);
