// The layout check of the test build (see winlayout.h).
#include "window/winlayout.h"

#include <cstdio>
#include <cstdlib>

#include "core/errors.h"
#include "display/font.h"
#include "platform/input.h"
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

std::string Describe(WinHandle hwnd) {
  const WindowRecord& r = WinGetRecord(hwnd);
  char text[64];
  std::snprintf(text, sizeof text, "%u at %u,%u %ux%u", static_cast<unsigned>(r.wid), static_cast<unsigned>(r.x),
                static_cast<unsigned>(r.y), static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
  return text;
}

// The width of a window's text, 0 for a window without one.
u16 TextWidth(WinHandle hwnd, std::string* text) {
  TextInfo info;
  if (!WinReadTextInfo(WinGetTextInfoHandle(hwnd, 0), &info) || info.text == 0) return 0;
  *text = WinTextOfRecord(info);
  if (text->empty()) return 0;
  const u16 previous = ScrGetFont();
  ScrSetFont(info.font);
  u16 w = 0, h = 0;
  if (ScrGetTextExtent(text->c_str(), &w, &h) != kErrNone) w = 0;
  ScrSetFont(previous);
  return w;
}

void Observe(const char* shot) {
  std::printf("layout: shot %s\n", shot);
  for (const std::string& line : WinCheckLayout()) std::printf("layout: %s\n", line.c_str());
  if (std::getenv("TEEMARK_LAYOUT_ALL") != nullptr) {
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
  return faults;
}

void WinInstallLayoutCheck() {
  if (in::LayoutCheckWanted()) in::SetShotObserver(&Observe);
}
