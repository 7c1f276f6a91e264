// Little-endian numbers for the files mkdata writes: the one set of byte writers of the tool.
//
// Append... adds a number at the end of a byte buffer; Put... stores one at an offset, growing
// the buffer when the offset lies past its end, so that a header patched after its body can
// never write outside the buffer. Buffers are std::vector<uint8_t> or std::string.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

template <typename Buffer>
void MkAppendU16(Buffer& out, uint32_t v) {
  using Byte = typename Buffer::value_type;
  out.push_back(static_cast<Byte>(v & 0xFF));
  out.push_back(static_cast<Byte>((v >> 8) & 0xFF));
}
template <typename Buffer>
void MkAppendU32(Buffer& out, uint32_t v) {
  MkAppendU16(out, v & 0xFFFF);
  MkAppendU16(out, v >> 16);
}
template <typename Buffer>
void MkAppendI32(Buffer& out, int32_t v) {
  MkAppendU32(out, static_cast<uint32_t>(v));
}
template <typename Buffer>
void MkAppendF32(Buffer& out, float v) {
  MkAppendU32(out, std::bit_cast<uint32_t>(v));
}
template <typename Buffer>
void MkAppendF64(Buffer& out, double v) {
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  MkAppendU32(out, static_cast<uint32_t>(bits));
  MkAppendU32(out, static_cast<uint32_t>(bits >> 32));
}

template <typename Buffer>
void MkPutU16(Buffer& out, size_t at, uint32_t v) {
  using Byte = typename Buffer::value_type;
  if (out.size() < at + 2) out.resize(at + 2);
  out[at] = static_cast<Byte>(v & 0xFF);
  out[at + 1] = static_cast<Byte>((v >> 8) & 0xFF);
}
template <typename Buffer>
void MkPutU32(Buffer& out, size_t at, uint32_t v) {
  MkPutU16(out, at + 2, v >> 16);  // the far end first: one growth at most
  MkPutU16(out, at, v & 0xFFFF);
}
