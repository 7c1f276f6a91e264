#include "window/winclasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/screen.h"
#include "window/window.h"
#include "window/winlooks.h"

namespace {

u16 g_paintChildren = 1;

// WinPaintBitmapRect's part, while it paints; the record's own paint rectangle is the frame.
bool g_partActive = false;
i32 g_partX = 0, g_partY = 0, g_partW = 0, g_partH = 0;

bool Hidden(const WindowRecord& record) { return (record.style & kWsHidden) != 0; }

const u8* Pixels(MemHandle block) {
  const u8* data = nullptr;
  MemGetPointerFromID(block, &data);
  return data;
}

// Rows first .. first + count of the picture, columns fromX .. fromX + width, drawn at (x, y);
// whatever the block does not hold is not drawn.
void DrawPicturePart(const BitmapInfo& info, i32 fromX, i32 fromY, i32 width, i32 height, i32 x,
                     i32 y) {
  const u32 bytes = WinFormatBytes(info.format);
  if (bytes != ScrGetDrawBytesPerPixel() || info.width == 0) return;
  const u64 rowsHeld = MemGetSizeofMemoryBlock(info.pixels) / (u64{info.width} * bytes);
  const i32 rows = static_cast<i32>(std::min<u64>(info.height, rowsHeld));
  // Clip the part to the picture on every side, moving the destination with it.
  if (fromX < 0) width += fromX, x -= fromX, fromX = 0;
  if (fromY < 0) height += fromY, y -= fromY, fromY = 0;
  width = std::min<i32>(width, info.width - fromX);
  height = std::min<i32>(height, rows - fromY);
  if (width <= 0 || height <= 0) return;
  const u8* pixels = Pixels(info.pixels);
  if ((info.format & kBmiFormatKeyed) == 0) {
    ScrBlitBitmapPart(pixels,
                      ScrSourcePart{static_cast<i16>(fromX), static_cast<i16>(fromY),
                                    static_cast<i16>(info.width)},
                      ScrXYWH{static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                              static_cast<i16>(height)});
    return;
  }
  const u8* start = pixels + (static_cast<size_t>(fromY) * info.width + fromX) * bytes;
  if (width == info.width) {
    ScrBlitMasked(start, static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                  static_cast<i16>(height));
    return;
  }
  // The masked blit takes whole rows: the part is gathered first.
  std::vector<u8> part(static_cast<size_t>(width) * height * bytes);
  for (i32 row = 0; row < height; ++row) {
    std::memcpy(part.data() + static_cast<size_t>(row) * width * bytes,
                start + static_cast<size_t>(row) * info.width * bytes,
                static_cast<size_t>(width) * bytes);
  }
  ScrBlitMasked(part.data(), static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                static_cast<i16>(height));
}

void PaintVisibleChildren(WinHandle hwnd, u16 wParam, u32 lParam) {
  u16 count = 0;
  WinGetChildSlots(hwnd, &count);
  for (u16 i = 0; i < count; ++i) {
    u16 now = 0;
    const u16* slots = WinGetChildSlots(hwnd, &now);
    if (slots == nullptr || i >= now) break;
    const WinHandle child = slots[i];
    if (child == 0) continue;
    if (!WinIsValidHandle(child)) {
      WinFatalStaleChild(child);
      continue;
    }
    if (Hidden(WinGetRecord(child))) continue;
    WinSendMessage(child, kWmPaint, wParam, lParam);
  }
}

i16 PaintBitmapWindow(WinHandle hwnd, u16 wParam, u32 lParam) {
  const WindowRecord& record = WinGetRecord(hwnd);
  if (Hidden(record) || record.data == 0) return 0;
  BitmapInfo info;
  const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  if (block == 0 || !WinReadBitmapInfo(block, &info) || info.pixels == 0) return 0;
  ScrClearWriteToDisplay(0);
  if (g_partActive) {
    DrawPicturePart(info, g_partX - record.x, g_partY - record.y, g_partW, g_partH, g_partX,
                    g_partY);
  } else if (info.paintW == 0 || info.paintH == 0) {
    DrawPicturePart(info, 0, 0, info.width, info.height, record.x, record.y);
  } else {
    // An animation strip: the current frame's rows at the window's place.
    DrawPicturePart(info, 0, info.paintY, info.paintW, info.paintH, record.x, record.y);
  }
  if (g_paintChildren != 0) PaintVisibleChildren(hwnd, wParam, lParam);
  return 1;
}

}  // namespace

WindowProcPointer WinGetBuiltInClassProc(u16 classId) {
  switch (classId) {
    case 2: return &WinBitmapWindowProc;
    case 4: return &WinTextWindowProc;
    default: return nullptr;
  }
}

i16 WinBitmapWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      return PaintBitmapWindow(hwnd, wParam, lParam);
    case kWmCreate:
      return 1;
    case kWmCommand:
      switch (wParam) {
        case kCmdBroadcast:
          WinBroadcastToChildren(hwnd, static_cast<WindowMessage>(lParam), 0, 0);
          return 0;
        case kCmdSelectFrame:
          WinSetWindowAnimFrame(hwnd, static_cast<u16>(lParam));
          return 0;
        default:
          return 1;
      }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 WinTextWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint: {
      const WindowRecord& record = WinGetRecord(hwnd);
      if (Hidden(record) || record.data == 0) return 0;
      const MemHandle text = WinGetTextInfoHandle(hwnd, 0);
      if (text == 0) return 0;
      ScrClearWriteToDisplay(0);
      WinDrawWindowText(GetIndexFromWinHandle(hwnd), text);
      PaintVisibleChildren(hwnd, 0, 0);
      return 1;
    }
    case kWmCreate:
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void WinSetButtonPressed(WinHandle hwnd, u8 pressed) {
  const MemHandle block = WinGetTextInfoHandle(hwnd, 0);
  TextInfo info;
  if (!WinReadTextInfo(block, &info)) return;
  info.pressed = pressed;
  WinWriteTextInfo(block, info);
}

ErrorCode WinPaintBitmapRect(WinHandle hwnd, i16 x, i16 y, i16 w, i16 h) {
  BitmapInfo info;
  if (const ErrorCode error = WinGetWindowImage(hwnd, &info); error != kErrNone) return error;
  const bool wasActive = g_partActive;
  const u16 children = g_paintChildren;
  g_partActive = true;
  g_partX = x, g_partY = y, g_partW = w, g_partH = h;
  g_paintChildren = 0;
  WinBitmapWindowProc(hwnd, kWmPaint, 0, 0);
  g_paintChildren = children;
  g_partActive = wasActive;
  return kErrNone;
}

void WinSetBitmapChildPaint(u16 flag) { g_paintChildren = flag; }
