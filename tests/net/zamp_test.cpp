// The packet codec: the wire layout of packets and prefixes, the element table, and what every
// reader does with bytes that lie. Expected bytes are written out by hand from the layout
// (a prefix holds its value big-endian, the top two bits of the first byte being its size less
// one), not taken from the codec.
#include "net/zamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "net/support/fuzzstrings.h"
#include "support/process.h"
#include "support/reset.h"

namespace {

using ZampBytes = std::vector<u8>;

struct ZampElement {
  u8 id = 0;
  ZampBytes data;
};

class Zamp : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TEEMARK_MEMORY_MB", "64", 1);
    ASSERT_EQ(MemInit(0x880000, 17301504), 0);
    zampStart_ = ZampMemoryUsage();
    memStart_ = MemGetUsage(nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(ZampMemoryUsage(), zampStart_);
    EXPECT_EQ(MemGetUsage(nullptr), memStart_);
    MemRestoreMemory();
    unsetenv("TEEMARK_MEMORY_MB");
  }
  // A table's next case starts as a test does, its counter at 1: the one reset between the
  // fixture's tear-down and set-up.
  void Restart() {
    TearDown();
    testsupport::ResetAll();
    SetUp();
  }

  // Builds a packet of the given elements and returns its bytes.
  static ZampBytes Build(const std::vector<ZampElement>& elements) {
    u8* packet = nullptr;
    u32 length = 0;
    EXPECT_EQ(StartPacket(&packet, &length), kZampOk);
    for (const auto& e : elements) {
      EXPECT_EQ(AddElement(&packet, &length, e.id, e.data.data(), static_cast<u32>(e.data.size())),
                kZampOk);
    }
    EXPECT_EQ(FinishPacket(&packet, &length), kZampOk);
    ZampBytes out(packet, packet + length);
    FreePacket(&packet, &length);
    return out;
  }

  i32 zampStart_ = 0;
  u32 memStart_ = 0;
};

ZampBytes Head(const ZampBytes& b, size_t n) { return ZampBytes(b.begin(), b.begin() + std::min(n, b.size())); }

TEST_F(Zamp, PrefixesTakeOneToFourBytesAtTheirBoundaries) {
  struct Case {
    size_t data;          // data bytes of the one element
    ZampBytes packetHead;     // packet prefix, sequence byte, element prefix
  };
  // Element value = data + 1; body = 1 (sequence) + element prefix + 1 (id) + data.
  const u8 s = 0x01;  // the counter's first value
  const Case cases[] = {
      {62, {0x40, 0x41, s, 0x3F}},                // element 63: one byte; body 65
      {63, {0x40, 0x43, s, 0x40, 0x40}},          // element 64: two bytes; body 67
      {61, {0x40, 0x40, s, 0x3E}},                // body of exactly 64: 40 40
      {16380, {0x80, 0x40, 0x00, s, 0x7F, 0xFD}}, // body of exactly 16384: 80 40 00
      {16383, {0x80, 0x40, 0x04, s, 0x80, 0x40, 0x00}},  // element 16384: three bytes
  };
  for (const Case& c : cases) {
    Restart();
    const ZampBytes packet = Build({{7, ZampBytes(c.data, 0xAB)}});
    EXPECT_EQ(Head(packet, c.packetHead.size()), c.packetHead) << c.data;
    EXPECT_EQ(packet.size(), c.packetHead.size() + 1 + c.data) << c.data;
  }
}

TEST_F(Zamp, AnEmptyPacketIsItsPrefixAndSequenceByte) {
  EXPECT_EQ(Build({}), (ZampBytes{0x01, 0x01}));
  EXPECT_EQ(ZampPeekSequence(), 2);
  // The counter runs on through 255 to 0.
  for (int i = 2; i < 256; ++i) Build({});
  EXPECT_EQ(Build({}), (ZampBytes{0x01, 0x00}));
}

TEST_F(Zamp, PrefixValuesReadBackAndTheLargestEncodableIsThirtyBits) {
  const u8 four[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(ZampPrefixValue(four), 0x3FFFFFFFu);
  EXPECT_EQ(ZampPrefixExtraBytes(0xFF), 3u);
  EXPECT_EQ(ZampPrefixSize(0x3FFFFFFF), 4u);
  EXPECT_EQ(ZampPrefixSize(0x40000000), 0u);
  const u8 three[] = {0x80, 0x40, 0x00};
  EXPECT_EQ(ZampPrefixValue(three), 16384u);
  // An element whose value would be 0x40000000 cannot be encoded; the packet goes with it.
  u8* packet = nullptr;
  u32 length = 0;
  ASSERT_EQ(StartPacket(&packet, &length), kZampOk);
  EXPECT_EQ(AddElement(&packet, &length, 1, nullptr, 0x3FFFFFFF), kZampTooLong);
  EXPECT_EQ(packet, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(AddElement(&packet, &length, 1, nullptr, 0), kZampNoPacket);
  u8* again = reinterpret_cast<u8*>(1);
  EXPECT_EQ(StartPacket(&again, &length), kZampExists);
}

// The lobby hail of a machine {0, 0x12345678, 0, 0} named "TEST", 71 bytes as the protocol
// notes draw it.
TEST_F(Zamp, TheHailIsBuiltByteForByteAndParsedBack) {
  ZampBytes name(32, 0);
  std::memcpy(name.data(), "TEST", 4);
  const ZampBytes source{0x00, 0x78, 0x56, 0x34, 0x12, 0x00, 0, 0, 0, 0};
  const ZampBytes packet = Build({{1, {0xC3}},
                              {134, ZampBytes(10, 0)},
                              {135, source},
                              {136, {0x06}},
                              {205, name},
                              {4, {0x01, 0x02}}});
  ZampBytes expected{0x40, 0x45, 0x01, 0x02, 0x01, 0xC3, 0x0B, 0x86};
  expected.insert(expected.end(), 10, 0);
  expected.insert(expected.end(), {0x0B, 0x87, 0x00, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0, 0});
  expected.insert(expected.end(), {0x02, 0x88, 0x06, 0x21, 0xCD, 0x54, 0x45, 0x53, 0x54});
  expected.insert(expected.end(), 28, 0);
  expected.insert(expected.end(), {0x03, 0x04, 0x01, 0x02});
  ASSERT_EQ(expected.size(), 71u);
  EXPECT_EQ(packet, expected);

  ZampParsedPacket* record = nullptr;
  ASSERT_EQ(ParsePacket(&record, packet.data(), static_cast<u32>(packet.size())), kZampOk);
  EXPECT_EQ(ZampGetPacketLength(record), 71u);
  u8* ids = nullptr;
  u32 count = 0;
  ASSERT_EQ(ZampGetElementIds(record, &ids, &count), kZampOk);
  EXPECT_EQ(ZampBytes(ids, ids + count), (ZampBytes{1, 134, 135, 136, 205, 4}));
  FreeElement(&ids);
  u8* data = nullptr;
  u32 length = 0;
  ASSERT_EQ(GetElement(record, 135, &data, &length), kZampOk);
  EXPECT_EQ(ZampBytes(data, data + length), source);
  FreeElement(&data);
  ASSERT_EQ(GetElement(record, 205, &data, &length), kZampOk);
  EXPECT_STREQ(reinterpret_cast<char*>(data), "TEST");
  FreeElement(&data);
  ASSERT_EQ(GetElement(record, 4, &data, &length), kZampOk);
  EXPECT_EQ(ZampGetU16(data), 513);
  FreeElement(&data);
  EXPECT_EQ(GetElement(record, 99, &data, &length), kZampNoElement);
  EXPECT_EQ(ParsePacket(&record, packet.data(), static_cast<u32>(packet.size())), kZampExists);
  FreeParsedPacket(&record);
  EXPECT_EQ(record, nullptr);
}

TEST_F(Zamp, TheFirstOfTwoEqualIdsAndAnEmptyElementAreFound) {
  const ZampBytes packet = Build({{9, {}}, {5, {1, 2}}, {5, {3}}});
  ZampParsedPacket* record = nullptr;
  ASSERT_EQ(ParsePacket(&record, packet.data(), static_cast<u32>(packet.size())), kZampOk);
  u8* data = nullptr;
  u32 length = 99;
  ASSERT_EQ(GetElement(record, 5, &data, &length), kZampOk);
  EXPECT_EQ(ZampBytes(data, data + length), (ZampBytes{1, 2}));
  FreeElement(&data);
  ASSERT_EQ(GetElement(record, 9, &data, &length), kZampOk);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(data[0], 0);  // the terminating byte
  FreeElement(&data);
  FreeParsedPacket(&record);
  EXPECT_EQ(GetElement(nullptr, 5, &data, &length), kZampNoPacket);
}

TEST_F(Zamp, NumbersInsideElementsAreLittleEndian) {
  u8 b[4];
  u32 n = 0;
  ZampPutU32(b, &n, 0x11223344);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(ZampBytes(b, b + 4), (ZampBytes{0x44, 0x33, 0x22, 0x11}));
  EXPECT_EQ(ZampGetU32(b), 0x11223344u);
  ZampPutU16(b, &n, 0xA1B2);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(ZampBytes(b, b + 2), (ZampBytes{0xB2, 0xA1}));
}

// The largest element that still fits must fit and one byte more must not: checked by building
// both packets, at limits around every prefix boundary of the element and of the packet.
TEST_F(Zamp, TheLargestElementFitsExactlyAroundEveryPrefixBoundary) {
  std::vector<u32> limits;
  for (u32 boundary : {64u, 16384u}) {
    for (int d = -4; d <= 4; ++d) limits.push_back(boundary + d);
  }
  // Packets of megabytes are slow to build: the three-byte boundary from one side each.
  limits.insert(limits.end(), {0x400000u - 1, 0x400000u + 3});
  for (u32 current : {1u, 3u, 70u}) {
    for (u32 limit : limits) {
      if (current > limit || (limit > 0x100000 && current != 1)) continue;
      u32 max = 0;
      ASSERT_EQ(ZampMaxElementData(current, limit, &max), kZampOk);
      for (u32 data : {max, max + 1}) {
        u8* packet = nullptr;
        u32 length = 0;
        StartPacket(&packet, &length);
        if (current > 1) {
          // A filler element brings the packet under construction to `current` bytes.
          const ZampBytes filler(current - 3 < 63 ? current - 3 : current - 4, 0);
          AddElement(&packet, &length, 2, filler.data(), static_cast<u32>(filler.size()));
        }
        ASSERT_EQ(length, current);
        const ZampBytes payload(data, 0x5A);
        ASSERT_EQ(AddElement(&packet, &length, 3, payload.data(), data), kZampOk);
        ASSERT_EQ(FinishPacket(&packet, &length), kZampOk);
        if (data == max) {
          EXPECT_LE(length, limit) << current << " " << limit;
        } else {
          EXPECT_GT(length, limit) << current << " " << limit;
        }
        FreePacket(&packet, &length);
      }
    }
  }
  u32 max = 0;
  EXPECT_EQ(ZampMaxElementData(10, 0x40000000, &max), kZampTooLong);
  EXPECT_EQ(ZampMaxElementData(11, 10, &max), kZampTooLong);
}

// ---- bad input -------------------------------------------------------------------------------------

i16 Parse(const ZampBytes& bytes) {
  ZampParsedPacket* record = nullptr;
  const i16 result = ParsePacket(&record, bytes.data(), static_cast<u32>(bytes.size()));
  if (result != kZampOk) {
    EXPECT_EQ(record, nullptr);
  }
  FreeParsedPacket(&record);
  return result;
}

TEST_F(Zamp, EveryTruncationOfAPacketIsRefused) {
  const ZampBytes packet = Build({{1, {0xCB}}, {134, ZampBytes(10, 7)}, {11, ZampBytes(70, 'x')}, {4, {}}});
  ASSERT_EQ(Parse(packet), kZampOk);
  for (size_t n = 0; n < packet.size(); ++n) {
    EXPECT_EQ(Parse(Head(packet, n)), kZampShort) << n;
  }
}

TEST_F(Zamp, LyingPrefixesAreRefused) {
  const std::vector<ZampBytes> cases = {
      {0x00},                          // a packet prefix of 0: no room for the sequence byte
      {0x02, 0x01, 0x00},              // an element prefix of 0: no room for its id
      {0x40, 0x00, 0x01},              // the two-byte form of 0
      {0x05, 0x01, 0x02, 0x07},        // one-byte form promising 5, 3 given
      {0x40, 0x05, 0x01, 0x02, 0x07},  // two-byte form promising 5
      {0x80, 0x00, 0x05, 0x01},        // three-byte form promising 5
      {0xC0, 0x00, 0x00, 0x05, 0x01},  // four-byte form promising 5
      {0xC0, 0x00, 0x00},              // the prefix itself cut short
      {0x04, 0x01, 0x05, 0x01, 0xAA},  // an element running past the body
      {0x04, 0x01, 0x40, 0x02, 0x01},  // an element prefix running past the body
      {0x03, 0x01, 0xFF, 0xFF},        // an element prefix of four bytes past the body
  };
  for (const ZampBytes& c : cases) EXPECT_EQ(Parse(c), kZampShort) << testing::PrintToString(c);
  EXPECT_EQ(Parse({0x01, 0x09}), kZampOk);  // an empty packet is fine
}

// Random strings, and valid packets with bytes changed at random: never a crash, never a leak.
TEST_F(Zamp, RandomBytesNeverCrashOrLeak) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  u32 parsed = 0;
  for (int i = 0; i < nettest::kFuzzStrings; ++i) {
    const ZampBytes b = nettest::FuzzString(random, i);
    ZampParsedPacket* record = nullptr;
    const i16 result = ParsePacket(&record, b.data(), static_cast<u32>(b.size()));
    if (result == kZampOk) {
      ++parsed;
      u8* data = nullptr;
      u32 length = 0;
      for (u8 id : {1, 134, 135, 136, 11}) {
        if (GetElement(record, id, &data, &length) == kZampOk) FreeElement(&data);
      }
    } else {
      ASSERT_LT(result, 0);
      ASSERT_EQ(record, nullptr);
    }
    FreeParsedPacket(&record);
  }
  EXPECT_GT(parsed, 200u);  // whole packets came through, so every element was walked
}

}  // namespace
