#include "scene/photodb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/services.h"
#include "course/borders.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/course.h"
#include "course/landscape.h"
#include "scene/photocache.h"
#include "sim/ballflight.h"
#include "course/solids.h"
#include "platform/statereset.h"
#include "scene/camerascene.h"
#include "scene/golferview.h"
#include "scene/sceneservices.h"
#include "sim/playertable.h"

namespace {

constexpr i32 kMetre = 0x10000;
constexpr i32 kWindow = 32 * kMetre;           // the z and x window round the position
constexpr i32 kNearestDepth = -4 * kMetre;     // nearer candidates are skipped
constexpr i32 kEdgeMargin = 10;                // pixels, strictly more inside each edge
constexpr i32 kPinBandHeight = 0x1B000;        // 1.6875 m: the golfer's head over the ball
constexpr i32 kEmptyCost = 30000;
constexpr i32 kNoCost = 0x7FFFFFFF;
constexpr i32 kFirstCostLimit = 150;
constexpr f64 kBallTopMetres = 0.04;           // the ball's top over its lie
// A view that puts the ball or the golfer under the play screen's panels costs more than any
// view that shows them: the player would see neither, only the panels.
constexpr i32 kUnderPanelsCost = 200;
constexpr f64 kFlagDistance = 2696670.0;       // 41.148 m (45 yards), 16.16
constexpr u16 kOptionViewFlag = 2;
constexpr u16 kSurfaceGreen = 1;

// The module's state: one struct, which the tests' one reset makes fresh.
struct PhotoDbState {
  // The loaded hole's database is read through the hole record; these keep what the record
  // does not: the hole it belongs to, the copy of its count, the photo index and the choice's
  // own state.
  u8 loadedHole = 0;
  CrushHeader indexHeader{};
  MemHandle typeTable = 0;
  MemHandle offsetTable = 0;
  PhotoKey currentKey = 0;
  i32 costLimit = kFirstCostLimit;
  u8 lastRank = 0;
  // The camera PhoGetCameraPtr hands out (the block is not aligned for a CameraSlot).
  CameraSlot cameraCopy;
};
PhotoDbState gPhotoDb;
u16 gCount = 0;

// The database block (the records as on disc, 34 bytes each: the block is only 2-byte aligned)
// and count of the current hole; null when none is loaded.
const u8* Records(u16* count) {
  const HoleRecord* hole = CrsGetHoleRecord();
  const MemHandle block = hole->blocks[kCrsHoleBlockPhotoDatabase];
  *count = hole->photoCount;
  if (block == 0 || *count == 0) return nullptr;
  // A count that no longer fits its block would read past it: the record was overwritten.
  if (MemGetSizeofMemoryBlock(block) < *count * kPhoRecordBytes) return nullptr;
  u8* records = nullptr;
  MemGetPointerFromID(block, &records);
  return records;
}

const u8* RecordsOrFatal(u16* count) {
  const u8* records = Records(count);
  if (records == nullptr) ErrFatalMessage("Photo database not loaded, or memory corrupted!");
  return records;
}

PhotoDbRecord RecordAt(const u8* records, i32 index) {
  return PhoDecodeRecord(std::span<const u8, kPhoRecordBytes>(records + index * kPhoRecordBytes,
                                                              kPhoRecordBytes));
}
u16 NumberAt(const u8* records, i32 index) {
  const u8* r = records + index * kPhoRecordBytes;
  return static_cast<u16>(r[0] | (r[1] << 8));
}
i32 EyeZAt(const u8* records, i32 index) {
  const u8* r = records + index * kPhoRecordBytes + 14;
  return static_cast<i32>(static_cast<u32>(r[0]) | (static_cast<u32>(r[1]) << 8) |
                          (static_cast<u32>(r[2]) << 16) | (static_cast<u32>(r[3]) << 24));
}

// -1 when no record has the number.
i32 FindRecord(const u8* records, u16 count, u16 photo) {
  for (u16 i = 0; i < count; ++i) {
    if (NumberAt(records, i) == photo) return i;
  }
  return -1;
}

// The record of the photo number; false (after the fatal error) when there is none.
bool RecordOrFatal(u16 photo, PhotoDbRecord* out) {
  u16 count = 0;
  const u8* records = RecordsOrFatal(&count);
  if (records == nullptr) return false;  // only while shutting down
  const i32 index = FindRecord(records, count, photo);
  if (index < 0) {
    ErrFatalMessage("Unable to find photo offset from photo number!");
    return false;
  }
  *out = RecordAt(records, index);
  return true;
}

std::string DiscHoleFolder(u8 hole) {
  char tail[64];
  std::snprintf(tail, sizeof tail, "course%02u\\HOLE%02u\\",
                static_cast<unsigned>(CrsGetCurrentCourse() % 100), static_cast<unsigned>(hole));
  return std::string(GcfGetDataPath(7)) + tail;
}

void ServiceSound() {
  CoreServiceSound();
}

f64 HorizontalDistance(const WorldPos& a, const WorldPos& b) {
  const f64 dx = static_cast<f64>(a.x) - b.x;
  const f64 dz = static_cast<f64>(a.z) - b.z;
  return std::sqrt(dx * dx + dz * dz);  // 16.16 units
}

// The aim term of the cost: |a| in whole degrees must be 50 at most; adds a^2 / 100 and, near
// the pin, a^3 / 1000 (each truncated). False when the view looks too far across the line.
bool AddAimCost(const WorldPos& p, f64 pinDistance, i32* cost) {
  const i32 a = std::abs(static_cast<i32>(PlrGetAimAngleFromView(&p, CamGetPinScreenX(0))));
  if (a > 50) return false;
  *cost += std::abs(static_cast<i32>(a * a * 0.01));
  if (pinDistance < 20.0 * kMetre) *cost += std::abs(static_cast<i32>(a * a * a * 0.001));
  return true;
}

// Whether the ground between the eye and the ball rises over the line of sight to the ball's
// top: the ball stands behind a bank or a crest, out of the picture's sight, and the golfer
// drawn at it would seem to stand on whatever lies in front (a lake's near bank, the water).
// Half-metre steps; the ball's own last half metre is its lie.
bool BallHiddenByGround(const WorldPos& eye, const WorldPos& ball) {
  const f64 ex = eye.x / 65536.0, ey = eye.y / 65536.0, ez = eye.z / 65536.0;
  const f64 bx = ball.x / 65536.0, by = ball.y / 65536.0 + kBallTopMetres, bz = ball.z / 65536.0;
  const f64 length = std::hypot(bx - ex, bz - ez);
  for (f64 d = 0.5; d < length - 0.5; d += 0.5) {
    const f64 t = d / length;
    WorldPos at{static_cast<i32>(std::lround((ex + (bx - ex) * t) * 65536.0)), 0,
                static_cast<i32>(std::lround((ez + (bz - ez) * t) * 65536.0))};
    if (SplGetGroundHeight(&at) / 65536.0 > ey + (by - ey) * t) return true;
  }
  return false;
}

// Whether more than half of a screen rectangle (both corners in) stands under the play screen's
// panels as an address shows them.
bool MostlyUnderPanels(i32 left, i32 top, i32 right, i32 bottom) {
  if (right < left || bottom < top) return false;
  const u32 area = static_cast<u32>(right - left + 1) * static_cast<u32>(bottom - top + 1);
  const auto edge = [](i32 v) { return static_cast<i16>(std::clamp<i32>(v, -32768, 32767)); };
  return SceneGetServices().panelCover(edge(left), edge(top), edge(right), edge(bottom)) * 2 > area;
}

// The ball's sprite at its nearest (6 pixels) standing on its point.
bool BallUnderPanels(const CamScreenPoint& at) { return MostlyUnderPanels(at.x - 2, at.y - 5, at.x + 3, at.y); }

struct Candidate {
  i32 index = 0;
  i32 cost = kEmptyCost;
};

struct ChoiceInput {
  WorldPos p;
  u16 kind = 0;  // without bit 32
  bool askAny = false;
  u8 mode = 0;
};

// Scores one record for the position; false when it does not show it as the kind asks.
bool ScoreRecord(const PhotoDbRecord& record, const ChoiceInput& in, f64 pinDistance,
                 i32 pinPenalty, bool aboveOrdinary, i32* costOut) {
  CamSetSlot(&record.camera, 0);
  WorldPos c;
  CamWorldToCamera(&c, &in.p, 0);
  if (c.z >= kNearestDepth) return false;
  CamScreenPoint at;
  CamProjectPoint(&in.p, &at, 0);
  const ViewportSlot& view = *CamGetViewport(0);
  if (at.x <= view.clipLeft + kEdgeMargin || at.x >= view.clipRight - kEdgeMargin ||
      at.y <= view.clipTop + kEdgeMargin || at.y >= view.clipBottom - kEdgeMargin) {
    return false;
  }
  i32 cost = 0;
  if (in.kind == kPhoKindBall) {
    const i32 s = CamDepthScale(c.z) / 2;
    cost = std::abs((110 - s) * 2);
    if (BallUnderPanels(at)) cost += kUnderPanelsCost;
    if (!AddAimCost(in.p, pinDistance, &cost)) return false;
  } else if (in.kind != kPhoKindOther) {
    i16 left = 0, right = 0, height = 0;
    if (PlrGetGolferScreenBox(&left, &right, &height, c.z) != 0) return false;
    if (left <= view.clipLeft || right >= view.clipRight) return false;
    if (height < 30 || height > 150) return false;
    cost = std::abs((110 - height) * 2);
    // The golfer must not stand in front of the pin: a band over his swing, mirrored for a
    // left-handed player.
    const i32 w = right - left;
    const bool wide = in.mode == 1 || in.mode == 2;
    i32 bandLeft = 0, bandRight = 0;
    if (PlrIsRightHanded() != 0) {
      bandLeft = left + (wide ? -(3 * w) / 4 : -w / 4);
      bandRight = left + (3 * w) / 4;
    } else {
      bandLeft = right - (3 * w) / 4;
      bandRight = right + (wide ? (3 * w) / 4 : w / 4);
    }
    const i16 pinX = CamGetPinScreenX(0);
    if (pinX > bandLeft && pinX < bandRight) {
      WorldPos head = in.p;
      head.y += kPinBandHeight;
      CamScreenPoint headAt;
      CamProjectPoint(&head, &headAt, 0);
      if (CamGetPinScreenY(0) > headAt.y) cost += pinPenalty;
    }
    // The golfer's box (his swing's reach across, his height above the ball) or the ball itself
    // under the panels: a view the player would see his shot from without seeing either.
    if (BallUnderPanels(at) || MostlyUnderPanels(left, at.y - height, right, at.y)) cost += kUnderPanelsCost;
    if (!AddAimCost(in.p, pinDistance, &cost)) return false;
  } else {
    // Another view: nearer is better, the more so after a short shot and near the pin.
    const i32 stat0 = BflGetShotStatistic(0);
    const i32 stat1 = BflGetShotStatistic(1);
    i64 z = c.z;
    if (stat1 < 20) {
      z = 2 * z + 20 * kMetre;
      if (stat1 < 10) z *= 2;
    }
    if (aboveOrdinary) z *= 4;
    if (pinDistance > 50.0 * kMetre) z *= 2;
    if (pinDistance > 100.0 * kMetre) z *= 2;
    cost = aboveOrdinary ? static_cast<i32>(std::abs(z >> 16) + (12 - stat0) / 10)
                         : static_cast<i32>(std::abs(z >> 14));
    if (cost > gPhotoDb.costLimit) return false;
    // The view must look roughly along the last shot's heading.
    const i16 h = static_cast<i16>(static_cast<u16>(BflGetShotStatistic(2) + 32768 -
                                                    CamGetRecordYaw(&record.camera)));
    const bool upper = at.y <= (view.originY + view.clipBottom) / 2;
    const i32 reach = upper ? 14335 : 12287;
    if (h < -reach || h > reach || h >= 10240) return false;
    const i32 q = view.originX != 0 ? 12288 / view.originX : 0;
    if (at.x < view.originX) {
      if (h <= q * (view.clipLeft - at.x) + 4096) return false;
    } else {
      if (h <= -10240 || h >= q * (view.clipRight - at.x) - 4096) return false;
    }
    if (at.x - view.clipLeft < 30 || view.clipRight - at.x < 30 || view.clipBottom - at.y < 30) {
      cost += 30;
    }
  }
  *costOut = cost;
  return true;
}

// Takes its place in the list of the three best: before the first entry whose cost is
// strictly greater, the rest moving down a place and the last falling off, so that of equal
// costs the earlier record always stays ahead.
void InsertCandidate(std::array<Candidate, 3>* best, Candidate entry) {
  auto& list = *best;
  for (size_t j = 0; j < list.size(); ++j) {
    if (list[j].cost > entry.cost) {
      for (size_t k = list.size() - 1; k > j; --k) list[k] = list[k - 1];
      list[j] = entry;
      return;
    }
  }
}

// The search itself; the caller holds "MemLock" and keeps camera slot 0.
ErrorCode Choose(const WorldPos& position, u16* photo, u16 viewKind, u8 mode) {
  ChoiceInput in;
  in.p = position;
  in.askAny = (viewKind & kPhoKindAskAny) != 0;
  in.kind = static_cast<u16>(viewKind & ~kPhoKindAskAny);
  in.mode = mode;

  std::array<Candidate, 3> best{};
  u16 count = 0;
  const u8* records = RecordsOrFatal(&count);
  if (records == nullptr) return kErrNoPhotoForPosition;

  i32 currentIndex = -1;
  if (in.kind == kPhoKindOther) currentIndex = FindRecord(records, count, PlrGetPhotoNumber());

  WorldPos pin;
  CrsGetPinPos(&pin);
  const f64 d = HorizontalDistance(position, pin);
  const i32 pinPenalty = d < 10.0 * kMetre ? 100 : d < 20.0 * kMetre ? 70 : d < 30.0 * kMetre ? 40 : 10;
  u16 highestOrdinary = 0, second = 0;
  CrsGetHolePhotoParams(&highestOrdinary, &second);
  in.p.y = SplGetGroundHeight(&in.p);

  // The window in z, found by binary search over the records sorted by eye z.
  const auto offsetZ = [&](i32 i) { return static_cast<i64>(EyeZAt(records, i)) - in.p.z; };
  if (offsetZ(0) > kWindow || offsetZ(count - 1) < -kWindow) return kErrNoPhotoForPosition;
  i32 lo = 0, hi = count;  // first record not before the window
  while (lo < hi) {
    const i32 mid = (lo + hi) / 2;
    if (offsetZ(mid) < -kWindow) lo = mid + 1; else hi = mid;
  }
  const i32 first = lo;
  hi = count;  // first record beyond the window
  while (lo < hi) {
    const i32 mid = (lo + hi) / 2;
    if (offsetZ(mid) > kWindow) hi = mid; else lo = mid + 1;
  }
  const i32 last = lo - 1;

  ServiceSound();
  for (i32 i = first; i <= last; ++i) {
    const PhotoDbRecord record = RecordAt(records, i);
    const bool aboveOrdinary = record.photoNumber > highestOrdinary;
    if (aboveOrdinary) {
      if (in.kind != kPhoKindOther) continue;
    } else if (in.kind != kPhoKindOther) {
      if (std::abs(static_cast<i64>(record.camera.eye.x) - in.p.x) > kWindow) continue;
    } else if (d > 60.0 * kMetre) {
      continue;
    }
    if (in.kind == kPhoKindOther && i == currentIndex) continue;
    i32 cost = 0;
    if (!ScoreRecord(record, in, d, pinPenalty, aboveOrdinary, &cost)) continue;
    // Asked only of a view that would take a place among the best, as the walk is the dearest
    // test; views of where the ball landed (another view) are left as they are.
    if (in.kind != kPhoKindOther && (in.askAny || cost < best[2].cost) && BallHiddenByGround(record.camera.eye, in.p)) continue;
    if (in.askAny) {
      ServiceSound();
      return kErrNone;
    }
    InsertCandidate(&best, {i, cost});
  }
  ServiceSound();

  size_t chosen = 0;
  if (in.kind == kPhoKindNext || in.kind == kPhoKindCurrent) {
    const u16 current = PlrGetPhotoNumber();
    chosen = 2;
    for (size_t j = 0; j < 2; ++j) {
      if (best[j].cost != kEmptyCost && NumberAt(records, best[j].index) == current) {
        chosen = j;
        break;
      }
    }
    if (in.kind == kPhoKindNext) ++chosen;
    if (chosen > 2 || best[chosen].cost >= 121 || best[chosen].cost == kEmptyCost) chosen = 0;
    gPhotoDb.lastRank = static_cast<u8>(chosen + 1);
    if (chosen == 0 && (best[0].cost > 120 || best[1].cost == kEmptyCost)) gPhotoDb.lastRank = 0;
  }
  const Candidate& pick = best[chosen];
  if (pick.cost == kEmptyCost) return kErrNoPhotoForPosition;
  if ((in.kind & kPhoKindOther) != 0 && pick.cost > gPhotoDb.costLimit) return kErrNoPhotoForPosition;
  *photo = NumberAt(records, pick.index);
  return kErrNone;
}

}  // namespace

// ---- records on disc --------------------------------------------------------------------------

void PhoEncodeRecord(const PhotoDbRecord& record, std::span<u8, kPhoRecordBytes> out) {
  const auto put16 = [&](size_t at, u16 v) {
    out[at] = static_cast<u8>(v);
    out[at + 1] = static_cast<u8>(v >> 8);
  };
  put16(0, record.photoNumber);
  put16(2, record.secondValue);
  put16(4, record.viewField);
  CamEncodeSlot(record.camera, out.subspan<6, kCameraSlotBytes>());
}

PhotoDbRecord PhoDecodeRecord(std::span<const u8, kPhoRecordBytes> bytes) {
  const auto get16 = [&](size_t at) { return static_cast<u16>(bytes[at] | (bytes[at + 1] << 8)); };
  PhotoDbRecord record;
  record.photoNumber = get16(0);
  record.secondValue = get16(2);
  record.viewField = get16(4);
  record.camera = CamDecodeSlot(bytes.subspan<6, kCameraSlotBytes>());
  return record;
}

ErrorCode PhoCheckDatabase(std::span<const u8> file, const char* fileName, u16* count,
                           char* problem, size_t problemSize) {
  const auto refuse = [&](const char* why) {
    std::snprintf(problem, problemSize, "Photo data base %s %s\n", fileName, why);
    return kErrIncompatibleFile;
  };
  if (file.size() < kPhoHeaderBytes) return refuse("is shorter than its header");
  const i16 n = static_cast<i16>(file[6] | (file[7] << 8));
  if (n <= 0) return refuse("holds no photographs");
  const size_t records = static_cast<size_t>(n);
  if (file.size() < kPhoHeaderBytes + records * kPhoRecordBytes) {
    return refuse("is shorter than its record count says");
  }
  std::vector<u16> numbers;
  numbers.reserve(records);
  i32 previousZ = 0;
  for (size_t i = 0; i < records; ++i) {
    const PhotoDbRecord r = PhoDecodeRecord(
        file.subspan(kPhoHeaderBytes + i * kPhoRecordBytes).first<kPhoRecordBytes>());
    if (i > 0 && r.camera.eye.z < previousZ) return refuse("is not sorted by camera z");
    previousZ = r.camera.eye.z;
    if (r.camera.scaleX <= 0 || r.camera.scaleY <= 0) {
      return refuse("holds a camera without projection scale");
    }
    if (r.camera.yawSin == 0 && r.camera.yawCos == 0) return refuse("holds a camera without heading");
    if (r.camera.pitchSin == 0 && r.camera.pitchCos == 0) return refuse("holds a camera without tilt");
    numbers.push_back(r.photoNumber);
  }
  std::sort(numbers.begin(), numbers.end());
  if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) {
    return refuse("names one photograph twice");
  }
  *count = static_cast<u16>(n);
  return kErrNone;
}

// ---- file names -------------------------------------------------------------------------------

void PhoBuildDatabasePath(u8 hole, char* buffer, size_t size) {
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  std::snprintf(buffer, size, "%sHOLE%02u.DBF", folder, static_cast<unsigned>(hole));
}

void PhoBuildIndexPath(u8 hole, char* buffer, size_t size) {
  std::snprintf(buffer, size, "%sHOLE%02u.IND", DiscHoleFolder(hole).c_str(),
                static_cast<unsigned>(hole));
}

void PhoBuildPhotoPath(u8 hole, u16 photo, char* buffer, size_t size) {
  std::snprintf(buffer, size, "%s%02u%04u.JPG", DiscHoleFolder(hole).c_str(),
                static_cast<unsigned>(hole), static_cast<unsigned>(photo));
}

// ---- loading ----------------------------------------------------------------------------------

ErrorCode PhoLoadDatabase(u8 hole, MemHandle* out, u16* count) {
  char name[600];
  PhoBuildDatabasePath(hole, name, sizeof name);
  int file = -1;
  FilOpen(&file, name, kFilRead | kFilFatal);
  if (file < 0) return kErrOpenFile;  // only while shutting down
  const i32 length = FilLength(file);
  std::vector<u8> bytes(static_cast<size_t>(std::max(length, 0)));
  const i32 got = bytes.empty() ? 0 : FilRead(file, bytes.data(), static_cast<u32>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max(got, 0)));
  u16 n = 0;
  char problem[700];
  if (PhoCheckDatabase(bytes, name, &n, problem, sizeof problem) != kErrNone) {
    FilClose(file);
    ErrFatalMessage("%s", problem);
    return kErrIncompatibleFile;
  }
  MemFreeMemory(out);
  u8* records = nullptr;
  if (MemAllocateMemory(n * static_cast<u32>(kPhoRecordBytes), out, &records, MID_PHOTO, 0) !=
      kErrNone) {
    FilClose(file);
    ErrFatalMessage("Unable to allocate photo data base memory\n");
    return kErrHeapBlockFailed;
  }
  FilClose(file);
  std::copy_n(bytes.begin() + kPhoHeaderBytes, n * kPhoRecordBytes, records);
  *count = n;
  gCount = n;
  gPhotoDb.loadedHole = hole;

  PhoFreeIndex();
  char index[600];
  PhoBuildIndexPath(hole, index, sizeof index);
  return CrushOpenIndex(index, &gPhotoDb.indexHeader, &gPhotoDb.typeTable, &gPhotoDb.offsetTable);
}

void PhoFreeIndex() {
  MemFreeMemory(&gPhotoDb.typeTable);
  MemFreeMemory(&gPhotoDb.offsetTable);
  gPhotoDb.indexHeader = {};
}

void PhoGetIndex(CrushHeader* header, MemHandle* typeTable, MemHandle* offsetTable) {
  *header = gPhotoDb.indexHeader;
  *typeTable = gPhotoDb.typeTable;
  *offsetTable = gPhotoDb.offsetTable;
}

// ---- records ----------------------------------------------------------------------------------

u16 PhoGetRecordIndex(u16 photo) {
  u16 count = 0;
  const u8* records = RecordsOrFatal(&count);
  if (records == nullptr) return 0;
  const i32 index = FindRecord(records, count, photo);
  if (index < 0) {
    ErrFatalMessage("Unable to find photo offset from photo number!");
    return 0;
  }
  return static_cast<u16>(index);
}

ErrorCode PhoGetCamera(u16 photo, MemHandle database, CameraSlot* out) {
  const HoleRecord* hole = CrsGetHoleRecord();
  if (database == 0 || database != hole->blocks[kCrsHoleBlockPhotoDatabase]) {
    ErrFatalMessage("Photo database not loaded, or memory corrupted!");
    return kErrInvalidMemoryHandle;
  }
  PhotoDbRecord record;
  if (!RecordOrFatal(photo, &record)) return kErrInvalidMemoryHandle;
  *out = record.camera;
  return kErrNone;
}

const CameraSlot* PhoGetCameraPtr(u16 photo) {
  PhotoDbRecord record;
  if (RecordOrFatal(photo, &record)) gPhotoDb.cameraCopy = record.camera;
  return &gPhotoDb.cameraCopy;
}

Angle16 PhoGetPhotoEye(u16 photo, WorldPos* out) {
  const CameraSlot* camera = PhoGetCameraPtr(photo);
  *out = camera->eye;
  return CamGetRecordYaw(camera);
}

ErrorCode PhoSetCameraFromPhoto(u16 photo) {
  const CameraSlot camera = *PhoGetCameraPtr(photo);
  CamSetSlot(&camera, 0);
  CamSetSlot(&camera, 1);
  return kErrNone;
}

u16 PhoGetRecordCount() {
  u16 count = 0;
  return Records(&count) != nullptr ? count : 0;
}

u16 PhoGetCurrentPhotoField() {
  PhotoDbRecord record;
  return RecordOrFatal(PlrGetPhotoNumber(), &record) ? record.viewField : 0;
}

// ---- current photograph and view flag ---------------------------------------------------------

ErrorCode PhoSetCurrentKey(PhotoKey key) {
  gPhotoDb.currentKey = key;
  const ErrorCode error = PhoSetCameraFromPhoto(PhoKeyPhoto(key));
  // The current photograph's depth image is the one sprites are hidden by.
  PhoUseDepthForKey(key, 0);
  return error;
}

void PhoGetCurrentKey(PhotoKey* out) { *out = gPhotoDb.currentKey; }

void PhoUpdateKeyFlag(PhotoKey* key) {
  if (OptGetOption(kOptionViewFlag) == 0) {
    *key &= ~kPhoKeyViewFlag;
    return;
  }
  const CameraSlot* camera = PhoGetCameraPtr(PhoKeyPhoto(*key));
  WorldPos pin;
  CrsGetPinPos(&pin);
  const bool near = HorizontalDistance(camera->eye, pin) < kFlagDistance;
  const bool onGreen = BorderGetSurfaceType(&camera->eye) == kSurfaceGreen;
  if (near || onGreen) {
    *key |= kPhoKeyViewFlag;
  } else {
    *key &= ~kPhoKeyViewFlag;
  }
}

u16 PhoIsPositionInView(u32 /*unused*/, const WorldPos* position, i16 slot) {
  CamScreenPoint at;
  if (CamProjectPoint(position, &at, slot) != 0) return 0;
  const i32 depth = CamGetLastDepth();
  MemHandle mask = 0;
  u8* byte = nullptr;
  if (MemAllocateMemory(1, &mask, &byte, MID_PHOTO, 0) != kErrNone) return 0;
  *byte = 255;
  i16 rectangle[4] = {at.x, at.y, at.x, at.y};
  CamGetDepthMask(mask, rectangle, depth, static_cast<u16>(slot), 0);
  MemGetPointerFromID(mask, &byte);
  const u16 seen = *byte == 255 ? 1 : 0;
  MemFreeMemory(&mask);
  return seen;
}

ErrorCode PhoSetSlotFromKey(const PhotoKey* key) {
  const CameraSlot camera = *PhoGetCameraPtr(PhoKeyPhoto(*key));
  CamSetSlot(&camera, 4);
  return PhoUseDepthForKey(*key, 4);
}

// ---- the choice -------------------------------------------------------------------------------

ErrorCode PhoFindForPosition(const WorldPos* position, u16* photo, u16 viewKind, u8 mode) {
  // The golfer-related measures refer to the current player's ball: put it at the position.
  WorldPos saved;
  PlrGetBallPosition(&saved);
  PlrSetBallPosition(position);

  gPhotoDb.costLimit = kFirstCostLimit;
  if ((mode == 1 || mode == 2 || mode == 4) && PhoIsPositionInView(0, position, 0) == 0) {
    gPhotoDb.costLimit >>= 1;
  }
  // Nothing below allocates: "MemLock" is held over the raw record pointer.
  MemHoldMemoryMutex(1);
  const CameraSlot kept = *CamGetSlot(0);
  const ErrorCode result = Choose(*position, photo, viewKind, mode);
  CamSetSlot(&kept, 0);
  MemHoldMemoryMutex(0);

  PlrSetBallPosition(&saved);
  return result;
}

ErrorCode PhoFindPhotoKey(const WorldPos* position, PhotoKey* key, u16 viewKind, u8 mode) {
  u16 photo = 0;
  const ErrorCode result = PhoFindForPosition(position, &photo, viewKind, mode);
  if (result != kErrNone) return result;
  *key = PhoMakeKey(photo, gPhotoDb.loadedHole, CrsGetCurrentCourse());
  return kErrNone;
}

u8 PhoGetViewRank() {
  WorldPos ball;
  PlrGetBallPosition(&ball);
  u16 photo = 0;
  PhoFindForPosition(&ball, &photo, kPhoKindCurrent, 0);
  return gPhotoDb.lastRank;
}

u8 PhoGetLastRank() { return gPhotoDb.lastRank; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPhotoDbReset(kStateLayerScene, [] { gPhotoDb = PhotoDbState{}; });

// The solids ask for the current photograph through their table (course/solids.h).
const ColSceneServicesFiller kPhotodbFillsSceneServices([](ColSceneServices& s) {
  s.currentPhoto = [] {
    PhotoKey key = 0;
    PhoGetCurrentKey(&key);
    return PhoKeyPhoto(key);
  };
});
