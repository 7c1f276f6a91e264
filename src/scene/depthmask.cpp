#include "scene/depthmask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/services.h"
#include "course/camera.h"
#include "course/collide.h"
#include "course/depth.h"
#include "course/solids.h"
#include "platform/statereset.h"

namespace {

constexpr f64 kPi = 3.1415927;
constexpr f64 kTwoPi = 6.2831854;
// Sprites are compared 0.25 m nearer than they are, so that one standing exactly as far as a
// picture is not hidden by it.
constexpr f64 kAllowance = 16384;
constexpr i32 kRunRows = 10;

// The module's state: one struct, which the tests' one reset makes fresh.
struct DepthMaskState {
  // The call in progress.
  const CameraSlot* camera = nullptr;
  const u8* bmap = nullptr;
  u8* cells = nullptr;   // the cells of the column being worked out (f64, unaligned)
  i16 rows = 0;          // cells per column
  u32 computed = 0;
  std::vector<ColViewEntry> work;
};
DepthMaskState gDepthMask;

// The manager's blocks are 2-byte aligned: cells and column records are copied in and out.
f64 Cell(const u8* cells, i32 i) { return ReadLeF64(cells + 8 * static_cast<size_t>(i)); }
void SetCell(u8* cells, i32 i, f64 v) { WriteLeF64(cells + 8 * static_cast<size_t>(i), v); }
ColMaskColumn ColumnAt(const u8* table, i32 i) {
  ColMaskColumn c;
  std::memcpy(&c, table + 8 * static_cast<size_t>(i), sizeof c);
  return c;
}
void SetColumn(u8* table, i32 i, const ColMaskColumn& c) {
  std::memcpy(table + 8 * static_cast<size_t>(i), &c, sizeof c);
}

f32 RayBearing(i16 dx, i16 dy) {
  f32 out = 0;
  CamRayBearing(&out, dx, dy, gDepthMask.camera);
  return out;
}
f32 RayElevation(i16 dx, i16 dy) {
  f32 out = 0;
  CamRayElevation(&out, dx, dy, gDepthMask.camera);
  return out;
}

struct Picture {
  const u8* record = nullptr;
  ColPicture solid;
  const u8* shape = nullptr;
  u32 size = 0;
  i32 width = 0;
  i32 height = 0;
};

// Reads the picture column under the run's ray and lowers the cells of the rows where it is
// opaque to the run's squared distance. Picture rows ua and ub (from the top) belong to screen
// rows ra and rb; those between are interpolated.
void DrawPictureRun(const Picture& p, i16 ra, i16 rb, f64 ua, f64 ub, f64 bearing,
                    const ColViewEntry* entry, f64 distance2, i16 firstHeld) {
  f64 range = 0;
  const f64 offset =
      ColPictureRayCrossing(p.record, entry->distance, static_cast<f32>(bearing), &range);
  const i32 column =
      static_cast<i32>(std::trunc((1 - offset / p.solid.halfWidth) * p.width / 2));
  if (column < 0 || column >= p.width) return;
  ColColumnReader reader;
  ColStartColumn(&reader, p.shape, p.size, column);
  i32 read = 0;  // pixels consumed from the bottom
  u8 pixel = 0;
  // From the run's lowest screen row up: the picture column is stored bottom up.
  for (i16 r = rb; r >= ra; --r) {
    const f64 t = rb == ra ? 0.0 : static_cast<f64>(r - ra) / (rb - ra);
    const i32 u = static_cast<i32>(std::floor(ua + (ub - ua) * t));
    if (u >= p.height) continue;  // below the foot
    if (u < 0) break;             // above the top: so is every row above this one
    const i32 index = p.height - 1 - u;
    if (index >= read) {
      ColSkipPixels(&reader, index - read);
      pixel = ColReadPixel(&reader);
      read = index + 1;
    }
    const i32 cell = r - firstHeld;
    if (pixel == 0 || cell < 0 || cell >= gDepthMask.rows) continue;
    if (Cell(gDepthMask.cells, cell) > distance2) SetCell(gDepthMask.cells, cell, distance2);
  }
}

}  // namespace

f64 ColPictureRayCrossing(const u8* record, f64 distance, f32 bearing, f64* range) {
  const ColPicture pic = ColReadPicture(record);
  f32 beta = 0;
  CamBearingBetween(&beta, &pic.position, &gDepthMask.camera->eye);
  const f64 a = static_cast<f64>(bearing) - beta;
  if (pic.facing == 0) {
    const f64 g = (pic.heading - 1.5707964) - beta;
    const f64 across = std::sin(g - a);
    if (std::fabs(across) <= 0.001) {
      *range = distance;
      return 0;
    }
    *range = std::sin(g) * distance / across;
    return std::sin(a) * distance / across;
  }
  const f64 s = std::sin(a), k = std::cos(a);
  if (k < 0 || distance < 0) {
    *range = 0;
    return 2.0 * pic.halfWidth;
  }
  *range = distance / k;
  return *range * s;
}

void ColDrawSolidInColumn(i16 r0, i16 r1, i16 column, f32 bearing, i16 firstHeld,
                          const ColViewEntry* entry) {
  Picture p;
  p.record = ColGetRecord(gDepthMask.bmap, static_cast<u16>(entry->index));
  p.solid = ColReadPicture(p.record);
  if (p.solid.shape == 0) return;
  p.shape = ColLock<const u8>(p.solid.shape);
  if (p.shape == nullptr) return;
  p.size = MemGetSizeofMemoryBlock(p.solid.shape);
  const ColPictureSize dim = ColGetPictureSize(p.shape, p.size);
  p.width = dim.width;
  p.height = dim.height;
  if (p.width < 1 || p.height < 1) return;

  f64 range = 0;
  ColPictureRayCrossing(p.record, entry->distance, bearing, &range);
  if (!(range > 0)) return;  // the ray passes beside a picture that turns to the camera
  const f64 foot = static_cast<f64>(p.solid.position.y) - gDepthMask.camera->eye.y;
  const f64 top = foot + p.solid.height;
  const f64 tf = foot / range;
  const f64 tt = top / range;
  if (tf == tt) return;
  // Picture rows per unit of tangent: the picture spans its rectangle exactly, top to foot, so
  // that a screen row below the foot (which the elevation test already leaves out of a one-row
  // rectangle) never reads the bottom row in a taller one.
  const f64 q = p.height / (tf - tt);
  const f64 slopeMid = CamRaySlope(column, static_cast<i16>((r0 + r1) / 2), gDepthMask.camera);
  const f64 hm = top + (foot - top) * (slopeMid - tt) / (tf - tt);
  const f64 distance2 = range * range + hm * hm;

  if (r1 - r0 > kRunRows) {
    // A pitched camera turns a screen column's rays: each run takes its own bearing.
    const i32 runs = (r1 - r0) / kRunRows + 1;
    const i32 rows = r1 - r0 + 1;
    for (i32 k = 0; k < runs; ++k) {
      const i16 ra = static_cast<i16>(r0 + rows * k / runs);
      const i16 rb = static_cast<i16>(r0 + rows * (k + 1) / runs - 1);
      if (rb < ra) continue;
      f32 ba = 0, bb = 0;
      const f64 sa = CamRayBearingAndSlope(&ba, column, ra, gDepthMask.camera);
      const f64 sb = CamRayBearingAndSlope(&bb, column, rb, gDepthMask.camera);
      DrawPictureRun(p, ra, rb, (sa - tt) * q, (sb - tt) * q, (static_cast<f64>(ba) + bb) / 2, entry,
                     distance2, firstHeld);
    }
    return;
  }
  const f64 sa = CamRaySlope(column, r0, gDepthMask.camera);
  const f64 sb = CamRaySlope(column, r1, gDepthMask.camera);
  DrawPictureRun(p, r0, r1, (sa - tt) * q, (sb - tt) * q, bearing, entry, distance2, firstHeld);
}

// ---- the depth mask, step by step ---------------------------------------------------------------

namespace {

// The buffer of a call: the rings of modes 1 and 2 when the rectangle fits them, else one of its
// own (`own` set), allocated here; null when that allocation fails.
ColMaskBuffer* ChooseMaskBuffer(i32 mode, i32 w, i32 h, bool* own) {
  *own = true;
  if (mode == 1 || mode == 2) {
    ColMaskBuffer* ring = ColGetMaskBuffer(mode);
    if (ring->columns > 0 && w <= ring->columns && h <= ring->rows) {
      *own = false;
      return ring;
    }
  }
  ColMaskBuffer* buffer = ColGetMaskBuffer(0);
  if (ColAllocMaskBuffer(static_cast<i16>(w), static_cast<i16>(h), buffer) != kErrNone) return nullptr;
  return buffer;
}

// Turns the ring of columns so that it holds the columns cx0..cx1: the columns it drops are
// emptied for the new ones, all of them when the rectangle moved by a ring or more.
void TurnColumnRing(ColMaskBuffer* buffer, u8* columns, i16 cx0, i16 cx1) {
  const i16 n = buffer->columns;
  i16& first = buffer->firstColumn;
  i16& last = buffer->lastColumn;
  i16& ring = buffer->ringStart;
  auto empty = [&](i32 from, i32 count) {
    for (i32 k = 0; k < count; ++k) SetColumn(columns, ((from + k) % n + n) % n, ColMaskColumn{});
  };
  if (first > cx0) {
    const i32 shift = first - cx0;
    if (shift < n) {
      ring = static_cast<i16>(((ring - shift) % n + n) % n);
      empty(ring, shift);
    } else {
      empty(0, n);
      ring = 0;
    }
    first = cx0;
    last = static_cast<i16>(cx0 + n - 1);
  } else if (cx1 > last) {
    const i32 shift = cx1 - last;
    if (shift < n) {
      empty(ring, shift);
      ring = static_cast<i16>((ring + shift) % n);
    } else {
      empty(0, n);
      ring = 0;
    }
    last = cx1;
    first = static_cast<i16>(cx1 - n + 1);
  }
}

// The candidate pictures of the work list: those of the view list (sorted by left bearing) that
// reach into the bearings bl..br and stand nearer than `nearer`.
void GatherCandidates(const u8* list, i16 listCount, f32 bl, f32 br, f64 nearer) {
  gDepthMask.work.clear();
  for (i16 i = 0; i < listCount; ++i) {
    ColViewEntry e;
    std::memcpy(&e, list + sizeof(ColViewEntry) * static_cast<size_t>(i), sizeof e);
    if (e.leftBearing > br) break;
    if (e.rightBearing > bl && e.nearDepth >= nearer) gDepthMask.work.push_back(e);
  }
}

// The rows a column holds after a call, and the stretches of them (at most two, above and below
// the rows held before) that are worked out again; `oldDepth` is the depth the held rows were
// worked out for (0 when none are kept).
struct ColumnRows {
  i16 first = 0;
  i16 last = 0;
  i16 fresh[2][2] = {{1, 0}, {1, 0}};  // empty stretches
  f64 oldDepth = 0;
  bool AnyFresh() const { return fresh[0][0] <= fresh[0][1] || fresh[1][0] <= fresh[1][1]; }
};

// Works out the rows of one column for the rows cy0..cy1 (h of them), moving the cells it keeps
// to their new places in `held` and clearing them all when none are kept.
ColumnRows RowsToWorkOut(const ColMaskColumn& column, u8* held, i16 cy0, i16 cy1, i32 h) {
  ColumnRows rows;
  rows.oldDepth = column.depth;
  rows.first = column.firstRow;
  rows.last = column.lastRow;
  const bool overlaps = column.firstRow != kColEmptyColumn && column.lastRow >= cy0 &&
                        column.firstRow <= cy1;
  if (!overlaps) {
    rows.oldDepth = 0;
    rows.first = cy0;
    rows.last = cy1;
    for (i32 r = 0; r < h; ++r) SetCell(held, r, kColNoPicture);
    rows.fresh[0][0] = cy0;
    rows.fresh[0][1] = cy1;
    return rows;
  }
  if (!(cy0 < column.firstRow || cy1 > column.lastRow)) return rows;
  i16& nf = rows.first;
  i16& nl = rows.last;
  nf = std::min(column.firstRow, cy0);
  nl = std::max(column.lastRow, cy1);
  if (nl - nf + 1 > gDepthMask.rows) {
    if (cy0 < column.firstRow) {
      nf = cy0;
      nl = static_cast<i16>(cy0 + gDepthMask.rows - 1);
    } else {
      nl = cy1;
      nf = static_cast<i16>(cy1 - gDepthMask.rows + 1);
    }
  }
  f64 moved[480];
  std::vector<f64> large;
  f64* to = moved;
  if (gDepthMask.rows > 480) {
    large.resize(static_cast<size_t>(gDepthMask.rows));
    to = large.data();
  }
  for (i32 r = nf; r <= nl; ++r) {
    to[r - nf] = r >= column.firstRow && r <= column.lastRow ? Cell(held, r - column.firstRow)
                                                             : kColNoPicture;
  }
  std::memcpy(held, to, 8 * static_cast<size_t>(nl - nf + 1));
  if (nf < column.firstRow) {
    rows.fresh[0][0] = nf;
    rows.fresh[0][1] = static_cast<i16>(std::min<i32>(column.firstRow - 1, nl));
  }
  if (nl > column.lastRow) {
    rows.fresh[1][0] = static_cast<i16>(std::max<i32>(column.lastRow + 1, nf));
    rows.fresh[1][1] = nl;
  }
  return rows;
}

// Draws the candidates into the column x (its cells in gDepthMask.cells): a picture farther than the
// depth the held rows were worked out for draws only into the fresh stretches, a nearer one into
// every row. A candidate wholly left of this column is dropped, as it is of every later one.
void DrawCandidatesInColumn(i16 x, f32 relative, f64 bearing, f64 nearer, const ColumnRows& rows) {
  auto draw = [&](const ColViewEntry* e, i16 r0, i16 r1) {
    if (r1 < r0) return;
    const f32 top = RayElevation(x, r0);
    const f32 bottom = RayElevation(x, r1);
    if (!(e->bottomElevation < top && e->topElevation > bottom)) return;
    ColDrawSolidInColumn(r0, r1, x, static_cast<f32>(bearing), rows.first, e);
  };
  for (size_t i = 0; i < gDepthMask.work.size();) {
    const ColViewEntry* e = &gDepthMask.work[i];
    if (e->rightBearing < relative) {
      gDepthMask.work.erase(gDepthMask.work.begin() + static_cast<std::ptrdiff_t>(i));  // left of every later column
      continue;
    }
    ++i;
    if (!(e->leftBearing <= relative && e->nearDepth > nearer)) continue;
    if (e->farDepth > rows.oldDepth) {
      for (const auto& stretch : rows.fresh) draw(e, stretch[0], stretch[1]);
    } else {
      draw(e, rows.first, rows.last);
    }
  }
}

// The rectangle's part of one column of the mask: what lies behind the scene (from the row above
// its nearer occluder down to the rectangle's bottom, in the scene's slots) or behind a picture
// nearer than `limit` (a squared distance) is cleared. The bits the call returns: the count of
// rows the scene hides, and 1 when a picture hid a row.
struct MaskColumnCall {
  u8* out;        // the column's first byte of the mask, rows `w` apart
  i32 w;
  i32 h;
  i16 x;
  i16 cy0;
  i16 cy1;
  f64 depth;
  u16 slot;
  bool scene;
  i16 originY;
  f64 limit;
};

u16 MaskColumn(const MaskColumnCall& c, const ColMaskColumn& column, const u8* held) {
  u16 result = 0;
  i32 hiddenFrom = c.h;  // first hidden row of the rectangle
  if (c.scene) {
    f32 yaw = 0, elevation = 0;
    CamRayAnglesLocal(&yaw, &elevation, c.x, c.cy1, gDepthMask.camera);
    const i32 row = SplGetOccluderScreenRow(yaw, elevation, static_cast<f32>(c.depth), c.slot);
    const i32 count = (c.cy1 + c.originY) - row;
    if (count > 0) {
      result = static_cast<u16>(result | static_cast<u16>(count));
      hiddenFrom = std::max(0, c.h - count);
    }
  }
  for (i32 r = 0; r < c.h; ++r) {
    bool hidden = r >= hiddenFrom;
    if (!hidden) {
      const i32 cell = c.cy0 + r - column.firstRow;
      if (cell >= 0 && cell < gDepthMask.rows && Cell(held, cell) < c.limit) {
        hidden = true;
        result |= 1;
      }
    }
    if (hidden) c.out[static_cast<size_t>(r) * static_cast<size_t>(c.w)] = 0;
  }
  return result;
}

}  // namespace

u16 ColBuildDepthMask(MemHandle mask, i16* rectangle, f64 depth, u16 slot, i32 mode) {
  gDepthMask.computed = 0;
  const i16 cameraSlot = static_cast<i16>(slot);
  gDepthMask.camera = CamGetSlot(cameraSlot);
  const ViewportSlot* view = CamGetViewport(cameraSlot);
  const i16 cx0 = static_cast<i16>(rectangle[0] - view->originX);
  const i16 cy0 = static_cast<i16>(rectangle[1] - view->originY);
  const i16 cx1 = static_cast<i16>(rectangle[2] - view->originX);
  const i16 cy1 = static_cast<i16>(rectangle[3] - view->originY);
  if (cx1 < cx0 || cy1 < cy0) return 0;
  const i32 w = cx1 - cx0 + 1;
  const i32 h = cy1 - cy0 + 1;
  const f64 nearer = depth + kAllowance;
  f64 heading = static_cast<i16>(CamGetRecordYaw(gDepthMask.camera)) * kPi / 32768;
  if (heading < 0) heading += kTwoPi;

  bool own = true;
  ColMaskBuffer* buffer = ChooseMaskBuffer(mode, w, h, &own);
  if (buffer == nullptr) return 0;
  // Mode 3 lets its buffer go, and so does a rectangle too big for the ring of mode 1 or 2.
  const bool freeAfter = own && mode >= 1 && mode <= 3;
  u8* bytes = ColLock<u8>(mask);
  if (bytes == nullptr) return 0;
  if (MemGetSizeofMemoryBlock(mask) < static_cast<u32>(w) * static_cast<u32>(h)) {
    ErrFatalMessage("ColBuildDepthMask: a mask of %u bytes for a %d x %d rectangle",
                    MemGetSizeofMemoryBlock(mask), w, h);
    return 0;
  }
  u8* columns = ColLock<u8>(buffer->columnTable);
  u8* cells = ColLock<u8>(buffer->cells);
  if (columns == nullptr || cells == nullptr) return 0;
  const MemHandle bmap = ColGetBmapTable();
  gDepthMask.bmap = bmap != 0 ? ColLock<const u8>(bmap) : nullptr;
  i16 listCount = 0;
  const MemHandle listBlock = ColGetViewList(0, &listCount);  // slot 0's list serves every slot
  const u8* list = listBlock != 0 && gDepthMask.bmap != nullptr ? ColLock<const u8>(listBlock) : nullptr;
  if (list == nullptr) listCount = 0;
  gDepthMask.rows = buffer->rows;

  MemHoldMemoryMutex(1);
  TurnColumnRing(buffer, columns, cx0, cx1);
  const i16 n = buffer->columns;
  const i32 offset = cx0 - buffer->firstColumn;
  if (offset < 0) {
    MemHoldMemoryMutex(0);
    ErrFatalMessage("MaskErr1");
    return 0;
  }
  if (offset + w > n) {
    MemHoldMemoryMutex(0);
    ErrFatalMessage("caught in the act!");
    return 0;
  }

  const i16 midRow = static_cast<i16>((cy0 + cy1) / 2);
  const f32 bl = RayBearing(cx0, midRow);
  const f32 br = RayBearing(cx1, midRow);
  GatherCandidates(list, listCount, bl, br, nearer);

  MaskColumnCall call{nullptr, w, h, 0, cy0, cy1, depth, slot, slot == 0 || slot == 2 || slot == 4,
                      view->originY, nearer * nearer};
  u16 result = 0;
  for (i16 x = cx0; x <= cx1; ++x) {
    CoreServiceSound();
    const i32 ringSlot = (buffer->ringStart + offset + (x - cx0)) % n;
    ColMaskColumn column = ColumnAt(columns, ringSlot);
    u8* held = cells + 8 * static_cast<size_t>(ringSlot) * static_cast<size_t>(gDepthMask.rows);
    const f32 relative = RayBearing(x, midRow);
    f64 bearing = relative + heading;
    if (bearing > kPi) bearing -= kTwoPi;

    const ColumnRows rows = RowsToWorkOut(column, held, cy0, cy1, h);
    if (rows.AnyFresh() || static_cast<f32>(nearer) < column.depth) {
      ++gDepthMask.computed;
      column.depth = static_cast<f32>(nearer);
      column.firstRow = rows.first;
      column.lastRow = rows.last;
      SetColumn(columns, ringSlot, column);
      gDepthMask.cells = held;
      DrawCandidatesInColumn(x, relative, bearing, nearer, rows);
    }
    call.out = bytes + (x - cx0);
    call.x = x;
    result |= MaskColumn(call, column, held);
  }
  MemHoldMemoryMutex(0);
  gDepthMask.cells = nullptr;
  gDepthMask.work.clear();
  if (freeAfter) {
    MemFreeMemory(&buffer->columnTable);
    MemFreeMemory(&buffer->cells);
    *buffer = ColMaskBuffer{};
  }
  return result;
}

u32 ColGetMaskColumnsComputed() { return gDepthMask.computed; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDepthMaskReset(kStateLayerScene, [] { gDepthMask = DepthMaskState{}; });
