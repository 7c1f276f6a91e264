// The Huffman codec: small trees worked by hand from the counting, scaling and tree-building
// rules, the counts header's runs, 8- and 16-bit round trips in both forms, and damaged trees,
// blocks and headers refused without a step outside the blocks.
#include "display/huffman.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "platform/system.h"

namespace {

MemHandle BlockOf(const std::vector<u8>& bytes, u32 size = 0) {
  MemHandle handle = 0;
  u8* data = nullptr;
  EXPECT_EQ(MemAllocateMemory(size ? size : static_cast<u32>(std::max<size_t>(bytes.size(), 1)),
                              &handle, &data, MID_MMEM, 0),
            kErrNone);
  std::copy(bytes.begin(), bytes.end(), data);
  return handle;
}

std::vector<u8> BytesOf(MemHandle handle, u32 size) {
  const u8* data = nullptr;
  MemGetPointerFromID(handle, &data);
  return {data, data + size};
}

u32 U32At(const std::vector<u8>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<u32>(bytes[at + 3]) << 24;
}

std::vector<u8> AsBytes(const std::vector<u16>& values) {
  std::vector<u8> bytes;
  for (u16 v : values) {
    bytes.push_back(static_cast<u8>(v));
    bytes.push_back(static_cast<u8>(v >> 8));
  }
  return bytes;
}

class HuffmanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    os::MarkMainThread();
    if (!MemIsInitialised()) {
      ASSERT_EQ(MemInit(0x880000, 17301504), kErrNone);
    }
  }
  void TearDown() override {
    HufFreeTree();
    HufFreeCodes();
    for (MemHandle& h : blocks_) MemFreeMemory(&h);
  }
  MemHandle Keep(MemHandle h) {
    blocks_.push_back(h);
    return h;
  }

  // Stores the tree of `source`, codes it with that tree, reads the tree back and decodes.
  std::vector<u16> ThroughStoredTree(const std::vector<u8>& source, HufBlockInfo info,
                                     std::vector<u8>* storedOut = nullptr,
                                     std::vector<u8>* codedOut = nullptr) {
    const MemHandle src = Keep(BlockOf(source));
    info.length = static_cast<u32>(source.size());
    HufBlockInfo treeInfo = info;
    MemHandle tree = 0;
    EXPECT_EQ(HufStoreTree(src, &tree, &treeInfo), kErrNone);
    Keep(tree);
    EXPECT_EQ(treeInfo.length, HufStoredTreeSize(info.symbols));
    if (storedOut) *storedOut = BytesOf(tree, treeInfo.length);
    HufBlockInfo codedInfo = info;
    MemHandle coded = 0;
    EXPECT_EQ(HufEncodeWithTree(src, &coded, &codedInfo), kErrNone);
    Keep(coded);
    if (codedOut) *codedOut = BytesOf(coded, codedInfo.length);
    EXPECT_EQ(HufReadTree(tree, info), kErrNone);
    const u32 symbolCount = info.bits == 8 ? info.length : info.length / 2;
    const MemHandle out = Keep(BlockOf({}, (symbolCount + 1) * 2));
    EXPECT_EQ(HufDecodeBlock(coded, out, codedInfo), kErrNone);
    const std::vector<u8> decoded = BytesOf(out, symbolCount * 2);
    std::vector<u16> symbols;
    for (u32 i = 0; i < symbolCount; ++i) symbols.push_back(decoded[2 * i] | decoded[2 * i + 1] << 8);
    return symbols;
  }

  std::vector<MemHandle> blocks_;
};

TEST_F(HuffmanTest, ARepeatedByteCodesInOneBit) {
  // Counts: 'A' 100 (ratio 100 / 255 + 1 = 1 keeps it), end of stream 1. The one inner node 257
  // takes the smaller first: child 0 = 256 (end, code 0), child 1 = 'A' (code 1). So 100 one
  // bits and a zero: twelve 0xFF bytes and 0xF0.
  std::vector<u8> stored;
  std::vector<u8> coded;
  const std::vector<u16> symbols =
      ThroughStoredTree(std::vector<u8>(100, 'A'), HufBlockInfo{}, &stored, &coded);
  std::vector<u8> expected(12, 0xFF);
  expected.push_back(0xF0);
  EXPECT_EQ(coded, expected);
  EXPECT_EQ(symbols, std::vector<u16>(100, 'A'));
  // The stored tree as the building leaves it: root 257, merged counts 0, the root's sum kept,
  // and the sentinel 513.
  ASSERT_EQ(stored.size(), 4u + 514u * 12u);
  EXPECT_EQ(U32At(stored, 0), 257u);
  EXPECT_EQ(U32At(stored, 4 + 'A' * 12), 0u);
  EXPECT_EQ(U32At(stored, 4 + 256 * 12), 0u);
  EXPECT_EQ(U32At(stored, 4 + 257 * 12), 101u);
  EXPECT_EQ(U32At(stored, 4 + 257 * 12 + 4), 256u);
  EXPECT_EQ(U32At(stored, 4 + 257 * 12 + 8), static_cast<u32>('A'));
  EXPECT_EQ(U32At(stored, 4 + 513 * 12), 0x0FFFFFFFu);
}

TEST_F(HuffmanTest, DecodingStopsAtTheEndCodeBeforeTheFillBits) {
  // With 'A' = 1 and end = 0, the byte 1110 0000 is three 'A's, the end code, then fill bits
  // that would read as more end codes.
  ThroughStoredTree(std::vector<u8>(5, 'A'), HufBlockInfo{});
  const MemHandle coded = Keep(BlockOf({0xE0}));
  const MemHandle out = Keep(BlockOf({}, 16));
  HufBlockInfo info;
  info.length = 1;
  ASSERT_EQ(HufDecodeBlock(coded, out, info), kErrNone);
  EXPECT_EQ(BytesOf(out, 8), (std::vector<u8>{'A', 0, 'A', 0, 'A', 0, 0, 0}));
}

TEST_F(HuffmanTest, CountsHeaderBridgesTwoZerosButNotThree) {
  struct Case {
    std::vector<u8> source;
    std::vector<u8> header;
  };
  const Case cases[] = {
      // Counts 0, 5, 0, 0, 7: one run from 1 to 4.
      {{1, 1, 1, 1, 1, 4, 4, 4, 4, 4, 4, 4}, {1, 4, 5, 0, 0, 7, 0}},
      // Counts 0, 5, 0, 0, 0, 7: three zeros start a new run.
      {{1, 1, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5}, {1, 1, 5, 5, 5, 7, 0}},
      // A run that starts at symbol 0 can only be the first one.
      {{0, 0, 9}, {0, 0, 2, 9, 9, 1, 0}},
  };
  for (const Case& c : cases) {
    const MemHandle src = Keep(BlockOf(c.source));
    HufBlockInfo info;
    info.length = static_cast<u32>(c.source.size());
    MemHandle out = 0;
    ASSERT_EQ(HufCompress(src, &out, &info), kErrNone);
    Keep(out);
    const std::vector<u8> block = BytesOf(out, info.length);
    ASSERT_GE(block.size(), c.header.size());
    EXPECT_EQ(std::vector<u8>(block.begin(), block.begin() + c.header.size()), c.header);
    const MemHandle back = Keep(BlockOf({}, 64));
    u32 written = 0;
    ASSERT_EQ(HufExpand(out, back, info, &written), kErrNone);
    EXPECT_EQ(written, c.source.size());
    EXPECT_EQ(BytesOf(back, written), c.source);
  }
}

TEST_F(HuffmanTest, ScalingKeepsEveryUsedByteAndFitsCountsInAByte) {
  // 600 of one byte and 1 of another: ratio 600 / 255 + 1 = 3, so 200 and (1 / 3 -> 0 -> 1).
  std::vector<u8> source(600, 7);
  source.push_back(9);
  const MemHandle src = Keep(BlockOf(source));
  HufBlockInfo info;
  info.length = static_cast<u32>(source.size());
  MemHandle out = 0;
  ASSERT_EQ(HufCompress(src, &out, &info), kErrNone);
  Keep(out);
  // One run 7 to 9 (a gap of one zero), then the closing 0.
  EXPECT_EQ(BytesOf(out, 6), (std::vector<u8>{7, 9, 200, 0, 1, 0}));
}

TEST_F(HuffmanTest, RandomBlocksRoundTripInBothForms) {
  std::mt19937 random(7);
  // 8-bit: skewed bytes.
  std::vector<u8> bytes(5000);
  std::geometric_distribution<int> skew(0.05);
  for (u8& b : bytes) b = static_cast<u8>(std::min(skew(random), 255));
  std::vector<u16> expected(bytes.begin(), bytes.end());
  EXPECT_EQ(ThroughStoredTree(bytes, HufBlockInfo{}), expected);

  // 16-bit: 1000 distinct values in use.
  std::vector<u16> values(4000);
  std::uniform_int_distribution<int> pick(0, 999);
  for (u16& v : values) v = static_cast<u16>(pick(random) * pick(random) / 999);
  HufBlockInfo wide;
  wide.bits = 16;
  wide.symbols = 1000;
  EXPECT_EQ(ThroughStoredTree(AsBytes(values), wide), values);

  for (const auto& [source, info] :
       {std::pair{bytes, HufBlockInfo{}}, std::pair{AsBytes(values), wide}}) {
    const MemHandle src = Keep(BlockOf(source));
    HufBlockInfo packed = info;
    packed.length = static_cast<u32>(source.size());
    MemHandle out = 0;
    ASSERT_EQ(HufCompress(src, &out, &packed), kErrNone);
    Keep(out);
    EXPECT_LT(packed.length, source.size());
    const MemHandle back = Keep(BlockOf({}, static_cast<u32>(source.size())));
    u32 written = 0;
    ASSERT_EQ(HufExpand(out, back, packed, &written), kErrNone);
    EXPECT_EQ(written, source.size());
    EXPECT_EQ(BytesOf(back, written), source);
  }
}

TEST_F(HuffmanTest, BlockInfoIsTenLittleEndianBytes) {
  HufBlockInfo info{3, 16, 0x01020304, 0xA0B0C0D0};
  u8 bytes[kHufBlockInfoSize];
  HufEncodeBlockInfo(info, bytes);
  EXPECT_EQ(std::vector<u8>(bytes, bytes + 10),
            (std::vector<u8>{3, 16, 4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0}));
  const HufBlockInfo back = HufDecodeBlockInfo(bytes);
  EXPECT_EQ(back.symbols, info.symbols);
  EXPECT_EQ(back.length, info.length);
  EXPECT_EQ(back.bits, 16);
}

TEST_F(HuffmanTest, MissingTablesGiveTheirCodes) {
  const MemHandle block = Keep(BlockOf({1, 2, 3}));
  const MemHandle out = Keep(BlockOf({}, 16));
  HufBlockInfo info;
  info.length = 3;
  EXPECT_EQ(HufDecodeBlock(block, out, info), kErrHuffNoNodeTable);
  MemHandle coded = 0;
  EXPECT_EQ(HufEncodeWithTree(block, &coded, &info), kErrHuffNoCodeTable);
  EXPECT_EQ(coded, 0);
  HufBlockInfo odd;
  odd.bits = 12;
  odd.length = 3;
  EXPECT_EXIT(
      {
        MemHandle h = 0;
        HufCompress(block, &h, &odd);
      },
      ::testing::ExitedWithCode(91), "");
}

TEST_F(HuffmanTest, DamagedTreesAreRefused) {
  std::vector<u8> stored;
  std::vector<u8> coded;
  std::vector<u8> source;
  for (int i = 0; i < 300; ++i) source.push_back(static_cast<u8>(i * i % 17));
  ThroughStoredTree(source, HufBlockInfo{}, &stored, &coded);
  HufBlockInfo info;
  auto readTree = [&](const std::vector<u8>& bytes, HufBlockInfo with) {
    const MemHandle tree = Keep(BlockOf(bytes));
    return HufReadTree(tree, with);
  };
  // Cut short by a byte.
  EXPECT_EQ(readTree(std::vector<u8>(stored.begin(), stored.end() - 1), info), kErrHuffNoNodeTable);
  // A root that is a leaf, or past the inner nodes.
  for (u32 root : {0u, 256u, 513u, 0xFFFFFFFFu}) {
    std::vector<u8> bad = stored;
    bad[0] = static_cast<u8>(root);
    bad[1] = static_cast<u8>(root >> 8);
    bad[2] = static_cast<u8>(root >> 16);
    bad[3] = static_cast<u8>(root >> 24);
    EXPECT_EQ(readTree(bad, info), kErrHuffNoNodeTable) << root;
  }
  // An inner node that names itself (a loop) or a node far outside.
  const u32 root = U32At(stored, 0);
  for (u32 child : {root, 600u, 0x80000000u}) {
    std::vector<u8> bad = stored;
    const size_t at = 4 + root * 12 + 8;
    for (int b = 0; b < 4; ++b) bad[at + b] = static_cast<u8>(child >> (8 * b));
    EXPECT_EQ(readTree(bad, info), kErrHuffNoNodeTable) << child;
  }
  // N of 0 or past 16 bits.
  HufBlockInfo none;
  none.symbols = 0;
  EXPECT_EQ(readTree(stored, none), kErrHuffNoNodeTable);
  HufBlockInfo huge;
  huge.symbols = 0x40000000;
  EXPECT_EQ(readTree(stored, huge), kErrHuffNoNodeTable);
  // A refused tree leaves none in use.
  const MemHandle out = Keep(BlockOf({}, 1024));
  HufBlockInfo blockInfo;
  blockInfo.length = static_cast<u32>(coded.size());
  EXPECT_EQ(HufDecodeBlock(Keep(BlockOf(coded)), out, blockInfo), kErrHuffNoNodeTable);
}

TEST_F(HuffmanTest, DamagedBlocksAndHeadersAreRefused) {
  std::mt19937 random(5);
  std::vector<u8> source(400);
  for (u8& b : source) b = static_cast<u8>(random() % 40);
  std::vector<u8> stored;
  std::vector<u8> coded;
  ThroughStoredTree(source, HufBlockInfo{}, &stored, &coded);
  ASSERT_EQ(HufReadTree(Keep(BlockOf(stored)), HufBlockInfo{}), kErrNone);
  // Every truncation of the coded block loses its end code; each is its own allocation.
  for (size_t cut = 0; cut < coded.size(); ++cut) {
    const std::vector<u8> part(coded.begin(), coded.begin() + cut);
    const MemHandle in = BlockOf(part);
    const MemHandle out = BlockOf({}, 2 * 400 + 2);
    HufBlockInfo info;
    info.length = static_cast<u32>(cut);
    EXPECT_EQ(HufDecodeBlock(in, out, info), kErrIncompatibleFile) << cut;
    MemHandle a = in, b = out;
    MemFreeMemory(&a);
    MemFreeMemory(&b);
  }
  // A descriptor length past the block is held to the block.
  {
    const MemHandle in = Keep(BlockOf(coded));
    const MemHandle out = Keep(BlockOf({}, 2 * 400));
    HufBlockInfo info;
    info.length = 1u << 30;
    EXPECT_EQ(HufDecodeBlock(in, out, info), kErrNone);
    // A destination one symbol short.
    const MemHandle small = Keep(BlockOf({}, 2 * 399));
    info.length = static_cast<u32>(coded.size());
    EXPECT_EQ(HufDecodeBlock(in, small, info), kErrIncompatibleFile);
  }
  // The self-contained form: truncations and garbled copies of the whole block.
  const MemHandle src = Keep(BlockOf(source));
  HufBlockInfo packed;
  packed.length = static_cast<u32>(source.size());
  MemHandle whole = 0;
  ASSERT_EQ(HufCompress(src, &whole, &packed), kErrNone);
  Keep(whole);
  const std::vector<u8> block = BytesOf(whole, packed.length);
  for (size_t cut = 0; cut < block.size(); ++cut) {
    const MemHandle in = BlockOf(std::vector<u8>(block.begin(), block.begin() + cut));
    const MemHandle out = BlockOf({}, 400);
    HufBlockInfo info;
    info.length = static_cast<u32>(cut);
    EXPECT_EQ(HufExpand(in, out, info), kErrIncompatibleFile) << cut;
    MemHandle a = in, b = out;
    MemFreeMemory(&a);
    MemFreeMemory(&b);
  }
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<u8> garbled = block;
    garbled[random() % 60] = static_cast<u8>(random());
    const MemHandle in = BlockOf(garbled);
    const MemHandle out = BlockOf({}, 400);
    HufBlockInfo info;
    info.length = static_cast<u32>(garbled.size());
    const ErrorCode error = HufExpand(in, out, info);
    EXPECT_TRUE(error == kErrNone || error == kErrIncompatibleFile);
    MemHandle a = in, b = out;
    MemFreeMemory(&a);
    MemFreeMemory(&b);
  }
  // A header run that names a symbol past N.
  HufBlockInfo narrow;
  narrow.symbols = 10;
  narrow.length = 5;
  EXPECT_EQ(HufExpand(Keep(BlockOf({2, 12, 1, 0, 0})), Keep(BlockOf({}, 16)), narrow), kErrIncompatibleFile);
}

TEST_F(HuffmanTest, CodingRefusesValuesItCannotWrite) {
  HufBlockInfo wide;
  wide.bits = 16;
  wide.symbols = 10;
  const std::vector<u8> tooBig = AsBytes({1, 2, 10});
  wide.length = static_cast<u32>(tooBig.size());
  MemHandle out = 0;
  EXPECT_EQ(HufStoreTree(Keep(BlockOf(tooBig)), &out, &wide), kErrIncompatibleFile);
  EXPECT_EQ(out, 0);
  HufBlockInfo one;
  one.symbols = 1;  // the scaling divides by N - 1
  one.length = 3;
  EXPECT_EQ(HufCompress(Keep(BlockOf({0, 0, 0})), &out, &one), kErrIncompatibleFile);
}

}  // namespace
