#include "window/wingeom.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/screen.h"
#include "window/gadget.h"
#include "window/screenids.h"
#include "window/winclassids.h"
#include "window/window.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct WinGeomState {
  u16 repaintLock = 0;
  // The pointer note: the text window shown inside another, 0 when none is shown.
  WinHandle noteWindow = 0;
  bool noteShown = false;
  // Set while the windows in front of a repainted one are painted again: a paint among them that
  // repaints a window of its own starts no second such pass.
  bool paintingInFront = false;
};
WinGeomState gWinGeom;

constexpr u8 kNoteColour = 32;
constexpr u8 kNoteBackColour = 1;


constexpr u16 kKeyColour = 0xF81F;

// Picture formats of a BitmapInfo, by bytes a pixel.
constexpr u8 kFormatBytes8 = 1;
constexpr u8 kFormatKeyed16a = 5;
constexpr u8 kFormatKeyed16b = 6;
constexpr u8 kFormatBgr24 = 7;

// The BitmapInfo block of a window, or 0.
MemHandle BitmapInfoOf(WinHandle hwnd) {
  if (!WinIsValidHandle(hwnd)) return 0;
  const WindowRecord& record = WinGetRecord(hwnd);
  if (record.data == 0 || WinGetClassExtraBytes(record.classId) < 2) return 0;
  const u8* data = nullptr;
  MemGetPointerFromID(record.data, &data);
  const MemHandle info = ReadLeU16(data);
  if (info == 0) return 0;
  u8 owner = 0;
  MemGetMemoryID(info, &owner);
  return owner == MID_BITMAP ? info : 0;
}

bool HitTest(const WindowRecord& r, u16 x, u16 y) {
  return x >= r.x && y >= r.y && static_cast<u32>(x) <= static_cast<u32>(r.x) + r.w - 1 &&
         static_cast<u32>(y) <= static_cast<u32>(r.y) + r.h - 1 && r.w != 0 && r.h != 0;
}

void PaintTreesInFront(WinHandle hwnd);

// The window's paint, and what stands in front of it painted again over it: a window that
// repaints itself alone (a button lit, a video's next frame, the flag's area) is drawn over
// whatever the last paint of the whole tree laid on it.
void Repaint(WinHandle hwnd) {
  if (gWinGeom.repaintLock != 0) return;
  WinSendMessage(hwnd, kWmPaint, 0, 0);
  PaintTreesInFront(hwnd);
  if (WinScreenUpdatesHeld()) return;
  ScrUpdateScreen();
  if (ScrGetRepaintAgain()) {
    WinSendMessage(hwnd, kWmPaint, 0, 0);
    PaintTreesInFront(hwnd);
  }
}

}  // namespace

// ---- position and size ----------------------------------------------------------------------------

void WinGetWindowRect(WinHandle hwnd, u16* x, u16* y, u16* w, u16* h) {
  const WindowRecord& r = WinGetRecord(hwnd);
  *x = r.x;
  *y = r.y;
  *w = r.w;
  *h = r.h;
}

ErrorCode WinGetWindowRectFromWindowID(WindowID wid, u16* x, u16* y, u16* w, u16* h) {
  if (!WinWindowIDExists(wid)) return kErrBadWindowHandle;
  WinGetWindowRect(WinGetWinHandleFromWindowID(wid), x, y, w, h);
  return kErrNone;
}

void WinGetWindowBounds(WinHandle hwnd, WinRect* rect) {
  const WindowRecord& r = WinGetRecord(hwnd);
  rect->left = static_cast<i16>(r.x);
  rect->top = static_cast<i16>(r.y);
  rect->right = static_cast<i16>(r.x + r.w);
  rect->bottom = static_cast<i16>(r.y + r.h);
}

ErrorCode WinGetWindowBoundsFromWindowID(WindowID wid, WinRect* rect) {
  if (!WinWindowIDExists(wid)) return kErrBadWindowHandle;
  WinGetWindowBounds(WinGetWinHandleFromWindowID(wid), rect);
  return kErrNone;
}

void WinGetWindowSize(WinHandle hwnd, u16* w, u16* h) {
  const WindowRecord& r = WinGetRecord(hwnd);
  *w = r.w;
  *h = r.h;
}

void WinSetWindowSize(WinHandle hwnd, u16 w, u16 h) {
  WindowRecord& r = WinGetRecord(hwnd);
  r.w = w;
  r.h = h;
}

u16 WinHasSize(WinHandle hwnd) {
  const WindowRecord& r = WinGetRecord(hwnd);
  return r.w != 0 || r.h != 0 ? 1 : 0;
}

// ---- state -------------------------------------------------------------------------------------------

u16 WinTestWindowStyle(WinHandle hwnd, u32 mask) {
  if (!WinIsValidHandle(hwnd)) return 0;
  return (WinGetRecord(hwnd).style & kWsStyleMask & mask) != 0 ? 1 : 0;
}

u16 WinTestWindowStyleFromWindowID(WindowID wid, u32 mask) {
  if (!WinWindowIDExists(wid)) return 0;
  return WinTestWindowStyle(WinGetWinHandleFromWindowID(wid), mask);
}

i16 WinToggleWindowStyle(WindowID wid, u16 which) {
  const WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
  const u32 style = WinGetWindowStyle(hwnd);
  if (which == 1) return WinSendMessage(hwnd, (style & kWsHidden) ? kWmShow : kWmHide, 0, 0);
  if (which == 2) return WinSendMessage(hwnd, (style & kWsEnabled) ? kWmDisable : kWmEnable, 0, 0);
  return 0;
}

void WinSetWindowLayer(WinHandle hwnd, u16 layer) {
  WindowRecord& r = WinGetRecord(hwnd);
  r.style = (r.style & kWsStyleMask) | (static_cast<u32>(layer & 3) << kWsLayerShift);
}

u16 WinGetWindowLayer(WinHandle hwnd) {
  return static_cast<u16>(WinGetRecord(hwnd).style >> kWsLayerShift);
}

// ---- hit tests -------------------------------------------------------------------------------------

u16 WinFindWindowAtPoint(WinHandle start, WinHandle* found, u32 point) {
  const u16 x = static_cast<u16>(point & 0xFFFF);
  const u16 y = static_cast<u16>(point >> 16);
  WinHandle current = start;
  u16 result = 0;
  // Each level looks through the children layer by layer; a hit goes one level deeper. The
  // depth is bounded by the table, so a damaged tree with a cycle cannot hang the pass.
  for (u16 depth = 0; depth < kWinTableSize; ++depth) {
    WinHandle hit = 0;
    u16 highest = 0;
    for (u16 layer = 0; layer <= highest && hit == 0; ++layer) {
      u16 count = 0;
      const u16* slots = WinGetChildSlots(current, &count);
      for (u16 i = 0; i < count; ++i) {
        const WinHandle child = slots[i];
        if (child == 0 || !WinIsValidHandle(child)) continue;
        const WindowRecord& r = WinGetRecord(child);
        const u16 childLayer = static_cast<u16>(r.style >> kWsLayerShift);
        if (childLayer != layer) {
          if (childLayer > highest) highest = childLayer;
          continue;
        }
        if ((r.style & kWsEnabled) != 0 && HitTest(r, x, y)) {
          hit = child;
          break;
        }
      }
    }
    if (hit == 0) break;
    current = hit;
    result = 1;
  }
  *found = current;
  return result;
}

u16 WinPointInRect(u32 point, const WinRect* rect) {
  const i32 x = static_cast<i32>(point & 0xFFFF);
  const i32 y = static_cast<i32>(point >> 16);
  return rect->left <= x && x <= rect->right && rect->top <= y && y <= rect->bottom ? 1 : 0;
}

u16 WinWindowsOverlap(WinHandle a, WinHandle b, u16 visibleOnly) {
  const WindowRecord& ra = WinGetRecord(a);
  const WindowRecord& rb = WinGetRecord(b);
  if (visibleOnly != 0 && ((ra.style & kWsHidden) != 0 || (rb.style & kWsHidden) != 0)) return 0;
  const i32 aRight = ra.x + ra.w;
  const i32 aBottom = ra.y + ra.h;
  const i32 bRight = rb.x + rb.w;
  const i32 bBottom = rb.y + rb.h;
  return ra.x < bRight && rb.x < aRight && ra.y < bBottom && rb.y < aBottom ? 1 : 0;
}

u16 WinIsPointOnBitmap(WinHandle hwnd, u32 point, const WinRect* rect) {
  if (!WinPointInRect(point, rect)) return 0;
  const MemHandle info = BitmapInfoOf(hwnd);
  if (info == 0 || MemGetSizeofMemoryBlock(info) < kBmiSize) return 0;
  const u8* bmi = nullptr;
  MemGetPointerFromID(info, &bmi);
  const u8 format = bmi[kBmiFormat] & 7;
  const u32 width = ReadLeU16(bmi + kBmiWidth);
  const u32 height = ReadLeU16(bmi + kBmiHeight);
  const MemHandle pixels = ReadLeU16(bmi + kBmiPixels);
  if (pixels == 0) return 0;
  const u32 px = (point & 0xFFFF) - static_cast<u32>(static_cast<i32>(rect->left));
  const u32 py = (point >> 16) - static_cast<u32>(static_cast<i32>(rect->top));
  u32 bytesPerPixel = 0;
  if (format == kFormatBytes8) bytesPerPixel = 1;
  if (format == kFormatKeyed16a || format == kFormatKeyed16b) bytesPerPixel = 2;
  if (format == kFormatBgr24) bytesPerPixel = 3;
  if (bytesPerPixel == 0) return 0;
  // A rectangle larger than the picture must not read past the pixel block.
  if (px >= width || (height != 0 && py >= height)) return 0;
  const u64 offset = (static_cast<u64>(py) * width + px) * bytesPerPixel;
  if (offset + bytesPerPixel > MemGetSizeofMemoryBlock(pixels)) return 0;
  const u8* data = nullptr;
  MemGetPointerFromID(pixels, &data);
  const u8* p = data + offset;
  switch (bytesPerPixel) {
    case 1:
      return p[0] != 0 ? 1 : 0;
    case 2:
      return ReadLeU16(p) != kKeyColour ? 1 : 0;
    default:
      // Stored blue, green, red; the key colour is full red and full blue with no green.
      return (p[2] >= 252 && p[1] < 4 && p[0] >= 252) ? 0 : 1;
  }
}

u16 WinHasBitmapInfo(WinHandle hwnd) { return BitmapInfoOf(hwnd) != 0 ? 1 : 0; }

// ---- children ----------------------------------------------------------------------------------------

void WinGetChildList(u16 index, u16* count, u16** first) {
  *first = WinGetChildSlots(static_cast<WinHandle>(index + 1), count);
}

WinHandle WinGetChildWindow(WinHandle hwnd, u16 index) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  if (slots == nullptr || index >= count || slots[index] == 0) return kErrBadWindowHandle;
  return slots[index];
}

// ---- repaint ------------------------------------------------------------------------------------------

void WinPaintWindowNow(WinHandle hwnd) {
  WinSendMessage(hwnd, kWmPaint, 0, 0);
  ScrUpdateScreen();
}

void WinRepaintAll() {
  if (!WinIsValidHandle(kWinRootHandle)) return;
  Repaint(kWinRootHandle);
}

void WinRepaintWindow(WinHandle hwnd) {
  // A line of a hidden list (the club list behind its bag) painted itself straight onto the
  // photograph.
  if (WinIsWindowShownOnScreen(hwnd) == 0) return;
  Repaint(hwnd);
}

u16 WinIsWindowShownOnScreen(WinHandle hwnd) {
  // Bounded by the table: a broken parent chain cannot loop.
  for (u32 depth = 0; depth < 4096; ++depth) {
    if (!WinIsValidHandle(hwnd)) return 0;
    const WindowRecord& record = WinGetRecord(hwnd);
    if ((record.style & kWsHidden) != 0) return 0;
    if (hwnd == kWinRootHandle || record.parent == 0) return 1;
    hwnd = record.parent;
  }
  return 0;
}

namespace {

struct Area {
  i32 left, top, right, bottom;  // right and bottom outside
  bool empty() const { return left >= right || top >= bottom; }
};

Area Meet(const Area& a, const Area& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

Area RecordArea(const WindowRecord& r) {
  return {r.x, r.y, static_cast<i32>(r.x) + r.w, static_cast<i32>(r.y) + r.h};
}

// Where a shown tree may paint: its own rectangle and those of its shown children, which may
// reach past it.
Area TreeArea(WinHandle hwnd, u32 depth) {
  const WindowRecord& r = WinGetRecord(hwnd);
  Area area = RecordArea(r);
  if (depth > 64) return area;
  GadForEachChild(hwnd, [&](WinHandle child) {
    if (!WinIsValidHandle(child) || (WinGetRecord(child).style & kWsHidden) != 0) return;
    const Area inner = TreeArea(child, depth + 1);
    if (inner.empty()) return;
    area = area.empty() ? inner
                        : Area{std::min(area.left, inner.left), std::min(area.top, inner.top),
                               std::max(area.right, inner.right), std::max(area.bottom, inner.bottom)};
  });
  return area;
}

// Paints the tree again, keeping only what it lays inside `keep`: the rest of the screen is put
// back as it was, so that a panel half over the repainted window is not drawn twice where it
// stands over nothing that changed (its text's soft edges would darken).
void PaintTreeInside(WinHandle tree, const Area& keep) {
  const Area screen{0, 0, kScrWidth, kScrHeight};
  const Area reach = Meet(TreeArea(tree, 0), screen);
  const Area inside = Meet(reach, keep);
  if (inside.empty()) return;
  const u32 bytes = ScrGetDrawBytesPerPixel();
  const auto saved = [&](const Area& a) {
    std::vector<u8> pixels(static_cast<size_t>(a.right - a.left) * static_cast<size_t>(a.bottom - a.top) * bytes);
    ScrSaveRect(pixels.data(), static_cast<i16>(a.left), static_cast<i16>(a.top), static_cast<i16>(a.right - a.left),
                static_cast<i16>(a.bottom - a.top));
    return pixels;
  };
  const std::vector<u8> before = saved(reach);
  WinSendMessage(tree, kWmPaint, 0, 0);
  const std::vector<u8> painted = saved(inside);
  ScrBlitBitmap(before.data(), static_cast<i16>(reach.left), static_cast<i16>(reach.top),
                static_cast<i16>(reach.right - reach.left), static_cast<i16>(reach.bottom - reach.top));
  ScrBlitBitmap(painted.data(), static_cast<i16>(inside.left), static_cast<i16>(inside.top),
                static_cast<i16>(inside.right - inside.left), static_cast<i16>(inside.bottom - inside.top));
}

// The shown trees a paint of the whole tree lays after `hwnd` (the later siblings of the window
// and of each window it stands in), each painted again over the window's rectangle in that
// order. The play view's sprites (the golfer, his shadow, the ball, the aim marker) are drawn by
// their own paints, which already keep to what stands in front of them.
void PaintTreesInFront(WinHandle hwnd) {
  if (gWinGeom.paintingInFront || !WinIsValidHandle(hwnd) || hwnd == kWinRootHandle) return;
  const Area own = RecordArea(WinGetRecord(hwnd));
  if (own.empty()) return;
  gWinGeom.paintingInFront = true;
  for (u32 depth = 0; depth < 64 && WinIsValidHandle(hwnd) && hwnd != kWinRootHandle; ++depth) {
    const WinHandle parent = WinGetRecord(hwnd).parent;
    if (parent == 0 || !WinIsValidHandle(parent)) break;
    u16 count = 0;
    const u16* slots = WinGetChildSlots(parent, &count);
    std::vector<WinHandle> later;
    bool after = false;
    for (u16 i = 0; slots != nullptr && i < count; ++i) {
      if (after && slots[i] != 0) later.push_back(slots[i]);
      if (slots[i] == hwnd) after = true;
    }
    for (const WinHandle tree : later) {
      if (!WinIsValidHandle(tree)) continue;
      const WindowRecord& r = WinGetRecord(tree);
      if ((r.style & kWsHidden) != 0) continue;
      if (std::find(std::begin(kPsSceneWindows), std::end(kPsSceneWindows), r.wid) != std::end(kPsSceneWindows)) continue;
      PaintTreeInside(tree, own);
    }
    hwnd = parent;
  }
  gWinGeom.paintingInFront = false;
}

}  // namespace

namespace {

struct FrontMask {
  i32 x, y, w, h;
  u8* mask;
  const WindowID* passOver;
  u16 passCount;
};

void MarkShownTree(const FrontMask& m, WinHandle hwnd, u32 depth) {
  if (depth > 64 || !WinIsValidHandle(hwnd)) return;
  const WindowRecord& r = WinGetRecord(hwnd);
  if ((r.style & kWsHidden) != 0) return;
  if (std::find(m.passOver, m.passOver + m.passCount, r.wid) != m.passOver + m.passCount) return;
  // A window with neither a picture nor a text paints nothing of its own (a container, a screen's
  // input catcher over the whole view): it hides nothing, but its children may.
  const bool paints = WinHasBitmapInfo(hwnd) != 0 || (WinGetClassExtraBytes(r.classId) >= 2 && WinGetTextInfoHandle(hwnd, 0) != 0);
  const i32 left = paints ? std::max<i32>(m.x, r.x) : m.x + m.w;
  const i32 top = std::max<i32>(m.y, r.y);
  const i32 right = std::min<i32>(m.x + m.w, static_cast<i32>(r.x) + r.w);
  const i32 bottom = std::min<i32>(m.y + m.h, static_cast<i32>(r.y) + r.h);
  for (i32 row = top; row < bottom; ++row) {
    if (left < right) std::memset(m.mask + static_cast<size_t>(row - m.y) * m.w + (left - m.x), 255, right - left);
  }
  GadForEachChild(hwnd, [&](WinHandle child) { MarkShownTree(m, child, depth + 1); });
}

}  // namespace

void WinMaskWindowsInFront(WinHandle hwnd, i32 x, i32 y, i32 w, i32 h, u8* mask, const WindowID* passOver,
                           u16 passCount) {
  if (mask == nullptr || w <= 0 || h <= 0) return;
  const FrontMask m{x, y, w, h, mask, passOver, passCount};
  for (u32 depth = 0; depth < 64 && WinIsValidHandle(hwnd) && hwnd != kWinRootHandle; ++depth) {
    const WinHandle parent = WinGetRecord(hwnd).parent;
    if (parent == 0 || !WinIsValidHandle(parent)) return;
    u16 count = 0;
    const u16* slots = WinGetChildSlots(parent, &count);
    bool later = false;
    for (u16 i = 0; slots != nullptr && i < count; ++i) {
      if (later && slots[i] != 0) MarkShownTree(m, slots[i], 0);
      if (slots[i] == hwnd) later = true;
    }
    hwnd = parent;
  }
}

void WinLockRepaint() { gWinGeom.repaintLock = 1; }
void WinUnlockRepaint() { gWinGeom.repaintLock = 0; }
u16 WinIsRepaintLocked() { return gWinGeom.repaintLock; }

// ---- the pointer -------------------------------------------------------------------------------------

void WinPointerRestOnWindow(i16 x, i16 y, u16 w, u16 h, u16 captionWidth, u16 flags, i16* restX, i16* restY,
                            u16 pictureLeft) {
  *restX = static_cast<i16>(x + w / 2);
  *restY = static_cast<i16>(y + h / 2);
  if (captionWidth == 0 || w < 4) return;
  // The caption's right end by its alignment; the pointer's picture hangs right of and below its
  // hot spot, so a hot spot a few pixels right of the caption leaves every letter clear.
  const u16 shown = captionWidth < w ? captionWidth : w;
  i32 right = x + (w + shown) / 2;
  if ((flags & kTxfLeft) != 0) right = x + shown;
  if ((flags & kTxfRight) != 0) right = x + w;
  const i32 afterCaption = right + 4 + pictureLeft;
  const i32 lastInside = x + w - 3;
  if (afterCaption <= lastInside) {
    *restX = static_cast<i16>(std::max<i32>(afterCaption, x + w / 2));
  } else {
    // No room beside the caption: the lowest row of the window, where the picture hangs below it.
    *restX = static_cast<i16>(x + w / 2);
    *restY = static_cast<i16>(y + h - 2);
  }
}

void WinCentrePointerOnWindow(WindowID wid) {
  const WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
  const WindowRecord& r = WinGetRecord(hwnd);
  u16 captionWidth = 0;
  u16 flags = 0;
  TextInfo info;
  // Text 0 is a caption too ("Yes"): only a raw string's handle 0 means none.
  if (WinReadTextInfo(WinGetTextInfoHandle(hwnd, 0), &info) && ((info.flags & kTxfTextId) != 0 || info.text != 0)) {
    const char* caption = WinTextOfRecord(info);
    if (caption != nullptr && caption[0] != '\0') {
      const u16 previous = ScrGetFont();
      ScrSetFont(info.font);
      u16 height = 0;
      if (ScrGetTextExtent(caption, &captionWidth, &height) != kErrNone) captionWidth = 0;
      ScrSetFont(previous);
      flags = info.flags;
    }
  }
  i16 x = 0, y = 0;
  const ScrCursorInfo cursor = ScrGetCursorInfo(ScrGetCursor());
  const u16 pictureLeft = cursor.loaded != 0 && cursor.hotX > 0 ? static_cast<u16>(cursor.hotX) : 0;
  WinPointerRestOnWindow(static_cast<i16>(r.x), static_cast<i16>(r.y), r.w, r.h, captionWidth, flags, &x, &y,
                         pictureLeft);
  ScrMoveCursorHotSpot(x, y);
  PtrSetPosition(x, y);
}

ErrorCode WinShowPointerNote(WinHandle hwnd, TextID text) {
  const WindowRecord& r = WinGetRecord(hwnd);
  const u16 x = r.x;
  const u16 y = r.y;
  const u16 w = r.w;
  const u16 h = r.h;
  // The note is a text label with a solid background, as big as its text.
  WinHandle note = 0;
  ErrorCode error = WinCreateWindow(&note, WinGetUniqueWindowID(), kWcText, kWsEnabled,
                                    static_cast<u16>(x + 10), static_cast<u16>(y + 10), 0, 0,
                                    hwnd, 0);
  if (error != kErrNone) return error;
  error = WinSetWindowText(note, text, kTxfTextId | kTxfTight | 1);
  if (error != kErrNone) return error;
  WinSetTextColours(note, kNoteColour, kNoteBackColour);
  gWinGeom.noteWindow = note;
  ScrHideCursor();
  PtrSetClipRect(static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(x + w - 1),
                 static_cast<i16>(y + h - 1));
  WinPaintWindowNow(kWinRootHandle);
  WinPaintWindowNow(kWinRootHandle);
  gWinGeom.noteShown = true;
  return kErrNone;
}

void WinEndPointerNote() {
  if (!gWinGeom.noteShown) return;
  if (WinIsValidHandle(gWinGeom.noteWindow)) WinSendMessage(gWinGeom.noteWindow, kWmDisable, 0, 0);
  WinPaintWindowNow(kWinRootHandle);
  WinPaintWindowNow(kWinRootHandle);
  ScrShowCursor();
  PtrSetClipRect(0, 0, 640, 480);
  gWinGeom.noteShown = false;
}

// ---- masks -------------------------------------------------------------------------------------------

void WinBuildMaskFromPixels(u8* dest, const u16* source, u32 count, u16 flags) {
  const bool wantKey = (flags & 1) != 0;
  const bool forward = (flags & 2) != 0;
  for (u32 i = 0; i < count; ++i) {
    const u16 pixel = forward ? source[i] : source[count - 1 - i];
    const bool isKey = pixel == kKeyColour;
    dest[count - 1 - i] = (isKey == wantKey) ? 255 : 0;
  }
}

void WinCopyMasked(u8* dest, const u8* source, const u8* mask, u32 count) {
  for (u32 i = 0; i < count; ++i) dest[i] = mask[i] != 0 ? source[i] : dest[i];
}

void WinInvertMask(u8* mask, u32 count) {
  for (u32 i = 0; i < count; ++i) mask[i] = mask[i] == 0 ? 1 : 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kWinGeomReset(kStateLayerWindow, [] { gWinGeom = WinGeomState{}; });
