// The member trees and the servers' shared senders; see membertree.h.
#include "net/membertree.h"

#include <cstring>

#include "core/memory.h"
#include "net/flowcon.h"
#include "net/netcore.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/router.h"

namespace {

// Reads and writes tree nodes as raw bytes at fixed offsets, reached through memory handles, and
// sends packets to the members those nodes describe. Field checks every access against the block's
// size, and the accessors built on it treat a missing node or field as 0, which also ends every
// chain walk. Tree operations first find the lobby by its full address, then walk its children.
// Senders build a packet, copy it into a managed block and route it. Nothing here takes TreeLock
// itself, so callers must hold it around the tree work.
enum : u32 {
  kOffAddress = 0,
  kOffName = 14,
  kOffActive = 46,
  kOffReported = 48,
  kOffCount = 54,
  kOffData = 56,
  kOffDataSize = 58,
  kOffMark = 60,
  kOffChildren = 64,
  kOffSublobbies = 66,
  kOffNext = 68,
  kOffParent = 70,
  kOffStamp = 72,
};

constexpr MemoryId kNodeOwner = MID_LSERVER;

// Slot 0 is the lobby's root and slot 1 the game's. A root of 0 means that server has no tree, and
// ServerKeepAliveReply then doesn't answer for it.
struct MemberTreeState {
  MemHandle roots[2] = {0, 0};
};
MemberTreeState gMemberTree;

// A field of a node, or null when the block is too small for it (a lobby record has no parent
// or stamp) or is not there at all.
u8* Field(MemHandle node, u32 offset, u32 width) {
  if (node == 0) return nullptr;
  u8* p = nullptr;
  if (MemGetPointerFromID(node, &p) != 0 || p == nullptr) return nullptr;
  // Lobby records are shorter than member nodes. In a 70-byte record the sibling handle at 68 just
  // fits (68 + 2 = 70), while the parent at 70 would need 72 bytes and gives null.
  if (MemGetSizeofMemoryBlock(node) < offset + width) return nullptr;
  return p + offset;
}
u16 Get16(MemHandle node, u32 offset) {
  const u8* p = Field(node, offset, 2);
  // A missing field reads as 0, the same as no handle, so walks can start from node 0 without a
  // check of their own.
  return p ? ZampGetU16(p) : 0;
}
u32 Get32(MemHandle node, u32 offset) {
  const u8* p = Field(node, offset, 4);
  return p ? ZampGetU32(p) : 0;
}
void Set16(MemHandle node, u32 offset, u16 v) {
  // A write to a field the block doesn't have is dropped without a word; callers get no sign of
  // it.
  if (u8* p = Field(node, offset, 2)) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
  }
}
void Set32(MemHandle node, u32 offset, u32 v) {
  if (u8* p = Field(node, offset, 4)) {
    // Low byte first, whatever the machine's order: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
  }
}

bool SameAddress(MemHandle node, const NetAddress& key) {
  const u8* p = Field(node, kOffAddress, 10);
  return p != nullptr && std::memcmp(p, key.data(), 10) == 0;
}

// Guards against a chain that loops back on itself: no tree holds this many nodes.
constexpr u32 kMaxWalk = 4096;

// Run once by the network's reset, in its order (net/netreset.h).
void ResetMemberTree() {
  for (MemHandle& root : gMemberTree.roots) {
    // The blocks can be freed only while the memory manager is up; otherwise the handle is just
    // forgotten by the line below.
    if (root != 0 && MemIsInitialised()) FreeMemberTree(&root);
    root = 0;
  }
}

}  // namespace

// Gives the slot itself, so the caller can install or clear a root through it. Any value but
// kTreeGame selects the lobby's slot.
MemHandle* MemberTreeRoot(u16 tree) { return &gMemberTree.roots[tree == kTreeGame ? 1 : 0]; }

os::Mutex* MemberTreeLock() {
  static os::Mutex* lock = os::OpenMutex("TreeLock");
  return lock;
}

// ---- fields --------------------------------------------------------------------------------------

NetAddress MemberAddress(MemHandle node) {
  NetAddress a{};
  if (const u8* p = Field(node, kOffAddress, 10)) std::memcpy(a.data(), p, 10);
  return a;
}
u16 MemberIsActive(MemHandle node) { return Get16(node, kOffActive); }
u32 MemberMark(MemHandle node) { return Get32(node, kOffMark); }
void MemberSetMark(MemHandle node, u32 mark) { Set32(node, kOffMark, mark); }
u32 MemberStamp(MemHandle node) { return Get32(node, kOffStamp); }
void MemberSetStamp(MemHandle node, u32 stamp) { Set32(node, kOffStamp, stamp); }
MemHandle MemberFirstChild(MemHandle node) { return Get16(node, kOffChildren); }
MemHandle MemberNext(MemHandle node) { return Get16(node, kOffNext); }
u16 MemberCount(MemHandle node) { return Get16(node, kOffCount); }
void MemberName(MemHandle node, char out[kMemberNameSize]) {
  std::memset(out, 0, kMemberNameSize);
  if (const u8* p = Field(node, kOffName, kMemberNameSize)) {
    // Copies 31 bytes over a cleared buffer, so the result ends in a zero even when the node's 32
    // bytes are all filled.
    std::memcpy(out, p, kMemberNameSize - 1);
  }
}

// ---- the tree ------------------------------------------------------------------------------------

MemHandle FindMemberByAddress(MemHandle first, const NetAddress* key) {
  u32 steps = 0;
  for (MemHandle node = first; node != 0 && steps < kMaxWalk; node = MemberNext(node), ++steps) {
    // Sub-lobbies come before the node that holds them, so if both had the key's address, the
    // deeper one would be returned. Each recursive call counts its own steps.
    if (const MemHandle sub = Get16(node, kOffSublobbies); sub != 0) {
      if (const MemHandle found = FindMemberByAddress(sub, key); found != 0) return found;
    }
    // Every byte counts: lobbies of one kind differ only in their machine.
    if (SameAddress(node, *key)) return node;
  }
  return 0;
}

void FreeMemberTree(MemHandle* head) {
  if (head == nullptr) return;
  MemHandle node = *head;
  u32 steps = 0;
  while (node != 0 && steps++ < kMaxWalk) {
    // The link is read before the block that holds it is freed; the child loop below does the
    // same.
    const MemHandle next = MemberNext(node);
    MemHandle child = MemberFirstChild(node);
    while (child != 0 && steps++ < kMaxWalk) {
      const MemHandle after = MemberNext(child);
      MemFreeMemory(&child);
      child = after;
    }
    MemHandle data = Get16(node, kOffData);
    if (data != 0) MemFreeMemory(&data);
    MemHandle sub = Get16(node, kOffSublobbies);
    // Sub-lobbies are chains of the same kind, so the call frees them with their own children
    // before this node goes.
    if (sub != 0) FreeMemberTree(&sub);
    MemFreeMemory(&node);
    node = next;
  }
  *head = 0;
}

u16 LobbyTreeAddMember(MemHandle* head, const NetAddress* lobby, const NetAddress* member,
                       const char* name) {
  const MemHandle parent = FindMemberByAddress(*head, lobby);
  if (parent == 0) return kNetNotFound;
  char wanted[kMemberNameSize] = {};
  // Cut to 31 characters before comparing, just as it will be stored: two names that differ only
  // from the 32nd character on count as the same.
  std::strncpy(wanted, name ? name : "", kMemberNameSize - 1);
  MemHandle last = 0;
  u32 steps = 0;
  // One walk does two jobs: it refuses a duplicate name and leaves the tail in last for the
  // append. Inactive children are compared too, so a dropped member still holds its name until it
  // is deleted.
  for (MemHandle c = MemberFirstChild(parent); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    char have[kMemberNameSize];
    MemberName(c, have);
    if (std::strcmp(have, wanted) == 0) return kNetFailed;
    last = c;
  }
  MemHandle node = 0;
  u8* p = nullptr;
  // Allocated before any link changes, so running out of memory leaves the tree as it was.
  if (MemAllocateMemory(kMemberNodeSize, &node, &p, kNodeOwner, 0) != 0) return kNetNoMemory;
  std::memcpy(p + kOffAddress, member->data(), 10);
  std::memcpy(p + kOffName, wanted, kMemberNameSize);
  Set16(node, kOffActive, 1);
  Set16(node, kOffParent, parent);
  Set32(node, kOffStamp, os::GetTickCount());
  // Linked only once its fields are filled. An empty list takes the node as first child, otherwise
  // it goes after the tail, so children stay in joining order.
  if (last == 0) {
    Set16(parent, kOffChildren, node);
  } else {
    Set16(last, kOffNext, node);
  }
  Set16(parent, kOffCount, static_cast<u16>(MemberCount(parent) + 1));
  return kNetOk;
}

u16 DeleteMember(MemHandle* head, const NetAddress* lobby, const NetAddress* member) {
  const MemHandle parent = FindMemberByAddress(*head, lobby);
  if (parent == 0) return kNetNotFound;
  if (MemberFirstChild(parent) == 0) {
    NETDebugPrint("No Members to delete\n");
    return kNetNotFound;
  }
  MemHandle before = 0;
  u32 steps = 0;
  for (MemHandle c = MemberFirstChild(parent); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    // All 10 bytes must match here, unlike LobbyTreeFindChild, which accepts any address on the
    // same machine.
    if (SameAddress(c, *member)) {
      // With children A, B, C, deleting B leaves before at A, and A's link is set to C. Deleting A
      // has no predecessor, so the parent's first child becomes B.
      if (before == 0) {
        Set16(parent, kOffChildren, MemberNext(c));
      } else {
        Set16(before, kOffNext, MemberNext(c));
      }
      // Freed only after it is unlinked. The function returns from this branch, since the loop
      // could no longer step on from this node.
      MemFreeMemory(&c);
      const u16 count = MemberCount(parent);
      Set16(parent, kOffCount, count > 0 ? static_cast<u16>(count - 1) : 0);
      return kNetOk;
    }
    before = c;
  }
  NETDebugPrint("Cannot find to delete\n");
  return kNetNotFound;
}

MemHandle LobbyTreeFindChild(MemHandle head, const NetAddress* lobby, const NetAddress* member) {
  const MemHandle parent = FindMemberByAddress(head, lobby);
  // A lobby that isn't found gives parent 0, whose first child is 0, so the loop doesn't run and
  // the answer is 0. The mark functions below rely on the same.
  u32 steps = 0;
  for (MemHandle c = MemberFirstChild(parent); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    if (NetAddrSameMachine(MemberAddress(c), *member)) return c;
  }
  return 0;
}

u16 LobbyTreeMarksEqual(MemHandle head, const NetAddress* lobby, u32* mark) {
  const MemHandle parent = FindMemberByAddress(head, lobby);
  bool seen = false;
  u32 common = 0;
  u32 steps = 0;
  for (MemHandle c = MemberFirstChild(parent); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    // Inactive children have no say: marks 5, 5 and an inactive 0 answer 1 with mark 5, while an
    // active 0 among them answers 0.
    if (MemberIsActive(c) == 0) continue;
    if (!seen) {
      common = MemberMark(c);
      seen = true;
    } else if (MemberMark(c) != common) {
      return 0;
    }
  }
  // Written only on agreement; when the marks differ, the caller's value stays untouched.
  if (mark) *mark = common;
  return 1;
}

u16 LobbyTreeDropUnmarked(MemHandle head, const NetAddress* lobby) {
  const MemHandle parent = FindMemberByAddress(head, lobby);
  u32 steps = 0;
  for (MemHandle c = MemberFirstChild(parent); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    if (MemberIsActive(c) != 0 && MemberMark(c) == 0) {
      // The member stays linked and the child count is unchanged; it is merely skipped by the
      // walks that look at active. One call drops one member, so dropping all takes calls until
      // the answer is 0.
      Set16(c, kOffActive, 0);
      return 1;
    }
  }
  return 0;
}

void LobbyTreeClearMarks(MemHandle head, const NetAddress* lobby) {
  const MemHandle parent = FindMemberByAddress(head, lobby);
  u32 steps = 0;
  for (MemHandle c = MemberFirstChild(parent); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    // Inactive members are cleared too.
    MemberSetMark(c, 0);
  }
}

// ---- the senders ---------------------------------------------------------------------------------

bool ZampGetExact(const ZampParsedPacket* packet, u8 id, void* out, u32 size, bool atLeast) {
  u8* data = nullptr;
  u32 length = 0;
  if (GetElement(packet, id, &data, &length) != kZampOk) return false;
  // For size 10, a 12-byte element is refused by default; with atLeast it passes and its first 10
  // bytes are copied. When it doesn't fit, out is left as it was.
  const bool fits = atLeast ? length >= size : length == size;
  if (fits && size > 0) std::memcpy(out, data, size);
  FreeElement(&data);
  return fits;
}

u16 NETSendBuilt(u8** packet, u32* length, u8 owner, const char* failure) {
  MemHandle block = 0;
  u8* to = nullptr;
  if (MemAllocateMemory(*length, &block, &to, static_cast<MemoryId>(owner), 0) != 0) {
    FreePacket(packet, length);
    return kNetNoMemory;
  }
  std::memcpy(to, *packet, *length);
  // The length is saved first because FreePacket is given the pointer to it.
  const u32 size = *length;
  FreePacket(packet, length);
  // From here the block is left to the router; it isn't freed here on either result.
  if (NETRouteSend(&block, size) != 0) {
    if (failure) NETDebugPrint("%s\n", failure);
    return kNetFailed;
  }
  return kNetOk;
}

u16 NETSendElements(u8 command, const NetAddress& to, const NetAddress& from, u8 routeClass,
                    std::initializer_list<NetElement> elements, bool ack, u8 owner,
                    const char* failure) {
  u8* packet = nullptr;
  u32 length = 0;
  i16 e = StartPacket(&packet, &length);
  if (e != kZampOk) {
    NETDebugPrint("error in StartPacket (%d)\n", e);
    return kNetNoMemory;
  }
  // The first error sticks: every later step runs only while e is kZampOk, so a failure falls
  // through to the one cleanup below.
  e = AddElement(&packet, &length, ZAMP_G_ID_COMMAND, &command, 1);
  if (e == kZampOk) e = AddElement(&packet, &length, ZAMP_ID_DESTINATION, to.data(), 10);
  if (e == kZampOk) e = AddElement(&packet, &length, ZAMP_ID_SOURCE, from.data(), 10);
  for (const NetElement& element : elements) {
    if (e == kZampOk) e = AddElement(&packet, &length, element.id, element.data, element.length);
  }
  if (e == kZampOk) e = AddElement(&packet, &length, ZAMP_ID_ROUTE_CLASS, &routeClass, 1);
  // Asked for before FinishPacket, and by pointer, so the packet and its length may still change.
  if (e == kZampOk && ack) NETRequestAck(to, routeClass, &packet, &length);
  if (e == kZampOk) e = FinishPacket(&packet, &length);
  if (e != kZampOk) {
    NETDebugPrint("error in FinishPkt (%d)\n", e);
    FreePacket(&packet, &length);
    return kNetNoMemory;
  }
  return NETSendBuilt(&packet, &length, owner, failure);
}

namespace {

// An id of 0 blanks a slot, so a caller can pass a fixed-size array and switch optional elements
// off in place.
struct Element {
  u8 id = 0;  // 0: none
  const void* data = nullptr;
  u32 length = 0;
};

template <size_t N>
u16 SendToMembersWith(MemHandle head, u16 ack, const NetAddress* lobby, const NetAddress* except, u8 command,
                      const Element (&elements)[N], u8 routeClass) {
  const MemHandle parent = FindMemberByAddress(head, lobby);
  // Turns 0 at the first member sent to and stays so: with three members and the second refused,
  // the result is still 0. No lobby or no active member leaves it 1.
  u16 result = 1;
  u32 steps = 0;
  for (MemHandle c = MemberFirstChild(parent); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    if (MemberIsActive(c) == 0) continue;
    const NetAddress to = MemberAddress(c);
    // Compared by machine, so the excepted machine is skipped whatever the rest of its address.
    if (except != nullptr && NetAddrSameMachine(to, *except)) continue;
    u8* packet = nullptr;
    u32 length = 0;
    // A fresh packet for each member, since the destination differs and NETSendBuilt frees the
    // buffer after each send.
    i16 e = StartPacket(&packet, &length);
    if (e == kZampOk) e = AddElement(&packet, &length, ZAMP_G_ID_COMMAND, &command, 1);
    if (e == kZampOk) e = AddElement(&packet, &length, ZAMP_ID_DESTINATION, to.data(), 10);
    if (e == kZampOk) e = AddElement(&packet, &length, ZAMP_ID_SOURCE, lobby->data(), 10);
    for (const Element& element : elements) {
      if (e == kZampOk && element.id != 0) e = AddElement(&packet, &length, element.id, element.data, element.length);
    }
    if (e == kZampOk) e = AddElement(&packet, &length, ZAMP_ID_ROUTE_CLASS, &routeClass, 1);
    if (e == kZampOk && ack != 0) NETRequestAck(to, routeClass, &packet, &length);
    if (e == kZampOk) e = FinishPacket(&packet, &length);
    if (e != kZampOk) {
      NETDebugPrint("lobbysvr : createlobby :error in FinishPkt (%d)\n", e);
      FreePacket(&packet, &length);
      // A packet that can't be built costs only this member its copy; the walk goes on.
      continue;
    }
    if (NETSendBuilt(&packet, &length, 101, nullptr) != kNetOk) {
      NETDebugPrint("Net Send error to %08x\n", NetAddrH(to));
      continue;
    }
    result = 0;
  }
  return result;
}

}  // namespace

u16 SendToMembers2(MemHandle head, u16 ack, const NetAddress* lobby, const NetAddress* except,
                   u8 command, u8 element1, const void* data1, u32 length1, u8 element2,
                   const void* data2, u32 length2, u8 routeClass) {
  const Element elements[] = {{element1, data1, length1}, {element2, data2, length2}};
  return SendToMembersWith(head, ack, lobby, except, command, elements, routeClass);
}

u16 SendToMembers(MemHandle head, u16 ack, const NetAddress* lobby, const NetAddress* except,
                  u8 command, u8 element, u8 routeClass, const void* data, u32 length) {
  // The second slot gets id 0, so SendToMembersWith leaves it out.
  return SendToMembers2(head, ack, lobby, except, command, element, data, length, 0, nullptr, 0,
                        routeClass);
}

u16 ServerSendMessageTo(MemHandle head, const ZampParsedPacket* packet, const NetAddress* group) {
  NetAddress lobby{};
  if (!ZampGetExact(packet, ZAMP_ID_DESTINATION, lobby.data(), 10)) return kNetNoMemory;
  // The group replaces the destination only after that element was read, so a packet without one
  // is refused with 8 even when a group is given.
  if (group != nullptr) lobby = *group;
  u8* probe = nullptr;
  u32 probeLength = 0;
  if (GetElement(packet, 192, &probe, &probeLength) == kZampOk) {
    FreeElement(&probe);
    return kNetOk;  // a member-detail request rides along: not relayed
  }
  u8* text = nullptr;
  u32 textLength = 0;
  if (GetElement(packet, 11, &text, &textLength) != kZampOk) return kNetNoMemory;
  u8* name = nullptr;
  u32 nameLength = 0;
  // The name is optional, unlike the text; without it the slot's id becomes 0 and the relay goes
  // out without element 15.
  const bool hasName = GetElement(packet, 15, &name, &nameLength) == kZampOk;
  NETDebugPrint("%s D:%03x H:%08lx C:%03x L:%08lx\n", "Server: Send Message to", NetAddrD(lobby),
                static_cast<unsigned long>(NetAddrH(lobby)), NetAddrC(lobby),
                static_cast<unsigned long>(NetAddrL(lobby)));
  const u8 routeClass = NETIsGameActive() ? kClassGameClient : kClassLobbyClient;
  // The relay goes out from the lobby, so the line's own machine rides along (element 138, one
  // address): each member tells its own lines from the others' by it, the lobby's machine too.
  NetAddress sender{};
  const bool hasSender = ZampGetExact(packet, ZAMP_ID_SOURCE, sender.data(), 10);
  const Element elements[] = {
      {11, text, textLength}, {static_cast<u8>(hasName ? 15 : 0), name, nameLength},
      {static_cast<u8>(hasSender ? kTextSenderElement : 0), sender.data(), 10}};
  // No machine is excepted, so a writer who is an active member of the lobby gets its own line
  // back. No acknowledgement is asked for.
  const u16 reached = SendToMembersWith(head, 0, &lobby, nullptr, 147, elements, routeClass);
  // Freed only after the relay, because the elements array points into these buffers rather than
  // holding copies.
  FreeElement(&text);
  if (hasName) FreeElement(&name);
  return reached == 0 ? kNetOk : kNetFailed;
}

u16 ServerKeepAliveReply(const ZampParsedPacket* packet) {
  NetAddress from{};
  if (!ZampGetExact(packet, ZAMP_ID_SOURCE, from.data(), 10)) return kNetNoMemory;
  const bool game = NETIsGameActive() != 0;
  // The tree must belong to the mode now running. A lobby tree alone answers while no game is
  // active; once one is, only a game tree does.
  const bool answer = (gMemberTree.roots[0] != 0 && !game) || (gMemberTree.roots[1] != 0 && game);
  if (!answer) return kNetFailed;
  NetAddress own{};
  NETGetOwnAddress(&own);
  const u8 command = 22;
  const u8 routeClass = game ? kClassGameClient : kClassLobbyClient;
  u8* out = nullptr;
  u32 length = 0;
  i16 e = StartPacket(&out, &length);
  if (e == kZampOk) e = AddElement(&out, &length, ZAMP_G_ID_COMMAND, &command, 1);
  // The reply goes back to the machine that asked, with this machine's own address as its source.
  if (e == kZampOk) e = AddElement(&out, &length, ZAMP_ID_DESTINATION, from.data(), 10);
  if (e == kZampOk) e = AddElement(&out, &length, ZAMP_ID_SOURCE, own.data(), 10);
  if (e == kZampOk) e = AddElement(&out, &length, ZAMP_ID_ROUTE_CLASS, &routeClass, 1);
  if (e == kZampOk) e = FinishPacket(&out, &length);
  if (e != kZampOk) {
    FreePacket(&out, &length);
    return kNetNoMemory;
  }
  return NETSendBuilt(&out, &length, 101, "ServerKeepAliveReply : Send Failed");
}

u16 ServerStampMember(const ZampParsedPacket* packet) {
  NetAddress from{};
  NetAddress lobby{};
  // The destination only has to be present; its value isn't used, since the member is looked up in
  // the game's tree under the root's own address.
  if (!ZampGetExact(packet, ZAMP_ID_SOURCE, from.data(), 10) ||
      !ZampGetExact(packet, ZAMP_ID_DESTINATION, lobby.data(), 10)) {
    return 1;
  }
  NETDebugPrint("try to stamp\n");
  const MemHandle root = gMemberTree.roots[1];
  const NetAddress game = MemberAddress(root);
  // With no game, root is 0 and the search finds nothing. The result is 1 whether or not a member
  // was stamped.
  if (const MemHandle c = LobbyTreeFindChild(root, &game, &from); c != 0) {
    MemberSetStamp(c, os::GetTickCount());
    // Clearing the flag lets ServerCheckStamps report this member again if it falls silent once
    // more.
    if (u8* p = Field(c, kOffReported, 1)) *p = 0;
    NETDebugPrint("Stamped\n");
  }
  return 1;
}

void ServerCheckStamps() {
  const MemHandle root = gMemberTree.roots[1];
  if (root == 0) return;
  // Read once, so all members are measured against the same moment. Across a wrap, a stamp of
  // 0xFFFFF000 and a now of 0x0000F000 give 65536 ms, which is over the limit.
  const u32 now = os::GetTickCount();
  u32 steps = 0;
  for (MemHandle c = MemberFirstChild(root); c != 0 && steps < kMaxWalk; c = MemberNext(c), ++steps) {
    if (MemberIsActive(c) == 0) continue;
    u8* reported = Field(c, kOffReported, 1);
    // A member already reported is passed over until ServerStampMember clears its flag, which
    // keeps each silence to one event.
    if (reported == nullptr || *reported != 0) continue;
    // Unsigned difference: the tick count wraps.
    if (now - MemberStamp(c) <= kMemberSilenceMs) continue;
    *reported = 1;
    const NetAddress a = MemberAddress(c);
    // Only the event is posted: the member stays active and in the tree, so removing it is left to
    // others.
    NETPostEventBlock(kNetEventConnectionBroken, a.data(), 10, 132);
  }
}

void MemberTreeReset() { ResetMemberTree(); }
