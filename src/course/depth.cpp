#include "course/depth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/services.h"
#include "course/camera.h"
#include "platform/statereset.h"

namespace {

constexpr u32 kMagicFamily = 0xDEC0DE00u;
constexpr u32 kMagicOld = 0xDEC0DE01u;
constexpr u32 kMagicCurrent = 0xDEC0DE02u;

// Compressed file: magic, expanded size, camera, viewport, w, N, then the coded columns.
constexpr size_t kFileCamera = 8;
constexpr size_t kFileColumnWidth = 48;
constexpr size_t kFileColumnCount = 52;
constexpr size_t kFileColumns = 54;
// Expanded image: camera, viewport, w, N, the first-entry table, the entries.
constexpr size_t kImageViewport = 28;
constexpr size_t kImageColumnWidth = 40;
constexpr size_t kImageColumnCount = 44;
constexpr size_t kImageTable = 46;
constexpr size_t kEntryBytes = 8;
// A column's count is one byte in the file and the table holds u16 totals, so no image can
// need more than this; a size field beyond it is not a depth image.
constexpr u32 kLargestImage = 48 + 2 * 65535u + kEntryBytes * 65535u;
constexpr size_t kWorkEntries = 256;

constexpr f64 kPi = 3.1415927;
constexpr f64 kTwoPi = 6.2831855;

const char* const kWrongVersion =
    "Compressed .zb file has wrong structure version.  Run Vistory to fix.";
const char* const kNoHeader = "Attempt to read compressed zb without proper header";
const char* const kTooManyColumns = "Too many cum_pixels for buffer in spline\n";
const char* const kBufferTooSmall = "ZB Expander (spline) : original buffer too small";

struct Entry {
  f32 d2 = 0;
  f32 e = 0;
};

// The carried list and its copy: a column count is one byte, so 256 entries always suffice.
struct WorkList {
  std::array<Entry, kWorkEntries> entries{};
  u32 count = 0;
};
// The module's state: one struct, which the tests' one reset makes fresh.
struct CourseDepthState {
  WorkList carried;
  WorkList copy;
  std::array<MemHandle, 3> slots{};  // depth slots 0, 2, 4
  i32 searchFirst = 0;
  i32 searchLast = -1;  // below first: all columns
  i32 searchDefaultRow = -1;  // -1: the viewport's bottom row
  bool searchSet = false;
};
CourseDepthState gCourseDepth;

MemHandle& SlotRef(DepthSlot slot) {
  switch (slot) {
    case 0: return gCourseDepth.slots[0];
    case 2: return gCourseDepth.slots[1];
    case 4: return gCourseDepth.slots[2];
    default: break;
  }
  ErrFatalMessage("SplLoadDepthBuffer Error: depth slot %u does not exist", slot);
  return gCourseDepth.slots[0];  // not reached
}

std::span<u8> BlockBytes(MemHandle handle) {
  void* p = nullptr;
  const ErrorCode code = MemGetPointerFromID(handle, &p);
  if (code != 0) ErrFatalError(code);
  return {static_cast<u8*>(p), MemGetSizeofMemoryBlock(handle)};
}

// The coded column stream, read with every byte checked against the file's end.
struct Stream {
  std::span<const u8> bytes;
  size_t at = 0;
  u8 Byte() {
    if (at >= bytes.size()) ErrFatalMessage("%s", kBufferTooSmall);
    return bytes[at++];
  }
  f32 Float() {
    if (at > bytes.size() || bytes.size() - at < 4) ErrFatalMessage("%s", kBufferTooSmall);
    const f32 v = ReadLeF32(bytes.data() + at);
    at += 4;
    return v;
  }
};

// One step of the delta tag: a distance step of 1/16 m (4096 units) and an elevation step of
// a column width. The writer repeats this arithmetic exactly, so both must stay in doubles.
Entry ApplyDelta(Entry in, u8 tag, f32 w) {
  const int a = ((tag & 0x0F) ^ 0x08) - 0x08;
  const int b = (((tag >> 4) & 0x07) ^ 0x04) - 0x04;
  const f64 s = std::sqrt(static_cast<f64>(in.d2)) + 4096.0 * a;
  return {static_cast<f32>(s * s), static_cast<f32>(static_cast<f64>(in.e) + b * static_cast<f64>(w))};
}

// Decodes one column's changes into `list`. `coverBoth` chooses the moves of removal and
// insertion: over the larger of the previous and the new count (the current format) or over
// the new count only (the older format's carried list).
void DecodeColumn(Stream& in, WorkList& list, f32 w, bool coverBoth) {
  const u32 previous = list.count;
  // A column that keeps an empty list needs no byte at all, also at the very end.
  if (previous == 0 && in.at >= in.bytes.size()) return;
  const size_t mark = in.at;
  const u8 first = in.Byte();
  if (first == 2) {
    list.count = 0;
    return;
  }
  if (first == 5) {
    list.count = in.Byte();
    if (list.count == 0) return;
  } else {
    in.at = mark;  // no prefix: the tag is the first of the column
  }
  const u32 count = list.count;
  const u32 span = coverBoth ? std::max(previous, count) : count;
  u32 i = 0;
  while (i < count) {
    const u8 tag = in.Byte();
    if (tag & 0x80) {
      list.entries[i] = ApplyDelta(list.entries[i], tag, w);
      ++i;
    } else if (tag == 0) {
      list.entries[i].d2 = in.Float();
      list.entries[i].e = in.Float();
      ++i;
    } else if (tag == 3) {
      for (u32 j = i; j + 1 < span; ++j) list.entries[j] = list.entries[j + 1];
    } else if (tag == 4) {
      Entry added;
      added.d2 = in.Float();
      added.e = in.Float();
      for (u32 j = span; j-- > i + 1;) list.entries[j] = list.entries[j - 1];
      list.entries[i] = added;
      ++i;
    } else {
      ErrFatalMessage("Tag '%ld' not recognised (spline)", static_cast<long>(tag));
    }
  }
}

// Expands a compressed file into the block (whose size is the file's size field).
void Expand(std::span<const u8> file, std::span<u8> image) {
  const u32 magic = ReadLeU32(file.data());
  if (magic != kMagicOld && magic != kMagicCurrent) ErrFatalMessage("%s", kNoHeader);
  std::memcpy(image.data(), file.data() + kFileCamera, kImageTable);  // camera .. N
  const f32 w = ReadLeF32(file.data() + kFileColumnWidth);
  const u32 n = ReadLeU16(file.data() + kFileColumnCount);
  const size_t entriesAt = kImageTable + 2 * (static_cast<size_t>(n) + 1);
  Stream in{file, kFileColumns};
  gCourseDepth.carried = WorkList{};
  u32 total = 0;
  for (u32 k = 0; k < n; ++k) {
    if (kImageTable + 2 * (static_cast<size_t>(k) + 1) > image.size() || total > 0xFFFF) {
      ErrFatalMessage("%s", kTooManyColumns);
    }
    WriteLeU16(image.data() + kImageTable + 2 * k, static_cast<u16>(total));
    const size_t start = in.at;
    gCourseDepth.copy = gCourseDepth.carried;
    DecodeColumn(in, gCourseDepth.copy, w, true);
    const size_t end = entriesAt + (static_cast<size_t>(total) + gCourseDepth.copy.count) * kEntryBytes;
    if (end > image.size()) ErrFatalMessage("%s", kBufferTooSmall);
    for (u32 i = 0; i < gCourseDepth.copy.count; ++i) {
      u8* out = image.data() + entriesAt + (static_cast<size_t>(total) + i) * kEntryBytes;
      WriteLeF32(out, gCourseDepth.copy.entries[i].d2);
      WriteLeF32(out + 4, gCourseDepth.copy.entries[i].e);
    }
    in.at = start;
    DecodeColumn(in, gCourseDepth.carried, w, magic == kMagicCurrent);
    total += gCourseDepth.copy.count;
  }
  if (entriesAt > image.size() || total > 0xFFFF) ErrFatalMessage("%s", kTooManyColumns);
  WriteLeU16(image.data() + kImageTable + 2 * n, static_cast<u16>(total));
}

// The length an expanded image claims, checked against the bytes there are: its table must
// fit, rise column by column and end at the entry total.
size_t CheckedImageLength(std::span<const u8> image) {
  if (image.size() < kImageTable + 2) ErrFatalMessage("%s", kNoHeader);
  const size_t n = ReadLeU16(image.data() + kImageColumnCount);
  if (kImageTable + 2 * (n + 1) > image.size()) ErrFatalMessage("%s", kTooManyColumns);
  u16 last = 0;
  for (size_t k = 0; k <= n; ++k) {
    const u16 first = ReadLeU16(image.data() + kImageTable + 2 * k);
    if (first < last) ErrFatalMessage("%s", kTooManyColumns);
    last = first;
  }
  const size_t length = kImageTable + 2 * (n + 1) + kEntryBytes * last;
  if (length > image.size()) ErrFatalMessage("%s", kBufferTooSmall);
  return length;
}

// A view of an expanded image in a slot.
struct Image {
  CameraSlot camera;
  ViewportSlot viewport;
  f32 w = 0;
  u16 n = 0;
  const u8* table = nullptr;
  const u8* entries = nullptr;
  u16 First(u32 k) const { return ReadLeU16(table + 2 * k); }
  Entry At(u32 index) const {
    return {ReadLeF32(entries + index * kEntryBytes), ReadLeF32(entries + index * kEntryBytes + 4)};
  }
};

bool ReadImage(DepthSlot slot, Image* out) {
  const MemHandle* handle = SplGetDepthSlotHandle(slot);
  if (handle == nullptr || *handle == 0) return false;
  const std::span<u8> bytes = BlockBytes(*handle);
  out->camera = CamDecodeSlot(std::span<const u8, kCameraSlotBytes>(bytes.data(), kCameraSlotBytes));
  const u8* v = bytes.data() + kImageViewport;
  out->viewport = {static_cast<i16>(ReadLeU16(v)),     static_cast<i16>(ReadLeU16(v + 2)),
                   static_cast<i16>(ReadLeU16(v + 4)), static_cast<i16>(ReadLeU16(v + 6)),
                   static_cast<i16>(ReadLeU16(v + 8)), static_cast<i16>(ReadLeU16(v + 10))};
  out->w = ReadLeF32(bytes.data() + kImageColumnWidth);
  out->n = ReadLeU16(bytes.data() + kImageColumnCount);
  out->table = bytes.data() + kImageTable;
  out->entries = out->table + 2 * (static_cast<size_t>(out->n) + 1);
  return true;
}

f64 YawOf(const CameraSlot& camera) {
  return static_cast<i16>(CamGetRecordYaw(&camera)) * 9.58738e-05;
}

i32 ColumnOf(f64 relative, const Image& image) {
  if (!(image.w > 0)) return -1;
  const f64 k = (relative + image.n * static_cast<f64>(image.w) / 2) / image.w;
  if (!(k > -2147483648.0 && k < 2147483647.0)) return -1;
  return static_cast<i32>(std::trunc(k));
}

void ServiceSound() {
  CoreServiceSound();
}

// The screen row of a direction through the image's own camera, as CamProjectDirection does
// for a slot: the point 5 m from the eye, rotated by the elevation and then the bearing.
i32 ProjectDirectionRow(f64 yaw, f64 pitch, const Image& image) {
  // The point's offset from the eye is all the projection needs: taken directly, a garbled
  // eye near the ends of the i32 range cannot overflow on the way there and back.
  const f64 r = 5.0 * 65536.0;
  i32 x = static_cast<i32>(std::sin(yaw) * std::cos(pitch) * r);
  i32 y = static_cast<i32>(std::sin(pitch) * r);
  i32 z = -static_cast<i32>(std::cos(yaw) * std::cos(pitch) * r);
  auto rotate = [](i16 s, i16 c, i32* a, i32* b) {
    const i64 na = (static_cast<i64>(c) * *a - static_cast<i64>(s) * *b) >> 14;
    const i64 nb = (static_cast<i64>(s) * *a + static_cast<i64>(c) * *b) >> 14;
    *a = static_cast<i32>(na);
    *b = static_cast<i32>(nb);
  };
  rotate(image.camera.yawSin, image.camera.yawCos, &z, &x);
  rotate(image.camera.pitchSin, image.camera.pitchCos, &z, &y);
  if (z >= -65536) return image.viewport.clipBottom;  // not in front of the camera
  const i64 row = image.viewport.originY + static_cast<i64>(y) * image.camera.scaleY / z;
  return static_cast<i32>(std::clamp<i64>(row, -32768, 32767));
}

}  // namespace

MemHandle SplLoadDepthBuffer(MemHandle file, DepthSlot slot) {
  MemHandle& target = SlotRef(slot);
  MemFreeMemory(&target);
  const std::span<u8> bytes = BlockBytes(file);
  const u32 first = bytes.size() >= 4 ? ReadLeU32(bytes.data()) : 0;
  MemHandle image = 0;
  void* pointer = nullptr;
  if ((first & 0xFFFFFF00u) == kMagicFamily) {
    if (first != kMagicOld && first != kMagicCurrent) ErrFatalMessage("%s", kWrongVersion);
    if (bytes.size() < kFileColumns) ErrFatalMessage("%s", kNoHeader);
    const u32 size = ReadLeU32(bytes.data() + 4);
    const u32 n = ReadLeU16(bytes.data() + kFileColumnCount);
    if (size < kImageTable + 2 || size > kLargestImage) ErrFatalMessage("%s", kNoHeader);
    if (kImageTable + 2 * (n + 1) > size) ErrFatalMessage("%s", kTooManyColumns);
    const ErrorCode code = MemAllocateMemory(size, &image, &pointer, MID_ZB2, 0);
    if (code != 0) ErrFatalError(code);
    MemHoldMemoryMutex(1);
    Expand(bytes, BlockBytes(image));
    MemHoldMemoryMutex(0);
  } else {
    const size_t length = CheckedImageLength(bytes);
    const ErrorCode code =
        MemAllocateMemory(static_cast<u32>(length), &image, &pointer, MID_ZB1, 0);
    if (code != 0) ErrFatalError(code);
    std::memcpy(pointer, bytes.data(), length);
  }
  target = image;
  return image;
}

MemHandle* SplGetDepthSlotHandle(DepthSlot slot) {
  switch (slot) {
    case 0: return &gCourseDepth.slots[0];
    case 2: return &gCourseDepth.slots[1];
    case 4: return &gCourseDepth.slots[2];
    default: return nullptr;
  }
}

void SplFreeDepthSlot2() { MemFreeMemory(&gCourseDepth.slots[1]); }

void SplFreeDepthSlots() {
  MemFreeMemory(&gCourseDepth.slots[1]);
  MemFreeMemory(&gCourseDepth.slots[0]);
  MemFreeMemory(&gCourseDepth.slots[2]);
}

u16 SplIsPointVisible(const WorldPos* point, DepthSlot slot) {
  Image image;
  if (!ReadImage(slot, &image)) return 1;
  ServiceSound();
  const f64 dx = static_cast<f64>(point->x) - image.camera.eye.x;
  const f64 dy = static_cast<f64>(point->y) - image.camera.eye.y;
  const f64 dz = static_cast<f64>(point->z) - image.camera.eye.z;
  const f64 bearing = -kPi - std::atan2(dx, dz);
  const f64 elevation = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
  const f64 d2 = dy * dy + dx * dx + dz * dz;
  f64 a = bearing - YawOf(image.camera);
  if (a < -9.4247781) a += 12.566371;
  if (a < -kPi) a += kTwoPi;
  const i32 k = ColumnOf(a, image);
  if (k < 0 || k >= image.n) return 1;
  for (u32 i = image.First(static_cast<u32>(k)); i < image.First(static_cast<u32>(k) + 1); ++i) {
    const Entry e = image.At(i);
    if (d2 <= e.d2) return 1;
    if (elevation < e.e) return 0;
  }
  return 1;
}

void SplSetOccluderSearch(i32 firstColumn, i32 lastColumn, i32 defaultRow) {
  gCourseDepth.searchFirst = firstColumn;
  gCourseDepth.searchLast = lastColumn;
  gCourseDepth.searchDefaultRow = defaultRow;
  gCourseDepth.searchSet = true;
}

void SplResetOccluderSearch() {
  gCourseDepth.searchFirst = 0;
  gCourseDepth.searchLast = -1;
  gCourseDepth.searchDefaultRow = -1;
  gCourseDepth.searchSet = false;
}

i32 SplGetOccluderScreenRow(f32 bearing, f32 elevation, f32 depth, DepthSlot slot) {
  Image image;
  if (!ReadImage(slot, &image)) return gCourseDepth.searchSet ? gCourseDepth.searchDefaultRow : 479;
  const i32 defaultRow = gCourseDepth.searchSet ? gCourseDepth.searchDefaultRow : image.viewport.clipBottom;
  const f64 s = (static_cast<f64>(depth) / std::cos(bearing)) / std::cos(elevation);
  const f64 d2 = s * s;
  f64 a = bearing;
  if (a < -kPi) a += kTwoPi;
  const i32 k = ColumnOf(a, image);
  const i32 first = gCourseDepth.searchSet ? std::max(gCourseDepth.searchFirst, 0) : 0;
  const i32 last = gCourseDepth.searchSet ? std::min<i32>(gCourseDepth.searchLast, image.n - 1) : image.n - 1;
  if (k < first || k > last) return defaultRow;
  bool found = false;
  Entry occluder;
  for (u32 i = image.First(static_cast<u32>(k)); i < image.First(static_cast<u32>(k) + 1); ++i) {
    const Entry e = image.At(i);
    if (e.d2 > d2) break;
    occluder = e;
    found = true;
  }
  if (!found) return defaultRow;
  return ProjectDirectionRow(a + YawOf(image.camera), occluder.e, image) - 1;
}

i32 SplGetDepthColumn(f64 relativeBearing, DepthSlot slot) {
  Image image;
  if (!ReadImage(slot, &image)) return -1;
  return ColumnOf(relativeBearing, image);
}

u16 SplGetDepthColumnCount(DepthSlot slot) {
  Image image;
  return ReadImage(slot, &image) ? image.n : 0;
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kCourseDepthReset(kStateLayerCourse, [] { gCourseDepth = CourseDepthState{}; });
