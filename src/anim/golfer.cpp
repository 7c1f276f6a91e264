// The golfer animation; see golfer.h.
#include "anim/golfer.h"

#include "core/bytes.h"
#include "core/errors.h"
#include "display/rle.h"

namespace {

struct GolferState {
  u16 forceReload = 1;
};
GolferState g;

// The last frame in lo .. hi - 1 whose stamp is at or below k (the stamp of lo is).
u16 FindFrame(std::span<const u8> index, u16 lo, u16 hi, u32 k) {
  while (lo + 1 < hi) {
    const u16 mid = static_cast<u16>((lo + hi) / 2);
    if (k >= AnimIndexStamp(index, mid)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

}  // namespace

void AnimDecodeS16Header(const u8* bytes, AnimS16Header* header) {
  header->frameCount = ReadLeU16(bytes + 12);
  header->width = ReadLeU16(bytes + 14);
  header->height = ReadLeU16(bytes + 16);
  header->hotX = ReadLeU16(bytes + 18);
  header->hotY = ReadLeU16(bytes + 20);
  header->special = ReadLeU16(bytes + 22);
  header->indexOffset = ReadLeU32(bytes + 26);
}

u32 AnimIndexEnd(std::span<const u8> index, u16 k) { return ReadLeU32(index.data() + k * 6u); }
u16 AnimIndexStamp(std::span<const u8> index, u16 k) { return ReadLeU16(index.data() + k * 6u + 4); }

ErrorCode AnimCheckS16Index(const AnimS16Header& header, std::span<const u8> index, u32 length) {
  const u64 indexBytes = static_cast<u64>(header.frameCount) * kAnimIndexEntryBytes;
  if (header.frameCount == 0 || header.width == 0 || header.height == 0 ||
      header.width > kAnimMaxFrameWidth || header.height > kAnimMaxFrameHeight) {
    return kErrBadSpriteFrame;
  }
  if (header.indexOffset < kAnimS16HeaderBytes ||
      static_cast<u64>(header.indexOffset) + indexBytes > length || index.size() < indexBytes) {
    return kErrBadSpriteFrame;
  }
  u32 previousEnd = kAnimS16HeaderBytes;
  u16 previousStamp = AnimIndexStamp(index, 0);
  for (u16 k = 0; k < header.frameCount; ++k) {
    const u32 end = AnimIndexEnd(index, k);
    const u16 stamp = AnimIndexStamp(index, k);
    if (end <= previousEnd || end > header.indexOffset || stamp < previousStamp) {
      return kErrBadSpriteFrame;
    }
    previousEnd = end;
    previousStamp = stamp;
  }
  return 0;
}

ErrorCode AnimCheckS16File(std::span<const u8> file, AnimS16Header* header) {
  if (file.size() < kAnimS16HeaderBytes) return kErrBadSpriteFrame;
  AnimS16Header h;
  AnimDecodeS16Header(file.data(), &h);
  if (h.indexOffset > file.size()) return kErrBadSpriteFrame;
  const std::span<const u8> index = file.subspan(h.indexOffset);
  if (const ErrorCode e = AnimCheckS16Index(h, index, static_cast<u32>(file.size()))) return e;
  u32 start = kAnimS16HeaderBytes;
  for (u16 k = 0; k < h.frameCount; ++k) {
    const u32 end = AnimIndexEnd(index, k);
    u32 used = 0;
    if (RleCheckPicture(file.subspan(start, end - start), h.width, h.height, &used) != 0) {
      return kErrBadSpriteFrame;
    }
    start = end;
  }
  *header = h;
  return 0;
}

u16 AnimChooseFrame(std::span<const u8> index, u16 count, u32 time, u16* hint) {
  if (count == 0) return 0;
  const u32 k = time + AnimIndexStamp(index, 0);
  const u16 last = static_cast<u16>(count - 1);
  u16 answer = 0;
  if (k <= AnimIndexStamp(index, 0)) {
    answer = 0;
  } else if (k >= AnimIndexStamp(index, last)) {
    answer = last;
  } else {
    u16 lo = 0;
    u16 hi = last;
    const u16 h = *hint;
    if (h <= last && AnimIndexStamp(index, h) <= k && h + 8 < last &&
        AnimIndexStamp(index, static_cast<u16>(h + 8)) > k) {
      lo = h;
      hi = static_cast<u16>(h + 8);
    }
    answer = FindFrame(index, lo, hi, k);
  }
  *hint = answer;
  return answer;
}

u16 AnimSpanOfIndex(std::span<const u8> index, u16 count) {
  if (count == 0) return 0;
  return static_cast<u16>(AnimIndexStamp(index, static_cast<u16>(count - 1)) -
                          AnimIndexStamp(index, 0) + 1);
}

void AnimSetForceReload(u16 flag) { g.forceReload = flag; }
u16 AnimGetForceReload() { return g.forceReload; }
