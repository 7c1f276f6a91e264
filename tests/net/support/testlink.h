// TESTLINK: a link record whose other end is the test itself, so that routing and flow control
// are tested without sockets.
//
// The far side is a peer with its own small encoder and decoder of the packet format (written
// here from the wire layout, not with the game's codec), so that what the router sends is read
// by an independent reader. Packets the router sends over the link land in the peer's inbox;
// packets the peer sends go through the link side of flow control and into the receive queues,
// as a driver's receive thread would hand them in. Switches drop, hold back (reorder) and
// duplicate what the peer sends, and drop what the router sends.
#pragma once

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/memory.h"
#include "net/flowcon.h"
#include "net/lookup.h"
#include "net/netaddress.h"
#include "net/queues.h"
#include "net/router.h"

namespace testlink {

inline constexpr u32 kDriverId = 9;

using Bytes = std::vector<u8>;

struct Element {
  u8 id = 0;
  Bytes data;
};

// ---- the peer's own encoder and decoder ---------------------------------------------------------

inline Bytes Prefix(u32 value) {
  if (value < 0x40) return {static_cast<u8>(value)};
  if (value < 0x4000) return {static_cast<u8>(0x40 | (value >> 8)), static_cast<u8>(value)};
  if (value < 0x400000) {
    return {static_cast<u8>(0x80 | (value >> 16)), static_cast<u8>(value >> 8),
            static_cast<u8>(value)};
  }
  return {static_cast<u8>(0xC0 | (value >> 24)), static_cast<u8>(value >> 16),
          static_cast<u8>(value >> 8), static_cast<u8>(value)};
}

inline Bytes Encode(const std::vector<Element>& elements, u8 sequence = 0x33) {
  Bytes body{sequence};
  for (const Element& e : elements) {
    const Bytes p = Prefix(static_cast<u32>(e.data.size() + 1));
    body.insert(body.end(), p.begin(), p.end());
    body.push_back(e.id);
    body.insert(body.end(), e.data.begin(), e.data.end());
  }
  Bytes packet = Prefix(static_cast<u32>(body.size()));
  packet.insert(packet.end(), body.begin(), body.end());
  return packet;
}

// Reads a prefix at `pos`; false when the bytes end inside it.
inline bool ReadPrefix(const Bytes& b, size_t pos, size_t end, size_t* size, u32* value) {
  if (pos >= end) return false;
  *size = (b[pos] >> 6) + 1u;
  if (pos + *size > end) return false;
  *value = b[pos] & 0x3Fu;
  for (size_t i = 1; i < *size; ++i) *value = (*value << 8) | b[pos + i];
  return true;
}

// Bytes after the packet's own length are not part of it (a stream holds the next packet).
inline bool Decode(const Bytes& b, std::vector<Element>* out) {
  out->clear();
  size_t size = 0;
  u32 value = 0;
  if (!ReadPrefix(b, 0, b.size(), &size, &value) || value == 0 || size + value > b.size()) {
    return false;
  }
  const size_t end = size + value;
  for (size_t pos = size + 1; pos < end;) {
    size_t n = 0;
    u32 length = 0;
    if (!ReadPrefix(b, pos, end, &n, &length) || length == 0 || pos + n + length > end) {
      return false;
    }
    out->push_back({b[pos + n], Bytes(b.begin() + pos + n + 1, b.begin() + pos + n + length)});
    pos += n + length;
  }
  return true;
}

inline const Element* Find(const std::vector<Element>& elements, u8 id) {
  for (const Element& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

inline Bytes Addr(const NetAddress& a) { return Bytes(a.begin(), a.end()); }
inline Bytes U32(u32 v) {
  return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16),
          static_cast<u8>(v >> 24)};
}
inline Bytes Ack(u32 sequence, u8 routeClass) {
  Bytes b = U32(sequence);
  b.push_back(routeClass);
  return b;
}
inline u32 GetU32(const Bytes& b, size_t at = 0) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24);
}

// A packet from `from` to `to` of a route class, with element 199 when sequence is not 0, a
// command byte and a payload element (id 11).
inline Bytes Packet(const NetAddress& from, const NetAddress& to, u8 routeClass, u32 sequence,
                    const Bytes& payload = {}, u8 command = 204) {
  std::vector<Element> e{{1, {command}}, {134, Addr(to)}, {135, Addr(from)}, {136, {routeClass}}};
  if (sequence != 0) e.push_back({199, Ack(sequence, routeClass)});
  e.push_back({11, payload});
  return Encode(e);
}

// ---- the link ------------------------------------------------------------------------------------

struct Peer {
  std::mutex lock;
  std::vector<NetAddress> addresses;  // the machines behind the link
  std::vector<Bytes> inbox;           // what the router sent over the link
  bool dropOutgoing = false;          // the router's packets are lost
  bool drop = false;                  // the peer's packets are lost
  bool reorder = false;               // each packet is held back until the next one went
  u32 duplicate = 0;                  // each packet goes this many times more
  Bytes held;
  u16 index = kNoLink;
};

inline Peer& ThePeer() {
  static Peer peer;
  return peer;
}

inline void Reset() {
  Peer& p = ThePeer();
  std::lock_guard guard(p.lock);
  p.addresses.clear();
  p.inbox.clear();
  p.dropOutgoing = p.drop = p.reorder = false;
  p.duplicate = 0;
  p.held.clear();
  p.index = kNoLink;
}

inline std::vector<Bytes> TakeInbox() {
  Peer& p = ThePeer();
  std::lock_guard guard(p.lock);
  std::vector<Bytes> out;
  out.swap(p.inbox);
  return out;
}

inline u16 Open(LinkRecord* /*link*/, u16 /*role*/, u16 /*index*/) { return 0; }
inline u16 Close(LinkRecord* /*link*/, u16 /*role*/, u16 /*index*/) { return 0; }

inline u16 Send(LinkRecord* /*link*/, MemHandle packet, u32 length) {
  u8* bytes = nullptr;
  if (MemGetPointerFromID(packet, &bytes) != 0) return 1;
  Peer& p = ThePeer();
  std::lock_guard guard(p.lock);
  if (!p.dropOutgoing) p.inbox.emplace_back(bytes, bytes + length);
  return 0;
}

inline u16 Receive(LinkRecord* /*link*/, u8 routeClass, MemHandle* packet, u32* length) {
  return GetFromQueue(routeClass, packet, length, 0);
}

// What a driver's receive thread does with one packet off the wire (from where the driver says
// it came: a link that does not tell by default).
inline void HandIn(const Bytes& bytes, const NetArrival& arrival = {}) {
  MemHandle block = 0;
  u8* to = nullptr;
  if (bytes.empty() || MemAllocateMemory(static_cast<u32>(bytes.size()), &block, &to,
                                         static_cast<MemoryId>(102), 0) != 0) {
    return;
  }
  std::memcpy(to, bytes.data(), bytes.size());
  if (NETReceive(block, static_cast<u32>(bytes.size())) != 0) {
    MemFreeMemory(&block);
    return;
  }
  AddToQueue(block, static_cast<u32>(bytes.size()), arrival);
}

// The peer sends: through the switches, then handed in.
inline void Deliver(const Bytes& bytes, const NetArrival& arrival = {}) {
  Peer& p = ThePeer();
  std::vector<Bytes> go;
  {
    std::lock_guard guard(p.lock);
    if (p.drop) return;
    for (u32 i = 0; i <= p.duplicate; ++i) go.push_back(bytes);
    if (p.reorder) {
      if (p.held.empty()) {
        p.held = bytes;
        return;
      }
      go.push_back(p.held);
      p.held.clear();
    }
  }
  for (const Bytes& b : go) HandIn(b, arrival);
}

inline LinkRecord Record() {
  LinkRecord r;
  r.driverId = kDriverId;
  std::strncpy(r.name, "TESTLINK", sizeof(r.name) - 1);
  r.enabled = 1;
  r.usable = 1;
  r.open = &Open;
  r.send = &Send;
  r.receive = &Receive;
  r.close = &Close;
  return r;
}

// Joins the started network's link table and makes `address` reachable over it.
inline u16 Install() {
  Peer& p = ThePeer();
  p.index = NETAddLink(Record());
  return p.index;
}

// A machine behind the link: the router reaches it through TESTLINK.
inline void AddMachine(const NetAddress& address) {
  Peer& p = ThePeer();
  {
    std::lock_guard guard(p.lock);
    p.addresses.push_back(address);
  }
  MemHandle block = 0;
  u8* bytes = nullptr;
  MemAllocateMemory(4, &block, &bytes, static_cast<MemoryId>(102), 0);
  u16 id = 0;
  LookupAddEntry(&address, 0, block, 0, p.index, &id);
}

}  // namespace testlink
