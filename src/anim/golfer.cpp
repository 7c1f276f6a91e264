// The golfer animation; see golfer.h.
#include "anim/golfer.h"

#include "anim/animservices.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "anim/swingtable.h"
#include "core/automsg.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "core/prefetch.h"
#include "course/camera.h"
#include "course/course.h"
#include "anim/shadow.h"
#include "display/draw.h"
#include "display/rle.h"
#include "display/screen.h"
#include "display/shear.h"
#include "window/winloop.h"
#include "window/screenids.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "platform/statereset.h"
#include "scene/camerascene.h"
#include "scene/sceneservices.h"

namespace {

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

// ---- loading, drawing and coverage ---------------------------------------------------------------

namespace {

constexpr u16 kBusyCursor = 8;
constexpr u16 kNormalCursor = 0;
constexpr i32 kScreenW = 640;
constexpr i32 kScreenH = 480;

// Size per cents of the budget table, columns for 60, 70, .. 150 %.
constexpr u16 kBudgetLow[10] = {60, 70, 80, 90, 105, 125, 140, 155, 175, 195};
constexpr u16 kBudgetHigh[10] = {44, 57, 71, 87, 105, 120, 137, 154, 172, 191};

struct Animation {
  u32 swing = kAnimNoSwing;
  u32 baseSwing = kAnimNoSwing;  // the swing whose special animations are named after it
  u8 set = kSwingSetNone;
  u16 percent = 0;
  f64 shear = 0;
  u16 rightHanded = 1;
  u8 hole = 0;
  WorldPos ball{};
  bool placed = false;  // handedness, hole and ball recorded
  AnimS16Header header;  // scaled
  std::vector<u8> index;
  std::vector<u8> frames;  // frame data; file offset 48 is byte 0
  std::vector<u16> decode;
  std::vector<u8> occlusion;
  std::vector<u8> matte;
  std::vector<u8> front;  // the frame's pixels that windows in front of him cover
  i16 x = 0, y = 0;
  i32 depth = std::numeric_limits<i32>::min();
  u16 hint = 0;
  u16 drawn = 0xFFFF;
  bool single = false;
  bool resizing = false;
  bool matteFromFirst = false;  // the matte was made from frame 0 before any frame was drawn
  MemHandle target = 0;
  u32 reads = 0;
};

std::vector<u16> gTo555;  // built on first use on a 15-bit screen

u16 To555(u16 c) {
  if (gTo555.empty()) {
    gTo555.resize(65536);
    for (u32 v = 0; v < 65536; ++v) {
      gTo555[v] = static_cast<u16>((v & 0x1F) | ((v & 0x7C0) >> 1) | ((v & 0xF800) >> 1));
    }
  }
  return gTo555[c];
}

bool FifteenBit() { return ScrGetPixelFormat() == ScrPixelFormat::k555; }

// Where the golfer stands: the screen point of the current player's ball and his size there.
ErrorCode Placement(WorldPos* ball, i16* fx, i16* fy, u16* percent) {
  AnimGetServices().ballPosition(ball);
  CamScreenPoint at;
  if (CamProjectPoint(ball, &at, 0) != 0) return kErrPositionNotInPhoto;
  const u16 p = CamGolferPercent(CamGetLastDepth());
  if (p == 0) return kErrPositionNotInPhoto;
  *fx = at.x;
  *fy = at.y;
  *percent = std::clamp<u16>(p, 25, 150);
  return 0;
}

// The work buffers of a placed golfer: a failed allocation ends through the game's error
// report naming the buffer, never as an unexplained exit. The tests name a buffer whose next
// allocation fails.
std::string gFailingBufferForTests;

template <typename Fill>
void AllocateOrFatal(const char* what, Fill&& fill) {
  try {
    if (!gFailingBufferForTests.empty() && gFailingBufferForTests == what) {
      gFailingBufferForTests.clear();
      throw std::bad_alloc();
    }
    fill();
  } catch (const std::bad_alloc&) {
    ErrFatalMessage("Unable to allocate animation %s memory\n", what);
  }
}

void BuildOcclusion(Animation& t) {
  const u32 W = t.header.width, H = t.header.height;
  AllocateOrFatal("mask", [&] { t.occlusion.assign(static_cast<size_t>(W) * H, 255); });
  MemHandle mask = 0;
  u8* p = nullptr;
  if (MemAllocateMemory(W * H, &mask, &p, MID_SWING, 0) != 0 || p == nullptr) {
    ErrFatalMessage("Unable to allocate animation mask memory\n");
  }
  std::fill(p, p + W * H, 255);
  i16 rect[4] = {t.x, t.y, static_cast<i16>(t.x + W - 1), static_cast<i16>(t.y + H - 1)};
  CamGetDepthMask(mask, rect, t.depth, 0, 3);
  if (MemGetPointerFromID(mask, &p) == 0) std::copy(p, p + W * H, t.occlusion.begin());
  MemFreeMemory(&mask);
}

// Scales and shears the frames of a checked file into an animation record, one frame a step,
// so that the background loader can spread the work over many calls; the plain load runs all
// steps at once.
struct Resizer {
  Animation* t = nullptr;
  const std::vector<u8>* file = nullptr;
  AnimS16Header h;
  u32 swing = 0;
  u16 percent = 100;
  f64 s = 0;
  bool scaling = false, shearing = false;
  i32 d = 0, d0 = 0;
  i16 direction = 0;
  u32 W = 0, H = 0;
  u64 budget = 0;
  std::vector<u32> cols, rows;
  std::vector<u16> source, line;
  std::vector<u8> coded;
  u32 start = kAnimS16HeaderBytes;
  u16 next = 0;  // the next frame to resize
  bool done = false;

  // Placement, budget, work buffers, occlusion mask and step tables.
  void Begin(Animation& target, const std::vector<u8>& bytes, const AnimS16Header& header, u32 number, u16 p, f64 slope,
             i16 fx, i16 fy) {
    t = &target;
    file = &bytes;
    h = header;
    swing = number;
    percent = p;
    s = slope;
    next = 0;
    done = false;
    start = kAnimS16HeaderBytes;
    t->drawn = 0xFFFF;
    t->matteFromFirst = false;
    const bool right = AnimGetServices().rightHanded() != 0;
    scaling = percent != 100 || FifteenBit();
    shearing = s != 0 && OptGetOption(static_cast<SystemOption>(1)) != 0;
    if (!right) s = -s;
    // No one stands on ground steeper than 45 degrees across the view; a steeper answer comes
    // from a stance point the camera sees edge on, and would shear the frame past any budget.
    s = std::clamp(s, -1.0, 1.0);
    const u32 w = h.width, hh = h.height;
    const u32 raw = h.indexOffset - kAnimS16HeaderBytes;
    const u32 k = static_cast<u32>((std::max<u16>(60, std::min<u16>(percent, 150)) - 51) / 10);
    const u16* budgets = swing < 15 ? kBudgetLow : kBudgetHigh;
    const u16 tv = budgets[std::min<u32>(k, 9)];
    budget = static_cast<u64>(raw) * tv / (t->single ? 80 : 100);
    budget = budget * 150 / 100;
    d = d0 = 0;
    i32 correction = 0;
    direction = 0;
    if (shearing) {
      const u32 w0 = scaling ? w * percent / 100 : w;
      d = static_cast<i32>(s * w0);
      d0 = static_cast<i32>(s * w);
      if (d0 >= 0) {
        direction = -1;
        correction = static_cast<i32>((static_cast<i64>(w - h.hotX) * (static_cast<i64>(h.hotY) * d / static_cast<i32>(hh)) * 256) / w);
      } else {
        d = -d;
        d0 = -d0;
        direction = 1;
        correction = static_cast<i32>((static_cast<i64>(h.hotX) * (static_cast<i64>(h.hotY) * d / static_cast<i32>(hh)) * 256) / w);
      }
      budget = budget * (hh + d0) / hh;
    }
    W = scaling ? w * percent / 100 : w;
    H = scaling ? hh * percent / 100 : hh;
    const i32 scaledHotX = static_cast<i32>(h.hotX) * percent / 100;
    const i32 scaledHotY = static_cast<i32>(h.hotY) * percent / 100;
    t->x = static_cast<i16>(right ? fx - scaledHotX : fx + scaledHotX - static_cast<i32>(W));
    t->y = static_cast<i16>(fy - (scaledHotY + (correction + 128) / 256));
    t->resizing = true;
    AllocateOrFatal("image", [&] { t->decode.assign(static_cast<size_t>(std::max<u32>(W, 1)) * (H + d), kAnimKeyColour); });
    t->header = h;
    t->header.width = static_cast<u16>(std::max<u32>(W, 1));
    t->header.height = static_cast<u16>(std::max<u32>(H + d, 1));
    t->header.hotX = static_cast<u16>(scaledHotX);
    t->header.hotY = static_cast<u16>(scaledHotY);
    BuildOcclusion(*t);
    t->index.assign(bytes.begin() + h.indexOffset, bytes.begin() + h.indexOffset + h.frameCount * 6u);
    t->frames.clear();
    if (!scaling && !shearing) {
      AllocateOrFatal("data", [&] { t->frames.assign(bytes.begin() + kAnimS16HeaderBytes, bytes.begin() + h.indexOffset); });
      next = h.frameCount;
      return;
    }
    const u32 rowsOut = H + d, rowsIn = hh + d0;
    cols.resize(W);
    rows.resize(rowsOut);
    for (u32 i = 0; i < W; ++i) cols[i] = i * w / W;
    for (u32 i = 0; i < rowsOut; ++i) rows[i] = i * rowsIn / rowsOut;
    AllocateOrFatal("image", [&] {
      source.assign(static_cast<size_t>(w) * (rowsIn + 1), kAnimKeyColour);
      line.assign(W, kAnimKeyColour);
      coded.assign(RleLineBound(W), 0);
    });
  }

  bool FramesLeft() const { return next < h.frameCount; }

  // Resizes the next frame.
  void Frame() {
    const u32 w = h.width, hh = h.height;
    const u32 rowsOut = H + d;
    const u16 f = next++;
    const u32 end = AnimIndexEnd(std::span<const u8>(t->index), f);
    std::fill(source.begin(), source.end(), kAnimKeyColour);
    RleDecodeToSurface(source.data(), file->data() + start, static_cast<i16>(w));
    if (shearing) {
      // The tables are built for one frame size at a time, and the background loader may
      // interleave with a plain load: build them for each frame.
      if (ShearBuildTables(static_cast<i16>(w), static_cast<i16>(hh), static_cast<i16>(d0)) != 0) {
        ErrFatalMessage("Unable to allocate animation shear memory\n");
      }
      ShearApplyTables(source.data(), static_cast<i16>(w), static_cast<i16>(hh), d0, direction > 0 ? 1 : 0);
      ShearFreeTables();
    }
    for (u32 r = 0; r < rowsOut; ++r) {
      const u16* from = source.data() + static_cast<size_t>(rows[r]) * w;
      for (u32 i = 0; i < W; ++i) line[i] = from[cols[i]];
      if (FifteenBit()) {
        for (u16& p : line) p = p == kAnimKeyColour ? ScrGetKeyColour() : To555(p);
      }
      const u16 n = RleEncodeLine(coded.data(), line.data(), static_cast<u16>(W));
      AllocateOrFatal("data", [&] { t->frames.insert(t->frames.end(), coded.begin(), coded.begin() + n); });
    }
    AllocateOrFatal("data", [&] { t->frames.push_back(kRleEndOfImage); });
    if (t->frames.size() > budget) {
      ErrFatalMessage("Insuff. mem for resizing anim %u %lu %lu %u %lu\n", swing,
                      static_cast<unsigned long>(t->frames.size()), static_cast<unsigned long>(budget), percent,
                      static_cast<unsigned long>(MemGetAvailableMemory()));
    }
    WriteLeU32(t->index.data() + f * 6u, static_cast<u32>(t->frames.size() + kAnimS16HeaderBytes));
    start = end;
  }

  // Shrinks the frame data, builds the matte and records the size and shear.
  void End() {
    t->frames.shrink_to_fit();
    AllocateOrFatal("matte channel", [&] { t->matte = t->occlusion; });
    t->percent = percent;
    t->shear = s;
    t->resizing = false;
    done = true;
    source = {};
    line = {};
  }
};

enum class Step : u16 {
  kOpen,        // open, read the header, allocate the buffer
  kFrames,      // read the frame data in slices
  kRead,        // the frame data is read: the file waits at the index
  kIndex,       // read the index in slices, then close and check the whole file
  kFreeFrames,  // (the animation on show keeps its frames until the special replaces it)
  kPlace,       // placement, shear, size; the resizer's buffers, mask and tables
  kResize,      // one frame a step
  kFinish,      // shrink, matte, install
  kDone,
};

struct SpecialLoader {
  u16 request = 0;          // the queued request (0 none)
  u16 ended = 0;            // a request that ended, its slot still to be freed
  u32 number = kAnimNoSwing;
  std::string name;
  int file = kPrefNoFile;
  bool readDone = false;    // the frame data of `name` is in the buffer and the file is open
  Step step = Step::kOpen;
  AnimS16Header header;
  MemHandle block = 0;      // the file image: header, frame data, index
  PrefReadCursor cursor;
  std::vector<u8> bytes;    // the checked file handed to the resizer
  Animation staged;
  Resizer resizer;
  u32 deadline = 0;
};

// The golfer's state: one struct, which the tests' one reset makes fresh after closing a
// special animation's file.
struct GolferState {
  u16 forceReload = 1;
  Animation shown;        // the animation on show
  SpecialLoader special;  // a special animation loading in the background
};
GolferState gGolfer;

// The whole resize at once, with the window pump between frames.
void Resize(Animation& t, const std::vector<u8>& file, const AnimS16Header& h, u32 swing, u16 percent, f64 s, i16 fx,
            i16 fy) {
  Resizer r;
  r.Begin(t, file, h, swing, percent, s, fx, fy);
  while (r.FramesLeft()) {
    r.Frame();
    WinProcessInput(0xFFFF);
  }
  r.End();
}

// The golfer's shadow from the loaded animation's file name (not from the main menu, where no
// golfer stands on the course).
void MakeShadow() {
  if (OptGetOption(static_cast<SystemOption>(8)) == 0 || ScreenGetPreviousID() == 2) return;
  char name[260] = "";
  if (AnimBuildAnimationName(name, gGolfer.shown.swing)) ShdLoadFile(name);
}

}  // namespace

void AnimSetForceReload(u16 flag) { gGolfer.forceReload = flag; }
u16 AnimGetForceReload() { return gGolfer.forceReload; }

bool AnimBuildAnimationName(std::span<char> path, u32 number) {
  const u16 count = AnimGetSwingCount();
  const u32 base = number < count ? number : gGolfer.shown.baseSwing;
  if (path.empty() || base >= count) return false;
  path[0] = '\0';
  AnimBuildCurrentSwingFolder(path);
  AnimAppendSwingFileName(path, static_cast<u8>(base));
  if (number >= count) AnimAppendSpecialSuffix(path, number);
  return true;
}

namespace {

// Where the golfer stands for the current player's ball, recorded with his hand and hole.
struct Stance {
  WorldPos ball;
  i16 fx = 0, fy = 0;
  u16 percent = 0;
  u16 right = 1;
  u8 hole = 0;
};

ErrorCode TakeStance(Stance* stance) {
  if (const ErrorCode e = Placement(&stance->ball, &stance->fx, &stance->fy, &stance->percent)) return e;
  stance->right = AnimGetServices().rightHanded();
  stance->hole = CrsGetCurrentHole();
  return 0;
}

void RecordStance(const Stance& stance) {
  gGolfer.shown.rightHanded = stance.right;
  gGolfer.shown.hole = stance.hole;
  gGolfer.shown.ball = stance.ball;
  gGolfer.shown.placed = true;
}

// Places the checked file's frames at the stance and resizes them.
void PlaceAndResize(const std::vector<u8>& file, const AnimS16Header& h, u32 number, const Stance& stance) {
  const u16 count = AnimGetSwingCount();
  AnimSwingIdent ident{};
  AnimGetSwingIdent(&ident, static_cast<u8>(number < count ? number : gGolfer.shown.baseSwing));
  i32 depth = 0;
  WorldPos ball = stance.ball;
  const f64 s = CamPlaceAnimFrame(&ball, &depth, ident.data(), stance.right);
  gGolfer.shown.depth = depth;
  Resize(gGolfer.shown, file, h, number, stance.percent, s, stance.fx, stance.fy);
}

// The loaded animation becomes `number`; the shadow follows it unless it is the one already made.
void Installed(u32 number, bool sameAsBefore) {
  gGolfer.shown.swing = number;
  if (number < AnimGetSwingCount()) gGolfer.shown.baseSwing = number;
  gGolfer.shown.set = AnimGetLoadedSwingSet();
  if (sameAsBefore && ShdIsReady() != 0) return;
  MakeShadow();
}

// The file of animation `number` with ".S16", or false when the set has no such animation.
bool FileName(char (&name)[260], u32 number) {
  name[0] = '\0';
  if (!AnimBuildAnimationName(name, number)) return false;
  std::strncat(name, ".S16", sizeof name - std::strlen(name) - 1);
  return true;
}

// Frame 0 of a .S16 file as a file of its own: the header with a frame count of 1, frame 0's
// data and index entry 0 (moved to follow the data). Only those parts are read. False when the
// file cannot be read or its header or first index entry do not fit it.
bool ReadFirstFrame(char* name, std::vector<u8>* out) {
  int handle = -1;
  if (FilOpen(&handle, name, kFilRead) != 0 || handle < 0) return false;
  const i32 length = FilLength(handle);
  std::array<u8, kAnimS16HeaderBytes> header{};
  std::array<u8, kAnimIndexEntryBytes> entry{};
  bool ok = length >= static_cast<i32>(kAnimS16HeaderBytes) &&
            FilRead(handle, header.data(), kAnimS16HeaderBytes) == static_cast<i32>(kAnimS16HeaderBytes);
  AnimS16Header h;
  if (ok) {
    AnimDecodeS16Header(header.data(), &h);
    ok = h.frameCount >= 1 && h.indexOffset >= kAnimS16HeaderBytes &&
         static_cast<u64>(h.indexOffset) + kAnimIndexEntryBytes <= static_cast<u64>(length) &&
         FilSeek(handle, static_cast<i32>(h.indexOffset), 0) >= 0 &&
         FilRead(handle, entry.data(), kAnimIndexEntryBytes) == static_cast<i32>(kAnimIndexEntryBytes);
  }
  u32 end = 0;
  if (ok) {
    end = ReadLeU32(entry.data());
    ok = end > kAnimS16HeaderBytes && end <= h.indexOffset;
  }
  if (ok) {
    out->assign(end + kAnimIndexEntryBytes, 0);
    std::copy(header.begin(), header.end(), out->begin());
    ok = FilSeek(handle, static_cast<i32>(kAnimS16HeaderBytes), 0) >= 0 &&
         FilRead(handle, out->data() + kAnimS16HeaderBytes, end - kAnimS16HeaderBytes) ==
             static_cast<i32>(end - kAnimS16HeaderBytes);
  }
  FilClose(handle);
  if (!ok) return false;
  WriteLeU16(out->data() + 12, 1);
  WriteLeU32(out->data() + 26, end);
  std::copy(entry.begin(), entry.end(), out->begin() + end);
  return true;
}

// Reads animation `number` whole (or its first frame only, `single`), checks it and places it
// at the stance, under the busy cursor; false when it cannot be read or is damaged.
bool LoadFile(u32 number, const Stance& stance, bool single) {
  char name[260];
  if (!FileName(name, number)) return false;
  ScrSetCursor(kBusyCursor);
  std::vector<u8> file;
  ++gGolfer.shown.reads;
  AnimS16Header h;
  const bool read = single ? ReadFirstFrame(name, &file) : FilReadWholeFile(name, &file);
  const bool ok = read && AnimCheckS16File(file, &h) == 0;
  if (ok) {
    gGolfer.shown.single = single;
    PlaceAndResize(file, h, number, stance);
  }
  ScrSetCursor(kNormalCursor);
  return ok;
}

}  // namespace

ErrorCode AnimLoadSwingAnimation(u32 swing) {
  const u16 count = AnimGetSwingCount();
  Stance stance;
  if (const ErrorCode e = TakeStance(&stance)) return e;
  const bool same = !gGolfer.shown.single && swing < count && gGolfer.forceReload == 0 && swing == gGolfer.shown.swing &&
                    stance.percent == gGolfer.shown.percent && gGolfer.shown.placed && stance.right == gGolfer.shown.rightHanded &&
                    stance.hole == gGolfer.shown.hole && AnimGetLoadedSwingSet() == gGolfer.shown.set && stance.ball.x == gGolfer.shown.ball.x &&
                    stance.ball.y == gGolfer.shown.ball.y && stance.ball.z == gGolfer.shown.ball.z;
  RecordStance(stance);
  if (!same && !LoadFile(swing, stance, false)) return kErrBadSpriteFrame;
  gGolfer.forceReload = 0;
  Installed(swing, same);
  return 0;
}

ErrorCode AnimLoadSingleAnimation(MemHandle picture, u32 animation) {
  if (picture != 0) gGolfer.shown.target = picture;
  Stance stance;
  if (const ErrorCode e = TakeStance(&stance)) return e;
  RecordStance(stance);
  if (!LoadFile(animation, stance, true)) return kErrBadSpriteFrame;
  // The whole animation is read again by the next swing load, whatever stands unchanged.
  gGolfer.forceReload = 1;
  Installed(animation, false);
  return 0;
}

u16 AnimIsSingleFrame() { return gGolfer.shown.single && !gGolfer.shown.index.empty() ? 1 : 0; }

ErrorCode AnimDrawFrame(u16 frame) {
  if (gGolfer.shown.resizing) return 0;
  if (gGolfer.shown.index.empty() || frame >= gGolfer.shown.header.frameCount) return kErrBadSpriteFrame;
  const u32 W = gGolfer.shown.header.width, H = gGolfer.shown.header.height;
  std::fill(gGolfer.shown.decode.begin(), gGolfer.shown.decode.end(), FifteenBit() ? ScrGetKeyColour() : kAnimKeyColour);
  const u32 start = frame == 0 ? 0 : AnimIndexEnd(gGolfer.shown.index, static_cast<u16>(frame - 1)) - kAnimS16HeaderBytes;
  RleDecodeToSurface(gGolfer.shown.decode.data(), gGolfer.shown.frames.data() + start, static_cast<i16>(W));
  const u16 key = FifteenBit() ? ScrGetKeyColour() : kAnimKeyColour;
  ScrSurface surface;
  const u16* clean = nullptr;
  if (gGolfer.shown.target != 0) {
    void* p = nullptr;
    if (MemGetPointerFromID(gGolfer.shown.target, &p) == 0 && MemGetSizeofMemoryBlock(gGolfer.shown.target) >= kScreenW * kScreenH * 2u) {
      clean = static_cast<const u16*>(p);
    }
  }
  const i32 left = std::max(0, -gGolfer.shown.x), top = std::max(0, -gGolfer.shown.y);
  const i32 right = std::max<i32>(0, gGolfer.shown.x + static_cast<i32>(W) - kScreenW);
  const i32 bottom = std::max<i32>(0, gGolfer.shown.y + static_cast<i32>(H) - kScreenH);
  // What stands in front of him on the screen (the plan inset, the Swing button, the lie box, a
  // question) keeps its pixels: a frame drawn alone paints only the photograph around him.
  std::vector<u8>& front = gGolfer.shown.front;
  front.assign(static_cast<size_t>(W) * H, 0);
  if (WinIsInitialised() != 0 && WinWindowIDExists(kPsGolferWindow) != 0) {
    WinMaskWindowsInFront(WinGetWinHandleFromWindowID(kPsGolferWindow), gGolfer.shown.x, gGolfer.shown.y,
                          static_cast<i32>(W), static_cast<i32>(H), front.data(), kPsSceneWindows,
                          kPsSceneWindowCount);
  }
  if (!ScrLockDrawTarget(&surface)) return 0;
  const bool mirrored = AnimGetServices().rightHanded() == 0;
  for (i32 r = top; r < static_cast<i32>(H) - bottom; ++r) {
    u16* out = reinterpret_cast<u16*>(surface.pixels + static_cast<size_t>(gGolfer.shown.y + r) * surface.pitch);
    for (i32 c = left; c < static_cast<i32>(W) - right; ++c) {
      const size_t at = static_cast<size_t>(r) * W + c;
      const u32 sc = mirrored ? W - 1 - c : c;
      const u16 p = gGolfer.shown.decode[static_cast<size_t>(r) * W + sc];
      u8& m = gGolfer.shown.matte[at];
      const i32 sx = gGolfer.shown.x + c, sy = gGolfer.shown.y + r;
      const bool covered = front[at] != 0;
      if (p == key) {
        if (m == 255 && clean != nullptr && !covered) out[sx] = clean[sy * kScreenW + sx];
        m = 0;
      } else if (gGolfer.shown.occlusion[at] == 255) {
        if (!covered) out[sx] = p;
        m = 255;
      } else {
        m = 0;
      }
    }
  }
  ScrUnlockDrawTarget(surface, gGolfer.shown.x, gGolfer.shown.y, static_cast<i16>(W), static_cast<i16>(H));
  gGolfer.shown.drawn = frame;
  return 0;
}

ErrorCode AnimShowFrameAtTime(u32 time, u16* frame) {
  if (gGolfer.shown.index.empty()) return kErrBadSpriteFrame;
  const u16 f = AnimChooseFrame(gGolfer.shown.index, gGolfer.shown.header.frameCount, time, &gGolfer.shown.hint);
  if (frame != nullptr) *frame = f;
  return AnimDrawFrame(f);
}

u16 AnimGetFrameCount() { return gGolfer.shown.index.empty() ? 0 : AnimSpanOfIndex(gGolfer.shown.index, gGolfer.shown.header.frameCount); }
u16 AnimGetFrameTotal() { return gGolfer.shown.header.frameCount; }

ErrorCode AnimBuildOcclusionMask(u16 /*dump*/) {
  BuildOcclusion(gGolfer.shown);
  return 0;
}

ErrorCode AnimMatteFromFirstFrame() {
  if (gGolfer.shown.index.empty()) return kErrBadSpriteFrame;
  const u32 W = gGolfer.shown.header.width;
  std::vector<u16> pixels(gGolfer.shown.decode.size(), kAnimKeyColour);
  RleDecodeToSurface(pixels.data(), gGolfer.shown.frames.data(), static_cast<i16>(W));
  gGolfer.shown.matte.assign(pixels.size(), 0);
  for (size_t i = 0; i < pixels.size(); ++i) gGolfer.shown.matte[i] = pixels[i] != kAnimKeyColour ? 255 : 0;
  gGolfer.shown.matteFromFirst = true;
  return 0;
}

ErrorCode AnimBlitGolferFrame(MemHandle dest, i16 x, i16 y, i16 width, i16 height, u16 flags) {
  // The matte holds his coverage once a frame was drawn, or once it was made from frame 0.
  const bool covered = gGolfer.shown.drawn < gGolfer.shown.header.frameCount || gGolfer.shown.matteFromFirst;
  if (gGolfer.shown.index.empty() || !covered || gGolfer.shown.matte.empty()) return kErrBadSpriteFrame;
  u8* image = nullptr;
  if (const ErrorCode e = MemGetPointerFromID(dest, &image)) return e;
  if (width <= 0 || height <= 0 || MemGetSizeofMemoryBlock(dest) < static_cast<u32>(width) * height) return 0;
  const i32 W = gGolfer.shown.header.width, H = gGolfer.shown.header.height;
  const i32 x0 = std::max<i32>(x, gGolfer.shown.x), x1 = std::min<i32>(x + width, gGolfer.shown.x + W);
  const i32 y0 = std::max<i32>(y, gGolfer.shown.y), y1 = std::min<i32>(y + height, gGolfer.shown.y + H);
  for (i32 sy = y0; sy < y1; ++sy) {
    for (i32 sx = x0; sx < x1; ++sx) {
      const u8 m = gGolfer.shown.matte[static_cast<size_t>(sy - gGolfer.shown.y) * W + (sx - gGolfer.shown.x)];
      u8& out = image[static_cast<size_t>(sy - y) * width + (sx - x)];
      if ((flags & 1) == 0) {
        out = m;
      } else if (m != 0) {
        out = static_cast<u8>(~m);
      }
    }
  }
  return 0;
}

void AnimSetTargetImage(MemHandle image) { gGolfer.shown.target = image; }
void AnimGetFrameSize(u16* width, u16* height) {
  *width = gGolfer.shown.index.empty() ? 0 : gGolfer.shown.header.width;
  *height = gGolfer.shown.index.empty() ? 0 : gGolfer.shown.header.height;
}
void AnimGetHotSpot(u16* x, u16* y) {
  *x = gGolfer.shown.header.hotX;
  *y = gGolfer.shown.header.hotY;
}
void AnimGetGolferPos(i16* x, u16* y) {
  *x = gGolfer.shown.index.empty() ? 0 : gGolfer.shown.x;
  *y = gGolfer.shown.index.empty() ? 0 : static_cast<u16>(gGolfer.shown.y);
}
bool AnimGetPlacedBall(WorldPos* ball) {
  if (gGolfer.shown.index.empty() || !gGolfer.shown.placed) return false;
  *ball = gGolfer.shown.ball;
  return true;
}
i32 AnimGetGolferDepth() { return gGolfer.shown.index.empty() ? std::numeric_limits<i32>::min() : gGolfer.shown.depth; }
u32 AnimGetLoadedSwing() { return gGolfer.shown.swing; }
u16 AnimIsSpecialLoaded() { return gGolfer.shown.swing != kAnimNoSwing && gGolfer.shown.swing >= AnimGetSwingCount() ? 1 : 0; }
u32 AnimGetFileReadsForTests() { return gGolfer.shown.reads; }
void AnimFailWorkBufferForTests(const char* which) { gFailingBufferForTests = which != nullptr ? which : ""; }

void AnimFreeGolferAnims() {
  if (AnimGetSpecialRequest() != 0) AnimCancelSpecialLoad(AnimGetSpecialRequest());
  const MemHandle target = gGolfer.shown.target;
  const u32 reads = gGolfer.shown.reads;
  gGolfer.shown = Animation{};
  gGolfer.shown.target = target;
  gGolfer.shown.reads = reads;
  gTo555.clear();
  gTo555.shrink_to_fit();
  gGolfer.forceReload = 1;
  ShdFreeShadows();
}

// ---- background loading of special animations -----------------------------------------------

namespace {

// A special animation that cannot be opened or is damaged: installed data, so the end.
void CannotOpen() { ErrFatalMessage("Unable to open animation file %s\n", gGolfer.special.name.c_str()); }
void Damaged() { ErrFatalMessage("Damaged animation file %s\n", gGolfer.special.name.c_str()); }

void CloseSpecialFile() {
  if (gGolfer.special.file != kPrefNoFile) FilClose(gGolfer.special.file);
  gGolfer.special.file = kPrefNoFile;
}

void FreeSpecialBuffer() {
  CloseSpecialFile();
  MemFreeMemory(&gGolfer.special.block);
  gGolfer.special.bytes = {};
  gGolfer.special.readDone = false;
}

// Frees the slot of a request that ended: its routine is done with it.
void FreeEndedSlot() {
  if (gGolfer.special.ended != 0 && PrefGetState(gGolfer.special.ended) == kPrefStateEnded) PrefCancelRequest(gGolfer.special.ended);
  gGolfer.special.ended = 0;
}

void EndRequest(u16 request) {
  PrefSetState(request, kPrefStateEnded);
  gGolfer.special.ended = request;
  if (gGolfer.special.request == request) gGolfer.special.request = 0;
}

// One step of reading the frame data; true once it is all in the buffer.
bool ReadStep() {
  switch (gGolfer.special.step) {
    case Step::kOpen: {
      FreeSpecialBuffer();
      ++gGolfer.shown.reads;
      std::vector<char> name(gGolfer.special.name.begin(), gGolfer.special.name.end());
      name.push_back('\0');
      std::array<u8, kAnimS16HeaderBytes> head{};
      if (FilOpen(&gGolfer.special.file, name.data(), kFilRead) != kErrNone) {
        gGolfer.special.file = kPrefNoFile;
        CannotOpen();
      }
      const i32 length = FilLength(gGolfer.special.file);
      const bool whole = FilRead(gGolfer.special.file, head.data(), kAnimS16HeaderBytes) == static_cast<i32>(kAnimS16HeaderBytes);
      AnimDecodeS16Header(head.data(), &gGolfer.special.header);
      const AnimS16Header& h = gGolfer.special.header;
      const u64 size = static_cast<u64>(h.indexOffset) + static_cast<u64>(h.frameCount) * kAnimIndexEntryBytes;
      // The header is trusted no further than the file reaches.
      if (!whole || h.frameCount == 0 || h.indexOffset < kAnimS16HeaderBytes || length < 0 ||
          size > static_cast<u64>(length)) {
        CloseSpecialFile();
        Damaged();
      }
      u8* p = nullptr;
      if (MemAllocateMemory(static_cast<u32>(size), &gGolfer.special.block, &p, MID_SWING, 0) != kErrNone) {
        ErrFatalMessage("Unable to allocate animation read buffer memory\n");
      }
      std::copy(head.begin(), head.end(), p);
      gGolfer.special.cursor = {gGolfer.special.block, kAnimS16HeaderBytes, h.indexOffset};
      gGolfer.special.step = Step::kFrames;
      return false;
    }
    case Step::kFrames:
      if (PrefReadSlice(gGolfer.special.file, &gGolfer.special.cursor, gGolfer.special.deadline) != 0) {
        Damaged();
      }
      if (gGolfer.special.cursor.bytesDone < gGolfer.special.cursor.length) return false;
      gGolfer.special.readDone = true;
      gGolfer.special.step = Step::kRead;
      return true;
    default:
      return true;
  }
}

// One step of loading: reading (again, unless the read finished for this animation), the
// index, the check, then the resize a frame at a time; true when the special is installed.
bool LoadStep(u16 request) {
  switch (gGolfer.special.step) {
    case Step::kOpen:
    case Step::kFrames:
      ReadStep();
      return false;
    case Step::kRead: {
      gGolfer.forceReload = 1;
      gGolfer.special.cursor.length = gGolfer.special.header.indexOffset + gGolfer.special.header.frameCount * kAnimIndexEntryBytes;
      gGolfer.special.step = Step::kIndex;
      return false;
    }
    case Step::kIndex: {
      if (PrefReadSlice(gGolfer.special.file, &gGolfer.special.cursor, gGolfer.special.deadline) != 0) {
        Damaged();
      }
      if (gGolfer.special.cursor.bytesDone < gGolfer.special.cursor.length) return false;
      CloseSpecialFile();
      const u8* p = nullptr;
      MemGetPointerFromID(gGolfer.special.block, &p);
      gGolfer.special.bytes.assign(p, p + gGolfer.special.cursor.length);
      AnimS16Header h;
      if (AnimCheckS16File(gGolfer.special.bytes, &h) != 0) Damaged();
      gGolfer.special.step = Step::kFreeFrames;
      return false;
    }
    case Step::kFreeFrames:
      MemFreeMemory(&gGolfer.special.block);
      gGolfer.special.step = Step::kPlace;
      return false;
    case Step::kPlace: {
      WorldPos ball;
      i16 fx = 0, fy = 0;
      u16 percent = 0;
      if (Placement(&ball, &fx, &fy, &percent) != 0) {
        // The ball left the view: nothing is installed, and the next load reads again.
        FreeSpecialBuffer();
        gGolfer.forceReload = 1;
        gGolfer.special.step = Step::kDone;
        EndRequest(request);
        return true;
      }
      AnimSwingIdent ident{};
      AnimGetSwingIdent(&ident, static_cast<u8>(gGolfer.shown.baseSwing));
      i32 depth = 0;
      const f64 s = CamPlaceAnimFrame(&ball, &depth, ident.data(), AnimGetServices().rightHanded());
      gGolfer.special.staged = Animation{};
      gGolfer.special.staged.depth = depth;
      gGolfer.special.resizer.Begin(gGolfer.special.staged, gGolfer.special.bytes, gGolfer.special.header, gGolfer.special.number, percent, s, fx, fy);
      gGolfer.special.staged.ball = ball;
      gGolfer.special.staged.rightHanded = AnimGetServices().rightHanded();
      gGolfer.special.staged.hole = CrsGetCurrentHole();
      gGolfer.special.staged.placed = true;
      gGolfer.special.step = Step::kResize;
      return false;
    }
    case Step::kResize:
      if (gGolfer.special.resizer.FramesLeft()) {
        gGolfer.special.resizer.Frame();
      } else {
        gGolfer.special.step = Step::kFinish;
      }
      return false;
    case Step::kFinish: {
      gGolfer.special.resizer.End();
      gGolfer.special.bytes = {};
      Animation& t = gGolfer.special.staged;
      t.swing = gGolfer.special.number;
      t.baseSwing = gGolfer.shown.baseSwing;
      t.set = AnimGetLoadedSwingSet();
      t.target = gGolfer.shown.target;
      t.reads = gGolfer.shown.reads;
      gGolfer.shown = std::move(t);
      gGolfer.special.staged = Animation{};
      gGolfer.forceReload = 0;
      gGolfer.special.step = Step::kDone;
      EndRequest(request);
      MakeShadow();
      return true;
    }
    case Step::kDone:
      return true;
  }
  return true;
}

void Started(u16 request) {
  gGolfer.special.name = PrefGetFileName(request);
  gGolfer.special.deadline = SysGetTicks32() + 1193;  // one millisecond for the first step
}

void Cancelled() {
  FreeSpecialBuffer();
  gGolfer.special.request = 0;
  gGolfer.special.step = Step::kOpen;
  gGolfer.special.staged = Animation{};
  gGolfer.forceReload = 1;
}

void SpecialReadCallback(u16 reason, u32 argument, u16 request) {
  if (reason == kPrefReasonCancel) return Cancelled();
  if (reason == kPrefReasonStart) {
    Started(request);
    gGolfer.special.step = Step::kOpen;
    gGolfer.special.readDone = false;
  } else {
    gGolfer.special.deadline = argument;
  }
  if (ReadStep()) EndRequest(request);
}

void SpecialLoadCallback(u16 reason, u32 argument, u16 request) {
  if (reason == kPrefReasonCancel) return Cancelled();
  if (reason == kPrefReasonStart) {
    const std::string name = PrefGetFileName(request);
    // The read that came before is used only when it finished for this same animation and its
    // file is still open; anything else is read again.
    const bool fromRead = gGolfer.special.readDone && gGolfer.special.file != kPrefNoFile && gGolfer.special.name == name &&
                          gGolfer.special.step == Step::kRead;
    Started(request);
    if (!fromRead) gGolfer.special.step = Step::kOpen;
  } else {
    gGolfer.special.deadline = argument;
  }
  LoadStep(request);
}

u16 Queue(u32 number, PrefCallback callback) {
  FreeEndedSlot();
  char name[260] = "";
  if (!AnimBuildAnimationName(name, number)) return kErrBadSpriteFrame;
  std::strncat(name, ".S16", sizeof name - std::strlen(name) - 1);
  gGolfer.special.number = number;
  u16 request = 0;
  const ErrorCode e = PrefAddRequest(name, kPrefKindFile, kPrefPriorityHighest, callback, &request);
  if (e == kErrNone) gGolfer.special.request = request;
  return e;
}

}  // namespace

u16 AnimQueueSpecialRead(u32 number) { return Queue(number, &SpecialReadCallback); }
u16 AnimQueueSpecialLoad(u32 number) { return Queue(number, &SpecialLoadCallback); }

void AnimCancelSpecialLoad(u16 request) {
  if (request == 0) return;
  if (PrefGetState(request) == kPrefStateEnded) {
    PrefCancelRequest(request);
    if (gGolfer.special.ended == request) gGolfer.special.ended = 0;
    FreeSpecialBuffer();
    gGolfer.special.step = Step::kOpen;
    gGolfer.forceReload = 1;
    return;
  }
  PrefCancelRequest(request);
}

u16 AnimGetSpecialRequest() { return gGolfer.special.request; }
u16 AnimIsSpecialReadDone() { return gGolfer.special.readDone ? 1 : 0; }

u16 AnimReadSpecialHeader(u32 number) {
  char name[260] = "";
  if (!AnimBuildAnimationName(name, number)) return 0;
  std::strncat(name, ".S16", sizeof name - std::strlen(name) - 1);
  int file = kPrefNoFile;
  if (FilOpen(&file, name, kFilRead) != kErrNone) return 0;
  std::array<u8, kAnimS16HeaderBytes> head{};
  const bool whole = FilRead(file, head.data(), kAnimS16HeaderBytes) == static_cast<i32>(kAnimS16HeaderBytes);
  FilClose(file);
  return whole ? ReadLeU16(head.data() + 22) : 0;
}

ErrorCode AnimRestorePlacement() {
  if (gGolfer.shown.index.empty()) return kErrBadSpriteFrame;
  BuildOcclusion(gGolfer.shown);
  AllocateOrFatal("matte channel", [&] { gGolfer.shown.matte = gGolfer.shown.occlusion; });
  return 0;
}

// The scene's flag draws over the golfer's frame, and the photograph cache hands him his picture
// (scene/sceneservices.h).
const SceneServicesFiller kGolferFillsSceneServices([](SceneServices& s) {
  s.blitGolferFrame = AnimBlitGolferFrame;
  s.setGolferTargetImage = AnimSetTargetImage;
  s.matteFromFirstFrame = AnimMatteFromFirstFrame;
});

// Joins the tests' one reset (platform/statereset.h): a special animation's file closed as its
// loader's end closes it, then a fresh state.
const StateReset kGolferReset(kStateLayerAnim, [] {
  CloseSpecialFile();
  gGolfer = GolferState{};
});
