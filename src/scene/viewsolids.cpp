/*
 * Picks out the picture solids that one camera can see and keeps them, sorted from left to right,
 * for the depth masks to read. A build places the flag pole, turns the clip rectangle into
 * limiting ray angles, and puts each BMAP record through bearing, elevation and depth tests. The
 * survivors collect in a scratch vector, which is sorted and then copied into a memory-manager
 * block owned by the slot's list. The lists, the mask buffers and the eye share one state struct,
 * so building for a slot other than 0 replaces the list of every other such slot. The build ends
 * by emptying the first two mask buffers, whose cells depend on the eye.
 */
#include "scene/viewsolids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/maths.h"
#include "core/memory.h"
#include "core/pending.h"
#include "scene/flag.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/solids.h"
#include "platform/statereset.h"

namespace {

constexpr f64 kPi = 3.1415927;
constexpr f64 kTwoPi = 6.2831854;
constexpr i32 kNearestKept = -196608;  // a picture must stand more than 3.0 m in front

struct ViewList {
  MemHandle block = 0;
  i16 count = 0;
};
// The module's state: one struct, which the tests' one reset makes fresh.
struct ViewSolidsState {
  std::array<ViewList, 2> lists{};  // slot 0, every other slot
  // Mode 1 (6 x 6), mode 2 (1 x 2), any other mode (the rectangle's own size).
  std::array<ColMaskBuffer, 3> buffers{};
  WorldPos eye;
  std::vector<ColViewEntry> built;
};
ViewSolidsState gViewSolids;

ViewList& ListOf(i16 slot) { return gViewSolids.lists[slot == 0 ? 0 : 1]; }

void Fatal(ErrorCode code) {
  if (code != kErrNone) ErrFatalError(code);
}

// Allocates on first use and resizes afterwards, so a handle must be 0 whenever it owns no block.
ErrorCode Grow(MemHandle* handle, u32 size) {
  if (*handle == 0) {
    return MemAllocateMemory(size, handle, static_cast<void**>(nullptr), MID_KLX4DATA, 0);
  }
  return MemReAllocateMemory(handle, size);
}

f32 RayBearing(i16 dx, i16 dy, const CameraSlot* camera) {
  f32 out = 0;
  CamRayBearing(&out, dx, dy, camera);
  return out;
}
f32 RayElevation(i16 dx, i16 dy, const CameraSlot* camera) {
  f32 out = 0;
  CamRayElevation(&out, dx, dy, camera);
  return out;
}

// One correction is enough only because the heading lies in 0 to 2 pi and the bearing in -pi to
// pi. Bearing 0.1 with heading 6.2 gives -6.1, which becomes about 0.18.
f64 Relative(f64 bearing, f64 heading) {
  f64 b = bearing - heading;
  if (b <= -kPi) b += kTwoPi;
  return b;
}

// The selected bit means "leave this solid out", so it is set while the flag is hidden. Does
// nothing when the hole has no collision records.
void PlacePole() {
  const MemHandle table = ColGetCollTable();
  if (table == 0 || ColGetCollCount() == 0) return;
  u8* records = ColLock<u8>(table);
  if (records == nullptr) return;
  u8* pole = ColGetRecord(records, 0);
  u16 word = ReadLeU16(pole);
  word = FlgIsShown() ? static_cast<u16>(word & ~kColSelectedBit)
                      : static_cast<u16>(word | kColSelectedBit);
  WriteLeU16(pole, word);
  const ColPrimitive solid = ColReadPrimitive(pole);
  WorldPos pin;
  CrsGetPinPos(&pin);
  // The pole's centre stands half its height above the hole, so its foot is on the ground.
  pin.y = static_cast<Fixed>(pin.y + static_cast<i64>(std::trunc(2.5 * solid.scale[1])));
  ColWritePosition(pole, pin);
}

}  // namespace

// Works on copies of the handles and stores each one only after its own allocation succeeded. Both
// sizes carry one spare byte: 6 x 6 asks for 49 bytes of column records and 289 of cells. The
// cells are not cleared, because the emptied column records already say that no row is held.
ErrorCode ColAllocMaskBuffer(i16 columns, i16 rows, ColMaskBuffer* buffer) {
  if (columns < 1 || rows < 1) return kErrZeroByteBlock;
  const u32 cells = static_cast<u32>(columns) * static_cast<u32>(rows);
  MemHandle table = buffer->columnTable;
  MemHandle cellBlock = buffer->cells;
  if (const ErrorCode error = Grow(&table, static_cast<u32>(columns) * 8 + 1); error != kErrNone) {
    return error;
  }
  buffer->columnTable = table;
  if (const ErrorCode error = Grow(&cellBlock, cells * 8 + 1); error != kErrNone) return error;
  buffer->cells = cellBlock;
  buffer->columns = columns;
  buffer->rows = rows;
  buffer->ringStart = 0;
  buffer->firstColumn = kColEmptyColumn;
  buffer->lastColumn = kColEmptyColumn;
  u8* records = ColLock<u8>(table);
  if (records == nullptr) return kErrNone;
  const ColMaskColumn emptied;
  for (i16 i = 0; i < columns; ++i) std::memcpy(records + 8 * i, &emptied, sizeof emptied);
  return kErrNone;
}

i32 ColCompareViewSolids(const ColViewEntry* a, const ColViewEntry* b) {
  if (a->leftBearing < b->leftBearing) return -1;
  if (a->leftBearing > b->leftBearing) return 1;
  return 0;
}

// Angles here are radians with bearing 0 along -z, and lengths are 16.16 offsets from the eye.
void ColBuildViewSolids(i16 slot) {
  const CameraSlot* camera = CamGetSlot(slot);
  const ViewportSlot* view = CamGetViewport(slot);
  f64 heading = static_cast<i16>(CamGetRecordYaw(camera)) * kPi / 32768;
  // Relative adds a full turn but never takes one off, so the heading must not be negative: a yaw
  // of -16384 becomes 3 pi / 2.
  if (heading < 0) heading += kTwoPi;
  gViewSolids.eye = camera->eye;

  PlacePole();

  // The view's edges as ray angles.
  const i16 row = camera->pitchSin < 0 ? view->clipBottom : view->clipTop;
  const i16 left = static_cast<i16>(view->clipLeft - view->originX);
  const i16 right = static_cast<i16>(view->clipRight - view->originX);
  const f32 leftEdge = RayBearing(left, static_cast<i16>(row - view->originY), camera);
  const f32 rightEdge = RayBearing(right, static_cast<i16>(row - view->originY), camera);
  const f32 bottomEdge =
      RayElevation(left, static_cast<i16>(view->clipBottom - view->originY), camera);
  const f32 topEdge = RayElevation(left, static_cast<i16>(view->clipTop - view->originY), camera);

  ViewList& list = ListOf(slot);
  // The old list goes first and its count drops to 0, so leaving before the copy at the end cannot
  // leave a stale count.
  MemFreeMemory(&list.block);
  list.count = 0;
  const MemHandle table = ColGetBmapTable();
  const u16 records = table != 0 ? ColGetBmapCount() : 0;
  gViewSolids.built.clear();
  if (records > 0) {
    u8* bmap = ColLock<u8>(table);
    // Held for the whole walk over the table. Rejected records use continue, so the release after
    // the loop is still reached; a return inside the loop would skip it.
    MemHoldMemoryMutex(1);
    for (u16 i = 0; i < records; ++i) {
      u8* record = ColGetRecord(bmap, i);
      if (ReadLeU16(record) & kColSelectedBit) continue;
      const ColPicture pic = ColReadPicture(record);
      const i32 dx = static_cast<i32>(static_cast<i64>(pic.position.x) - gViewSolids.eye.x);
      const i32 dy = static_cast<i32>(static_cast<i64>(pic.position.y) - gViewSolids.eye.y);
      const i32 dz = static_cast<i32>(static_cast<i64>(pic.position.z) - gViewSolids.eye.z);
      f64 h = pic.heading;
      // A facing picture is turned square to the line from the eye. The new heading goes into the
      // shared BMAP record before any visibility test, so the record holds the heading for the
      // view built last, even for pictures that view rejects.
      if (pic.facing != 0) {
        h = std::atan2(static_cast<f64>(dx), -static_cast<f64>(dz));
        ColWriteHeading(record, static_cast<f32>(h));
      }
      // The ends lie half a width either side of the foot. With h 0, a half width of 1 m and the
      // foot 10 m ahead, they are at x -1 and +1, which gives bearings of about -0.1 and +0.1 for
      // heading 0.
      const i64 wc = static_cast<i64>(std::trunc(pic.halfWidth * std::cos(h)));
      const i64 ws = static_cast<i64>(std::trunc(pic.halfWidth * std::sin(h)));
      i64 a[3] = {dx - wc, dy, dz - ws};
      i64 b[3] = {dx + wc, dy, dz + ws};
      f64 leftBearing = Relative(std::atan2(static_cast<f64>(a[0]), -static_cast<f64>(a[2])), heading);
      f64 rightBearing = Relative(std::atan2(static_cast<f64>(b[0]), -static_cast<f64>(b[2])), heading);
      f64 sinH = std::sin(h), cosH = std::cos(h);
      if (rightBearing < leftBearing) {
        // A picture that turns to the camera can only come out reversed when the camera stands
        // on it; a fixed one is seen from behind.
        if (pic.facing != 0) continue;
        // Exchanging the ends amounts to turning the picture by pi, hence the negated sine and
        // cosine. The arrays a and b keep their order, so the second end below is still b.
        std::swap(leftBearing, rightBearing);
        sinH = -sinH;
        cosH = -cosH;
      }
      // Overlap is enough: with edges at -0.5 and 0.5, a picture from 0.4 to 0.6 stays, while one
      // that starts exactly at 0.5 goes. A fixed picture straight behind the camera can span about
      // -3.04 to 3.04 and pass here; the depth test removes it.
      if (!(leftEdge < static_cast<f32>(rightBearing) && static_cast<f32>(leftBearing) < rightEdge)) {
        continue;
      }
      // Both elevations use the horizontal distance of the farther end. With the foot 2 m below
      // the eye, a height of 10 m and a distance of 20 m, they run from about -0.10 to 0.38.
      const f64 hd = std::sqrt(std::max(static_cast<f64>(a[0]) * a[0] + static_cast<f64>(a[2]) * a[2],
                                        static_cast<f64>(b[0]) * b[0] + static_cast<f64>(b[2]) * b[2]));
      const f64 bottom = std::atan2(static_cast<f64>(dy), hd);
      const f64 top = std::atan2(static_cast<f64>(dy) + pic.height, hd);
      if (!(bottomEdge < static_cast<f32>(top) && static_cast<f32>(bottom) < topEdge)) continue;

      // Both ends at mid-height into camera space.
      i32 ends[2][3];
      for (int e = 0; e < 2; ++e) {
        const i64* p = e == 0 ? a : b;
        i32 x = static_cast<i32>(p[0]);
        i32 y = static_cast<i32>(p[1] + pic.height / 2);
        i32 z = static_cast<i32>(p[2]);
        // Yaw must come before pitch, because the pitch rotation works on the z that the yaw
        // rotation has just produced.
        SysRotate2D14(camera->yawSin, camera->yawCos, &z, &x);
        SysRotate2D14(camera->pitchSin, camera->pitchCos, &z, &y);
        ends[e][0] = x;
        ends[e][1] = y;
        ends[e][2] = z;
      }
      // Depth is negative in front, so the larger value is the nearer one: of -5 m and -8 m, -5 m
      // is near.
      const i32 nearDepth = std::max(ends[0][2], ends[1][2]);
      const i32 farDepth = std::min(ends[0][2], ends[1][2]);
      i64 secondZ = ends[1][2];
      if (pic.facing == 0) {
        // Where the picture's line crosses the ray to its second end; a line along the view
        // (tangent 0) needs no correction.
        const f64 t = std::tan(h - 1.57079635 - heading);
        // With heading 0, no pitch, h at pi / 4 and the second end at x 4 m, z -10 m, the tangent
        // is -1 and the result -14 m, the depth of the picture's line at x 0. A picture square to
        // the view has a huge tangent and hardly changes.
        if (t != 0 && std::isfinite(t)) secondZ += static_cast<i64>(std::trunc(ends[1][0] / t));
      }
      if (!(secondZ < kNearestKept)) continue;
      ColViewEntry& entry = gViewSolids.built.emplace_back();
      entry.distance = std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dz) * dz);
      entry.nearDepth = nearDepth;
      entry.farDepth = farDepth;
      entry.leftBearing = leftBearing;
      entry.rightBearing = rightBearing;
      entry.topElevation = top;
      entry.bottomElevation = bottom;
      entry.headingSin = sinH;
      entry.headingCos = cosH;
      entry.index = static_cast<i16>(i);
    }
    MemHoldMemoryMutex(0);
  }
  // A stable sort keeps pictures with equal left bearings in table order, so the list comes out
  // the same each time.
  std::stable_sort(gViewSolids.built.begin(), gViewSolids.built.end(), [](const ColViewEntry& x, const ColViewEntry& y) {
    return ColCompareViewSolids(&x, &y) < 0;
  });
  // Blocks of the memory manager are only 2-byte aligned: the entries go in as bytes.
  u8* bytes = nullptr;
  // The extra byte keeps the request above zero when nothing is visible.
  Fatal(MemAllocateMemory(static_cast<u32>(sizeof(ColViewEntry) * gViewSolids.built.size() + 1), &list.block,
                          &bytes, MID_KLX2DATA, 0));
  if (bytes == nullptr) return;
  if (!gViewSolids.built.empty()) std::memcpy(bytes, gViewSolids.built.data(), sizeof(ColViewEntry) * gViewSolids.built.size());
  list.count = static_cast<i16>(gViewSolids.built.size());

  // Cells hold distances from the eye, so columns cached for an earlier view must not survive into
  // this one. The third buffer is not touched here.
  Fatal(ColAllocMaskBuffer(6, 6, &gViewSolids.buffers[0]));
  Fatal(ColAllocMaskBuffer(1, 2, &gViewSolids.buffers[1]));
}

// Resetting each buffer record also zeroes its handles, which makes the next Grow allocate instead
// of resizing a freed block.
void ColFreeViewLists() {
  for (ViewList& list : gViewSolids.lists) {
    MemFreeMemory(&list.block);
    list.count = 0;
  }
  for (ColMaskBuffer& buffer : gViewSolids.buffers) {
    MemFreeMemory(&buffer.columnTable);
    MemFreeMemory(&buffer.cells);
    buffer = ColMaskBuffer{};
  }
}

// A missing entry comes back with index 0, which is also a valid record number, so callers must
// check the count to tell them apart.
ColViewEntry ColGetViewEntry(i16 slot, i16 index) {
  const ViewList& list = ListOf(slot);
  ColViewEntry entry;
  if (list.block == 0 || index < 0 || index >= list.count) return entry;
  const u8* bytes = ColLock<const u8>(list.block);
  if (bytes != nullptr) std::memcpy(&entry, bytes + sizeof(ColViewEntry) * index, sizeof entry);
  return entry;
}

// The block still belongs to the list: the next build for the slot, or for another slot sharing
// the list, frees it.
MemHandle ColGetViewList(i16 slot, i16* count) {
  const ViewList& list = ListOf(slot);
  if (count != nullptr) *count = list.count;
  return list.block;
}

ColMaskBuffer* ColGetMaskBuffer(i32 mode) {
  return &gViewSolids.buffers[mode == 1 ? 0 : mode == 2 ? 1 : 2];
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kViewSolidsReset(kStateLayerScene, [] { gViewSolids = ViewSolidsState{}; });

// The solids let the view lists go with themselves through their table (course/solids.h).
const ColSceneServicesFiller kViewsolidsFillsSceneServices([](ColSceneServices& s) { s.freeViewLists = ColFreeViewLists; });
