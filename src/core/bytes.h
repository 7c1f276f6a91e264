// Little-endian numbers in byte buffers: the one reader and writer of the game's stored layouts.
//
// Every file, record and message the game keeps is laid out low byte first, whatever the
// machine. Two levels serve it:
// - ReadLe... and WriteLe... read or write one number at a pointer whose bytes the caller has
//   already checked (a reader that checked the record's length once, a block of known size);
// - ByteReader and ByteWriter walk a span and never step past its end: a read beyond it gives
//   0 and a write beyond it is dropped, and both mark the cursor failed, so that a reader can
//   take a whole header and check once (Ok()) that it was all there.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

#include "core/types.h"

inline u16 ReadLeU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline i16 ReadLeI16(const u8* p) { return static_cast<i16>(ReadLeU16(p)); }
inline u32 ReadLeU32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) |
         (static_cast<u32>(p[2]) << 16) | (static_cast<u32>(p[3]) << 24);
}
inline i32 ReadLeI32(const u8* p) { return static_cast<i32>(ReadLeU32(p)); }
inline u64 ReadLeU64(const u8* p) {
  return static_cast<u64>(ReadLeU32(p)) | (static_cast<u64>(ReadLeU32(p + 4)) << 32);
}
inline f32 ReadLeF32(const u8* p) { return std::bit_cast<f32>(ReadLeU32(p)); }
inline f64 ReadLeF64(const u8* p) { return std::bit_cast<f64>(ReadLeU64(p)); }

inline void WriteLeU16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void WriteLeU32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}
inline void WriteLeI16(u8* p, i16 v) { WriteLeU16(p, static_cast<u16>(v)); }
inline void WriteLeI32(u8* p, i32 v) { WriteLeU32(p, static_cast<u32>(v)); }
inline void WriteLeU64(u8* p, u64 v) {
  WriteLeU32(p, static_cast<u32>(v));
  WriteLeU32(p + 4, static_cast<u32>(v >> 32));
}
inline void WriteLeF32(u8* p, f32 v) { WriteLeU32(p, std::bit_cast<u32>(v)); }
inline void WriteLeF64(u8* p, f64 v) { WriteLeU64(p, std::bit_cast<u64>(v)); }

// The walk both share: a position in a span that never passes its end. A step that does not
// fit fails the cursor for good (it then stands at the end, and every later step fails too).
template <typename Byte>
class ByteCursor {
 public:
  void Skip(std::size_t count) { Take(count); }
  // Moves to byte `at` of the span; beyond its end the cursor fails.
  void Seek(std::size_t at) {
    if (at > bytes_.size()) {
      Fail();
      return;
    }
    at_ = at;
  }

  // True while every step so far lay inside the span.
  bool Ok() const { return ok_; }
  std::size_t Position() const { return at_; }
  std::size_t Remaining() const { return bytes_.size() - at_; }

 protected:
  ByteCursor(std::span<Byte> bytes, std::size_t at) : bytes_(bytes), at_(at) {
    if (at > bytes.size()) Fail();
  }
  // The next `count` bytes, or null (and the cursor failed) where they do not fit.
  Byte* Take(std::size_t count) {
    if (!ok_ || count > bytes_.size() - at_) {
      Fail();
      return nullptr;
    }
    at_ += count;
    return bytes_.data() + (at_ - count);
  }

 private:
  void Fail() {
    ok_ = false;
    at_ = bytes_.size();
  }

  std::span<Byte> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Reads numbers one after another from a span. Past the end every read gives 0 (and copies
// nothing) and the reader stays failed.
class ByteReader : public ByteCursor<const u8> {
 public:
  explicit ByteReader(std::span<const u8> bytes, std::size_t at = 0) : ByteCursor(bytes, at) {}

  u8 U8() {
    const u8* p = Take(1);
    return p != nullptr ? *p : 0;
  }
  i8 I8() { return static_cast<i8>(U8()); }
  u16 U16() {
    const u8* p = Take(2);
    return p != nullptr ? ReadLeU16(p) : 0;
  }
  i16 I16() { return static_cast<i16>(U16()); }
  u32 U32() {
    const u8* p = Take(4);
    return p != nullptr ? ReadLeU32(p) : 0;
  }
  i32 I32() { return static_cast<i32>(U32()); }
  u64 U64() {
    const u8* p = Take(8);
    return p != nullptr ? ReadLeU64(p) : 0;
  }
  f32 F32() { return std::bit_cast<f32>(U32()); }
  f64 F64() { return std::bit_cast<f64>(U64()); }
  // Copies out.size() bytes; past the end, none (out is zeroed).
  void Bytes(std::span<u8> out) {
    if (const u8* p = Take(out.size()); p != nullptr) {
      if (!out.empty()) std::memcpy(out.data(), p, out.size());
    } else if (!out.empty()) {
      std::memset(out.data(), 0, out.size());
    }
  }
};

// Writes numbers one after another into a span. A write that does not fit is dropped whole
// and the writer stays failed.
class ByteWriter : public ByteCursor<u8> {
 public:
  explicit ByteWriter(std::span<u8> bytes, std::size_t at = 0) : ByteCursor(bytes, at) {}

  void U8(u8 v) {
    if (u8* p = Take(1)) *p = v;
  }
  void I8(i8 v) { U8(static_cast<u8>(v)); }
  void U16(u16 v) {
    if (u8* p = Take(2)) WriteLeU16(p, v);
  }
  void I16(i16 v) { U16(static_cast<u16>(v)); }
  void U32(u32 v) {
    if (u8* p = Take(4)) WriteLeU32(p, v);
  }
  void I32(i32 v) { U32(static_cast<u32>(v)); }
  void U64(u64 v) {
    if (u8* p = Take(8)) WriteLeU64(p, v);
  }
  void F32(f32 v) { U32(std::bit_cast<u32>(v)); }
  void F64(f64 v) { U64(std::bit_cast<u64>(v)); }
  void Bytes(std::span<const u8> in) {
    if (u8* p = Take(in.size()); p != nullptr && !in.empty()) {
      std::memcpy(p, in.data(), in.size());
    }
  }
};
