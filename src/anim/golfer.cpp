// The golfer animation; see golfer.h.
#include "anim/golfer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "anim/swingtable.h"
#include "core/automsg.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/shadow.h"
#include "display/draw.h"
#include "display/rle.h"
#include "display/screen.h"
#include "display/shear.h"
#include "play/player.h"
#include "window/winloop.h"
#include "window/window.h"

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
  i16 x = 0, y = 0;
  i32 depth = std::numeric_limits<i32>::min();
  u16 hint = 0;
  u16 drawn = 0xFFFF;
  bool single = false;
  bool resizing = false;
  MemHandle target = 0;
  u32 reads = 0;
};
Animation a;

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
  PlrGetBallPosition(ball);
  CamScreenPoint at;
  if (CamProjectPoint(ball, &at, 0) != 0) return kErrPositionNotInPhoto;
  const i32 v = std::clamp<i32>(CamDepthScale(CamGetLastDepth()), 1, 65535);
  const u16 p = CamSpriteScale(static_cast<u16>(v));
  if (p < 10 || p > 200) return kErrPositionNotInPhoto;
  *fx = at.x;
  *fy = at.y;
  *percent = std::clamp<u16>(p, 25, 150);
  return 0;
}

void BuildMatte() { a.matte = a.occlusion; }

// The frames of `file` (checked) scaled by P per cent and sheared by slope s into a.frames.
void Resize(const std::vector<u8>& file, const AnimS16Header& h, u32 swing, u16 percent, f64 s,
            i16 fx, i16 fy) {
  a.drawn = 0xFFFF;
  const bool right = PlrIsRightHanded() != 0;
  const bool scaling = percent != 100 || FifteenBit();
  const bool shearing = s != 0 && OptGetOption(static_cast<SystemOption>(1)) != 0;
  if (!right) s = -s;
  // No one stands on ground steeper than 45 degrees across the view; a steeper answer comes
  // from a stance point the camera sees edge on, and would shear the frame past any budget.
  s = std::clamp(s, -1.0, 1.0);
  const u32 w = h.width, hh = h.height;
  const u32 raw = h.indexOffset - kAnimS16HeaderBytes;
  const u32 k = static_cast<u32>((std::max<u16>(60, std::min<u16>(percent, 150)) - 51) / 10);
  const u16* budgets = swing < 15 ? kBudgetLow : kBudgetHigh;
  const u16 t = budgets[std::min<u32>(k, 9)];
  u64 budget = static_cast<u64>(raw) * t / (a.single ? 80 : 100);
  budget = budget * 150 / 100;
  i32 d = 0, d0 = 0, correction = 0;
  i16 direction = 0;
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
  const u32 W = scaling ? w * percent / 100 : w;
  const u32 H = scaling ? hh * percent / 100 : hh;
  const i32 scaledHotX = static_cast<i32>(h.hotX) * percent / 100;
  const i32 scaledHotY = static_cast<i32>(h.hotY) * percent / 100;
  a.x = static_cast<i16>(right ? fx - scaledHotX : fx + scaledHotX - static_cast<i32>(W));
  a.y = static_cast<i16>(fy - (scaledHotY + (correction + 128) / 256));
  a.resizing = true;
  a.decode.assign(static_cast<size_t>(std::max<u32>(W, 1)) * (H + d), kAnimKeyColour);
  a.header = h;
  a.header.width = static_cast<u16>(std::max<u32>(W, 1));
  a.header.height = static_cast<u16>(std::max<u32>(H + d, 1));
  a.header.hotX = static_cast<u16>(scaledHotX);
  a.header.hotY = static_cast<u16>(scaledHotY);
  AnimBuildOcclusionMask(0);

  a.index.assign(file.begin() + h.indexOffset, file.begin() + h.indexOffset + h.frameCount * 6u);
  a.frames.clear();
  if (!scaling && !shearing) {
    a.frames.assign(file.begin() + kAnimS16HeaderBytes, file.begin() + h.indexOffset);
  } else {
    const u32 rowsOut = H + d, rowsIn = hh + d0;
    std::vector<u32> cols(W), rows(rowsOut);
    for (u32 i = 0; i < W; ++i) cols[i] = i * w / W;
    for (u32 i = 0; i < rowsOut; ++i) rows[i] = i * rowsIn / rowsOut;
    if (shearing && ShearBuildTables(static_cast<i16>(w), static_cast<i16>(hh), static_cast<i16>(d0)) != 0) {
      ErrFatalMessage("Unable to allocate animation shear memory\n");
    }
    std::vector<u16> source(static_cast<size_t>(w) * (rowsIn + 1));
    std::vector<u16> line(W);
    std::vector<u8> coded(RleLineBound(W));
    u32 start = kAnimS16HeaderBytes;
    for (u16 f = 0; f < h.frameCount; ++f) {
      const u32 end = AnimIndexEnd(std::span<const u8>(a.index), f);
      std::fill(source.begin(), source.end(), kAnimKeyColour);
      RleDecodeToSurface(source.data(), file.data() + start, static_cast<i16>(w));
      if (shearing) ShearApplyTables(source.data(), static_cast<i16>(w), static_cast<i16>(hh), d0, direction > 0 ? 1 : 0);
      for (u32 r = 0; r < rowsOut; ++r) {
        const u16* from = source.data() + static_cast<size_t>(rows[r]) * w;
        for (u32 i = 0; i < W; ++i) line[i] = from[cols[i]];
        if (FifteenBit()) {
          for (u16& p : line) p = p == kAnimKeyColour ? ScrGetKeyColour() : To555(p);
        }
        const u16 n = RleEncodeLine(coded.data(), line.data(), static_cast<u16>(W));
        a.frames.insert(a.frames.end(), coded.begin(), coded.begin() + n);
      }
      a.frames.push_back(kRleEndOfImage);
      if (a.frames.size() > budget) {
        ErrFatalMessage("Insuff. mem for resizing anim %u %lu %lu %u %lu\n", swing,
                        static_cast<unsigned long>(a.frames.size()), static_cast<unsigned long>(budget),
                        percent, static_cast<unsigned long>(MemGetAvailableMemory()));
      }
      WriteLeU32(a.index.data() + f * 6u, static_cast<u32>(a.frames.size() + kAnimS16HeaderBytes));
      start = end;
      WinProcessInput(0xFFFF);
    }
    if (shearing) ShearFreeTables();
  }
  a.frames.shrink_to_fit();
  BuildMatte();
  a.percent = percent;
  a.shear = s;
  a.resizing = false;
}

// The golfer's shadow from the loaded animation's file name (not from the main menu, where no
// golfer stands on the course).
void MakeShadow() {
  if (OptGetOption(static_cast<SystemOption>(8)) == 0 || ScreenGetPreviousID() == 2) return;
  char name[260] = "";
  if (AnimBuildAnimationName(name, a.swing)) ShdLoadFile(name);
}

}  // namespace

bool AnimBuildAnimationName(std::span<char> path, u32 number) {
  const u16 count = AnimGetSwingCount();
  const u32 base = number < count ? number : a.baseSwing;
  if (path.empty() || base >= count) return false;
  path[0] = '\0';
  AnimBuildCurrentSwingFolder(path);
  AnimAppendSwingFileName(path, static_cast<u8>(base));
  if (number >= count) AnimAppendSpecialSuffix(path, number);
  return true;
}

ErrorCode AnimLoadSwingAnimation(u32 swing) {
  const u16 count = AnimGetSwingCount();
  WorldPos ball;
  i16 fx = 0, fy = 0;
  u16 percent = 0;
  if (const ErrorCode e = Placement(&ball, &fx, &fy, &percent)) return e;
  const u16 right = PlrIsRightHanded();
  const u8 hole = CrsGetCurrentHole();
  const bool same = !a.single && swing < count && g.forceReload == 0 && swing == a.swing &&
                    percent == a.percent && a.placed && right == a.rightHanded && hole == a.hole &&
                    AnimGetLoadedSwingSet() == a.set && ball.x == a.ball.x && ball.y == a.ball.y &&
                    ball.z == a.ball.z;
  a.rightHanded = right;
  a.hole = hole;
  a.ball = ball;
  a.placed = true;
  if (!same) {
    char name[260] = "";
    if (!AnimBuildAnimationName(name, swing)) return kErrBadSpriteFrame;
    std::strncat(name, ".S16", sizeof name - std::strlen(name) - 1);
    ScrSetCursor(kBusyCursor);
    std::vector<u8> file;
    ++a.reads;
    AnimS16Header h;
    if (!FilReadWholeFile(name, &file) || AnimCheckS16File(file, &h) != 0) {
      ScrSetCursor(kNormalCursor);
      return kErrBadSpriteFrame;
    }
    a.single = false;
    AnimSwingIdent ident{};
    AnimGetSwingIdent(&ident, static_cast<u8>(swing < count ? swing : a.baseSwing));
    i32 depth = 0;
    const f64 s = CamPlaceAnimFrame(&ball, &depth, ident.data(), right);
    a.depth = depth;
    Resize(file, h, swing, percent, s, fx, fy);
    ScrSetCursor(kNormalCursor);
  }
  a.swing = swing;
  if (swing < count) a.baseSwing = swing;
  g.forceReload = 0;
  a.set = AnimGetLoadedSwingSet();
  if (same && ShdIsReady() != 0) return 0;
  MakeShadow();
  return 0;
}

ErrorCode AnimDrawFrame(u16 frame) {
  if (a.resizing) return 0;
  if (a.index.empty() || frame >= a.header.frameCount) return kErrBadSpriteFrame;
  const u32 W = a.header.width, H = a.header.height;
  std::fill(a.decode.begin(), a.decode.end(), FifteenBit() ? ScrGetKeyColour() : kAnimKeyColour);
  const u32 start = frame == 0 ? 0 : AnimIndexEnd(a.index, static_cast<u16>(frame - 1)) - kAnimS16HeaderBytes;
  RleDecodeToSurface(a.decode.data(), a.frames.data() + start, static_cast<i16>(W));
  const u16 key = FifteenBit() ? ScrGetKeyColour() : kAnimKeyColour;
  ScrSurface surface;
  const u16* clean = nullptr;
  if (a.target != 0) {
    void* p = nullptr;
    if (MemGetPointerFromID(a.target, &p) == 0 && MemGetSizeofMemoryBlock(a.target) >= kScreenW * kScreenH * 2u) {
      clean = static_cast<const u16*>(p);
    }
  }
  const i32 left = std::max(0, -a.x), top = std::max(0, -a.y);
  const i32 right = std::max<i32>(0, a.x + static_cast<i32>(W) - kScreenW);
  const i32 bottom = std::max<i32>(0, a.y + static_cast<i32>(H) - kScreenH);
  if (!ScrLockDrawTarget(&surface)) return 0;
  const bool mirrored = PlrIsRightHanded() == 0;
  for (i32 r = top; r < static_cast<i32>(H) - bottom; ++r) {
    u16* out = reinterpret_cast<u16*>(surface.pixels + static_cast<size_t>(a.y + r) * surface.pitch);
    for (i32 c = left; c < static_cast<i32>(W) - right; ++c) {
      const size_t at = static_cast<size_t>(r) * W + c;
      const u32 sc = mirrored ? W - 1 - c : c;
      const u16 p = a.decode[static_cast<size_t>(r) * W + sc];
      u8& m = a.matte[at];
      const i32 sx = a.x + c, sy = a.y + r;
      if (p == key) {
        if (m == 255 && clean != nullptr) out[sx] = clean[sy * kScreenW + sx];
        m = 0;
      } else if (a.occlusion[at] == 255) {
        out[sx] = p;
        m = 255;
      } else {
        m = 0;
      }
    }
  }
  ScrUnlockDrawTarget(surface, a.x, a.y, static_cast<i16>(W), static_cast<i16>(H));
  a.drawn = frame;
  return 0;
}

ErrorCode AnimShowFrameAtTime(u32 time, u16* frame) {
  if (a.index.empty()) return kErrBadSpriteFrame;
  const u16 f = AnimChooseFrame(a.index, a.header.frameCount, time, &a.hint);
  if (frame != nullptr) *frame = f;
  return AnimDrawFrame(f);
}

u16 AnimGetFrameCount() { return a.index.empty() ? 0 : AnimSpanOfIndex(a.index, a.header.frameCount); }
u16 AnimGetFrameTotal() { return a.header.frameCount; }

ErrorCode AnimBuildOcclusionMask(u16 /*dump*/) {
  const u32 W = a.header.width, H = a.header.height;
  a.occlusion.assign(static_cast<size_t>(W) * H, 255);
  MemHandle mask = 0;
  u8* p = nullptr;
  if (MemAllocateMemory(W * H, &mask, &p, MID_SWING, 0) != 0 || p == nullptr) {
    ErrFatalMessage("Unable to allocate animation mask memory\n");
  }
  std::fill(p, p + W * H, 255);
  i16 rect[4] = {a.x, a.y, static_cast<i16>(a.x + W - 1), static_cast<i16>(a.y + H - 1)};
  CamGetDepthMask(mask, rect, a.depth, 0, 3);
  if (MemGetPointerFromID(mask, &p) == 0) std::copy(p, p + W * H, a.occlusion.begin());
  MemFreeMemory(&mask);
  return 0;
}

ErrorCode AnimMatteFromFirstFrame() {
  if (a.index.empty()) return kErrBadSpriteFrame;
  const u32 W = a.header.width;
  std::vector<u16> pixels(a.decode.size(), kAnimKeyColour);
  RleDecodeToSurface(pixels.data(), a.frames.data(), static_cast<i16>(W));
  a.matte.assign(pixels.size(), 0);
  for (size_t i = 0; i < pixels.size(); ++i) a.matte[i] = pixels[i] != kAnimKeyColour ? 255 : 0;
  return 0;
}

ErrorCode AnimBlitGolferFrame(MemHandle dest, i16 x, i16 y, i16 width, i16 height, u16 flags) {
  if (a.index.empty() || a.drawn >= a.header.frameCount || a.matte.empty()) return kErrBadSpriteFrame;
  u8* image = nullptr;
  if (const ErrorCode e = MemGetPointerFromID(dest, &image)) return e;
  if (width <= 0 || height <= 0 || MemGetSizeofMemoryBlock(dest) < static_cast<u32>(width) * height) return 0;
  const i32 W = a.header.width, H = a.header.height;
  const i32 x0 = std::max<i32>(x, a.x), x1 = std::min<i32>(x + width, a.x + W);
  const i32 y0 = std::max<i32>(y, a.y), y1 = std::min<i32>(y + height, a.y + H);
  for (i32 sy = y0; sy < y1; ++sy) {
    for (i32 sx = x0; sx < x1; ++sx) {
      const u8 m = a.matte[static_cast<size_t>(sy - a.y) * W + (sx - a.x)];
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

void AnimSetTargetImage(MemHandle image) { a.target = image; }
void AnimGetFrameSize(u16* width, u16* height) {
  *width = a.index.empty() ? 0 : a.header.width;
  *height = a.index.empty() ? 0 : a.header.height;
}
void AnimGetHotSpot(u16* x, u16* y) {
  *x = a.header.hotX;
  *y = a.header.hotY;
}
void AnimGetGolferPos(i16* x, u16* y) {
  *x = a.index.empty() ? 0 : a.x;
  *y = a.index.empty() ? 0 : static_cast<u16>(a.y);
}
i32 AnimGetGolferDepth() { return a.index.empty() ? std::numeric_limits<i32>::min() : a.depth; }
u32 AnimGetLoadedSwing() { return a.swing; }
u16 AnimIsSpecialLoaded() { return a.swing != kAnimNoSwing && a.swing >= AnimGetSwingCount() ? 1 : 0; }
u32 AnimGetFileReadsForTests() { return a.reads; }

void AnimFreeGolferAnims() {
  const MemHandle target = a.target;
  const u32 reads = a.reads;
  a = Animation{};
  a.target = target;
  a.reads = reads;
  gTo555.clear();
  gTo555.shrink_to_fit();
  g.forceReload = 1;
  ShdFreeShadows();
}
