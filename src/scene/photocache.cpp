#include "scene/photocache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "course/borders.h"
#include "core/clock.h"
#include "core/crush.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/prefetch.h"
#include "course/course.h"
#include "course/camera.h"
#include "course/depth.h"
#include "scene/greengrid.h"
#include "scene/sky.h"
#include "display/jpeg.h"
#include "display/screen.h"
#include "display/tga.h"
#include "window/window.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "platform/statereset.h"
#include "scene/sceneservices.h"
#include "sim/playertable.h"

namespace {

// The play window whose image is the current photograph.
constexpr WindowID kPlayPictureWindow = 200;
constexpr SystemOption kOptGreenGridOption = 2;
// The key's bits that name one photograph: number, hole, course and the view flag.
constexpr u32 kKeyIdentity = 0xFFFFu | (0x1Fu << 16) | (0xFFu << 21) | kPhoKeyViewFlag;
constexpr f64 kTicksPerMs = 1193.0465;
// A loader step starts no further stage with less than this left before its deadline.
constexpr f64 kStageMargin = 2.0 * kTicksPerMs;
constexpr size_t kNameSize = 1024;

// The photograph's three members, in the order they are read.
enum class Stage : u8 {
  kIdle,
  kOpen,
  kPhotoMember,
  kPhotoRead,
  kDecode,
  kSkyMember,
  kSkyRead,
  kSkyPaint,
  kDepthMember,
  kDepthRead,
  kDone,
};

struct Loader {
  Stage stage = Stage::kIdle;
  u16 request = 0;
  u8 busy = 0;
  PhotoKey key = 0;
  u16 slot = 0;
  MemHandle picture = 0;
  PictureRecord record{};
  char fileName[kNameSize] = "";  // the photograph, as the players' error texts name it
  char dataFile[kNameSize] = "";  // the hole's HOLEhh.CMP
  char member[32] = "";           // "hhnnnn" without extension
  int file = -1;
  i32 fileLength = 0;
  PrefReadCursor cursor{};  // the member being read
  MemHandle sky = 0;
};
// The module's state: one struct, which the tests' one reset makes fresh.
struct PhotoCacheState {
  std::array<PhotoCacheSlot, kPhoCacheSlotsLarge> slots{};
  u16 slotCount = kPhoCacheSlotsLarge;
  bool cacheReady = false;
  Loader loader;
  // Set while a step of the load runs: a fatal error inside it reaches the shutdown's wait from
  // within the step.
  bool inStep = false;
};
PhotoCacheState gPhotoCache;

// ---- the cache ----------------------------------------------------------------------------------

void EnsureCache() {
  if (!gPhotoCache.cacheReady) PhoInitCache();
}

bool SameKey(PhotoKey a, PhotoKey b) { return (a & kKeyIdentity) == (b & kKeyIdentity); }

i32 FindSlotIndex(PhotoKey key) {
  for (u16 i = 0; i < gPhotoCache.slotCount; ++i) {
    const PhotoCacheSlot& s = gPhotoCache.slots[i];
    if ((s.picture != 0 || s.depth != 0) && SameKey(s.key, key)) return i;
  }
  return -1;
}

// The first empty slot, else the slot holding a picture that was used longest ago (the first
// of equal stamps), never `keep`; slot 0 when none qualifies.
u16 TakeSlotExcept(i32 keep) {
  for (u16 i = 0; i < gPhotoCache.slotCount; ++i) {
    if (i != keep && gPhotoCache.slots[i].picture == 0 && gPhotoCache.slots[i].depth == 0) return i;
  }
  i32 oldest = -1;
  for (u16 i = 0; i < gPhotoCache.slotCount; ++i) {
    const PhotoCacheSlot& s = gPhotoCache.slots[i];
    if (i == keep || s.picture == 0) continue;
    if (oldest < 0 || s.stampHigh < gPhotoCache.slots[oldest].stampHigh ||
        (s.stampHigh == gPhotoCache.slots[oldest].stampHigh && s.stampLow < gPhotoCache.slots[oldest].stampLow)) {
      oldest = i;
    }
  }
  return oldest >= 0 ? static_cast<u16>(oldest) : 0;
}

// ---- the loader ---------------------------------------------------------------------------------

void CloseLoaderFile() {
  if (gPhotoCache.loader.file >= 0) FilClose(gPhotoCache.loader.file);
  gPhotoCache.loader.file = -1;
}

// Lets go of everything the loader holds except the picture block, which is the slot's.
void ResetLoader() {
  CloseLoaderFile();
  if (gPhotoCache.loader.stage == Stage::kDecode) JpgCancelStepwise();
  if (gPhotoCache.loader.stage == Stage::kSkyPaint) {
    // The sky locks the picture while it paints: let it finish, so that it lets go.
    while (SkyDrawStep(PhoKeyPhoto(gPhotoCache.loader.key), gPhotoCache.loader.picture, gPhotoCache.loader.sky,
                       SysGetTicks() + SysTicksFromMilliseconds(10000)) != 0) {
    }
  }
  MemFreeMemory(&gPhotoCache.loader.cursor.data);
  MemFreeMemory(&gPhotoCache.loader.sky);
  gPhotoCache.loader.cursor = {};
  gPhotoCache.loader.stage = Stage::kIdle;
  gPhotoCache.loader.busy = 0;
  gPhotoCache.loader.picture = 0;
  gPhotoCache.loader.record = {};
}

// Every failure of a load ends the program with its code; the loader lets go first, and its
// request ends too: the shutdown that follows waits for pending loads, and this one would
// never end.
void LoaderFails(ErrorCode code, const char* name) {
  ResetLoader();
  if (gPhotoCache.loader.request != 0) PrefSetState(gPhotoCache.loader.request, kPrefStateEnded);
  if (name != nullptr) {
    ErrFatalError(code, name);
  } else {
    ErrFatalError(code);
  }
}

f64 TicksLeft(u32 deadline) { return static_cast<f64>(static_cast<i32>(deadline - SysGetTicks32())); }

// The member's place in the data file, checked against the file: the read starts there.
bool StartMember(const char* extension) {
  char name[48];
  std::snprintf(name, sizeof name, "%s.%s", gPhotoCache.loader.member, extension);
  CrushHeader header{};
  MemHandle types = 0;
  MemHandle offsets = 0;
  PhoGetIndex(&header, &types, &offsets);
  // The index is the loaded hole's: a photograph of another hole or course is not in it,
  // whatever its name's digits would find there.
  const bool ofLoadedHole = PhoKeyHole(gPhotoCache.loader.key) == CrsGetCurrentHole() &&
                            PhoKeyCourse(gPhotoCache.loader.key) == (CrsGetCurrentCourse() & 0xFF);
  const i32 size = ofLoadedHole && types != 0 && offsets != 0
                       ? CrushGetMemberSize(name, header, types, offsets)
                       : -1;
  const i32 offset = size >= 0 ? CrushGetMemberOffset(name, header, types, offsets) : -1;
  if (size < 0 || offset < 0) {
    LoaderFails(kErrDecrusher, nullptr);
    return false;
  }
  if (static_cast<i64>(offset) + size > gPhotoCache.loader.fileLength ||
      FilSeek(gPhotoCache.loader.file, offset, SEEK_SET) == -1) {
    LoaderFails(kErrReadFileNamed, gPhotoCache.loader.dataFile);
    return false;
  }
  // An empty member still gets a block, so that its reader refuses it in its own words.
  const u32 bytes = static_cast<u32>(std::max(size, 1));
  gPhotoCache.loader.cursor = {};
  const ErrorCode error = MemEnsureMemorySize(&gPhotoCache.loader.cursor.data, bytes);
  if (error != kErrNone) {
    LoaderFails(error, nullptr);
    return false;
  }
  MemTagMemory(gPhotoCache.loader.cursor.data, MID_PHOTO);
  gPhotoCache.loader.cursor.length = static_cast<u32>(size);
  return true;
}

enum class ReadState : u8 {
  kComplete,  // the whole member is in its block
  kMore,      // a slice was read, more remains
  kWaiting,   // nothing could be read in the time left, or the load is over: end the step
};

// One slice of the member.
ReadState ReadMember(u32 deadline) {
  const u32 before = gPhotoCache.loader.cursor.bytesDone;
  if (PrefReadSlice(gPhotoCache.loader.file, &gPhotoCache.loader.cursor, deadline) != 0) {
    LoaderFails(kErrReadFileNamed, gPhotoCache.loader.dataFile);
    return ReadState::kWaiting;
  }
  if (gPhotoCache.loader.cursor.bytesDone >= gPhotoCache.loader.cursor.length) return ReadState::kComplete;
  return gPhotoCache.loader.cursor.bytesDone == before ? ReadState::kWaiting : ReadState::kMore;
}

u8 WantedBytesPerPixel() {
  const u16 bytes = ScrGetBytesPerPixel();
  return static_cast<u8>(bytes >= 1 && bytes <= 3 ? bytes : 2);
}

// The decoded photograph must fill the picture block as every reader of it expects.
bool PictureFits(const PictureRecord& record) {
  return record.width == kPhoPhotoWidth && record.height == kPhoPhotoHeight;
}

// The view variant (bit 13) of a photograph carries the green grid when option 2 asks for it:
// drawn once, when the variant is made, never again on a cache hit (it would blend twice).
// The grid is drawn through the photograph's own camera and depth image; the current ones are
// put back afterwards. A hole without a green border (none loaded) gets no grid.
void DrawGreenGridIfWanted(PhotoKey key, MemHandle picture) {
  if ((key & kPhoKeyViewFlag) == 0 || OptGetOption(kOptGreenGridOption) == 0) return;
  if (BorderGetGreenBorderHandle() == 0 || BorderGetGreenBorderCount() < 3) return;
  const CameraSlot saved = *CamGetSlot(0);
  PhoSetCameraFromPhoto(PhoKeyPhoto(key));
  PhoUseDepthForKey(key, 0);
  GgrDrawGrid(picture, 0);
  CamSetSlot(&saved, 0);
  CamSetSlot(&saved, 1);
  PhotoKey current = 0;
  PhoGetCurrentKey(&current);
  if (current != 0) PhoUseDepthForKey(current, 0);
}

// Runs stages until the load is done or the deadline is near; every call makes progress.
void LoaderStep(u32 deadline) {
  bool first = true;
  while (gPhotoCache.loader.stage != Stage::kDone && gPhotoCache.loader.stage != Stage::kIdle &&
         (first || TicksLeft(deadline) > kStageMargin)) {
    first = false;
    switch (gPhotoCache.loader.stage) {
      case Stage::kOpen: {
        int file = -1;
        if (FilOpen(&file, gPhotoCache.loader.dataFile, kFilRead) != kErrNone || file < 0) {
          LoaderFails(kErrOpenFileNamed, gPhotoCache.loader.dataFile);
          return;
        }
        gPhotoCache.loader.file = file;
        gPhotoCache.loader.fileLength = FilLength(file);
        gPhotoCache.loader.stage = Stage::kPhotoMember;
        break;
      }
      case Stage::kPhotoMember:
        if (!StartMember("JPG")) return;
        gPhotoCache.loader.stage = Stage::kPhotoRead;
        break;
      case Stage::kPhotoRead: {
        if (const ReadState state = ReadMember(deadline); state != ReadState::kComplete) {
          if (state == ReadState::kWaiting) return;
          break;
        }
        gPhotoCache.loader.record = {};
        gPhotoCache.loader.record.format = PicSetFormatBytes(0, WantedBytesPerPixel());
        gPhotoCache.loader.record.pixels = gPhotoCache.loader.picture;
        // The decoder owns the member's block from here on, and frees it when it ends.
        const MemHandle source = gPhotoCache.loader.cursor.data;
        gPhotoCache.loader.cursor = {};
        const ErrorCode error = JpgStartStepwise(source, &gPhotoCache.loader.record);
        if (error != kErrNone) {
          LoaderFails(error, nullptr);
          return;
        }
        gPhotoCache.loader.stage = Stage::kDecode;
        break;
      }
      case Stage::kDecode: {
        const f64 left = TicksLeft(deadline) / kTicksPerMs;
        const u32 budget = left > 1.0 ? static_cast<u32>(left) : 1;
        u8 done = 0;
        const ErrorCode error = JpgDecodeStep(budget, &done);
        if (error != kErrNone) {
          LoaderFails(error, nullptr);
          return;
        }
        if (done == 0) break;
        if (!PictureFits(gPhotoCache.loader.record)) {
          LoaderFails(kErrJpegImage, nullptr);
          return;
        }
        gPhotoCache.loader.stage = Stage::kSkyMember;
        break;
      }
      case Stage::kSkyMember:
        if (!StartMember("SKY")) return;
        gPhotoCache.loader.stage = Stage::kSkyRead;
        break;
      case Stage::kSkyRead:
        if (const ReadState state = ReadMember(deadline); state != ReadState::kComplete) {
          if (state == ReadState::kWaiting) return;
          break;
        }
        gPhotoCache.loader.sky = gPhotoCache.loader.cursor.data;
        gPhotoCache.loader.cursor = {};
        // The sky is painted into 16-bit pictures only; other depths show the photograph's own.
        if (MemGetSizeofMemoryBlock(gPhotoCache.loader.picture) >=
                static_cast<u32>(kPhoPhotoWidth) * kPhoPhotoHeight * 2 &&
            gPhotoCache.loader.record.format != 0 && PicGetFormatBytes(gPhotoCache.loader.record.format) != 0 &&
            WantedBytesPerPixel() == 2) {
          SkyPrepare(PhoKeyPhoto(gPhotoCache.loader.key), gPhotoCache.loader.picture, gPhotoCache.loader.sky);
          gPhotoCache.loader.stage = Stage::kSkyPaint;
        } else {
          MemFreeMemory(&gPhotoCache.loader.sky);
          gPhotoCache.loader.stage = Stage::kDepthMember;
        }
        break;
      case Stage::kSkyPaint: {
        const ProgramTicks end = SysGetTicks() + static_cast<ProgramTicks>(
                                                     std::max(TicksLeft(deadline), 1.0));
        if (SkyDrawStep(PhoKeyPhoto(gPhotoCache.loader.key), gPhotoCache.loader.picture, gPhotoCache.loader.sky, end) != 0) {
          // Out of time: the painting goes on at the next step (it always paints a row).
          return;
        }
        MemFreeMemory(&gPhotoCache.loader.sky);
        gPhotoCache.loader.stage = Stage::kDepthMember;
        break;
      }
      case Stage::kDepthMember:
        if (!StartMember("ZB")) return;
        gPhotoCache.loader.stage = Stage::kDepthRead;
        break;
      case Stage::kDepthRead: {
        if (const ReadState state = ReadMember(deadline); state != ReadState::kComplete) {
          if (state == ReadState::kWaiting) return;
          break;
        }
        CloseLoaderFile();
        const MemHandle depth = gPhotoCache.loader.cursor.data;
        gPhotoCache.loader.cursor = {};
        PhoSetDepthBlock(depth, gPhotoCache.loader.key);
        // A photograph made current while it was loading gets its depth image now.
        PhotoKey current = 0;
        PhoGetCurrentKey(&current);
        if (SameKey(current, gPhotoCache.loader.key)) PhoUseDepthForKey(current, 0);
        DrawGreenGridIfWanted(gPhotoCache.loader.key, gPhotoCache.loader.picture);
        gPhotoCache.loader.stage = Stage::kDone;
        gPhotoCache.loader.busy = 0;
        PrefSetState(gPhotoCache.loader.request, kPrefStateEnded);
        return;
      }
      default:
        return;
    }
  }
}

// The prefetch routine of photo loads.
void PhotoLoaderCallback(u16 reason, u32 argument, u16 request) {
  switch (reason) {
    case kPrefReasonStart: {
      gPhotoCache.loader.busy = 1;
      gPhotoCache.loader.request = request;
      const PrefInfo info = PrefGetInfo(static_cast<MemHandle>(argument));
      const char* name = info.fileName != nullptr ? info.fileName : PrefGetFileName(request);
      std::snprintf(gPhotoCache.loader.fileName, sizeof gPhotoCache.loader.fileName, "%s", name);
      gPhotoCache.loader.stage = Stage::kOpen;
      break;
    }
    case kPrefReasonStep:
      CoreServiceSound();
      gPhotoCache.inStep = true;
      LoaderStep(argument);
      gPhotoCache.inStep = false;
      break;
    case kPrefReasonCancel: {
      // Cancelled before it ended: the slot's picture is incomplete and must not be shown.
      const PhotoKey key = gPhotoCache.loader.key;
      const MemHandle picture = gPhotoCache.loader.picture;
      ResetLoader();
      gPhotoCache.loader.request = 0;
      const i32 slot = FindSlotIndex(key);
      if (slot >= 0 && gPhotoCache.slots[slot].picture == picture) PhoFreeCacheSlot(static_cast<u16>(slot));
      break;
    }
    default:
      break;
  }
}

// The hole's photo data file beside the photograph: "...\HOLEhh\HOLEhh.CMP".
void BuildDataFileName(const char* photoPath, u8 hole, char* out, size_t size) {
  const char* slash = std::strrchr(photoPath, '\\');
  const size_t folder = slash != nullptr ? static_cast<size_t>(slash - photoPath) + 1 : 0;
  std::snprintf(out, size, "%.*sHOLE%02u.CMP", static_cast<int>(folder), photoPath,
                static_cast<unsigned>(hole));
}

// The base name of the photograph's members, "hhnnnn".
void BuildMemberName(PhotoKey key, char* out, size_t size) {
  std::snprintf(out, size, "%02u%04u", static_cast<unsigned>(PhoKeyHole(key)),
                static_cast<unsigned>(PhoKeyPhoto(key)));
}

u8 PixelFormatCode() {
  switch (WantedBytesPerPixel()) {
    case 1: return 1;
    case 3: return 7;
    default: return 6;
  }
}

void WriteRequest(PhotoRequest* request, MemHandle picture) {
  request->picture = picture;
  request->pixelFormat = PixelFormatCode();
  request->width = kPhoPhotoWidth;
  request->height = kPhoPhotoHeight;
}

}  // namespace

// ---- the cache ------------------------------------------------------------------------------------

void PhoInitCache() {
  // Called again (data management starts the cache anew): what the slots hold is let go
  // rather than lost.
  if (gPhotoCache.cacheReady) {
    PhoFinishPendingLoad();
    for (u16 i = 0; i < gPhotoCache.slotCount; ++i) PhoFreeCacheSlot(i);
  }
  gPhotoCache.slotCount = MemGetMemoryClass() < 4 ? kPhoCacheSlotsSmall : kPhoCacheSlotsLarge;
  gPhotoCache.slots.fill(PhotoCacheSlot{});
  gPhotoCache.cacheReady = true;
}

void PhoFreeCache() {
  PhoFinishPendingLoad();
  for (u16 i = 0; i < gPhotoCache.slotCount; ++i) PhoFreeCacheSlot(i);
  PhoFreeIndex();
}

void PhoFreeCacheSlot(u16 slot) {
  if (slot >= gPhotoCache.slotCount) return;
  PhotoCacheSlot& s = gPhotoCache.slots[slot];
  MemFreeMemory(&s.picture);
  MemFreeMemory(&s.depth);
  s = PhotoCacheSlot{};
}

PhotoCacheSlot* PhoFindCacheSlot(PhotoKey key) {
  const i32 index = FindSlotIndex(key);
  return index >= 0 ? &gPhotoCache.slots[index] : nullptr;
}

MemHandle PhoLookupCache(const PhotoKey* key, u16* slot) {
  for (u16 i = 0; i < gPhotoCache.slotCount; ++i) {
    if (gPhotoCache.slots[i].picture != 0 && SameKey(gPhotoCache.slots[i].key, *key)) {
      *slot = i;
      return gPhotoCache.slots[i].picture;
    }
  }
  return 0;
}

ErrorCode PhoTakeCacheSlot(u16* slot) {
  *slot = TakeSlotExcept(-1);
  return kErrNone;
}

void PhoTouchCacheSlot(u16 slot) {
  if (slot >= gPhotoCache.slotCount) return;
  WinAdvanceClock();
  WinGetClock(&gPhotoCache.slots[slot].stampHigh, &gPhotoCache.slots[slot].stampLow);
}

void PhoDropCacheEntry(MemHandle picture) {
  if (picture == 0) return;
  for (u16 i = 0; i < gPhotoCache.slotCount; ++i) {
    if (gPhotoCache.slots[i].picture == picture) {
      gPhotoCache.slots[i].picture = 0;
      if (gPhotoCache.loader.picture == picture) gPhotoCache.loader.picture = 0;
      return;
    }
  }
}

ErrorCode PhoSetDepthBlock(MemHandle depth, PhotoKey key) {
  EnsureCache();
  const i32 own = FindSlotIndex(key);
  const i32 other = FindSlotIndex(key ^ kPhoKeyViewFlag);
  if (own >= 0) {
    if (gPhotoCache.slots[own].depth != depth) MemFreeMemory(&gPhotoCache.slots[own].depth);
    gPhotoCache.slots[own].depth = depth;
  }
  if (other >= 0) {
    MemFreeMemory(&gPhotoCache.slots[other].depth);
    if (own >= 0) {
      const ErrorCode error = MemDuplicateMemory(depth, &gPhotoCache.slots[other].depth);
      if (error != kErrNone) ErrFatalError(error);
    } else {
      gPhotoCache.slots[other].depth = depth;
    }
  }
  // Nobody holds the photograph any more (its slot was given up meanwhile).
  if (own < 0 && other < 0) MemFreeMemory(&depth);
  return kErrNone;
}

ErrorCode PhoUseDepthForKey(PhotoKey key, u16 mode) {
  if (mode != 0 && mode != 2 && mode != 4) return kErrNone;
  EnsureCache();
  i32 index = FindSlotIndex(key);
  if (index < 0 || gPhotoCache.slots[index].depth == 0) index = FindSlotIndex(key ^ kPhoKeyViewFlag);
  if (index < 0 || gPhotoCache.slots[index].depth == 0) return kErrNone;
  SplLoadDepthBuffer(gPhotoCache.slots[index].depth, mode);
  return kErrNone;
}

u16 PhoGetCacheSlotCount() {
  EnsureCache();
  return gPhotoCache.slotCount;
}

const PhotoCacheSlot* PhoGetCacheSlot(u16 slot) {
  EnsureCache();
  return slot < gPhotoCache.slotCount ? &gPhotoCache.slots[slot] : nullptr;
}

// ---- loading ----------------------------------------------------------------------------------------

void PhoFinishPendingLoad() {
  if (gPhotoCache.loader.request == 0) return;
  const u16 request = gPhotoCache.loader.request;
  if (gPhotoCache.inStep) {
    // A fatal error inside a step of this load shuts the program down from within that step:
    // the load can neither go on nor be waited for, so it is given up where it stands.
    CloseLoaderFile();
    PrefSetState(request, kPrefStateEnded);
  }
  PrefWaitRequest(request);
  PrefCancelRequest(request);
  gPhotoCache.loader.request = 0;
  gPhotoCache.loader.stage = Stage::kIdle;
  gPhotoCache.loader.picture = 0;
}

ErrorCode PhoLoadPhoto(const PhotoKey* key, MemHandle* picture, u8 wait) {
  EnsureCache();
  const PhotoKey k = *key;
  u16 slot = 0;
  const MemHandle cached = PhoLookupCache(&k, &slot);
  if (cached != 0) {
    PhoTouchCacheSlot(slot);
    *picture = cached;
    // Still loading: a caller who must show it waits for it.
    if (wait != 0 && gPhotoCache.loader.request != 0 && gPhotoCache.loader.picture == cached) PhoFinishPendingLoad();
  } else {
    // One load at a time: the one under way ends first, so that a copy or a reused slot never
    // meets a half-decoded picture.
    PhoFinishPendingLoad();
    // The plain variant a view variant is copied from must not give up its slot for it.
    u16 plainSlot = 0;
    const PhotoKey plain = k & ~kPhoKeyViewFlag;
    const MemHandle plainPicture =
        (k & kPhoKeyViewFlag) != 0 ? PhoLookupCache(&plain, &plainSlot) : MemHandle{0};
    // A slot left with the key's depth image alone (its picture dropped) is the one to refill.
    const i32 stale = FindSlotIndex(k);
    slot = stale >= 0 ? static_cast<u16>(stale) : TakeSlotExcept(plainPicture != 0 ? plainSlot : -1);
    PhoFreeCacheSlot(slot);
    PhotoCacheSlot& s = gPhotoCache.slots[slot];
    s.key = k;

    char path[kNameSize];
    PhoBuildPhotoPath(PhoKeyHole(k), PhoKeyPhoto(k), path, sizeof path);

    if (plainPicture != 0) {
      // The view variant shows the same photograph: copy it instead of decoding it again.
      ErrorCode error = MemDuplicateMemory(plainPicture, &s.picture);
      if (error == kErrNone && gPhotoCache.slots[plainSlot].depth != 0) {
        error = MemDuplicateMemory(gPhotoCache.slots[plainSlot].depth, &s.depth);
      }
      if (error != kErrNone) ErrFatalError(error);
      DrawGreenGridIfWanted(k, s.picture);
    } else {
      const u32 size = static_cast<u32>(kPhoPhotoWidth) * kPhoPhotoHeight * WantedBytesPerPixel();
      const ErrorCode error = MemAllocateMemory(size, &s.picture, static_cast<void**>(nullptr),
                                                MID_SCREEN, 0);
      if (error != kErrNone) {
        s = PhotoCacheSlot{};
        return error;
      }
      gPhotoCache.loader = Loader{};
      gPhotoCache.loader.key = k;
      gPhotoCache.loader.slot = slot;
      gPhotoCache.loader.picture = s.picture;
      BuildDataFileName(path, PhoKeyHole(k), gPhotoCache.loader.dataFile, sizeof gPhotoCache.loader.dataFile);
      BuildMemberName(k, gPhotoCache.loader.member, sizeof gPhotoCache.loader.member);
      u16 request = 0;
      const ErrorCode added =
          PrefAddRequest(path, kPrefKindFile, kPrefPriorityHighest, PhotoLoaderCallback, &request);
      if (added != kErrNone) {
        gPhotoCache.loader = Loader{};
        PhoFreeCacheSlot(slot);
        return added;
      }
      gPhotoCache.loader.request = request;
      if (wait != 0) PhoFinishPendingLoad();
    }
    PhoTouchCacheSlot(slot);
    *picture = s.picture;
  }
  PhoSetCameraFromPhoto(PhoKeyPhoto(k));
  return kErrNone;
}

ErrorCode PhoLoadPhotoForHole(u8 hole, u16 photo, u8 wait) {
  PhotoKey key = PhoMakeKey(photo, hole, CrsGetCurrentCourse());
  PhoUpdateKeyFlag(&key);
  MemHandle picture = 0;
  return PhoLoadPhoto(&key, &picture, wait);
}

void PhoReloadCurrent() {
  PhotoKey key = 0;
  PhoGetCurrentKey(&key);
  if (PhoKeyPhoto(key) == 0) return;
  PhoUpdateKeyFlag(&key);
  MemHandle picture = 0;
  if (PhoLoadPhoto(&key, &picture, 1) != kErrNone) return;
  PhoSetCurrentKey(key);
  if (WinWindowIDExists(kPlayPictureWindow) != 0) {
    WinSetWindowImageHandle(WinGetWinHandleFromWindowID(kPlayPictureWindow), picture);
    SceneGetServices().setGolferTargetImage(picture);
  }
}

ErrorCode PhoFillRequest(u8 hole, u16 photo, PhotoRequest* request) {
  *request = PhotoRequest{};
  PhotoKey key = PhoMakeKey(photo, hole, CrsGetCurrentCourse());
  PhoUpdateKeyFlag(&key);
  MemHandle picture = 0;
  const ErrorCode error = PhoLoadPhoto(&key, &picture, 1);
  if (error != kErrNone) return error;
  WriteRequest(request, picture);
  return kErrNone;
}

ErrorCode PhoFillRequestPlain(u8 hole, u16 photo, PhotoRequest* request) {
  *request = PhotoRequest{};
  PhotoKey key = PhoMakeKey(photo, hole, CrsGetCurrentCourse());
  MemHandle picture = 0;
  const ErrorCode error = PhoLoadPhoto(&key, &picture, 1);
  if (error != kErrNone) return error;
  MemHoldMemoryMutex(1);
  WriteRequest(request, picture);
  MemHoldMemoryMutex(0);
  return kErrNone;
}

ErrorCode CrsLoadBallPhoto(PhotoRequest* request) {
  *request = PhotoRequest{};
  u16 photo = 0;
  ErrorCode error = PlrGetPhoto(&photo);
  if (error != kErrNone) return error;
  const u8 hole = CrsGetCurrentHole();
  error = PhoFillRequest(hole, photo, request);
  if (error != kErrNone) return error;
  PhoFinishPendingLoad();
  PhotoKey key = PhoMakeKey(photo, hole, CrsGetCurrentCourse());
  PhoUpdateKeyFlag(&key);
  return PhoSetCurrentKey(key);
}

ErrorCode CrsLoadPhotoByNumber(u16 photo, PhotoRequest* request) {
  const u8 hole = CrsGetCurrentHole();
  const ErrorCode error = PhoFillRequestPlain(hole, photo, request);
  if (error != kErrNone) return error;
  return PhoSetCurrentKey(PhoMakeKey(photo, hole, CrsGetCurrentCourse()));
}

u16 ScnGetLoaderRequest() { return gPhotoCache.loader.request; }
MemHandle ScnGetLoadingPicture() { return gPhotoCache.loader.busy != 0 ? gPhotoCache.loader.picture : MemHandle{0}; }

void ScnGetLoadingFileName(char* buffer, size_t size) {
  if (size == 0) return;
  std::snprintf(buffer, size, "%s", gPhotoCache.loader.busy != 0 ? gPhotoCache.loader.fileName : "");
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPhotoCacheReset(kStateLayerScene, [] { gPhotoCache = PhotoCacheState{}; });
