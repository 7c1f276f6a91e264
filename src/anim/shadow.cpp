/*
 * Casts the golfer's shadow onto the course from a run-length coded picture sequence and shows it
 * in a window of its own. A load puts a checked file into the shared gShadow state. A paint then
 * sends the window its compose command, which finds what has changed. When the ball or the bar has
 * moved, it projects a ground grid and fills a map from screen pixels to shadow texels. When the
 * frame or the flag has changed, it darkens a copy of the background through that map. The built
 * and drawn flags carry this between calls, and a failure in most steps hides the window and frees
 * the buffers until another load.
 */
#include "anim/shadow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/animservices.h"
#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/automsg.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "core/prefetch.h"
#include "core/services.h"
#include "course/camera.h"
#include "scene/flag.h"
#include "course/landscape.h"
#include "display/draw.h"
#include "display/screen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "platform/statereset.h"
#include "scene/sceneservices.h"
#include "sim/playertable.h"
#include "scene/camerascene.h"

namespace {

// The shadow's command (message 273) to make its picture afresh before a paint; lParam as the paint's.
constexpr u16 kShdCmdCompose = 6;

constexpr SystemOption kOptShadows = 8;
constexpr int kColumns = 17;
constexpr int kRows = 9;
constexpr u32 kEdgeEntries = 63;
constexpr u32 kEdgeRowBytes = 258;  // u16 count + 63 entries of (i16 x, u8 u, u8 v)
constexpr u16 kPictureSide = 20;
// Marks a grid point that projects behind the camera. GridPoint starts with it, so a point that is
// skipped in projection keeps it and AddEdge drops the edges that touch it.
constexpr i16 kBehind = 0x7FFF;
// World width covered by the 128 texels of a frame at scale 1. The grid's steps in ShdBuildMap
// give nearly the same extent: 16 columns of 230/1024 and 8 rows of 230/512 both make 3.59375.
constexpr f64 kGridSpan = 3.5999756;

// The module's state: one struct, which the tests' one reset makes fresh.
struct ShadowState {
  MemHandle data = 0;      // the .SHD file (or header + data)
  MemHandle shade = 0;     // the decoded frame, 16384 bytes
  MemHandle index = 0;     // the index map, 2 bytes a pixel of the box
  MemHandle edges = 0;     // 270 rows of 258 bytes
  MemHandle picture = 0;   // the window's picture, 2 bytes a pixel
  // Size in use, not the size of the block: EnsurePicture grows the block but doesn't shrink it.
  // Rows are packed pictureW pixels apart.
  u16 pictureW = 0;
  u16 pictureH = 0;
  // Sixteen darkening levels by colour channel value, filled at the end of ShdBuildMap and read by
  // ShdDraw.
  std::array<std::array<u8, 64>, 16> shading{};
  u16 loadPending = 0;
  // Nonzero while index and box match the ball and the bar. Clearing it makes the next compose run
  // ShdBuildMap.
  u16 built = 0;
  // Nonzero while the picture matches the last frame and flag state. A new map clears it, since
  // the picture depends on the map.
  u16 drawn = 0;
  // The seen values are what ShdCheckState found last time; it compares them with the present ones
  // to choose between a rebuild, a redraw and nothing.
  WorldPos seenBall;
  u16 seenBar = 0;
  i32 seenFrame = -1;
  u16 seenFlagVisible = 0;
  u16 seenFlagDisabled = 0;
  u16 request = 0;
  // The read queue is given this record's address, so it lives in the module's state and not on
  // the stack of ShdLoadFileAsync.
  PrefFileRead read;
  // Screen rectangle of the map, with x1 and y1 exclusive. ShdFreeShadows leaves it as it was, so
  // it means something only together with a held index map.
  std::array<i16, 4> box{};  // x0, y0, x1, y1
  u16 classRegistered = 0;
};
ShadowState gShadow;
u16 gTwoReads = 0;

// Turns a handle into a pointer, null for handle 0. The code keeps handles and fetches pointers at
// each use, because a block such as the picture may be reallocated.
template <typename T>
T* Pointer(MemHandle handle) {
  T* p = nullptr;
  if (handle == 0) return nullptr;
  MemGetPointerFromID(handle, &p);
  return p;
}

std::span<const u8> DataBytes() {
  if (gShadow.data == 0) return {};
  return {Pointer<const u8>(gShadow.data), MemGetSizeofMemoryBlock(gShadow.data)};
}

bool OptionOn() { return OptGetOption(kOptShadows) == 1; }

// Looks the window up by its id each time, so no stale handle is kept. The result is 0 when the
// window doesn't exist, which callers must test before sending messages.
WinHandle Window() {
  return WinWindowIDExists(kShdWindowId) ? WinGetWinHandleFromWindowID(kShdWindowId) : 0;
}

// Takes a block as the shadow data when it is a file the game can draw from; frees it otherwise.
bool TakeData(MemHandle* block) {
  const std::span<const u8> bytes(Pointer<const u8>(*block), MemGetSizeofMemoryBlock(*block));
  if (ShdCheckFile(bytes, nullptr) != kErrNone) {
    MemFreeMemory(block);
    return false;
  }
  MemFreeMemory(&gShadow.data);
  gShadow.data = *block;
  *block = 0;
  return true;
}

// Sets the picture's size, reusing the block when it is large enough. A zero side counts as 1 for
// the allocation, so the request isn't empty. The pixels aren't cleared, and a pointer taken
// before the call may be stale after it.
bool EnsurePicture(u16 w, u16 h) {
  const u32 bytes = static_cast<u32>(std::max<u16>(w, 1)) * std::max<u16>(h, 1) * 2;
  if (gShadow.picture == 0) {
    if (MemAllocateMemory(bytes, &gShadow.picture, static_cast<void**>(nullptr), MID_MAT4, 0) != kErrNone) return false;
  } else if (MemGetSizeofMemoryBlock(gShadow.picture) < bytes) {
    if (MemReAllocateMemory(&gShadow.picture, bytes) != kErrNone) return false;
  }
  gShadow.pictureW = w;
  gShadow.pictureH = h;
  return true;
}

// Called between the long steps of a map build, so that sound is served while the build holds the
// thread.
void ServiceSound() {
  CoreServiceSound();
}

struct GridPoint {
  i16 x = 0;
  i16 y = kBehind;
};

// One edge of the grid walked a screen row at a time into the rows' entry lists.
void AddEdge(u8* edges, const GridPoint& a, f64 ua, f64 va, const GridPoint& b, f64 ub, f64 vb, i16 left, i16 top,
             i16 rows) {
  // A horizontal edge crosses no row and would give a zero dy below, so it is dropped together
  // with edges that have a hidden end.
  if (a.y == kBehind || b.y == kBehind || a.y == b.y) return;
  // The walk runs downwards, so the ends are swapped when needed and their texture coordinates are
  // swapped with them.
  const bool down = a.y < b.y;
  const GridPoint& p = down ? a : b;
  const GridPoint& q = down ? b : a;
  const f64 u0 = down ? ua : ub, v0 = down ? va : vb, u1 = down ? ub : ua, v1 = down ? vb : va;
  const i32 dy = q.y - p.y;
  // x is 16.16 fixed point, started half a pixel up so that the shift rounds. From (10,20) to
  // (14,28) dy is 8 and the step is 32768, so rows 20 to 23 get x = 10, 11, 11, 12.
  const i64 xStep = (static_cast<i64>(q.x - p.x) << 16) / dy;
  i64 x = (static_cast<i64>(p.x) << 16) + 0x8000;
  // The lower end's row is left out. Where two segments of a column line meet, the shared point
  // then gives one entry and not two.
  for (i32 y = p.y; y < q.y; ++y, x += xStep) {
    const i32 row = y - top;
    if (row < 0 || row >= rows) continue;
    u8* line = edges + row * kEdgeRowBytes;
    const u16 count = ReadLeU16(line);
    // A full row drops further entries, so nothing is written past its 63 slots.
    if (count >= kEdgeEntries) continue;
    const f64 t = static_cast<f64>(y - p.y) / dy;
    const i16 ex = static_cast<i16>((x >> 16) - left);
    u8* entry = line + 2 + count * 4;
    entry[0] = static_cast<u8>(ex & 0xFF);
    entry[1] = static_cast<u8>((ex >> 8) & 0xFF);
    entry[2] = static_cast<u8>(std::lround(u0 + (u1 - u0) * t));
    entry[3] = static_cast<u8>(std::lround(v0 + (v1 - v0) * t));
    line[0] = static_cast<u8>((count + 1) & 0xFF);
    line[1] = static_cast<u8>((count + 1) >> 8);
  }
}

struct Entry {
  i16 x;
  u8 u;
  u8 v;
};

// Turns each row's crossings into texel numbers. The entries are sorted by x and every
// neighbouring pair is filled, not every second pair, because the grid's column lines cut the row
// into adjoining cells. Pixels no span reaches keep what the caller put there.
void FillSpans(const u8* edges, u16* index, i32 w, i32 h) {
  for (i32 row = 0; row < h; ++row) {
    if ((row & 15) == 0) ServiceSound();
    const u8* line = edges + row * kEdgeRowBytes;
    const u16 count = ReadLeU16(line);
    if (count < 2) continue;
    std::array<Entry, kEdgeEntries> entries{};
    for (u16 i = 0; i < count; ++i) {
      const u8* e = line + 2 + i * 4;
      entries[i] = {static_cast<i16>(ReadLeU16(e)), e[2], e[3]};
    }
    std::sort(entries.begin(), entries.begin() + count, [](const Entry& a, const Entry& b) { return a.x < b.x; });
    for (u16 i = 0; i + 1 < count; ++i) {
      const Entry& a = entries[i];
      const Entry& b = entries[i + 1];
      // Neighbouring columns lie about 8 apart in u and neighbouring rows about 16 apart in v. A
      // jump above 64 joins distant parts of the grid, so that gap stays unfilled.
      if (std::abs(a.u - b.u) > 64 || std::abs(a.v - b.v) > 64) continue;
      const i32 span = b.x - a.x;
      for (i32 x = std::max<i32>(a.x, 0); x <= std::min<i32>(b.x, w - 1); ++x) {
        // Two entries may share an x; the zero span then takes the left entry's texel and avoids a
        // division by zero.
        const f64 t = span == 0 ? 0.0 : static_cast<f64>(x - a.x) / span;
        const i32 u = static_cast<i32>(std::lround(a.u + (b.u - a.u) * t));
        const i32 v = static_cast<i32>(std::lround(a.v + (b.v - a.v) * t));
        // A texel number is u + 128 * v, so u = 10, v = 3 gives 394. The clamps keep it at 16383
        // or less, inside a decoded frame.
        index[row * w + x] = static_cast<u16>(std::clamp(u, 0, 127) + 128 * std::clamp(v, 0, 127));
      }
    }
  }
}

// Runs the whole file check again each time. With no data held the span is empty, which fails as
// too short, so callers needn't test the handle first.
bool ReadHeader(ShdHeader* header) {
  return ShdCheckFile(DataBytes(), header) == kErrNone;
}

}  // namespace

// ---- the file ------------------------------------------------------------------------------------

ErrorCode ShdCheckFile(std::span<const u8> file, ShdHeader* header) {
  if (file.size() < kShdHeaderSize) return kErrIncompatibleFile;
  const u8* p = file.data();
  ShdHeader h;
  h.mark = ReadLeU16(p + 4);
  h.frameCount = ReadLeU16(p + 22);
  h.footX = static_cast<i16>(ReadLeU16(p + 28));
  h.footY = static_cast<i16>(ReadLeU16(p + 30));
  h.tableOffset = ReadLeU32(p + 32);
  h.direction = static_cast<i16>(ReadLeU16(p + 36));
  h.widthPercent = static_cast<i16>(ReadLeU16(p + 38));
  h.sizePercent = static_cast<i16>(ReadLeU16(p + 40));
  h.dataSize = ReadLeU32(p + 42);
  if (h.mark != kShdMark || h.frameCount == 0) return kErrIncompatibleFile;
  // The size test above keeps this subtraction from wrapping below zero.
  if (h.dataSize > file.size() - kShdHeaderSize) return kErrIncompatibleFile;
  const u64 end = kShdHeaderSize + static_cast<u64>(h.dataSize);
  // The table's end is summed in 64 bits, so a huge offset can't wrap round and pass.
  if (h.tableOffset < kShdHeaderSize || h.tableOffset + static_cast<u64>(h.frameCount) * kShdFrameEntrySize > end) {
    return kErrIncompatibleFile;
  }
  for (u16 f = 0; f < h.frameCount; ++f) {
    const u32 at = ReadLeU32(p + h.tableOffset + f * kShdFrameEntrySize);
    if (at < kShdHeaderSize || at >= end) return kErrIncompatibleFile;
  }
  if (header) *header = h;
  return kErrNone;
}

// Unpacks one frame into 16384 texels of 0 (darkest) to 63 (full light). A control byte below 0x80
// is followed by that many plus one literal bytes; otherwise its low seven bits plus one give the
// repeats of the next byte. So 0x85 0xFC writes six texels of 63. A frame number past the end
// gives the last frame.
ErrorCode ShdDecodeFrame(std::span<const u8> file, u16 frame, std::span<u8, kShdFrameBytes> out) {
  ShdHeader h;
  if (ShdCheckFile(file, &h) != kErrNone) return kErrIncompatibleFile;
  frame = std::min<u16>(frame, h.frameCount - 1);
  const u8* p = file.data();
  const size_t end = kShdHeaderSize + h.dataSize;
  size_t in = ReadLeU32(p + h.tableOffset + frame * kShdFrameEntrySize);
  size_t done = 0;
  while (done < kShdFrameBytes && in < end) {
    const u8 c = p[in++];
    if ((c & 0x80) == 0) {
      // The copy is cut at the end of the data and of the output, while the read position moves by
      // the full run. A run cut short by the data therefore ends the loop.
      const size_t n = std::min<size_t>({static_cast<size_t>(c) + 1, end - in, kShdFrameBytes - done});
      for (size_t i = 0; i < n; ++i) out[done + i] = static_cast<u8>(p[in + i] >> 2);
      in += static_cast<size_t>(c) + 1;
      done += n;
    } else {
      if (in >= end) break;
      const u8 value = static_cast<u8>(p[in++] >> 2);
      const size_t n = std::min<size_t>(static_cast<size_t>(c & 0x7F) + 1, kShdFrameBytes - done);
      std::memset(out.data() + done, value, n);
      done += n;
    }
  }
  // A frame that ends early casts no shadow in the rest.
  if (done < kShdFrameBytes) std::memset(out.data() + done, 63, kShdFrameBytes - done);
  return kErrNone;
}

// ---- the window -------------------------------------------------------------------------------------

ErrorCode ShdCreateWindow(WinHandle parent) {
  if (gShadow.classRegistered == 0) {
    WinRegisterClass(kShdWindowClass, 4, &ShdWindowProc);
    gShadow.classRegistered = 1;
  }
  WinHandle hwnd = 0;
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, kShdWindowId, kShdWindowClass, kWsHidden, 10, 10, 0, 0, parent, 3);
      error != kErrNone) {
    return error;
  }
  ShdSetupWindowImage(hwnd);
  ShdHideWindow();
  return kErrNone;
}

// Replaces the picture with a small one filled with the key colour, which draws nothing. It serves
// until ShdBuildMap sizes the picture to the real box.
u16 ShdSetupWindowImage(WinHandle /*hwnd*/) {
  MemFreeMemory(&gShadow.picture);
  if (!EnsurePicture(kPictureSide, kPictureSide)) {
    ShdDisable();
    return 0;
  }
  u16* p = Pointer<u16>(gShadow.picture);
  std::fill(p, p + kPictureSide * kPictureSide, ScrGetKeyColour());
  return 1;
}

void ShdHideWindow() {
  if (const WinHandle hwnd = Window(); hwnd != 0) WinSendMessage(hwnd, kWmHide, 0, 0);
}

u16 ShdShowWindow() {
  const WinHandle hwnd = Window();
  if (hwnd == 0) return 0;
  if (gShadow.picture == 0 && ShdSetupWindowImage(hwnd) == 0) {
    ShdDisable();
    return 0;
  }
  WinSendMessage(hwnd, kWmShow, 0, 0);
  return 1;
}

i16 ShdWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint: {
      if (!OptionOn()) return 0;
      // Composing comes first because it may build the map, which moves, resizes and shows the
      // window, or may fail and hide it. The style, picture and rectangle are therefore read
      // afterwards.
      WinSendMessage(hwnd, kWmCommand, kShdCmdCompose, lParam);
      if (WinTestWindowStyle(hwnd, kWsHidden) != 0 || gShadow.picture == 0) return 0;
      u16 x = 0, y = 0, w = 0, h = 0;
      WinGetWindowRect(hwnd, &x, &y, &w, &h);
      w = std::min(w, gShadow.pictureW);
      h = std::min(h, gShadow.pictureH);
      // The blit takes rows packed w pixels apart, so a picture of another width can't be used and
      // the paint is skipped.
      if (w != 0 && h != 0 && gShadow.pictureW == w) {
        // The golfer's paint sends this one alone at each frame of his swing: what stands in
        // front of the view (the plan inset, the Swing button, the lie box, a question) keeps its
        // pixels, as it does from his own frames, where the shadow's band crossed the inset.
        const u16* picture = Pointer<u16>(gShadow.picture);
        std::vector<u8> front(static_cast<size_t>(w) * h, 0);
        WinMaskWindowsInFront(hwnd, x, y, w, h, front.data(), kPsSceneWindows, kPsSceneWindowCount);
        std::vector<u16> shown;
        // The covered pixels are keyed out in a copy. The picture itself stays whole, so the next
        // paint can use it after the window in front has gone, without a redraw.
        if (std::find(front.begin(), front.end(), u8{255}) != front.end()) {
          shown.assign(picture, picture + static_cast<size_t>(w) * h);
          const u16 key = ScrGetKeyColour();
          for (size_t i = 0; i < shown.size(); ++i) {
            if (front[i] != 0) shown[i] = key;
          }
          picture = shown.data();
        }
        ScrBlitMasked(picture, static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(w), static_cast<i16>(h));
      }
      return 0;
    }
    case kWmCommand:
      // lParam carries the golfer's frame number. The return is 1 when the command isn't handled
      // and 0 when it is.
      if (wParam != kShdCmdCompose || !OptionOn()) return 1;
      if (gShadow.loadPending != 0) ShdWaitForLoad();
      // Tested after the wait, because the load may have ended in failure and left no data.
      if (ShdIsReady() != 0) {
        const i32 frame = static_cast<i32>(lParam);
        ShdCheckState(frame);
        if (gShadow.built == 0) {
          if (ShdBuildMap() != 0) {
            gShadow.built = 1;
            gShadow.drawn = 0;
          } else {
            // Skips drawing with no map. built stays 0, so a later compose tries again if the data
            // is still held; the failures that call ShdDisable free it, and then a new load is
            // needed.
            gShadow.drawn = 1;
          }
        }
        if (gShadow.drawn == 0) {
          ShdDraw(frame);
          gShadow.drawn = 1;
        }
      }
      return 0;
    case kWmShow:
      // Refused without a picture or with the option off, so the window stays hidden however it is
      // asked to show.
      if (OptionOn() && gShadow.picture != 0) WinDefWindowProc(hwnd, msg, wParam, lParam);
      return 1;
    case kWmEnable:
    case kWmDestroy:
    case kWmDisable:
    case kWmHide:
    case kWmChar:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      return 1;
    case kWmPointerEnter:
    case kWmCreate:
    case kWmLeftDown:
    case kWmLeftHeld:
    case kWmLeftUp:
    case kWmPointerLeave:
    case kWmRightDown:
    case kWmRightHeld:
    case kWmRightUp:
      return 0;
    default:
      return AnimGetServices().panelWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- loading ---------------------------------------------------------------------------------------

void ShdLoadForSwing() {
  // From the main menu (screen 2) no golfer stands on the course to cast a shadow.
  if (!OptionOn() || ScreenGetPreviousID() == 2) {
    ShdDisable();
    return;
  }
  char base[260] = "";
  const u32 swing = AnimGetLoadedSwing();
  if (swing < AnimGetSwingCount()) {
    AnimBuildCurrentSwingFolder(base);
    AnimAppendSwingFileName(base, static_cast<u8>(swing));
  }
  if (base[0] == '\0') {
    ShdDisable();
    return;
  }
  ShdLoadFile(base);
}

// Loads the whole file in one blocking read. With the option off it returns early and leaves the
// held data alone.
void ShdLoadFile(const char* name) {
  if (!OptionOn()) return;
  std::string withExtension(name);
  // Six extra bytes give room for the extension to be written into the string's own buffer.
  withExtension.resize(withExtension.size() + 6);
  FilSetExtension(withExtension.data(), name, "SHD");
  MemHandle block = 0;
  gTwoReads = 0;
  if (FilLoadFile(withExtension.c_str(), &block, 0) == 0) {
    ShdDisable();
    return;
  }
  if (!TakeData(&block)) ShdDisable();
  gShadow.built = 0;
}

// Reads the header first and sizes the block from it, then reads the rest behind a copy of the
// header. The block ends up laid out like a whole file, as ShdCheckFile expects.
void ShdLoadFileChecked(const char* name) {
  if (!OptionOn()) return;
  std::string withExtension(name);
  withExtension.resize(withExtension.size() + 6);
  FilSetExtension(withExtension.data(), name, "SHD");
  int file = -1;
  MemHandle block = 0;
  bool ok = FilOpen(&file, withExtension.data(), 0) == kErrNone;
  if (ok) {
    std::array<u8, kShdHeaderSize> header{};
    ok = FilRead(file, header.data(), kShdHeaderSize) == static_cast<i32>(kShdHeaderSize) &&
         ReadLeU16(header.data() + 4) == kShdMark;
    const u32 dataSize = ok ? ReadLeU32(header.data() + 42) : 0;
    u8* p = nullptr;
    // The limit of 64 MiB is tested before allocating, so a damaged size field can't ask for a
    // huge block or overflow the sum with the header size.
    ok = ok && dataSize < (64u << 20) &&
         MemAllocateMemory(kShdHeaderSize + dataSize, &block, &p, MID_MAT10, 0) == kErrNone;
    if (ok) {
      std::memcpy(p, header.data(), kShdHeaderSize);
      ok = FilRead(file, p + kShdHeaderSize, dataSize) == static_cast<i32>(dataSize);
    }
    FilClose(file);
  }
  gTwoReads = 1;
  if (!ok || !TakeData(&block)) {
    MemFreeMemory(&block);
    ShdDisable();
  }
  gShadow.built = 0;
}

namespace {
void ShdReadNotify(PrefFileRead* record, u16 event) {
  ShdLoadDone(record->request, event);
}
}  // namespace

// Queues the read and returns at once; ShdLoadDone finishes the work. Returns 1 when a request is
// queued, 0 when the option is off or queuing fails.
u16 ShdLoadFileAsync(const char* name) {
  if (!OptionOn()) return 0;
  // The earlier request must be cancelled before its record is overwritten below, since both use
  // gShadow.read.
  if (gShadow.loadPending != 0 && gShadow.request != 0) PrefCancelRequest(gShadow.request);
  gShadow.loadPending = 0;
  std::string withExtension(name);
  withExtension.resize(withExtension.size() + 6);
  FilSetExtension(withExtension.data(), name, "SHD");
  gShadow.read = PrefFileRead{};
  gShadow.read.notify = &ShdReadNotify;
  if (PrefQueueFileRead(withExtension.c_str(), &gShadow.read) != kErrNone) return 0;
  gShadow.request = gShadow.read.request;
  gShadow.loadPending = 1;
  return 1;
}

// Ends an asynchronous load. The request number isn't compared with the current one. Any reason
// but completion disables the shadow.
void ShdLoadDone(u16 /*request*/, u16 reason) {
  gShadow.loadPending = 0;
  gShadow.request = 0;
  if (reason == kPrefEventComplete) {
    MemHandle block = gShadow.read.data;
    // The block now belongs to this function, so the record's handle is cleared to leave a single
    // owner.
    gShadow.read.data = 0;
    gTwoReads = 0;
    if (!TakeData(&block)) ShdDisable();
    gShadow.built = 0;
  } else {
    ShdDisable();
  }
}

void ShdWaitForLoad() {
  if (gShadow.loadPending != 0 && gShadow.request != 0) PrefWaitRequest(gShadow.request);
}
u16 ShdIsLoadPending() { return gShadow.loadPending; }
// Ready means that no load is under way and checked data is held; it says nothing of a built map.
u16 ShdIsReady() { return gShadow.loadPending == 0 && gShadow.data != 0 ? 1 : 0; }
// Reports 1 while a wanted shadow still lacks its map, data or decoded frame. With the option off
// nothing is wanted, so it is 0.
u16 ShdIsIncomplete() { return OptionOn() && (gShadow.index == 0 || gShadow.data == 0 || gShadow.shade == 0) ? 1 : 0; }
// Keeps the map and repeats the darkening at the next compose.
void ShdMarkRedraw() { gShadow.drawn = 0; }
// Also brings a redraw, because ShdCheckState clears drawn whenever built is 0.
void ShdMarkRebuild() { gShadow.built = 0; }

// Frees the buffers but leaves a pending load alone, so a read still under way can bring the
// shadow back.
void ShdFreeShadows() {
  MemFreeMemory(&gShadow.index);
  MemFreeMemory(&gShadow.data);
  MemFreeMemory(&gShadow.shade);
  MemFreeMemory(&gShadow.edges);
  MemFreeMemory(&gShadow.picture);
  gShadow.pictureW = gShadow.pictureH = 0;
  gShadow.built = 0;
}

// Hides the window before its picture goes. The option isn't touched, so a later load can start
// the shadow again.
void ShdDisable() {
  ShdHideWindow();
  ShdFreeShadows();
}

// ---- building and drawing --------------------------------------------------------------------------

void ShdCheckState(i32 frame) {
  WorldPos ball;
  PlrGetBallPosition(&ball);
  const u16 bar = AnimGetServices().fbBarVisible();
  if (ball.x != gShadow.seenBall.x || ball.y != gShadow.seenBall.y || ball.z != gShadow.seenBall.z || bar != gShadow.seenBar) gShadow.built = 0;
  const u16 flagVisible = FlgIsWindowVisible();
  const u16 flagDisabled = FlgIsDisabled();
  if (frame != gShadow.seenFrame || flagVisible != gShadow.seenFlagVisible || flagDisabled != gShadow.seenFlagDisabled || gShadow.built == 0) {
    gShadow.drawn = 0;
  }
  gShadow.seenBall = ball;
  gShadow.seenBar = bar;
  gShadow.seenFrame = frame;
  gShadow.seenFlagVisible = flagVisible;
  gShadow.seenFlagDisabled = flagDisabled;
}

// Lays a 17 by 9 grid on the ground around the ball, projects it to the screen and fills the index
// map for the box it covers. Returns 1 with the window placed and shown, 0 on failure.
u16 ShdBuildMap() {
  ServiceSound();
  if (!OptionOn()) return 0;
  ShdHeader header;
  if (!ReadHeader(&header)) {
    ShdDisable();
    return 0;
  }
  const WinHandle hwnd = Window();
  if (hwnd != 0 && gShadow.picture == 0) {
    // ShdShowWindow makes the missing picture but also shows the window. It is hidden again at
    // once, as its place and size aren't known yet.
    if (ShdShowWindow() == 0) return 0;
    WinSendMessage(hwnd, kWmHide, 0, 0);
  }
  WorldPos ball;
  PlrGetBallPosition(&ball);
  const bool rightHanded = PlrIsRightHanded() != 0;
  // The camera's scale is used while the ball is on screen, else 1. The file's percentage then
  // multiplies it: 150 makes the shadow half as large again.
  f64 s = CamIsPointOnScreen(&ball, 0) != 0 ? CamSpriteScaleAt(&ball) : 1.0;
  s *= header.sizePercent / 100.0;

  // Axes in (x, z): the first along the shadow's length, the second across it.
  const f64 widen = header.widthPercent / 100.0;
  f64 first[2] = {0.0 * widen, 1.0};
  f64 second[2] = {1.0 * widen, 0.0};
  // A left-handed golfer gets the mirror image: the across axis and the file's angle both change
  // sign. The camera's yaw is added afterwards, so it isn't mirrored.
  if (!rightHanded) second[0] = -second[0];
  f64 direction = header.direction / 57.296;
  if (!rightHanded) direction = -direction;
  // The file's angle is in degrees and the yaw in 65536ths of a turn, so a yaw of 16384 adds a
  // quarter turn.
  direction += CamGetYaw(0) * 3.14159265358979 / 32768.0;
  const f64 c = std::cos(direction), sn = std::sin(direction);
  const auto rotate = [c, sn](f64* a) {
    const f64 x = a[0] * c - a[1] * sn;
    const f64 z = a[0] * sn + a[1] * c;
    a[0] = x;
    a[1] = z;
  };
  rotate(first);
  rotate(second);

  // The grid's origin puts the foot texel under the ball.
  const f64 a = ((header.footY - 64) / 128.0) * kGridSpan * s;
  const f64 b = ((header.footX - 64) / 128.0) * kGridSpan * s;
  const f64 ox = ball.x / 65536.0 - a * first[0] - b * second[0];
  const f64 oz = ball.z / 65536.0 - a * first[1] - b * second[1];
  const f64 colStep = 230.0 / 1024.0 * s;
  const f64 rowStep = 230.0 / 512.0 * s;

  std::array<std::array<GridPoint, kColumns>, kRows> grid{};
  i32 left = 640, top = 480, right = 0, bottom = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int col = 0; col < kColumns; ++col) {
      // Row 4 and column 8 are the grid's centre, so at scale 1 the corners lie about 1.8 units
      // out along each axis.
      const f64 along = (4 - r) * rowStep;
      const f64 across = (col - 8) * colStep;
      WorldPos p;
      p.x = static_cast<i32>((ox + along * first[0] + across * second[0]) * 65536.0);
      p.z = static_cast<i32>((oz + along * first[1] + across * second[1]) * 65536.0);
      p.y = 0;
      // Each point takes the height of the ground below it, which bends the shadow over slopes.
      p.y = SplGetGroundHeight(&p);
      CamScreenPoint at;
      if (CamProjectPoint(&p, &at, 0) == kClipBehind) continue;
      grid[r][col] = {at.x, at.y};
      left = std::min<i32>(left, at.x);
      top = std::min<i32>(top, at.y);
      right = std::max<i32>(right, at.x + 5);
      bottom = std::max<i32>(bottom, at.y + 5);
    }
  }
  ServiceSound();
  // The box starts inside out. If no point was in front of the camera it stays so, and there is
  // nothing to cast.
  if (left >= right || top >= bottom) {
    ShdDisable();
    return 0;
  }
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, 640);
  bottom = std::min(bottom, 480);
  i16 panel[4] = {0, 0, 0, 0};
  if (AnimGetServices().lowerPanelRect(panel) != 0) bottom = std::min(bottom, 368);
  // The edge block has kShdMaxRows rows, so the height must be cut before any edge is added.
  ShdLimitBoxRows(&top, &bottom);
  if (left >= right || top >= bottom) {
    ShdDisable();
    return 0;
  }
  gShadow.box = {static_cast<i16>(left), static_cast<i16>(top), static_cast<i16>(right), static_cast<i16>(bottom)};
  const i32 w = right - left;
  const i32 h = bottom - top;
  if (hwnd != 0) {
    WinSetWindowPos(hwnd, static_cast<u16>(left), static_cast<u16>(top));
    WinSetWindowSize(hwnd, static_cast<u16>(w), static_cast<u16>(h));
  }
  // The box's size changes from build to build, so these are made anew; the decoded frame has a
  // fixed size and is kept.
  MemFreeMemory(&gShadow.index);
  MemFreeMemory(&gShadow.edges);
  u16* index = nullptr;
  u8* edges = nullptr;
  bool ok = MemAllocateMemory(static_cast<u32>(w * h * 2), &gShadow.index, &index, MID_MAT5, 0) == kErrNone &&
            (gShadow.shade != 0 || MemAllocateMemory(kShdFrameBytes, &gShadow.shade, static_cast<void**>(nullptr), MID_MAT8, 0) == kErrNone) &&
            MemAllocateMemory(kShdMaxRows * kEdgeRowBytes, &gShadow.edges, &edges, MID_MAT6, 0) == kErrNone &&
            EnsurePicture(static_cast<u16>(w), static_cast<u16>(h));
  if (!ok) {
    ShdDisable();
    return 0;
  }
  // Every entry becomes 0xFFFF, which FillSpans can't produce because its numbers stop at 16383.
  std::memset(index, 0xFF, static_cast<size_t>(w) * h * 2);

  // The column lines and the first and last rows, with their texture coordinates.
  const auto u = [](int col) { return col * 127.0 / 16.0; };
  const auto v = [](int row) { return 127.0 - row * 127.0 / 8.0; };
  for (int col = 0; col < kColumns; ++col) {
    for (int r = 0; r + 1 < kRows; ++r) {
      AddEdge(edges, grid[r][col], u(col), v(r), grid[r + 1][col], u(col), v(r + 1), static_cast<i16>(left),
              static_cast<i16>(top), static_cast<i16>(h));
    }
  }
  for (const int r : {0, kRows - 1}) {
    for (int col = 0; col + 1 < kColumns; ++col) {
      AddEdge(edges, grid[r][col], u(col), v(r), grid[r][col + 1], u(col + 1), v(r), static_cast<i16>(left),
              static_cast<i16>(top), static_cast<i16>(h));
    }
  }
  ServiceSound();
  FillSpans(edges, index, w, h);

  // What stands nearer than the ball keeps its light.
  MemHandle mask = 0;
  u8* m = nullptr;
  // In this mask 0 takes the shadow away and 255 keeps it. If it can't be allocated the build
  // still succeeds, with the shadow uncut.
  if (MemAllocateMemory(static_cast<u32>(w * h), &mask, &m, MID_MAT7, 0) == kErrNone) {
    std::memset(m, 255, static_cast<size_t>(w) * h);
    CamScreenPoint at;
    i32 depth = -65536;
    // CamGetLastDepth belongs to the latest projection, so it must be read straight after the
    // ball's.
    if (CamProjectPoint(&ball, &at, 0) != kClipBehind) depth = CamGetLastDepth();
    // This rectangle's right and bottom are inclusive, unlike the box and the bar's area below.
    std::array<i16, 4> rect = {static_cast<i16>(left), static_cast<i16>(top), static_cast<i16>(right - 1),
                               static_cast<i16>(bottom - 1)};
    CamGetDepthMask(mask, rect.data(), depth, 0, 3);
    if (AnimGetServices().fbBarVisible() != 0) {
      const i16 area[4] = {static_cast<i16>(left), static_cast<i16>(top), static_cast<i16>(right),
                           static_cast<i16>(bottom)};
      AnimGetServices().maskFbBarArea(mask, area);
    }
    MemGetPointerFromID(mask, &m);
    MemGetPointerFromID(gShadow.index, &index);
    for (i32 i = 0; i < w * h; ++i) {
      if (m[i] == 0) index[i] = kShdNoTexel;
    }
    MemFreeMemory(&mask);
  }
  for (int l = 0; l < 16; ++l) {
    // Level 15 leaves a channel unchanged and level 0 scales it by 48/63, so a channel of 31
    // becomes 23 and one of 63 becomes 48. Even the darkest shadow keeps about three quarters of
    // the light.
    for (int col = 0; col < 64; ++col) gShadow.shading[l][col] = static_cast<u8>(((l + 48) * col) / 63);
  }
  if (hwnd != 0) WinSendMessage(hwnd, kWmShow, 0, 0);
  return 1;
}

// Composes the picture for one frame: background pixels darkened through the map, with the key
// colour wherever the screen must show through. It needs a map from ShdBuildMap, and returns 0
// without touching the picture when a buffer is missing.
u16 ShdDraw(i32 frame) {
  if (gShadow.index == 0 || gShadow.picture == 0 || gShadow.data == 0) return 0;
  if (gShadow.shade == 0 && MemAllocateMemory(kShdFrameBytes, &gShadow.shade, static_cast<void**>(nullptr), MID_MAT8, 0) != kErrNone) {
    ShdDisable();
    return 0;
  }
  ShdHeader header;
  if (!ReadHeader(&header)) {
    ShdDisable();
    return 0;
  }
  const u16 f = static_cast<u16>(std::clamp<i32>(frame, 0, header.frameCount - 1));
  u8* shade = Pointer<u8>(gShadow.shade);
  ShdDecodeFrame(DataBytes(), f, std::span<u8, kShdFrameBytes>(shade, kShdFrameBytes));
  const i32 left = gShadow.box[0], top = gShadow.box[1];
  const i32 w = gShadow.box[2] - gShadow.box[0], h = gShadow.box[3] - gShadow.box[1];
  // The picture may have been remade at its small starting size since the map was built. Drawing
  // is then skipped, since the loop below would run past it.
  if (w <= 0 || h <= 0 || w != gShadow.pictureW || h != gShadow.pictureH) return 0;
  u16* picture = Pointer<u16>(gShadow.picture);
  const u16 key = ScrGetKeyColour();
  // Fetches the background under the box. When there is none the picture becomes wholly key colour
  // and the shadow is invisible.
  if (FlgGetPhotographRect(static_cast<i16>(left), static_cast<i16>(top), static_cast<i16>(w),
                           static_cast<i16>(h), picture) == 0) {
    std::fill(picture, picture + w * h, key);
  }
  const u16* index = Pointer<u16>(gShadow.index);
  // A result of 15 selects five bits for each channel; otherwise green has six.
  const bool is565 = ScrGetGreenBits() != 15;
  for (i32 i = 0; i < w * h; ++i) {
    if (index[i] == kShdNoTexel) {
      picture[i] = key;
      continue;
    }
    const u16 p = picture[i];
    // Background already in the key colour stays transparent and isn't shaded.
    if (p == key) continue;
    const u8 t = shade[index[i] & 0x3FFF];
    if (t >= 63) continue;
    const auto& row = gShadow.shading[t >> 2];
    if (is565) {
      // The texel's 0 to 63 picks one of 16 levels. A white pixel 0xFFFF under texel 0 gets
      // channels 23, 48 and 23, which pack to 0xBE17.
      picture[i] = static_cast<u16>(row[p >> 11] << 11 | row[(p >> 5) & 63] << 5 | row[p & 31]);
    } else {
      picture[i] = static_cast<u16>(row[(p >> 10) & 31] << 10 | row[(p >> 5) & 31] << 5 | row[p & 31]);
    }
  }
  // The golfer stands on his shadow: his pixels stay as the photograph shows them.
  i16 gx = 0;
  u16 gy = 0, fw = 0, fh = 0;
  AnimGetGolferPos(&gx, &gy);
  AnimGetFrameSize(&fw, &fh);
  const i16 golfer[4] = {gx, static_cast<i16>(gy), static_cast<i16>(gx + fw), static_cast<i16>(gy + fh)};
  const i16 window[4] = {static_cast<i16>(left), static_cast<i16>(top), static_cast<i16>(left + w),
                         static_cast<i16>(top + h)};
  const i32 ix0 = std::max(golfer[0], window[0]), iy0 = std::max(golfer[1], window[1]);
  const i32 ix1 = std::min(golfer[2], window[2]), iy1 = std::min(golfer[3], window[3]);
  // The golfer's mask covers just the part of his frame inside the box. If it can't be made, his
  // pixels keep the shadow and drawing goes on.
  if (fw != 0 && fh != 0 && ix0 < ix1 && iy0 < iy1) {
    MemHandle mask = 0;
    u8* m = nullptr;
    const i32 mw = ix1 - ix0, mh = iy1 - iy0;
    if (MemAllocateMemory(static_cast<u32>(mw * mh), &mask, &m, MID_MAT7, 0) == kErrNone) {
      if (AnimBlitGolferFrame(mask, static_cast<i16>(ix0), static_cast<i16>(iy0), static_cast<i16>(mw),
                              static_cast<i16>(mh), 0) == kErrNone) {
        MemGetPointerFromID(mask, &m);
        MemGetPointerFromID(gShadow.picture, &picture);
        for (i32 y = 0; y < mh; ++y) {
          for (i32 x = 0; x < mw; ++x) {
            if (m[y * mw + x] != 0) picture[(iy0 - top + y) * w + (ix0 - left + x)] = key;
          }
        }
      }
      MemFreeMemory(&mask);
    }
  }
  // His ball lies in his shadow at address, drawn before the shadow's picture is laid: the
  // rectangle the ball's sprite may cover (at most 6 x 6, its foot at the projected point of
  // the camera at twice the screen's resolution) stays as it is beneath.
  {
    WorldPos ball;
    PlrGetBallPosition(&ball);
    CamScreenPoint at;
    if (CamProjectPoint(&ball, &at, 1) == 0) {
      MemGetPointerFromID(gShadow.picture, &picture);
      // The point comes at twice the screen's resolution, so at.x = 401 gives cx = 200 and clears
      // columns 198 to 203, clipped to the box.
      const i32 cx = at.x >> 1, cy = at.y >> 1;
      for (i32 y = std::max<i32>(cy - 5, top); y <= std::min<i32>(cy, top + h - 1); ++y) {
        for (i32 x = std::max<i32>(cx - 2, left); x <= std::min<i32>(cx + 3, left + w - 1); ++x) {
          picture[(y - top) * w + (x - left)] = key;
        }
      }
    }
  }
  // The flag stands in front of its own shadow's ground, where its depth cut shows it.
  if (FlgIsWindowVisible() != 0) {
    i16 area[4];
    FlgGetArea(area);
    const i16 flagRect[4] = {area[0], area[1], static_cast<i16>(area[0] + area[2]), static_cast<i16>(area[1] + area[3])};
    const MemHandle flagMask = FlgGetDepthMaskHandle();
    for (const WindowID wid : {kFlgPoleWindow, kFlgClothWindow}) {
      WinRect r;
      if (WinGetWindowBoundsFromWindowID(wid, &r) != kErrNone) continue;
      const i32 x0 = std::max<i32>(r.left, left), y0 = std::max<i32>(r.top, top);
      const i32 x1 = std::min<i32>(r.right, left + w), y1 = std::min<i32>(r.bottom, top + h);
      if (x0 >= x1 || y0 >= y1) continue;
      MemHandle mask = 0;
      u8* m = nullptr;
      const i32 mw = x1 - x0, mh = y1 - y0;
      if (MemAllocateMemory(static_cast<u32>(mw * mh), &mask, &m, MID_MAT11, 0) != kErrNone) {
        ShdDisable();
        return 0;
      }
      // The whole overlap with the flag's window is cut out at first. Where the flag's depth mask
      // is 0 the cut is undone, so the shadow shows there; with the flag disabled or no mask, the
      // full rectangle stays cut.
      std::memset(m, 255, static_cast<size_t>(mw) * mh);
      const i16 maskRect[4] = {static_cast<i16>(x0), static_cast<i16>(y0), static_cast<i16>(x1), static_cast<i16>(y1)};
      if (FlgIsDisabled() == 0 && flagMask != 0) {
        const u8* fm = Pointer<const u8>(flagMask);
        // The mask is used when its block holds at least the area's width times height, since
        // ShdCombineMasks trusts the rectangle for its reads.
        if (MemGetSizeofMemoryBlock(flagMask) >= static_cast<u32>(area[2]) * static_cast<u32>(std::max<i16>(area[3], 0))) {
          ShdCombineMasks(m, maskRect, fm, flagRect, 1);
        }
      }
      MemGetPointerFromID(gShadow.picture, &picture);
      for (i32 y = 0; y < mh; ++y) {
        for (i32 x = 0; x < mw; ++x) {
          if (m[y * mw + x] != 0) picture[(y0 - top + y) * w + (x0 - left + x)] = key;
        }
      }
      MemFreeMemory(&mask);
    }
  }
  return 1;
}

// Gives the same file percentage that ShdBuildMap applies, as a factor; 1.0 stands in when no data
// is held.
f64 ShdGetSizeFactor() {
  ShdHeader header;
  if (gShadow.data == 0 || !ReadHeader(&header)) return 1.0;
  return header.sizePercent / 100.0;
}

// Changes dest where the two rectangles overlap and nowhere else. Right and bottom are exclusive,
// and each mask's row length is its rectangle's width. Mode 1 keeps what both have, mode 2 adds
// what src has, modes 3 and 4 clear and set the overlap whatever src holds, and another mode does
// nothing. Spans of 10 to 20 and 15 to 30 meet in columns 15 to 19.
void ShdCombineMasks(u8* dest, const i16 destRect[4], const u8* src, const i16 srcRect[4], u16 mode) {
  const i32 x0 = std::max(destRect[0], srcRect[0]), y0 = std::max(destRect[1], srcRect[1]);
  const i32 x1 = std::min(destRect[2], srcRect[2]), y1 = std::min(destRect[3], srcRect[3]);
  if (x0 >= x1 || y0 >= y1) return;
  const i32 dw = destRect[2] - destRect[0];
  const i32 sw = srcRect[2] - srcRect[0];
  for (i32 y = y0; y < y1; ++y) {
    u8* d = dest + (y - destRect[1]) * dw + (x0 - destRect[0]);
    const u8* s = src + (y - srcRect[1]) * sw + (x0 - srcRect[0]);
    for (i32 x = 0; x < x1 - x0; ++x) {
      switch (mode) {
        case 1: if (s[x] == 0) d[x] = 0; break;
        case 2: if (s[x] != 0) d[x] = 255; break;
        case 3: d[x] = 0; break;
        case 4: d[x] = 255; break;
        default: break;
      }
    }
  }
}

// Trims a tall box evenly at both ends, keeping its middle. With a limit of 270, rows 100 to 400
// become 115 to 385.
void ShdLimitBoxRows(i32* top, i32* bottom) {
  if (*bottom - *top <= kShdMaxRows) return;
  *top += (*bottom - *top - kShdMaxRows) / 2;
  *bottom = *top + kShdMaxRows;
}

void ShdGetBox(i16 box[4]) { std::copy(gShadow.box.begin(), gShadow.box.end(), box); }
// Null until a map has been built. The pointer goes stale at the next build or ShdFreeShadows.
const u16* ShdGetIndexMap() { return Pointer<const u16>(gShadow.index); }
const u16* ShdGetPicture() { return Pointer<const u16>(gShadow.picture); }

// Copies the bytes, so the caller keeps its own. The map is marked stale even when the file is
// refused, though the former data then stays in use.
u16 ShdUseFileForTests(std::span<const u8> file) {
  MemHandle block = 0;
  u8* p = nullptr;
  if (file.empty() || MemAllocateMemory(static_cast<u32>(file.size()), &block, &p, MID_MAT10, 0) != kErrNone) return 0;
  std::memcpy(p, file.data(), file.size());
  gShadow.built = 0;
  return TakeData(&block) ? 1 : 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kShadowReset(kStateLayerAnim, [] {
  // This also clears classRegistered, so the next ShdCreateWindow registers the window class
  // again.
  gShadow = ShadowState{};
  gTwoReads = 0;
});

// The green's grid marks the shadow for redrawing (scene/sceneservices.h).
const SceneServicesFiller kShadowFillsSceneServices([](SceneServices& s) { s.markShadowRedraw = ShdMarkRedraw; });
