// The packet codec: every message between machines is one ZAMP packet.
//
// A packet is a length prefix, a sequence byte and elements back to back; an element is a
// length prefix (1 + data length), an id byte and the data. A prefix holds its value big-endian
// in 1 to 4 bytes, the top two bits of the first byte giving the count less one, so values
// below 0x40000000 fit. Numbers inside element data are little-endian (ZampPut/ZampGet) and a
// NetAddress travels as its 10 raw bytes.
//
// A sender builds a packet with StartPacket, one AddElement per element and FinishPacket; a
// receiver parses received bytes into a ZampParsedPacket and copies out the elements it wants
// with GetElement. Every reader checks every length against the bytes it was given: a packet
// from another machine can say anything. The codec's buffers come from the system heap; each
// allocation and release is counted in one process-wide total (ZampMemoryUsage), which the
// memory report prints and the tests hold to zero after a run.
//
// The codec has no lock: a packet or parse record belongs to one thread at a time. Only the
// sequence counter and the memory total are shared, and both are atomic.
#pragma once

#include <vector>

#include "core/types.h"
#include "net/netaddress.h"

// ---- element ids -------------------------------------------------------------------------------
// The same number may mean different things in the game, lobby and remote-server protocols; a
// receiver knows the protocol from the route class or the connection.
enum : u8 {
  ZAMP_G_ID_COMMAND = 1,
  ZAMP_ID_DESTINATION = 134,
  ZAMP_ID_SOURCE = 135,
  ZAMP_ID_ROUTE_CLASS = 136,
  ZAMP_ID_SUBJECT = 140,
  ZAMP_ID_WINDOW_MESSAGE = 193,
  ZAMP_ID_SEMAPHORE = 194,
  ZAMP_ID_PLAYER_RECORD = 195,
  ZAMP_ID_SHOT = 196,
  ZAMP_ID_SHUFFLE = 197,
  ZAMP_ID_COURSE_LIST = 198,
  ZAMP_ID_ACK_WANTED = 199,
  ZAMP_ID_ACK = 200,
  ZAMP_ID_NAK = 201,
  ZAMP_ID_CLOCK = 202,
  ZAMP_ID_CLOCK_REPLY = 203,
  ZAMP_ID_SERVER_REPLY = 205,
  ZAMP_ID_HOLE = 206,
  ZAMP_ID_SERVER_REPLY2 = 207,
};

// ---- results -----------------------------------------------------------------------------------
enum : i16 {
  kZampOk = 0,
  kZampTooLong = -100,       // a length of 0x40000000 or more cannot be encoded
  kZampNoMemory = -101,
  kZampExists = -200,        // StartPacket on a packet, ParsePacket on a filled record
  kZampNoPacket = -201,      // no packet, or a parse record without body or table
  kZampWrongState = -202,    // parse record in the wrong state
  kZampNoElement = -204,     // GetElement: no element with that id
  kZampShort = -207,         // bytes shorter than a prefix says, or a prefix of 0
};

inline constexpr u32 kZampMaxLength = 0x3FFFFFFF;

// One element of a parsed packet: its data inside the record's copy of the body.
struct ZampElementEntry {
  const u8* data;
  u32 length;
  u8 id;
};

enum : u16 { kZampRecordEmpty = 1, kZampRecordParsed = 2 };

struct ZampParsedPacket {
  u8* body = nullptr;                   // copy of the bytes after the sequence byte
  ZampElementEntry* table = nullptr;    // one entry per element, in packet order
  u32 count = 0;
  u16 state = kZampRecordEmpty;
  u32 totalLength = 0;                  // prefix + body as read
};

// ---- building ----------------------------------------------------------------------------------
// *packet must be null: gets a one-byte body (the future sequence byte), *length 1.
i16 StartPacket(u8** packet, u32* length);
// Appends {prefix of dataLength + 1, id, data}. On failure the packet is released.
i16 AddElement(u8** packet, u32* length, u8 id, const void* data, u32 dataLength);
// Stamps the sequence counter and puts the length prefix in front. On failure the packet is
// released.
i16 FinishPacket(u8** packet, u32* length);
// Releases the buffer if any and zeroes both variables.
void FreePacket(u8** packet, u32* length);

// ---- reading -----------------------------------------------------------------------------------
// A null *record gets a fresh one. Reads the prefix, checks the bytes hold the whole packet,
// copies the body and makes the element table. On failure the record is released and nulled.
i16 ParsePacket(ZampParsedPacket** record, const u8* bytes, u32 count);
// A fresh copy of the first element with that id, with one zero byte after it (not counted in
// *length); the caller releases it with FreeElement.
i16 GetElement(const ZampParsedPacket* record, u8 id, u8** buffer, u32* length);
void FreeElement(u8** buffer);
void FreeParsedPacket(ZampParsedPacket** record);

// ---- numbers inside elements (little-endian) ---------------------------------------------------
// An element's data copied into `out`: false when absent.
bool ZampGetBytes(const ZampParsedPacket* record, u8 id, std::vector<u8>* out);
// A NetAddress element (exactly 10 bytes): false when absent or of another length.
bool ZampGetAddress(const ZampParsedPacket* record, u8 id, NetAddress* out);

void ZampPutU16(u8* buffer, u32* length, u16 value);
void ZampPutU32(u8* buffer, u32* length, u32 value);
u16 ZampGetU16(const u8* bytes);
u32 ZampGetU32(const u8* bytes);

// ---- prefixes ----------------------------------------------------------------------------------
// Bytes after the first one of a prefix (first byte >> 6).
u32 ZampPrefixExtraBytes(u8 first);
// The value of a complete prefix.
u32 ZampPrefixValue(const u8* bytes);
// The prefix size of a value (1 to 4); 0 when it cannot be encoded.
u32 ZampPrefixSize(u32 value);

// ---- memory total ------------------------------------------------------------------------------
i32 ZampMemoryUsage();
void ZampAddMemoryUsage(i32 delta);

// ---- diagnostics -------------------------------------------------------------------------------
using ZampPrintProc = void (*)(const char* text);
using ZampDumpProc = void (*)(const u8* data, u32 length);
// Prints "Element Id x%02X follows\n" for each element and hands its data to `dump`.
i16 ZampDumpElements(const ZampParsedPacket* record, ZampPrintProc print, ZampDumpProc dump);
// A heap array of the ids in packet order (released with FreeElement).
i16 ZampGetElementIds(const ZampParsedPacket* record, u8** ids, u32* count);
// The packet's total length as read; 0 for null.
u32 ZampGetPacketLength(const ZampParsedPacket* record);
// The largest data length an element may still have so that the packet, `current` bytes long
// while being built, finishes within `limit` bytes; 0 when not even an empty element fits.
// -100 when limit >= 0x40000000 or current > limit.
i16 ZampMaxElementData(u32 current, u32 limit, u32* max);

// The sequence counter's next value (for the tests).
u8 ZampPeekSequence();
