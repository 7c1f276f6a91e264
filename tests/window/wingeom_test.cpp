// The hit test with its layers, rectangles, pictures under the pointer, repaint and the masks.
#include "window/wingeom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "fixture.h"
#include "window/window.h"
#include "window/winlayout.h"
#include "window/winlooks.h"
#include "core/memoryids.h"
#include "display/draw.h"
#include "support/memoryscreen.h"
#include "support/picturedwindow.h"
#include "window/screenids.h"

namespace {

using wintest::WindowTest;

using GeometryTest = WindowTest;

WinHandle At(u16 x, u16 y, WinHandle start = kWinRootHandle) {
  WinHandle found = 0;
  WinFindWindowAtPoint(start, &found, WinMakePoint(x, y));
  return found;
}

TEST_F(GeometryTest, TheDeepestEnabledWindowUnderThePointWinsAndEdgesAreInclusive) {
  const WinHandle panel = Create(10, kWinRootHandle, 100, 100, 200, 100, 1);
  const WinHandle button = Create(11, panel, 120, 120, 20, 10);
  EXPECT_EQ(At(120, 120), button);
  EXPECT_EQ(At(139, 129), button);  // last column and row: inside
  EXPECT_EQ(At(140, 129), panel);   // x + w: outside
  EXPECT_EQ(At(50, 50), kWinRootHandle);
  WinHandle found = 0;
  EXPECT_EQ(WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(50, 50)), 0);
  EXPECT_EQ(WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(125, 125)), 1);
  // Hidden still catches the pointer; disabled never does.
  WinSendMessage(button, kWmHide, 0, 0);
  EXPECT_EQ(At(125, 125), button);
  WinSendMessage(button, kWmDisable, 0, 0);
  EXPECT_EQ(At(125, 125), panel);
}

// The layout check tells a hidden window that would take the click meant for a shown control
// under it (the hit test above lets a hidden, enabled window catch the pointer), at the first
// probed point (every 3 pixels from the control's top-left) where it does; once disabled, as a
// hidden picture should be, it takes nothing and the check is quiet.
TEST_F(GeometryTest, TheLayoutCheckTellsAHiddenWindowThatTakesAShownControlsClick) {
  const WinHandle panel = Create(40, kWinRootHandle, 100, 400, 300, 80, 2);
  const WinHandle bar = Create(41, panel, 100, 460, 300, 20);  // first in the list: it wins the hit
  Create(42, panel, 150, 450, 60, 24);                         // the button, rows 450 to 473
  WinSendMessage(bar, kWmHide, 0, 0);
  auto catches = [] {
    std::vector<std::string> found;
    for (const std::string& fault : WinCheckLayout()) {
      if (fault.rfind("hidden catches", 0) == 0) found.push_back(fault);
    }
    return found;
  };
  // The panel's own probes (where the button does not stand) meet the bar at its first row; the
  // button's run down from row 450 in threes: 459 is its own, 462 the bar's.
  const std::vector<std::string> expected = {
      "hidden catches 41 at 100,460 300x20 over 40 at 100,400 300x80 at 100,460",
      "hidden catches 41 at 100,460 300x20 over 42 at 150,450 60x24 at 150,462"};
  EXPECT_EQ(catches(), expected);
  WinSendMessage(bar, kWmDisable, 0, 0);
  EXPECT_TRUE(catches().empty());
}

// Where the pointer rests on a control the game puts it on: at its middle height, four pixels
// right of the caption's last column (the arrow hangs right of and below its point, so nothing of
// the caption lies under it), or at the centre when there is no caption; a caption that leaves no
// room beside it puts the pointer on the control's lowest rows, where the arrow hangs below it.
// Worked by hand for a 120 x 28 control at (100, 200): a centred caption of 30 ends at
// 100 + (120 + 30) / 2 = 175, so the point is 179; one of 116 ends at 218, past the last room
// inside (217).
TEST(PointerRest, RightOfTheCaptionAtMiddleHeight) {
  const struct {
    u16 caption;
    u16 flags;
    i16 x, y;
  } cases[] = {
      {0, 0, 160, 214},                // no caption: the centre
      {30, 0x0200, 179, 214},          // centred: right of 175
      {116, 0x0200, 160, 226},         // no room beside it: the lowest rows
      {40, 0x0100, 160, 214},          // left-aligned, ends at 140: the centre is clear already
      {60, 0x0100, 164, 214},          // left-aligned, ends at 160
      {20, 0x0400, 160, 226},          // right-aligned: ends at the edge
  };
  for (const auto& c : cases) {
    i16 x = 0, y = 0;
    WinPointerRestOnWindow(100, 200, 120, 28, c.caption, c.flags, &x, &y);
    EXPECT_EQ(x, c.x) << c.caption << " " << c.flags;
    EXPECT_EQ(y, c.y) << c.caption << " " << c.flags;
  }
}

TEST_F(GeometryTest, EarlierInTheListWinsOnOneLayerAndALowerLayerWinsWhateverTheOrder) {
  const WinHandle first = Create(20, kWinRootHandle, 0, 0, 100, 100);
  const WinHandle second = Create(21, kWinRootHandle, 50, 50, 100, 100);
  EXPECT_EQ(At(60, 60), first);
  WinSetWindowLayer(first, 1);
  EXPECT_EQ(WinGetWindowLayer(first), 1);
  EXPECT_EQ(At(60, 60), second);
  EXPECT_EQ(At(10, 10), first);  // alone there, on layer 1
  // Style changes keep the layer.
  WinSendMessage(first, kWmSelect, 0, 0);
  EXPECT_EQ(WinGetWindowLayer(first), 1);
  EXPECT_EQ(WinTestWindowStyle(first, kWsSelected), 1);
}

TEST_F(GeometryTest, RectanglesBoundsAndOverlap) {
  const WinHandle a = Create(30, kWinRootHandle, 10, 20, 30, 40);
  const WinHandle b = Create(31, kWinRootHandle, 40, 20, 10, 10);  // touches a's right edge
  const WinHandle c = Create(32, kWinRootHandle, 39, 59, 5, 5);    // shares a's last pixel
  WinRect r;
  WinGetWindowBounds(a, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(WinGetWindowBoundsFromWindowID(99, &r), kErrBadWindowHandle);
  u16 x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(WinGetWindowRectFromWindowID(30, &x, &y, &w, &h), 0);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(WinGetWindowRectFromWindowID(99, &x, &y, &w, &h), kErrBadWindowHandle);
  EXPECT_EQ(WinWindowsOverlap(a, b, 0), 0);
  EXPECT_EQ(WinWindowsOverlap(a, c, 0), 1);
  WinSendMessage(c, kWmHide, 0, 0);
  EXPECT_EQ(WinWindowsOverlap(a, c, 1), 0);
  EXPECT_EQ(WinPointInRect(WinMakePoint(40, 60), &r), 1);
  EXPECT_EQ(WinPointInRect(WinMakePoint(41, 60), &r), 0);
  WinSetWindowSize(b, 0, 0);
  EXPECT_EQ(WinHasSize(b), 0);
  EXPECT_EQ(WinTestWindowStyle(0, kWsEnabled), 0);
  EXPECT_EQ(WinTestWindowStyleFromWindowID(99, kWsEnabled), 0);
}

TEST_F(GeometryTest, ToggleFlipsVisibilityAndEnablement) {
  const WinHandle hwnd = Create(40);
  WinToggleWindowStyle(40, 1);
  EXPECT_EQ(WinIsWindowVisible(hwnd), 0);
  WinToggleWindowStyle(40, 1);
  EXPECT_EQ(WinIsWindowVisible(hwnd), 1);
  WinToggleWindowStyle(40, 2);
  EXPECT_EQ(WinTestWindowStyle(hwnd, kWsEnabled), 0);
  WinToggleWindowStyle(40, 2);
  EXPECT_EQ(WinTestWindowStyle(hwnd, kWsEnabled), 1);
}

TEST_F(GeometryTest, ChildSlotsByIndex) {
  const WinHandle parent = Create(50, kWinRootHandle, 0, 0, 1, 1, 2);
  const WinHandle child = Create(51, parent);
  EXPECT_EQ(WinGetChildWindow(parent, 0), child);
  EXPECT_EQ(WinGetChildWindow(parent, 1), kErrBadWindowHandle);  // empty slot
  EXPECT_EQ(WinGetChildWindow(parent, 2), kErrBadWindowHandle);  // beyond the list
  u16 count = 0;
  u16* first = nullptr;
  WinGetChildList(static_cast<u16>(parent - 1), &count, &first);
  EXPECT_EQ(count, 2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first[0], child);
  WinGetChildList(static_cast<u16>(child - 1), &count, &first);
  EXPECT_EQ(count, 0);
}

// A window of a class with extra bytes whose word 0 holds a picture record.
struct Picture {
  WinHandle hwnd = 0;
  MemHandle info = 0;
  MemHandle pixels = 0;
};

Picture MakePicture(WinHandle hwnd, u8 format, u16 width, u16 height, const std::vector<u8>& bytes) {
  Picture p{hwnd};
  u8* bmi = nullptr;
  EXPECT_EQ(MemAllocateMemory(kBmiSize, &p.info, &bmi, MID_BITMAP, 0), 0);
  u8* px = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &p.pixels, &px, MID_BITMAP, 0), 0);
  std::copy(bytes.begin(), bytes.end(), px);
  bmi[kBmiFormat] = format;
  bmi[kBmiWidth] = static_cast<u8>(width);
  bmi[kBmiHeight] = static_cast<u8>(height);
  bmi[kBmiPixels] = static_cast<u8>(p.pixels);
  bmi[kBmiPixels + 1] = static_cast<u8>(p.pixels >> 8);
  u8* data = nullptr;
  MemGetPointerFromID(WinGetWindowDataHandle(hwnd), &data);
  data[0] = static_cast<u8>(p.info);
  data[1] = static_cast<u8>(p.info >> 8);
  return p;
}

TEST_F(GeometryTest, APointIsOnThePictureWhereItIsNotTransparent) {
  const WinRect rect{100, 100, 101, 100};  // two pixels wide, one high
  struct Case {
    const char* name;
    u8 format;
    std::vector<u8> pixels;  // first pixel opaque, second transparent
  };
  const Case cases[] = {
      {"one byte", 1, {7, 0}},
      {"5-6-5 keyed", 5, {0x1E, 0xF8, 0x1F, 0xF8}},
      {"two bytes", 6, {0x00, 0x00, 0x1F, 0xF8}},
      {"blue green red", 7, {252, 3, 251, 255, 3, 252}},
  };
  WindowID wid = 60;
  for (const Case& c : cases) {
    const WinHandle hwnd = Create(wid++, kWinRootHandle, 100, 100, 2, 1, 0, wintest::kExtraClass);
    EXPECT_EQ(WinHasBitmapInfo(hwnd), 0);
    MakePicture(hwnd, c.format, 2, 1, c.pixels);
    EXPECT_EQ(WinHasBitmapInfo(hwnd), 1) << c.name;
    EXPECT_EQ(WinIsPointOnBitmap(hwnd, WinMakePoint(100, 100), &rect), 1) << c.name;
    EXPECT_EQ(WinIsPointOnBitmap(hwnd, WinMakePoint(101, 100), &rect), 0) << c.name;
    EXPECT_EQ(WinIsPointOnBitmap(hwnd, WinMakePoint(102, 100), &rect), 0) << c.name;
  }
  // Formats 2 to 4 are never hit; a rectangle larger than the picture reads nothing past it.
  const WinHandle other = Create(wid++, kWinRootHandle, 0, 0, 2, 1, 0, wintest::kExtraClass);
  MakePicture(other, 3, 2, 1, {1, 1});
  EXPECT_EQ(WinIsPointOnBitmap(other, WinMakePoint(100, 100), &rect), 0);
  const WinHandle small = Create(wid++, kWinRootHandle, 0, 0, 1, 1, 0, wintest::kExtraClass);
  MakePicture(small, 1, 1, 1, {9});
  const WinRect wide{0, 0, 50, 50};
  EXPECT_EQ(WinIsPointOnBitmap(small, WinMakePoint(0, 0), &wide), 1);
  EXPECT_EQ(WinIsPointOnBitmap(small, WinMakePoint(40, 40), &wide), 0);
}

TEST_F(GeometryTest, RepaintPaintsTheTreeUnlessLocked) {
  static int paints = 0;
  paints = 0;
  WinRegisterClass(303, 0, [](WinHandle hwnd, WindowMessage msg, u16 w, u32 l) -> i16 {
    if (msg == kWmPaint) ++paints;
    return WinDefWindowProc(hwnd, msg, w, l);
  });
  const WinHandle hwnd = Create(70, kWinRootHandle, 0, 0, 1, 1, 0, 303);
  WinLockRepaint();
  WinRepaintAll();
  EXPECT_EQ(paints, 0);
  WinUnlockRepaint();
  WinRepaintAll();
  EXPECT_EQ(paints, 1);
  WinRepaintWindow(hwnd);
  WinPaintWindowNow(hwnd);
  EXPECT_EQ(paints, 3);
}

// A window of a hidden panel (the play screen's club list behind its closed bag) repainted on
// its own paints nothing: before, its lines were drawn straight onto the photograph.
TEST_F(GeometryTest, ARepaintOfAWindowInAHiddenPanelPaintsNothing) {
  static int paints = 0;
  paints = 0;
  WinRegisterClass(303, 0, [](WinHandle hwnd, WindowMessage msg, u16 w, u32 l) -> i16 {
    if (msg == kWmPaint) ++paints;
    return WinDefWindowProc(hwnd, msg, w, l);
  });
  const WinHandle screen = Create(80, kWinRootHandle, 0, 0, 640, 480, 2);
  const WinHandle panel = Create(81, screen, 400, 300, 200, 100, 1);
  const WinHandle line = Create(82, panel, 410, 310, 80, 14, 0, 303);
  EXPECT_EQ(WinIsWindowShownOnScreen(line), 1);
  WinRepaintWindow(line);
  EXPECT_EQ(paints, 1);
  // Hidden at any height above it: the panel, then the screen.
  for (const WinHandle hidden : {panel, screen}) {
    WinSendMessage(hidden, kWmHide, 0, 0);
    EXPECT_EQ(WinIsWindowShownOnScreen(line), 0);
    WinRepaintWindow(line);
    EXPECT_EQ(paints, 1);
    WinSendMessage(hidden, kWmShow, 0, 0);
  }
  WinSendMessage(line, kWmHide, 0, 0);
  EXPECT_EQ(WinIsWindowShownOnScreen(line), 0);
}

// A window that paints a picture of its own size.
WinHandle Pictured(WindowID wid, WinHandle parent, u16 x, u16 y, u16 w, u16 h, u16 children = 1) {
  return testsupport::PicturedWindow(wid, parent, static_cast<i16>(x), static_cast<i16>(y), w, h, wintest::kExtraClass,
                                     children);
}

// What stands in front of a sprite's window is what a paint of the whole tree lays over it
// afterwards: the shown later siblings of the window and of each window it stands in, with their
// shown children (also where a child reaches out of its parent), but no earlier sibling, no
// hidden window or child of one, no window the caller passes over, and no window that paints
// nothing of its own (a container, an input catcher over the whole view).
TEST_F(GeometryTest, TheWindowsInFrontOfASpriteAreItsShownLaterSiblingsAndTheirAncestors) {
  const WinHandle screen = Create(90, kWinRootHandle, 0, 0, 640, 480, 9);
  Pictured(91, screen, 0, 0, 100, 100);                  // before the sprite: behind it
  const WinHandle sprite = Create(92, screen, 0, 0, 0, 0);
  const WinHandle panel = Pictured(93, screen, 10, 10, 20, 20);
  Pictured(94, panel, 40, 10, 5, 5);                     // a child out of its parent's box
  const WinHandle hidden = Pictured(95, screen, 50, 10, 10, 10);
  WinSendMessage(hidden, kWmHide, 0, 0);
  Pictured(96, hidden, 60, 10, 5, 5);                    // shown, in a hidden panel
  const WinHandle scene = Pictured(97, screen, 70, 10, 10, 10);  // part of the scene
  Pictured(98, scene, 70, 30, 4, 4);
  const WinHandle catcher = Create(88, screen, 0, 0, 100, 60, 1);  // paints nothing
  Pictured(89, catcher, 90, 20, 5, 5);
  Pictured(99, kWinRootHandle, 0, 40, 100, 10);          // a question over the whole screen
  std::vector<u8> mask(100 * 60, 0);
  const WindowID passOver[] = {97};
  WinMaskWindowsInFront(sprite, 0, 0, 100, 60, mask.data(), passOver, 1);
  const auto covered = [&](int x, int y) { return mask[static_cast<size_t>(y) * 100 + x] != 0; };
  struct Case {
    int x, y;
    bool front;
    const char* what;
  };
  for (const Case& c : {Case{5, 5, false, "an earlier sibling"}, Case{10, 10, true, "a later sibling's corner"},
                        Case{29, 29, true, "its last pixel"}, Case{30, 30, false, "just past it"},
                        Case{42, 12, true, "its child out of its box"}, Case{55, 15, false, "a hidden panel"},
                        Case{62, 12, false, "a child of the hidden panel"}, Case{75, 15, false, "a scene window"},
                        Case{71, 31, false, "a scene window's child"}, Case{85, 35, false, "the input catcher"},
                        Case{92, 22, true, "a picture in the catcher"}, Case{0, 40, true, "the question's first row"},
                        Case{99, 49, true, "its last pixel"}, Case{50, 50, false, "under it"}}) {
    EXPECT_EQ(covered(c.x, c.y), c.front) << c.what << " at " << c.x << "," << c.y;
  }
  // The mask's rectangle may lie anywhere: only its own pixels are written.
  std::vector<u8> offset(20 * 20, 0);
  WinMaskWindowsInFront(sprite, 20, 20, 20, 20, offset.data(), passOver, 1);
  EXPECT_EQ(std::count(offset.begin(), offset.end(), 255), 10 * 10);
}

// A window that repaints itself alone (the fly-over's next frame during a flight, a button lit)
// is drawn over what stood in front of it: a question asked meanwhile lost its words and its No
// under the video. The windows a paint of the whole tree lays over it are painted again, over its
// rectangle only (a panel half over it is not drawn twice where nothing under it changed); hidden
// windows, earlier siblings and the play view's own sprites are not.
TEST_F(GeometryTest, AWindowRepaintedAloneLeavesWhatStandsInFrontOfItWhole) {
  testsupport::MemoryBackBuffer buffer;
  testsupport::UseMemoryBackBuffer(&buffer);
  // Each window paints its whole rectangle in one pixel value, its own id.
  static std::vector<WindowID> painted;
  painted.clear();
  WinRegisterClass(304, 0, [](WinHandle hwnd, WindowMessage msg, u16 w, u32 l) -> i16 {
    if (msg == kWmPaint) {
      u16 x = 0, y = 0, width = 0, height = 0;
      WinGetWindowRect(hwnd, &x, &y, &width, &height);
      const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
      painted.push_back(wid);
      const std::vector<u16> block(static_cast<size_t>(width) * height, wid);
      ScrBlitBitmap(block.data(), static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                    static_cast<i16>(height));
    }
    return WinDefWindowProc(hwnd, msg, w, l);
  });
  const WinHandle screen = Create(20, kWinRootHandle, 0, 0, 640, 480, 8);
  Create(0x505, screen, 90, 90, 30, 30, 0, 304);                       // behind the video
  const WinHandle video = Create(0x101, screen, 100, 100, 200, 100, 0, 304);
  Create(kPsGolferWindow, screen, 110, 110, 10, 10, 0, 304);           // the view's sprite
  const WinHandle question = Create(0x202, screen, 150, 120, 200, 60, 1, 304);
  Create(0x606, question, 160, 160, 30, 50, 0, 304);                   // its button, reaching out
  const WinHandle hidden = Create(0x404, screen, 120, 150, 20, 20, 0, 304);
  WinSendMessage(hidden, kWmHide, 0, 0);
  Create(0x303, screen, 400, 300, 50, 50, 0, 304);                     // clear of the video
  WinRepaintAll();
  std::fill(buffer.pixels.begin(), buffer.pixels.end(), u16{0x7777});
  painted.clear();
  WinRepaintWindow(video);
  struct Case {
    int x, y;
    u16 shows;
    const char* what;
  };
  for (const Case& c : {Case{200, 130, 0x202, "the question over the video"},
                        Case{299, 179, 0x202, "the question's last pixel over the video"},
                        Case{110, 190, 0x101, "the video clear of the question"},
                        Case{170, 170, 0x606, "the question's button"},
                        Case{170, 195, 0x606, "its button's pixel below the question, over the video"},
                        Case{170, 205, 0x7777, "its button past the video"},
                        Case{320, 130, 0x7777, "the question past the video"},
                        Case{125, 155, 0x101, "a hidden window"},
                        Case{112, 112, 0x101, "the golfer's window"},
                        Case{105, 105, 0x101, "an earlier sibling under the video"},
                        Case{95, 95, 0x7777, "an earlier sibling past the video"},
                        Case{410, 310, 0x7777, "a window clear of the video"}}) {
    EXPECT_EQ(buffer.At(c.x, c.y), c.shows) << c.what << " at " << c.x << "," << c.y;
  }
  EXPECT_EQ(painted, (std::vector<WindowID>{0x101, 0x202, 0x606}));
  // The question repainted alone has nothing in front of it.
  painted.clear();
  WinRepaintWindow(question);
  EXPECT_EQ(painted, (std::vector<WindowID>{0x202, 0x606}));
  testsupport::UseMemoryBackBuffer(nullptr);
}

TEST_F(GeometryTest, ThePointerNoteIsAWindowInsideAndEndingItDisablesIt) {
  const WinHandle host = Create(80, kWinRootHandle, 100, 100, 200, 100, 1);
  ASSERT_EQ(WinShowPointerNote(host, 5), 0);
  const WinHandle note = WinGetChildWindow(host, 0);
  ASSERT_TRUE(WinIsValidHandle(note));
  u16 x = 0, y = 0;
  WinGetWindowPos(note, &x, &y);
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 110);
  WinEndPointerNote();
  EXPECT_EQ(WinTestWindowStyle(note, kWsEnabled), 0);
  WinEndPointerNote();  // no note: nothing
}

TEST(WindowMasks, BuildCopyAndInvert) {
  const u16 asym[3] = {0xF81F, 0x0001, 0x0002};
  u8 mask[3] = {};
  WinBuildMaskFromPixels(mask, asym, 3, 0);
  EXPECT_EQ(std::vector<u8>(mask, mask + 3), (std::vector<u8>{0, 255, 255}));
  WinBuildMaskFromPixels(mask, asym, 3, 1);
  EXPECT_EQ(std::vector<u8>(mask, mask + 3), (std::vector<u8>{255, 0, 0}));
  WinBuildMaskFromPixels(mask, asym, 3, 2);  // mirrored
  EXPECT_EQ(std::vector<u8>(mask, mask + 3), (std::vector<u8>{255, 255, 0}));
  u8 dest[3] = {1, 2, 3};
  const u8 source[3] = {7, 8, 9};
  const u8 copyMask[3] = {0, 1, 255};
  WinCopyMasked(dest, source, copyMask, 3);
  EXPECT_EQ(std::vector<u8>(dest, dest + 3), (std::vector<u8>{1, 8, 9}));
  u8 invert[3] = {0, 1, 255};
  WinInvertMask(invert, 3);
  EXPECT_EQ(std::vector<u8>(invert, invert + 3), (std::vector<u8>{1, 0, 0}));
}

}  // namespace
