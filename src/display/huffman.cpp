#include "display/huffman.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/services.h"
#include "platform/statereset.h"

namespace {

struct Node {
  u32 count;
  u32 child[2];
};

struct Code {
  u32 code;
  u32 length;
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct HuffmanState {
  // The tree in use for decoding: the stored nodes (12-byte records) and the root.
  MemHandle treeHandle = 0;
  u32 treeRoot = 0;
  u32 treeSymbols = 0;
  // The tree in use as child 0 and child 1 of each node, for the decoding walk.
  std::vector<u32> treeChildren;
  // The code table kept by HufStoreTree for HufEncodeWithTree (empty when there is none).
  std::vector<Code> keptCodes;
};
HuffmanState gHuffman;

void ServiceSound() {
  CoreServiceSound();
}

// A zero-filled block of bytes; a refusal ends the program with the block's own text. Blocks
// of the memory manager are only 2-byte aligned, so the work arrays of counts, nodes and codes
// live in ordinary vectors and the blocks are read and written byte by byte.
u8* Allocate(u32 bytes, MemHandle* handle, const char* failure) {
  u8* pointer = nullptr;
  if (MemAllocateMemory(bytes == 0 ? 1 : bytes, handle, &pointer, MID_HUFF, 0) != kErrNone) {
    ErrFatalMessage("%s", failure);
  }
  return pointer;
}

// A view of a block's first `length` bytes, never past the block's end.
std::span<const u8> BlockBytes(MemHandle handle, u32 length) {
  const u8* data = nullptr;
  MemGetPointerFromID(handle, &data);
  return {data, std::min(length, MemGetSizeofMemoryBlock(handle))};
}

// Walks the tree from `root` bit by bit, most significant bit of each byte first, writing each
// symbol reached to `out` until the end code. The tree must be one whose inner nodes name only
// nodes made before them (checked when it was read). kErrIncompatibleFile when the stream ends
// before the end code or holds more symbols than `out` takes.
ErrorCode WalkTree(const std::vector<u32>& children, u32 root, u32 endCode,
                   std::span<const u8> stream, std::span<u16> out, u32* written) {
  u32 node = root;
  u32 count = 0;
  ErrorCode result = kErrIncompatibleFile;
  for (const u8 byte : stream) {
    for (int b = 7; b >= 0; --b) {
      node = children[2 * node + ((byte >> b) & 1)];
      if (node > endCode) continue;
      if (node == endCode) {
        result = kErrNone;
        goto done;
      }
      if (count == out.size()) goto done;
      out[count++] = static_cast<u16>(node);
      node = root;
    }
  }
done:
  *written = count;
  return result;
}

void CheckBitSize(u8 bits) {
  if (bits != 8 && bits != 16) ErrFatalMessage("Unmanageable source data bit size.\n");
}

bool SymbolsUsable(u32 symbols) { return symbols >= 2 && symbols <= kHufMaxSymbols; }

// Counts the source's symbols into counts[0..N-1]; false when a 16-bit value is N or more.
bool CountSymbols(std::span<const u8> source, const HufBlockInfo& info, u32* counts) {
  if (info.bits == 8) {
    for (u8 byte : source) {
      if (byte >= info.symbols) return false;
      ++counts[byte];
    }
    return true;
  }
  for (size_t i = 0; i + 1 < source.size(); i += 2) {
    const u32 value = ReadLeU16(&source[i]);
    if (value >= info.symbols) return false;
    ++counts[value];
  }
  return true;
}

// Scales the counts so that the largest fits the symbol size: ratio M / (N - 1) + 1; a count
// that scales to 0 becomes 1. An empty source counts symbol 0 once.
void ScaleCounts(u32* counts, u32 symbols) {
  u32 largest = 0;
  for (u32 i = 0; i < symbols; ++i) largest = std::max(largest, counts[i]);
  if (largest == 0) {
    counts[0] = 1;
    largest = 1;
  }
  const u32 ratio = largest / (symbols - 1) + 1;
  for (u32 i = 0; i < symbols; ++i) {
    if (counts[i] == 0) continue;
    counts[i] /= ratio;
    if (counts[i] == 0) counts[i] = 1;
  }
  counts[symbols] = 1;  // the end of the stream
}

// Builds the tree over nodes[0..2N+1] whose symbol counts are set; returns the root. Among
// equal counts the lower index is taken first; child 0 is the smaller.
u32 BuildTree(Node* nodes, u32 symbols) {
  const u32 sentinel = 2 * symbols + 1;
  nodes[sentinel].count = kHufSentinelCount;
  u32 next = symbols + 1;
  for (;; ++next) {
    u32 first = sentinel;
    u32 second = sentinel;
    for (u32 i = 0; i < next; ++i) {
      if (nodes[i].count == 0) continue;
      if (nodes[i].count < nodes[first].count) {
        second = first;
        first = i;
      } else if (nodes[i].count < nodes[second].count) {
        second = i;
      }
    }
    if (second == sentinel) break;
    nodes[next].count = nodes[first].count + nodes[second].count;
    nodes[first].count = 0;
    nodes[second].count = 0;
    nodes[next].child[0] = first;
    nodes[next].child[1] = second;
  }
  return next - 1;
}

// Walks the tree from the root; false when a code would pass 32 bits.
bool MakeCodes(const Node* nodes, u32 symbols, u32 root, Code* codes) {
  struct Step {
    u32 node;
    u32 code;
    u32 length;
  };
  // The tree has at most N + 1 leaves, so a walk keeps at most one pending branch per level.
  Step stack[64];
  int top = 0;
  stack[top++] = {root, 0, 0};
  while (top > 0) {
    const Step step = stack[--top];
    if (step.node <= symbols) {
      codes[step.node] = {step.code, step.length};
      continue;
    }
    if (step.length == 32) return false;
    for (u32 bit = 0; bit < 2; ++bit) {
      stack[top++] = {nodes[step.node].child[bit], (step.code << 1) | bit, step.length + 1};
    }
  }
  return true;
}

// Writes each symbol's code, then the end code, most significant bit first. With a null
// `out`, only counts. Returns the bytes (the last partial byte included).
u32 WriteCodes(std::span<const u8> source, const HufBlockInfo& info, const Code* codes,
               u8* out) {
  u64 bit = 0;
  auto put = [&](const Code& c) {
    if (out) {
      for (u32 i = c.length; i-- > 0;) {
        if ((c.code >> i) & 1) out[bit >> 3] |= static_cast<u8>(0x80 >> (bit & 7));
        ++bit;
      }
    } else {
      bit += c.length;
    }
  };
  if (info.bits == 8) {
    for (u8 byte : source) put(codes[byte]);
  } else {
    for (size_t i = 0; i + 1 < source.size(); i += 2) put(codes[ReadLeU16(&source[i])]);
  }
  put(codes[info.symbols]);
  return static_cast<u32>((bit + 7) >> 3);
}

// Counts, scales and builds the tree and codes of a source into fresh work blocks; the caller
// frees them. The scaled counts stay in `counts` (the tree's own counts are merged away).
struct Coder {
  std::vector<u32> counts;
  std::vector<Node> nodes;
  std::vector<Code> codes;
  u32 root = 0;

  ErrorCode Build(std::span<const u8> source, const HufBlockInfo& info) {
    CheckBitSize(info.bits);
    if (!SymbolsUsable(info.symbols)) return kErrIncompatibleFile;
    const u32 n = info.symbols;
    counts.assign(n + 1, 0);
    if (!CountSymbols(source, info, counts.data())) return kErrIncompatibleFile;
    ScaleCounts(counts.data(), n);
    return BuildFromCounts(n);
  }

  ErrorCode BuildFromCounts(u32 n) {
    nodes.assign(2 * n + 2, Node{});
    for (u32 i = 0; i <= n; ++i) nodes[i].count = counts[i];
    root = BuildTree(nodes.data(), n);
    codes.assign(n + 1, Code{});
    return MakeCodes(nodes.data(), n, root, codes.data()) ? kErrNone : kErrIncompatibleFile;
  }

  std::vector<u32> Children() const {
    std::vector<u32> children(2 * nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
      children[2 * i] = nodes[i].child[0];
      children[2 * i + 1] = nodes[i].child[1];
    }
    return children;
  }

  // The nodes in their stored form: 12 little-endian bytes each.
  void StoreNodes(u8* out) const {
    for (size_t i = 0; i < nodes.size(); ++i) {
      WriteLeU32(out + i * kHufNodeSize, nodes[i].count);
      WriteLeU32(out + 4 + i * kHufNodeSize, nodes[i].child[0]);
      WriteLeU32(out + 8 + i * kHufNodeSize, nodes[i].child[1]);
    }
  }
};

// Codes the source into a new block `*out`, `prefix` bytes after its start; returns the coded
// bytes.
u32 CodeInto(std::span<const u8> source, const HufBlockInfo& info, const Code* codes,
             u32 prefix, MemHandle* out, u8** data) {
  const u32 coded = WriteCodes(source, info, codes, nullptr);
  *data = Allocate(prefix + coded, out, "Error allocating compression block\n");
  WriteCodes(source, info, codes, *data + prefix);
  return coded;
}

// Symbols of the source that the descriptor's length covers.
std::span<const u8> SourceOf(MemHandle source, const HufBlockInfo& info) {
  return BlockBytes(source, info.length);
}

}  // namespace

void HufEncodeBlockInfo(const HufBlockInfo& info, u8* bytes) {
  bytes[0] = info.unused;
  bytes[1] = info.bits;
  WriteLeU32(bytes + 2, info.symbols);
  WriteLeU32(bytes + 6, info.length);
}

HufBlockInfo HufDecodeBlockInfo(const u8* bytes) {
  HufBlockInfo info;
  info.unused = bytes[0];
  info.bits = bytes[1];
  info.symbols = ReadLeU32(bytes + 2);
  info.length = ReadLeU32(bytes + 6);
  return info;
}

// ---- the decoding side --------------------------------------------------------------------------

ErrorCode HufReadTree(MemHandle tree, const HufBlockInfo& info) {
  HufFreeTree();
  const u32 n = info.symbols;
  if (n == 0 || n > kHufMaxSymbols) return kErrHuffNoNodeTable;
  const u32 size = HufStoredTreeSize(n);
  const std::span<const u8> stored = BlockBytes(tree, size);
  if (stored.size() < size) return kErrHuffNoNodeTable;
  const u32 root = ReadLeU32(stored.data());
  // Tree building makes every inner node from its two children, which were made before it; a
  // stored tree that keeps to that cannot loop or leave the node array.
  if (root <= n || root > 2 * n) return kErrHuffNoNodeTable;
  const u8* nodes = stored.data() + 4;
  for (u32 i = n + 1; i <= root; ++i) {
    for (u32 bit = 0; bit < 2; ++bit) {
      if (ReadLeU32(nodes + i * kHufNodeSize + 4 + 4 * bit) >= i) return kErrHuffNoNodeTable;
    }
  }
  u8* copy = Allocate(size - 4, &gHuffman.treeHandle, "Error allocating nodes array\n");
  std::copy(nodes, nodes + (size - 4), copy);
  gHuffman.treeChildren.assign(2 * (2 * n + 2), 0);
  for (u32 i = n + 1; i <= root; ++i) {
    gHuffman.treeChildren[2 * i] = ReadLeU32(nodes + i * kHufNodeSize + 4);
    gHuffman.treeChildren[2 * i + 1] = ReadLeU32(nodes + i * kHufNodeSize + 8);
  }
  gHuffman.treeRoot = root;
  gHuffman.treeSymbols = n;
  return kErrNone;
}

ErrorCode HufDecodeBlock(MemHandle source, MemHandle destination, const HufBlockInfo& info) {
  if (gHuffman.treeHandle == 0) return kErrHuffNoNodeTable;
  if (info.symbols != gHuffman.treeSymbols) return kErrIncompatibleFile;
  ServiceSound();
  u16* out = nullptr;
  MemGetPointerFromID(destination, &out);
  const std::span<u16> target(out, MemGetSizeofMemoryBlock(destination) / 2);
  u32 written = 0;
  const ErrorCode error =
      WalkTree(gHuffman.treeChildren, gHuffman.treeRoot, gHuffman.treeSymbols, SourceOf(source, info), target, &written);
  ServiceSound();
  return error;
}

void HufFreeTree() {
  MemFreeMemory(&gHuffman.treeHandle);
  gHuffman.treeChildren = {};
  gHuffman.treeRoot = 0;
  gHuffman.treeSymbols = 0;
}

// ---- the coding side --------------------------------------------------------------------------------

ErrorCode HufStoreTree(MemHandle source, MemHandle* out, HufBlockInfo* info) {
  Coder coder;
  const ErrorCode error = coder.Build(SourceOf(source, *info), *info);
  if (error != kErrNone) return error;
  const u32 n = info->symbols;
  const u32 size = HufStoredTreeSize(n);
  u8* stored = Allocate(size, out, "Error allocating compression block\n");
  WriteLeU32(stored, coder.root);
  coder.StoreNodes(stored + 4);
  info->length = size;
  // The code table stays for HufEncodeWithTree.
  gHuffman.keptCodes = std::move(coder.codes);
  return kErrNone;
}

ErrorCode HufEncodeWithTree(MemHandle source, MemHandle* out, HufBlockInfo* info) {
  if (gHuffman.keptCodes.empty()) return kErrHuffNoCodeTable;
  CheckBitSize(info->bits);
  const u32 codesSymbols = static_cast<u32>(gHuffman.keptCodes.size() - 1);
  if (info->symbols != codesSymbols) return kErrIncompatibleFile;
  const std::span<const u8> data = SourceOf(source, *info);
  const Code* codes = gHuffman.keptCodes.data();
  // A value the tree was not built for has no code (length 0) and cannot be written.
  for (size_t i = 0; i < data.size(); i += info->bits / 8) {
    if (info->bits == 16 && i + 1 >= data.size()) break;
    const u32 value = info->bits == 8 ? data[i] : ReadLeU16(&data[i]);
    if (value >= codesSymbols || codes[value].length == 0) return kErrIncompatibleFile;
  }
  u8* coded = nullptr;
  info->length = CodeInto(data, *info, codes, 0, out, &coded);
  return kErrNone;
}

void HufFreeCodes() { gHuffman.keptCodes = {}; }

// ---- the self-contained form ---------------------------------------------------------------------

namespace {

// The counts header: runs of (first, last, counts first..last), closed by a single 0. A run
// bridges up to two zero counts. Values are bytes for 8-bit data and u16 for 16-bit data.
u32 WriteCountsHeader(const u32* counts, u32 symbols, u32 valueSize, u8* out) {
  u32 size = 0;
  auto put = [&](u32 value) {
    if (out && valueSize == 1) out[size] = static_cast<u8>(value);
    if (out && valueSize == 2) WriteLeU16(out + size, static_cast<u16>(value));
    size += valueSize;
  };
  u32 first = 0;
  while (first < symbols - 1 && counts[first] == 0) ++first;
  for (u32 next = 0; first < symbols; first = next) {
    u32 last = first + 1;
    for (;;) {
      while (last < symbols && counts[last] != 0) ++last;
      --last;
      for (next = last + 1; next < symbols && counts[next] == 0;) ++next;
      if (next >= symbols || next - last > 3) break;
      last = next;
    }
    put(first);
    put(last);
    for (u32 i = first; i <= last; ++i) put(counts[i]);
  }
  put(0);
  return size;
}

// Reads the counts header into counts[0..N-1] (zeroed by the caller); false when it runs past
// the data or names a symbol outside 0..N-1. *size gets the header's length.
bool ReadCountsHeader(std::span<const u8> data, u32 symbols, u32 valueSize, u32* counts,
                      u32* size) {
  size_t at = 0;
  bool ok = true;
  auto get = [&]() -> u32 {
    if (data.size() - at < valueSize) {
      ok = false;
      return 0;
    }
    const u32 value = valueSize == 1 ? data[at] : ReadLeU16(&data[at]);
    at += valueSize;
    return value;
  };
  u32 first = get();
  u32 last = get();
  for (;;) {
    if (!ok || first > last || last >= symbols) return false;
    for (u32 i = first; i <= last; ++i) counts[i] = get();
    if (!ok) return false;
    first = get();
    if (!ok) return false;
    if (first == 0) break;
    last = get();
  }
  *size = static_cast<u32>(at);
  return true;
}

}  // namespace

ErrorCode HufCompress(MemHandle source, MemHandle* out, HufBlockInfo* info) {
  Coder coder;
  const std::span<const u8> data = SourceOf(source, *info);
  ErrorCode error = coder.Build(data, *info);
  if (error != kErrNone) return error;
  const u32 valueSize = info->bits / 8;
  const u32 header = WriteCountsHeader(coder.counts.data(), info->symbols, valueSize, nullptr);
  u8* block = nullptr;
  const u32 coded = CodeInto(data, *info, coder.codes.data(), header, out, &block);
  WriteCountsHeader(coder.counts.data(), info->symbols, valueSize, block);
  info->length = header + coded;
  return kErrNone;
}

ErrorCode HufExpand(MemHandle source, MemHandle destination, const HufBlockInfo& info,
                    u32* written) {
  if (written) *written = 0;
  CheckBitSize(info.bits);
  if (!SymbolsUsable(info.symbols)) return kErrIncompatibleFile;
  ServiceSound();
  const u32 n = info.symbols;
  const std::span<const u8> data = SourceOf(source, info);
  Coder coder;
  coder.counts.assign(n + 1, 0);
  u32 header = 0;
  if (!ReadCountsHeader(data, n, info.bits / 8, coder.counts.data(), &header)) {
    return kErrIncompatibleFile;
  }
  coder.counts[n] = 1;
  // A header that sums past 32 bits would wrap the tree's counts: real headers hold scaled
  // counts that cannot come near.
  u64 total = 0;
  for (u32 i = 0; i <= n; ++i) total += coder.counts[i];
  if (total >= kHufSentinelCount) return kErrIncompatibleFile;
  // Only the tree is needed here: a code table too deep for 32 bits does not matter.
  static_cast<void>(coder.BuildFromCounts(n));
  // A header with no count at all leaves the end code alone, with no tree above it.
  if (coder.root <= n) return kErrIncompatibleFile;

  u8* out = nullptr;
  MemGetPointerFromID(destination, &out);
  const u32 room = MemGetSizeofMemoryBlock(destination);
  const u32 capacity = info.bits == 8 ? room : room / 2;
  std::vector<u16> symbols(capacity);
  u32 count = 0;
  const ErrorCode error =
      WalkTree(coder.Children(), coder.root, n, data.subspan(header), symbols, &count);
  if (error == kErrNone) {
    for (u32 i = 0; i < count; ++i) {
      if (info.bits == 8) {
        out[i] = static_cast<u8>(symbols[i]);
      } else {
        WriteLeU16(out + 2 * i, symbols[i]);
      }
    }
    if (written) *written = count * (info.bits / 8);
  }
  ServiceSound();
  return error;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kHuffmanReset(kStateLayerDisplay, [] { gHuffman = HuffmanState{}; });
