// The packet codec; see zamp.h.
#include "core/services.h"
#include "net/zamp.h"
#include "platform/statereset.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<i32> gMemoryUsage{0};
std::atomic<u8> gSequence{1};
// Joins the tests' one reset of every module (platform/statereset.h). Only the counter starts
// again: the count of memory goes on, since buffers still held elsewhere subtract as they are
// released.
const StateReset kZampReset(kStateLayerNet, [] { gSequence = 1; });

// Every codec buffer carries its size in front, so that a release subtracts exactly what the
// allocation added whatever length the caller believes the buffer has.
constexpr size_t kHeader = 16;

u8* ZampAlloc(u32 size) {
  auto* block = static_cast<u8*>(std::malloc(kHeader + size));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof(size));
  gMemoryUsage += static_cast<i32>(size);
  return block + kHeader;
}

void ZampRelease(void* data) {
  if (data == nullptr) return;
  u8* block = static_cast<u8*>(data) - kHeader;
  u32 size = 0;
  std::memcpy(&size, block, sizeof(size));
  gMemoryUsage -= static_cast<i32>(size);
  std::free(block);
}

// Writes the prefix of `value` (known to fit) at `out`; returns its size.
u32 PutPrefix(u8* out, u32 value) {
  const u32 n = ZampPrefixSize(value);
  for (u32 i = 0; i < n; ++i) out[i] = static_cast<u8>(value >> (8 * (n - 1 - i)));
  out[0] = static_cast<u8>((out[0] & 0x3F) | ((n - 1) << 6));
  return n;
}

// Reads a prefix at bytes[pos] within `end`: its size and value, or false when the bytes stop
// inside it.
bool ReadPrefix(const u8* bytes, u64 pos, u64 end, u32* size, u32* value) {
  if (pos >= end) return false;
  const u32 n = ZampPrefixExtraBytes(bytes[pos]) + 1;
  if (pos + n > end) return false;
  *size = n;
  *value = ZampPrefixValue(bytes + pos);
  return true;
}

}  // namespace

u32 ZampPrefixExtraBytes(u8 first) { return first >> 6; }

u32 ZampPrefixValue(const u8* bytes) {
  const u32 n = ZampPrefixExtraBytes(bytes[0]) + 1;
  u32 value = bytes[0] & 0x3Fu;
  for (u32 i = 1; i < n; ++i) value = (value << 8) | bytes[i];
  return value;
}

u32 ZampPrefixSize(u32 value) {
  if (value < 0x40u) return 1;
  if (value < 0x4000u) return 2;
  if (value < 0x400000u) return 3;
  if (value < 0x40000000u) return 4;
  return 0;
}

i32 ZampMemoryUsage() { return gMemoryUsage.load(); }
void ZampAddMemoryUsage(i32 delta) { gMemoryUsage += delta; }
u8 ZampPeekSequence() { return gSequence.load(); }

// ---- building ----------------------------------------------------------------------------------

i16 StartPacket(u8** packet, u32* length) {
  if (*packet != nullptr) return kZampExists;
  u8* body = ZampAlloc(1);
  if (body == nullptr) return kZampNoMemory;
  body[0] = 0x20;  // the sequence byte's place until the packet is finished
  *packet = body;
  *length = 1;
  return kZampOk;
}

i16 AddElement(u8** packet, u32* length, u8 id, const void* data, u32 dataLength) {
  if (*packet == nullptr) return kZampNoPacket;
  const u64 value = static_cast<u64>(dataLength) + 1;
  const u32 prefix = value > kZampMaxLength ? 0 : ZampPrefixSize(static_cast<u32>(value));
  const u64 grown = static_cast<u64>(*length) + prefix + value;
  if (prefix == 0 || grown > kZampMaxLength) {
    FreePacket(packet, length);
    return kZampTooLong;
  }
  u8* bigger = ZampAlloc(static_cast<u32>(grown));
  if (bigger == nullptr) {
    FreePacket(packet, length);
    return kZampNoMemory;
  }
  std::memcpy(bigger, *packet, *length);
  u8* out = bigger + *length;
  out += PutPrefix(out, static_cast<u32>(value));
  *out++ = id;
  if (dataLength > 0) std::memcpy(out, data, dataLength);
  ZampRelease(*packet);
  *packet = bigger;
  *length = static_cast<u32>(grown);
  return kZampOk;
}

i16 FinishPacket(u8** packet, u32* length) {
  if (*packet == nullptr) return kZampNoPacket;
  const u32 prefix = ZampPrefixSize(*length);
  if (prefix == 0) {
    FreePacket(packet, length);
    return kZampTooLong;
  }
  u8* finished = ZampAlloc(prefix + *length);
  if (finished == nullptr) {
    FreePacket(packet, length);
    return kZampNoMemory;
  }
  (*packet)[0] = gSequence.fetch_add(1);  // 255 is followed by 0
  PutPrefix(finished, *length);
  std::memcpy(finished + prefix, *packet, *length);
  ZampRelease(*packet);
  *packet = finished;
  *length += prefix;
  return kZampOk;
}

void FreePacket(u8** packet, u32* length) {
  ZampRelease(*packet);
  *packet = nullptr;
  *length = 0;
}

// ---- reading -----------------------------------------------------------------------------------

i16 ParsePacket(ZampParsedPacket** record, const u8* bytes, u32 count) {
  if (*record == nullptr) {
    void* place = ZampAlloc(sizeof(ZampParsedPacket));
    if (place == nullptr) return kZampNoMemory;
    *record = new (place) ZampParsedPacket();
  }
  ZampParsedPacket* r = *record;
  if (r->body != nullptr || r->table != nullptr) return kZampExists;
  if (r->state != kZampRecordEmpty) return kZampWrongState;

  const auto fail = [record](i16 code) {
    FreeParsedPacket(record);
    return code;
  };
  u32 prefix = 0, value = 0;
  if (bytes == nullptr || !ReadPrefix(bytes, 0, count, &prefix, &value)) return fail(kZampShort);
  // A body of 0 has no room for the sequence byte.
  if (value == 0 || static_cast<u64>(prefix) + value > count) return fail(kZampShort);
  const u8* elements = bytes + prefix + 1;
  const u64 end = value - 1;

  // First pass: check every element and count them, so that the table is made once.
  u32 elementCount = 0;
  for (u64 pos = 0; pos < end;) {
    u32 size = 0, length = 0;
    if (!ReadPrefix(elements, pos, end, &size, &length)) return fail(kZampShort);
    if (length == 0 || pos + size + length > end) return fail(kZampShort);
    pos += size + length;
    ++elementCount;
  }

  r->body = ZampAlloc(static_cast<u32>(end) + 1);
  r->table = reinterpret_cast<ZampElementEntry*>(
      ZampAlloc(static_cast<u32>(sizeof(ZampElementEntry) * (elementCount + 1))));
  if (r->body == nullptr || r->table == nullptr) return fail(kZampNoMemory);
  std::memcpy(r->body, elements, end);
  u32 index = 0;
  for (u64 pos = 0; pos < end; ++index) {
    u32 size = 0, length = 0;
    ReadPrefix(r->body, pos, end, &size, &length);
    r->table[index] = {r->body + pos + size + 1, length - 1, r->body[pos + size]};
    pos += size + length;
  }
  r->count = elementCount;
  r->state = kZampRecordParsed;
  r->totalLength = prefix + value;
  return kZampOk;
}

i16 GetElement(const ZampParsedPacket* record, u8 id, u8** buffer, u32* length) {
  if (record == nullptr || record->body == nullptr || record->table == nullptr) {
    return kZampNoPacket;
  }
  if (record->state != kZampRecordParsed) return kZampWrongState;
  for (u32 i = 0; i < record->count; ++i) {
    const ZampElementEntry& e = record->table[i];
    if (e.id != id) continue;
    u8* copy = ZampAlloc(e.length + 1);
    if (copy == nullptr) return kZampNoMemory;
    if (e.length > 0) std::memcpy(copy, e.data, e.length);
    copy[e.length] = 0;
    *buffer = copy;
    *length = e.length;
    return kZampOk;
  }
  return kZampNoElement;
}

void FreeElement(u8** buffer) {
  ZampRelease(*buffer);
  *buffer = nullptr;
}

void FreeParsedPacket(ZampParsedPacket** record) {
  if (*record == nullptr) return;
  ZampRelease((*record)->body);
  ZampRelease((*record)->table);
  (*record)->~ZampParsedPacket();
  ZampRelease(*record);
  *record = nullptr;
}

// ---- numbers -----------------------------------------------------------------------------------

void ZampPutU16(u8* buffer, u32* length, u16 value) {
  buffer[0] = static_cast<u8>(value);
  buffer[1] = static_cast<u8>(value >> 8);
  *length = 2;
}

void ZampPutU32(u8* buffer, u32* length, u32 value) {
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<u8>(value >> (8 * i));
  *length = 4;
}

u16 ZampGetU16(const u8* bytes) { return static_cast<u16>(bytes[0] | (bytes[1] << 8)); }

u32 ZampGetU32(const u8* bytes) {
  return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
         (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24);
}

// ---- diagnostics -------------------------------------------------------------------------------

i16 ZampDumpElements(const ZampParsedPacket* record, ZampPrintProc print, ZampDumpProc dump) {
  if (record == nullptr || record->table == nullptr) return kZampNoPacket;
  if (record->state != kZampRecordParsed) return kZampWrongState;
  for (u32 i = 0; i < record->count; ++i) {
    char line[40];
    std::snprintf(line, sizeof(line), "Element Id x%02X follows\n", record->table[i].id);
    if (print) print(line);
    if (dump) dump(record->table[i].data, record->table[i].length);
  }
  return kZampOk;
}

i16 ZampGetElementIds(const ZampParsedPacket* record, u8** ids, u32* count) {
  if (record == nullptr || record->table == nullptr) return kZampNoPacket;
  if (record->state != kZampRecordParsed) return kZampWrongState;
  u8* out = ZampAlloc(record->count + 1);
  if (out == nullptr) return kZampNoMemory;
  for (u32 i = 0; i < record->count; ++i) out[i] = record->table[i].id;
  *ids = out;
  *count = record->count;
  return kZampOk;
}

u32 ZampGetPacketLength(const ZampParsedPacket* record) {
  return record == nullptr ? 0 : record->totalLength;
}

namespace {

// The finished size of a packet of `current` bytes (sequence byte included) after an element
// of `data` bytes; 0 when it cannot be encoded.
u64 FinishedSize(u32 current, u64 data) {
  if (data + 1 > kZampMaxLength) return 0;
  const u64 element = ZampPrefixSize(static_cast<u32>(data + 1)) + 1 + data;
  const u64 body = current + element;
  if (body > kZampMaxLength) return 0;
  return ZampPrefixSize(static_cast<u32>(body)) + body;
}

bool Fits(u32 current, i64 data, u32 limit) {
  if (data < 0) return false;
  const u64 size = FinishedSize(current, static_cast<u64>(data));
  return size != 0 && size <= limit;
}

}  // namespace

i16 ZampMaxElementData(u32 current, u32 limit, u32* max) {
  if (limit >= 0x40000000u || current > limit) return kZampTooLong;
  // A first guess with one-byte prefixes, refined with the real prefix sizes until it stops
  // changing (the prefix sizes can flip back and forth at a boundary: keep the smaller).
  i64 guess = static_cast<i64>(limit) - current - 2 - ZampPrefixSize(current + 3);
  i64 previous = guess;
  for (int round = 0; round < 10; ++round) {
    const i64 data = guess < 0 ? 0 : guess;
    const u32 elementPrefix = ZampPrefixSize(static_cast<u32>(data + 1));
    const u32 packetPrefix = ZampPrefixSize(static_cast<u32>(current + elementPrefix + 1 + data));
    const i64 next = static_cast<i64>(limit) - current - 1 - elementPrefix - packetPrefix;
    previous = guess;
    guess = next;
    if (guess == previous) break;
  }
  i64 data = guess < previous ? guess : previous;
  // The refinement can stop one short of a boundary or one past it: settle on the exact
  // largest value.
  while (data >= 0 && !Fits(current, data, limit)) --data;
  while (Fits(current, data + 1, limit)) ++data;
  *max = data < 0 ? 0 : static_cast<u32>(data);
  return kZampOk;
}

bool ZampGetAddress(const ZampParsedPacket* record, u8 id, NetAddress* out) {
  u8* data = nullptr;
  u32 length = 0;
  if (GetElement(record, id, &data, &length) != kZampOk) return false;
  const bool ok = length == 10;
  if (ok) std::memcpy(out->data(), data, 10);
  FreeElement(&data);
  return ok;
}

bool ZampGetBytes(const ZampParsedPacket* record, u8 id, std::vector<u8>* out) {
  u8* data = nullptr;
  u32 length = 0;
  if (GetElement(record, id, &data, &length) != kZampOk) return false;
  out->assign(data, data + length);
  FreeElement(&data);
  return true;
}

// Core reaches this module through its table of services (core/services.h).
const CoreServicesFiller kZampFillsCoreServices([](CoreServices& s) {
  s.networkMemory = ZampMemoryUsage;
});
