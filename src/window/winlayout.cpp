// The layout check of the test build (see winlayout.h).
#include "window/winlayout.h"

#include <algorithm>
#include <cstdio>

#include "core/errors.h"
#include "display/font.h"
#include "display/screen.h"
#include "platform/input.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/window.h"

namespace {

constexpr u16 kScreenW = 640;
constexpr u16 kScreenH = 480;
constexpr u32 kHiddenStyle = 1;

struct Box {
  i32 x, y, w, h;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool Contains(const Box& o) const { return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h; }
  bool Meets(const Box& o) const { return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h; }
};

Box BoxOf(WinHandle hwnd) {
  const WindowRecord& r = WinGetRecord(hwnd);
  return {r.x, r.y, r.w, r.h};
}

// Shown: neither the window nor any window above it is hidden.
bool Shown(WinHandle hwnd) {
  for (WinHandle h = hwnd; h != 0 && h != kWinRootHandle && WinIsValidHandle(h) != 0; h = WinGetRecord(h).parent) {
    if ((WinGetRecord(h).style & kHiddenStyle) != 0) return false;
  }
  return true;
}

// The pointer reaches the window: it and every window above it are enabled (the hit test
// descends only through enabled windows).
bool Reachable(WinHandle hwnd) {
  for (WinHandle h = hwnd; h != 0 && h != kWinRootHandle && WinIsValidHandle(h) != 0; h = WinGetRecord(h).parent) {
    if ((WinGetRecord(h).style & kWsEnabled) == 0) return false;
  }
  return true;
}

// A shown, reachable child of the window lies at the point: the point is the child's to tell.
bool CoveredByChild(WinHandle hwnd, i32 x, i32 y) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  for (u16 i = 0; i < count; ++i) {
    const WinHandle child = slots[i];
    if (child == 0 || WinIsValidHandle(child) == 0) continue;
    const WindowRecord& r = WinGetRecord(child);
    if ((r.style & (kHiddenStyle | kWsEnabled)) == kWsEnabled && x >= r.x && y >= r.y && x < r.x + r.w &&
        y < r.y + r.h) {
      return true;
    }
  }
  return false;
}

std::string Describe(WinHandle hwnd) {
  const WindowRecord& r = WinGetRecord(hwnd);
  char text[64];
  std::snprintf(text, sizeof text, "%u at %u,%u %ux%u", static_cast<unsigned>(r.wid), static_cast<unsigned>(r.x),
                static_cast<unsigned>(r.y), static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  return text;
}

// The width of a window's text, 0 for a window without one.
u16 TextWidth(WinHandle hwnd, std::string* text, u16* flags = nullptr) {
  TextInfo info;
  // Text 0 is a caption too ("Yes"): only a raw string's handle 0 means none.
  if (!WinReadTextInfo(WinGetTextInfoHandle(hwnd, 0), &info) || ((info.flags & kTxfTextId) == 0 && info.text == 0)) {
    return 0;
  }
  if (flags != nullptr) *flags = info.flags;
  *text = WinTextOfRecord(info);
  if (text->empty()) return 0;
  const u16 previous = ScrGetFont();
  ScrSetFont(info.font);
  u16 w = 0, h = 0;
  if (ScrGetTextExtent(text->c_str(), &w, &h) != kErrNone) w = 0;
  ScrSetFont(previous);
  return w;
}

// Where a window's text stands: its width placed by the text's alignment in the window's box,
// the box's whole height.
Box TextBox(WinHandle hwnd, u16 width, u16 flags) {
  const Box box = BoxOf(hwnd);
  const i32 w = std::min<i32>(width, box.w);
  i32 x = box.x;
  if ((flags & kTxfCentre) != 0) x = box.x + (box.w - w) / 2;
  else if ((flags & kTxfRight) != 0) x = box.x + box.w - w;
  return {x, box.y, w, box.h};
}

void Observe(const char* shot) {
  std::printf("layout: shot %s\n", shot);
  for (const std::string& line : WinCheckLayout()) std::printf("layout: %s\n", line.c_str());
  if (in::LayoutListAllWanted()) {
    for (WinHandle h = 2; h <= kWinTableSize; ++h) {
      if (WinIsValidHandle(h) != 0 && Shown(h)) std::printf("window: %s\n", Describe(h).c_str());
    }
  }
  std::fflush(stdout);
}

}  // namespace

std::vector<std::string> WinCheckLayout() {
  std::vector<std::string> faults;
  std::vector<WinHandle> shown;
  for (WinHandle h = 2; h <= kWinTableSize; ++h) {
    if (WinIsValidHandle(h) != 0 && Shown(h) && !BoxOf(h).Empty()) shown.push_back(h);
  }
  const Box screen{0, 0, kScreenW, kScreenH};
  for (size_t i = 0; i < shown.size(); ++i) {
    const WinHandle h = shown[i];
    const Box box = BoxOf(h);
    const WinHandle parent = WinGetRecord(h).parent;
    if (!screen.Contains(box)) faults.push_back("outside screen " + Describe(h));
    if (parent != kWinRootHandle && WinIsValidHandle(parent) != 0 && !BoxOf(parent).Empty() &&
        !BoxOf(parent).Contains(box)) {
      faults.push_back("outside parent " + Describe(h) + " parent " + Describe(parent));
    }
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const WinHandle o = shown[j];
      if (WinGetRecord(o).parent != parent) continue;
      const Box other = BoxOf(o);
      if (box.Meets(other) && !box.Contains(other) && !other.Contains(box)) {
        faults.push_back("overlap " + Describe(h) + " and " + Describe(o));
      }
    }
    std::string text;
    if (const u16 w = TextWidth(h, &text); w > box.w) {
      faults.push_back("text too wide " + Describe(h) + " text " + std::to_string(w) + " \"" + text + "\"");
    }
  }
  // The pointer the game parks on a control (a dialogue's default button, the card's Next) must
  // leave the control's caption readable: the drawn pointer's picture may not lie over a shown
  // text.
  if (ScrIsCursorShown() != 0) {
    const ScrCursorInfo cursor = ScrGetCursorInfo(ScrGetCursor());
    const Box pointer{cursor.x, cursor.y, cursor.width, cursor.height};
    if (cursor.loaded != 0 && !pointer.Empty()) {
      for (const WinHandle h : shown) {
        std::string text;
        u16 flags = 0;
        const u16 w = TextWidth(h, &text, &flags);
        if (w == 0 || text.find_first_not_of(' ') == std::string::npos) continue;
        if (TextBox(h, w, flags).Meets(pointer)) {
          faults.push_back("pointer covers " + Describe(h) + " text \"" + text + "\" pointer at " +
                           std::to_string(pointer.x) + "," + std::to_string(pointer.y));
        }
      }
    }
  }
  // A shown control the pointer can reach must take it: an enabled window catches the pointer
  // whether it is shown or not, so a hidden one lying over a shown control takes the click meant
  // for the control. Each shown, reachable window but a whole screen is probed every 3 pixels
  // where no shown child of its own lies; the first point where the search ends in a hidden
  // window is told.
  for (const WinHandle h : shown) {
    const Box box = BoxOf(h);
    // A screen's own picture takes no click (a screen's controls are windows of their own).
    if (!Reachable(h) || (box.w >= kScreenW && box.h >= kScreenH)) continue;
    bool told = false;
    for (i32 y = std::max<i32>(box.y, 0); y < std::min<i32>(box.y + box.h, kScreenH) && !told; y += 3) {
      for (i32 x = std::max<i32>(box.x, 0); x < std::min<i32>(box.x + box.w, kScreenW) && !told; x += 3) {
        WinHandle found = kWinRootHandle;
        WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(static_cast<u16>(x), static_cast<u16>(y)));
        if (found == kWinRootHandle || Shown(found) || CoveredByChild(h, x, y)) continue;
        faults.push_back("hidden catches " + Describe(found) + " over " + Describe(h) + " at " + std::to_string(x) +
                         "," + std::to_string(y));
        told = true;
      }
    }
  }
  return faults;
}

void WinInstallLayoutCheck() {
  if (in::LayoutCheckWanted()) in::SetShotObserver(&Observe);
}
