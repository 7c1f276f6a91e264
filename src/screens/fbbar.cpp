#include "screens/fbbar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/screen.h"
#include "platform/statereset.h"
#include "sim/clubdist.h"
#include "play/player.h"
#include "window/winclasses.h"
#include "window/winclassids.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/screenids.h"
#include "anim/animservices.h"

namespace {

constexpr u8 kPutter = 18;
constexpr u16 kRefresh = 42;
constexpr u16 kLabelFont = kFontFut05;
constexpr i16 kRowY[2] = {460, 443};
constexpr i16 kNotchY = 462;
constexpr i16 kLabelY = 470;

struct MeterRow {
  i32 mark = kFbbMarkAtAddress;
  i32 peak = kFbbPeakAtAddress;
};
// The feedback bar's state: one struct, which the tests' one reset makes fresh.
struct FbBarState {
  std::array<MeterRow, 2> rows{};
};
FbBarState gFbBar;

WinHandle WindowOf(WindowID wid) {
  return WinWindowIDExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0;
}

// The last position of the bar: its window's width when it is built, else the picture's.
i16 LastPosition() {
  const WinHandle bar = WindowOf(kFbbBarWindow);
  u16 w = 0, h = 0;
  if (bar != 0) WinGetWindowSize(bar, &w, &h);
  return static_cast<i16>((w != 0 ? w : kFbbBarWidth) - 1);
}

i16 ClampPosition(f64 n) {
  const f64 last = LastPosition();
  return static_cast<i16>(std::clamp(n, 0.0, last));
}

void HideWindow(WindowID wid) {
  if (const WinHandle hwnd = WindowOf(wid); hwnd != 0) WinSendMessage(hwnd, kWmHide, 0, 0);
}

void ShowAt(WinHandle hwnd, i16 x, i16 y) {
  WinSendMessage(hwnd, kWmMove, 0, WinMakePoint(static_cast<u16>(x), static_cast<u16>(y)));
  WinSendMessage(hwnd, kWmShow, 0, 0);
}

// The putter's scale: notches 0..5 and then every second one, labels on the odd ones with the
// distance they mark.
ErrorCode ShowScale() {
  f32 scale = 0;
  MouNotches notches{};
  MouGetDistanceBarScale(&scale, &notches);
  for (u16 i = 0; i < kFbbNotchCount; ++i) {
    const WinHandle notch = WindowOf(static_cast<WindowID>(kFbbFirstNotch + i));
    const WinHandle label = WindowOf(static_cast<WindowID>(kFbbFirstLabel + i));
    const u16 x = notches[i];
    if (x == 0xFFFF) {
      HideWindow(static_cast<WindowID>(kFbbFirstNotch + i));
      HideWindow(static_cast<WindowID>(kFbbFirstLabel + i));
      continue;
    }
    const bool odd = (i & 1) != 0;
    if (notch != 0) {
      if (i <= 5 || odd) {
        ShowAt(notch, static_cast<i16>(x - 2), kNotchY);
      } else {
        WinSendMessage(notch, kWmHide, 0, 0);
      }
    }
    if (label == 0) continue;
    if (!odd) {
      WinSendMessage(label, kWmHide, 0, 0);
      continue;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(static_cast<f64>(i + 1) * scale));
    if (const ErrorCode error = WinSetWindowString(label, text, 0x800); error != kErrNone) return error;
    i16 w = 0, h = 0;
    WinGetWindowTextSize(label, &w, &h);
    ShowAt(label, static_cast<i16>(x - w - 1), kLabelY);
  }
  return kErrNone;
}

// The Swing button stands on the bar's left part (from y 440; the bar runs from y 460): while the
// bar shows, the button stands above it, as on the practice screen, so that its caption is not
// half under the bar (a computer golfer's whole turn shows the bar). A button held down stays
// where the press found it: its release clicks it there.
constexpr u16 kSwingButtonY = 440;
constexpr u16 kSwingButtonOverBarY = 425;

void PlaceSwingButton(WinHandle bar, bool barShown) {
  const WinHandle button = WindowOf(kPsSwingButton);
  if (button == 0 || WinGetParent(button) != WinGetParent(bar)) return;
  u16 x = 0, y = 0;
  WinGetWindowPos(button, &x, &y);
  const u16 wanted = barShown ? kSwingButtonOverBarY : kSwingButtonY;
  if (y == wanted) return;
  const u16 buttons = WinGetButtonState();
  if (buttons == kBtnLeftPressed || buttons == kBtnLeftHeld) return;
  WinSetWindowPos(button, x, wanted);
  // A face composed while the button is hidden is a black box: a hidden one keeps its face.
  if (WinIsWindowShownOnScreen(button) != 0) WinSendMessage(button, kWmCommand, kCmdComposeFace, 1);
}

}  // namespace

// ---- the window --------------------------------------------------------------------------------

ErrorCode FbbCreateBar(WindowID parent) {
  const WinHandle screen = WinGetWinHandleFromWindowID(parent);
  WinHandle bar = 0;
  // Hidden until the swing shows it: at address the lower panels stand where the bar runs.
  if (const ErrorCode error = WinCreateWindow(&bar, kFbbBarWindow, kFbbBarClass, 20 | kWsHidden,
                                              kFbbBarX, kFbbBarY, 0, 0, screen, kFbbNotchCount * 2);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowBitmap(bar, 0, "FBBAR.P24", 1); error != kErrNone) {
    return error;
  }
  ScrSetFont(kLabelFont);
  for (u16 i = 0; i < kFbbNotchCount; ++i) {
    WinHandle notch = 0;
    if (const ErrorCode error = WinCreateWindow(&notch, static_cast<WindowID>(kFbbFirstNotch + i), kWcPicture,
                                                kWsHidden, kFbbBarX, kNotchY, 0, 0, bar, 0);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = WinSetWindowBitmap(notch, 0, "NOTCH.TGA", 1); error != kErrNone) {
      return error;
    }
    WinHandle label = 0;
    if (const ErrorCode error = WinCreateWindow(&label, static_cast<WindowID>(kFbbFirstLabel + i), kWcTitleText,
                                                kWsHidden, kFbbBarX, kLabelY, 0, 0, bar, 0);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = WinSetWindowString(label, "  ", 0x800); error != kErrNone) return error;
    WinSetWindowFont(label, kLabelFont);
    WinSetTextColours(label, 46, 6);
  }
  return kErrNone;
}

i16 FbbBarProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The bar is a picture, never a control: it stays disabled when its screen is enabled with
  // all its children, so that, hidden along the screen's foot between swings, it never takes the
  // click meant for a button there (an enabled window catches the pointer, hidden or not).
  if (msg == kWmEnable) return 0;
  if (msg == kWmShow || msg == kWmHide) {
    const i16 result = WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    PlaceSwingButton(hwnd, msg == kWmShow);
    return result;
  }
  if (msg != kWmCommand) return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  if (wParam != kRefresh) return 0;
  if (PlrGetClub() == kPutter && (FbbGetBarMode() & kFbbModeLabelled) != 0) return ShowScale();
  for (u16 i = 0; i < kFbbNotchCount; ++i) {
    HideWindow(static_cast<WindowID>(kFbbFirstNotch + i));
    HideWindow(static_cast<WindowID>(kFbbFirstLabel + i));
  }
  return 0;
}

u16 FbbBarModeFor(u16 option4, u16 level, u16 detail10Unset) {
  if (option4 == 0) return 5;
  if (level != 2) return 10;
  return detail10Unset != 0 ? 5 : 6;
}

u16 FbbGetBarMode() {
  const u16 option4 = OptGetOption(4);
  if (option4 == 0) return FbbBarModeFor(0, 0, 0);
  return FbbBarModeFor(option4, PlrGetDetail(kPlrDetailSkillLevel, 0), PlrIsDetail10Unset());
}

u16 FbbIsBarEnabled() { return (FbbGetBarMode() & kFbbModeShown) != 0 ? 1 : 0; }

u16 FbbIsBarVisible() {
  const WinHandle bar = WindowOf(kFbbBarWindow);
  return bar != 0 && WinTestWindowStyle(bar, kWsHidden) == 0 ? 1 : 0;
}

void FbbMaskBarArea(MemHandle mask, const i16 rect[4]) {
  const WinHandle bar = WindowOf(kFbbBarWindow);
  if (bar == 0 || mask == 0) return;
  BitmapInfo image;
  if (WinGetWindowImage(bar, &image) != kErrNone || image.width == 0 || image.height == 0) return;
  u16 bx = 0, by = 0;
  WinGetWindowPos(bar, &bx, &by);
  const i32 maskW = rect[2] - rect[0];
  const i32 left = std::max<i32>(rect[0], bx);
  const i32 right = std::min<i32>(rect[2], bx + image.width);
  const i32 top = std::max<i32>(rect[1], by);
  const i32 bottom = std::min<i32>(rect[3], by + image.height);
  if (maskW <= 0 || left >= right || top >= bottom) return;
  const u16 wasLocked = MemIsMemoryLocked(mask);
  if (wasLocked == 0) MemLockMemoryBlock(mask);
  // 255 where the bar is transparent, 0 where it is drawn.
  const u32 count = static_cast<u32>(image.width) * image.height;
  MemHandle barMask = 0;
  u8* bytes = nullptr;
  if (const ErrorCode error = MemAllocateMemory(count, &barMask, &bytes, MID_FEEDBACK, 0); error != kErrNone) {
    ErrFatalError(error);
    return;
  }
  const u16* pixels = MemPointer<const u16>(image.pixels);
  if (MemGetSizeofMemoryBlock(image.pixels) >= count * 2) {
    WinBuildMaskFromPixels(bytes, pixels, count, 1);
  } else {
    std::fill(bytes, bytes + count, u8{255});
  }
  u8* out = MemPointer<u8>(mask);
  const u32 maskSize = MemGetSizeofMemoryBlock(mask);
  for (i32 y = top; y < bottom; ++y) {
    for (i32 x = left; x < right; ++x) {
      const u32 at = static_cast<u32>((y - rect[1]) * maskW + (x - rect[0]));
      if (at >= maskSize) continue;
      out[at] &= bytes[(y - by) * image.width + (x - bx)];
    }
  }
  MemFreeMemory(&barMask);
  if (wasLocked == 0) MemUnLockMemoryBlock(mask);
}

// ---- the meter ------------------------------------------------------------------------------------

void MouResetFbBarMarks() {
  gFbBar.rows.fill(MeterRow{});
  if (const WinHandle bar = WindowOf(kFbbBarWindow); bar != 0) WinRepaintWindow(bar);
}

void MouGetFbBarRow(u16 row, i32* mark, i32* peak) {
  const MeterRow& r = gFbBar.rows[row & 1];
  *mark = r.mark;
  *peak = r.peak;
}

i16 MouFbBarPosition(f64 v, bool putter) {
  if (putter && v > 0 && v < 0.8) {
    return ClampPosition(std::trunc(200.0 * std::exp(0.7 * std::log(1.25 * v)) + 101.0));
  }
  return ClampPosition(std::trunc(v > 0 ? 101.0 + 250.0 * v : 101.0 + 94.0 * v));
}

void MouDrawFbBarSegment(i16 y, i16 x0, i16 x1, u16 set) {
  static constexpr u8 kColours[4][3] = {{21, 22, 23}, {24, 25, 26}, {1, 1, 1}, {1, 1, 1}};
  ScrClearWriteToDisplay(0);
  const i16 width = static_cast<i16>(x1 - x0 + 1);
  for (i16 i = 0; i < 3; ++i) ScrFillRect(0, kColours[set & 3][i], x0, static_cast<i16>(y + i), width, 1);
}

namespace {

// Positions 98..104 round the zero point are never drawn; left of it a down swing's clearing
// set paints in the swing's colours instead.
void DrawAroundZero(i16 y, i16 from, i16 to, u16 set) {
  const auto draw = [y](i16 a, i16 b, u16 s) {
    if (a <= b) MouDrawFbBarSegment(y, static_cast<i16>(a + kFbbBarX), static_cast<i16>(b + kFbbBarX), s);
  };
  if (from > to) return;
  if (from < 105) {
    draw(105, to, set);
    if (from <= 97) draw(from, std::min<i16>(to, 97), static_cast<u16>(set & ~2u));
    return;
  }
  draw(from, to, set);
}

}  // namespace

void MouDrawFbBarRange(i16 y, i16 from, i16 to, u16 set) {
  if (from > to) return;
  if (to >= kFbbFullPosition) {
    if (from < kFbbFullPosition) {
      DrawAroundZero(y, from, kFbbFullPosition - 1, set);
      from = kFbbFullPosition;
    }
    set |= 1;
  }
  DrawAroundZero(y, from, to, set);
}

void MouUpdateFbBarForClub(u16 row, u16 downSwing, f64 a, f64 b, u8 club) {
  MeterRow& r = gFbBar.rows[row & 1];
  const i16 y = kRowY[row & 1];
  const bool putter = club == kPutter;
  const i32 last = LastPosition();
  if (downSwing == 0) {
    const i16 n = MouFbBarPosition(a, putter);
    MouDrawFbBarRange(y, static_cast<i16>(std::clamp<i32>(r.mark, 0, last)), n, 0);
    r.mark = n + 1;
    if (r.mark > r.peak) r.peak = r.mark;
  } else {
    if (r.peak != 0) {
      r.mark = r.peak - 3;
      r.peak = 0;
    }
    const i16 n = MouFbBarPosition(a, putter);
    MouDrawFbBarRange(y, n, static_cast<i16>(std::clamp<i32>(r.mark, -1, last)), 2);
    r.mark = n - 1;
  }
  const i16 m = MouFbBarPosition(b, putter);
  if (m != kFbbZeroPosition) {
    MouDrawFbBarSegment(y, static_cast<i16>(m + kFbbBarX), static_cast<i16>(m + kFbbBarX), 1);
  }
}

void MouUpdateFbBar(u16 row, u16 downSwing, f64 a, f64 b) {
  MouUpdateFbBarForClub(row, downSwing, a, b, PlrGetClub());
}

// The golfer's shadow keeps clear of the bar (anim/animservices.h).
const AnimServicesFiller kFbbarFillsAnimServices([](AnimServices& s) {
  s.fbBarVisible = FbbIsBarVisible;
  s.maskFbBarArea = FbbMaskBarArea;
});

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kFbBarReset(kStateLayerScreens, [] { gFbBar = FbBarState{}; });
