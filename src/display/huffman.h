// The Huffman codec: memory blocks of 8-bit or 16-bit symbols, as the videos store their frames.
//
// The video player stores one tree and decodes every frame block with it (HufReadTree,
// HufDecodeBlock, HufFreeTree). The coding side (HufStoreTree, HufEncodeWithTree) writes that
// stored tree and the coded frames; HufCompress and HufExpand are a self-contained form whose
// block starts with its own table of counts.
//
// A stored tree is a u32 root index and 2N + 2 nodes of 12 bytes (count, child 0, child 1, all
// little-endian u32): nodes 0 to N - 1 are the symbols, N ends the stream, inner nodes follow,
// and the last is a sentinel. It is kept exactly as the tree building leaves it (merged nodes
// with count 0). Codes are written most significant bit first, and the stream ends with the
// end-of-stream code, the last byte padded with zero bits.
//
// Every block comes from the memory manager (owner MID_HUFF). What is read from a file is
// checked: a stored tree whose node numbers leave the tree, a coded block that ends before its
// end code or holds more symbols than the destination takes, a counts header that runs past its
// block, are refused with an error, never followed outside the blocks.
#pragma once

#include "core/types.h"

// The block descriptor, kept by the caller beside the data (10 bytes when stored).
struct HufBlockInfo {
  u8 unused = 0;
  u8 bits = 8;      // bit size of the source symbols: 8 or 16
  u32 symbols = 256;  // N: 256 for bytes, the count of distinct values in use for 16-bit data
  u32 length = 0;   // bytes of the source when coding; replaced by the coded length
};
inline constexpr u32 kHufBlockInfoSize = 10;
void HufEncodeBlockInfo(const HufBlockInfo& info, u8* bytes);
HufBlockInfo HufDecodeBlockInfo(const u8* bytes);

inline constexpr u32 kHufNodeSize = 12;
inline constexpr u32 kHufSentinelCount = 0x0FFFFFFF;
// The most symbols a block may name: all 16-bit values.
inline constexpr u32 kHufMaxSymbols = 65536;
// The bytes of a stored tree of N symbols.
inline constexpr u32 HufStoredTreeSize(u32 symbols) { return 4 + (2 * symbols + 2) * kHufNodeSize; }

// ---- the decoding side (the video player) --------------------------------------------------------

// Frees the tree in use and takes a copy of the stored tree in `tree`. 0, or
// kErrHuffNoNodeTable (63) when the block is too short for N, N is 0 or too large, the root is
// not an inner node, or an inner node names a child that is not made before it; no tree is then
// in use.
ErrorCode HufReadTree(MemHandle tree, const HufBlockInfo& info);
// Decodes `info.length` bytes of the source with the tree in use into the destination as u16
// symbols. 0; 63 with no tree in use; kErrIncompatibleFile (90) for a block that ends before its
// end code, leaves the tree, or holds more symbols than the destination block takes.
ErrorCode HufDecodeBlock(MemHandle source, MemHandle destination, const HufBlockInfo& info);
void HufFreeTree();

// ---- the coding side --------------------------------------------------------------------------------

// Counts and scales the source's symbols, builds the tree and the code table (kept for
// HufEncodeWithTree), and returns a new block holding the stored tree; info.length becomes its
// size. kErrIncompatibleFile when N is below 2 or above 65536, a 16-bit value is N or more, or
// a code would be longer than 32 bits. A bit size other than 8 or 16 ends the program.
ErrorCode HufStoreTree(MemHandle source, MemHandle* out, HufBlockInfo* info);
// Codes the source with the kept code table into a new block; info.length becomes the coded
// length. 62 when there is no code table, kErrIncompatibleFile for a value the table lacks.
ErrorCode HufEncodeWithTree(MemHandle source, MemHandle* out, HufBlockInfo* info);
void HufFreeCodes();

// ---- the self-contained form ---------------------------------------------------------------------

// A counts header, then the coded data; info.length becomes the whole length.
ErrorCode HufCompress(MemHandle source, MemHandle* out, HufBlockInfo* info);
// Reads the counts header of the first info.length bytes of the source, rebuilds the tree and
// decodes the rest into the destination (bytes for 8-bit data, u16 values for 16-bit data).
// *written (when not null) gets the bytes written. kErrIncompatibleFile for a damaged block.
ErrorCode HufExpand(MemHandle source, MemHandle destination, const HufBlockInfo& info,
                    u32* written = nullptr);
