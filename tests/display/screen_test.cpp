// The surfaces as the game sees them, the dirty-rectangle list, the screen update and the cursor.

#include "display/screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/entry.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/memory.h"
#include "display/ddraw.h"
#include "display/draw.h"
#include "platform/display.h"
#include "platform/system.h"
#include "support/process.h"
#include "support/reset.h"

namespace {

constexpr u16 kKey565 = 0xF81F;
constexpr u16 kKey555 = 0x7C1F;

// The display record's flags sit in the u16 at byte 4.
std::array<u8, 10> DisplayRecord(u16 flags) {
  std::array<u8, 10> record{};
  record[4] = static_cast<u8>(flags);
  record[5] = static_cast<u8>(flags >> 8);
  return record;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    setenv("TEEMARK_MEMORY_MB", "64", 1);
    ASSERT_EQ(MemInit(0x880000, 17301504), kErrNone);
  }
  void TearDown() override {
    // The surfaces go first: the one reset forgets them without letting them go. It then lets go
    // what the screen layer holds and hands the memory manager back.
    SysReleaseDirectDraw();
    testsupport::ResetAll();
    unsetenv("TEEMARK_PIXEL_FORMAT");
    unsetenv("TEEMARK_MEMORY_MB");
    MainWindowProc(disp::kMsgActivate, 1, 0);
    std::filesystem::current_path(previous_);
  }

  // The surfaces up in `format` and the first mode chosen, as the game's start does.
  void StartSurfaces(const char* format = "565") {
    StartSurfacesWithoutMode(format);
    const auto record = DisplayRecord(2);
    ScrSetDisplayMode(record.data(), 0);
  }
  void StartSurfacesWithoutMode(const char* format = "565") {
    setenv("TEEMARK_PIXEL_FORMAT", format, 1);
    ASSERT_EQ(SysInitDirectDraw(1, 0), 1u);
  }
  // A table's next case starts as a test does: the fixture's tear-down (the one reset among it)
  // and set-up again, in the same folder, then the surfaces with no mode chosen.
  void Restart(const char* format = "565") {
    TearDown();
    SetUp();
    StartSurfacesWithoutMode(format);
  }

  static u16* Surface(disp::Surface which) {
    u16* pixels = nullptr;
    int pitch = 0;
    EXPECT_TRUE(disp::LockSurface(which, &pixels, &pitch));
    EXPECT_TRUE(disp::UnlockSurface(which));
    return pixels;
  }
  static u16* Back() { return Surface(disp::Surface::kBack); }
  static u16* Front() { return Surface(disp::Surface::kFront); }

  // A back buffer where every pixel differs from its neighbours and from black.
  static void PaintBackPattern() {
    u16* back = Back();
    for (int i = 0; i < 640 * 480; ++i) back[i] = static_cast<u16>(i % 65521 + 1);
  }

  // A cursor of the given pixels (width x height, screen format), installed in slot `id`.
  static void InstallCursor(u16 id, const std::vector<u16>& pixels, u16 width, u16 height, i16 hotX,
                            i16 hotY) {
    MemHandle handle = 0;
    u16* block = nullptr;
    ASSERT_EQ(
        MemAllocateMemory(static_cast<u32>(pixels.size() * 2), &handle, &block, MID_SCREEN, 0), 0);
    std::memcpy(block, pixels.data(), pixels.size() * 2);
    ScrInstallCursor(id, handle, width, height, hotX, hotY);
  }

  // The call ends the program with code 91 and the crash text (error.txt in this folder).
  template <typename F>
  static void ExpectFatal(F call, const std::string& text) {
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          call();
        },
        ::testing::ExitedWithCode(91), "");
    EXPECT_EQ(testsupport::ReadFile("error.txt"), text);
  }

  static std::vector<ScrDirtyRect> DirtyList() {
    std::vector<ScrDirtyRect> list;
    for (u16 i = 0; i < ScrGetDirtyRectCount(); ++i) list.push_back(ScrGetDirtyRect(i));
    return list;
  }

 private:
  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

bool Same(const ScrDirtyRect& a, const ScrDirtyRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// ---- the surfaces as the game sees them --------------------------------------------------------

TEST_F(ScreenTest, PixelFormatWordsFollowTheFrontSurface) {
  struct Case {
    const char* format;
    u32 formatBits;
    u16 key;
    u16 greenBlue;
  };
  for (const Case& c : {Case{"565", 16, kKey565, 0x07FF}, Case{"555", 15, kKey555, 0x03FF}}) {
    StartSurfaces(c.format);
    EXPECT_EQ(SysIsDirectDrawUp(), 1u);
    EXPECT_EQ(SysGetColourBitCount(), 16u);
    EXPECT_EQ(SysGetFormatBits(), c.formatBits) << c.format;
    EXPECT_EQ(ScrGetGreenBits(), c.formatBits);
    EXPECT_EQ(SysGetKeyColour(), c.key);
    EXPECT_EQ(SysGetGreenBlueMask(), c.greenBlue);
    SysReleaseDirectDraw();
  }
}

TEST_F(ScreenTest, LocksWorkWhileTheApplicationIsInactive) {
  StartSurfaces();
  MainWindowProc(disp::kMsgActivate, 0, 0);
  ASSERT_EQ(IsApplicationActive(), 0u);
  ASSERT_EQ(SysLockFrontBuffer(), 1u);
  EXPECT_EQ(SysGetCurrentPixels(), reinterpret_cast<u8*>(Front()));
  SysUnlockFrontBuffer();
  // The back buffer's lock moves the pointer: nothing draws into the front by mistake.
  ASSERT_EQ(SysLockBackBuffer(), 1u);
  EXPECT_EQ(SysGetCurrentPixels(), reinterpret_cast<u8*>(Back()));
  EXPECT_EQ(SysGetSurfacePitch(), 1280u);
  SysUnlockBackBuffer();
  EXPECT_FALSE(disp::IsSurfaceLocked(disp::Surface::kBack));
}

TEST_F(ScreenTest, ReleaseIsHarmlessTwiceAndForgetsThePixelsPointer) {
  StartSurfaces();
  ASSERT_EQ(SysLockBackBuffer(), 1u);
  SysUnlockBackBuffer();
  SysReleaseDirectDraw();
  EXPECT_EQ(SysIsDirectDrawUp(), 0u);
  EXPECT_EQ(SysGetCurrentPixels(), nullptr);
  EXPECT_EQ(SysRestoreSurfaces(), 0u);
  EXPECT_EQ(SysLockBackBuffer(), 0u);
  SysReleaseDirectDraw();
  EXPECT_EQ(SysIsDirectDrawUp(), 0u);
  ASSERT_EQ(SysInitDirectDraw(1, 0), 1u);
  EXPECT_EQ(SysRestoreSurfaces(), 1u);
}

// ---- display mode ------------------------------------------------------------------------------

TEST_F(ScreenTest, DisplayFlagsDecideTheOffscreenCopyRepaintAndOrder) {
  StartSurfacesWithoutMode();
  auto plain = DisplayRecord(2);
  ScrSetDisplayMode(plain.data(), 0);
  EXPECT_EQ(ScrGetRepaintAgain(), 1);
  EXPECT_EQ(ScrGetOffscreenCopy(), 0);
  EXPECT_EQ(ScrGetRgbOrder(), 1);
  EXPECT_EQ(ScrGetBytesPerPixel(), 2);
  EXPECT_EQ(ScrGetPixelKind(), 4);

  Restart();
  auto kept = DisplayRecord(2 | 0x10 | 0x08);
  ScrSetDisplayMode(kept.data(), 0);
  EXPECT_EQ(ScrGetRepaintAgain(), 0);
  const MemHandle copy = ScrGetOffscreenCopy();
  ASSERT_NE(copy, 0);
  EXPECT_EQ(MemGetSizeofMemoryBlock(copy), 640u * 480 * 2);
  EXPECT_EQ(ScrGetRgbOrder(), 0);
  // Choosing again keeps the copy it has instead of taking a second one.
  ScrSetDisplayMode(kept.data(), 0);
  EXPECT_EQ(ScrGetOffscreenCopy(), copy);
}

TEST_F(ScreenTest, EveryColourModeDrawsSixteenBitPixels) {
  for (u16 mode = 0; mode < 8; ++mode) {
    Restart();
    auto record = DisplayRecord(mode);
    ScrSetDisplayMode(record.data(), 0);
    EXPECT_EQ(ScrGetBytesPerPixel(), 2) << mode;
    EXPECT_EQ(ScrGetPixelKind(), 4) << mode;
  }
}

// ---- dirty rectangles --------------------------------------------------------------------------

TEST_F(ScreenTest, FullScreenRectangleReplacesTheWholeList) {
  for (i16 i = 0; i < 40; ++i) ScrAddDirtyRect(static_cast<i16>(i * 3), i, 2, 2);
  ASSERT_EQ(ScrGetDirtyRectCount(), 40);
  ScrAddDirtyRect(0, 0, 640, 480);
  ASSERT_EQ(ScrGetDirtyRectCount(), 1);
  EXPECT_TRUE(Same(ScrGetDirtyRect(0), {0, 0, 640, 480}));
  // Anything on the screen now lies inside it; what reaches past the screen does not.
  ScrAddDirtyRect(100, 100, 50, 50);
  ScrAddDirtyRect(0, 0, 640, 480);
  ScrAddDirtyRect(630, 470, 20, 20);
  const auto list = DirtyList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(Same(list[1], {630, 470, 20, 20}));
}

TEST_F(ScreenTest, RectangleInsideOneListedIsNotAdded) {
  struct Case {
    ScrDirtyRect rect;
    bool added;
  };
  const Case cases[] = {
      {{10, 10, 100, 50}, true},   // the first
      {{10, 10, 100, 50}, false},  // equal
      {{20, 20, 10, 10}, false},   // inside
      {{10, 10, 101, 50}, true},   // one column wider
      {{9, 10, 10, 10}, true},     // one column to the left
      {{10, 10, 100, 51}, true},   // one row taller
      {{50, 20, 60, 40}, false},   // inside the wider one
  };
  u16 expected = 0;
  for (const Case& c : cases) {
    ScrAddDirtyRect(c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    expected = static_cast<u16>(expected + (c.added ? 1 : 0));
    EXPECT_EQ(ScrGetDirtyRectCount(), expected)
        << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height;
  }
}

TEST_F(ScreenTest, FiveHundredRectanglesFitAndTheNextIsFatal) {
  for (int i = 0; i < 500; ++i)
    ScrAddDirtyRect(static_cast<i16>(i % 640), static_cast<i16>(i / 640), 1, 1);
  EXPECT_EQ(ScrGetDirtyRectCount(), 500);
  // A rectangle inside one listed costs nothing, even with the list full.
  ScrAddDirtyRect(3, 0, 1, 1);
  EXPECT_EQ(ScrGetDirtyRectCount(), 500);
  ExpectFatal([] { ScrAddDirtyRect(0, 100, 1, 1); }, "Too many dirty rectangles !\n");
  // Neither does the whole screen: it replaces the full list.
  ScrAddDirtyRect(0, 0, 640, 480);
  EXPECT_EQ(ScrGetDirtyRectCount(), 1);
  // An update empties the list.
  for (int i = 1; i < 500; ++i) ScrAddDirtyRect(static_cast<i16>(i), 479, 1, 1);
  StartSurfaces();
  ScrUpdateScreen();
  EXPECT_EQ(ScrGetDirtyRectCount(), 0);
}

// ---- the update --------------------------------------------------------------------------------

TEST_F(ScreenTest, UpdateCopiesOnlyTheDirtyRectanglesClippedToTheScreen) {
  StartSurfaces();
  PaintBackPattern();
  struct Area {
    int x, y, width, height;
  };
  // Partly off each edge, wholly off, empty and negative: only the visible parts are copied.
  const Area listed[] = {{-5, -5, 10, 10}, {635, 0, 10, 3},  {100, 478, 4, 9}, {700, 10, 5, 5},
                         {10, -20, 5, 5},  {200, 200, 0, 5}, {300, 300, -4, 4}};
  for (const Area& a : listed) {
    ScrAddDirtyRect(static_cast<i16>(a.x), static_cast<i16>(a.y), static_cast<i16>(a.width),
                    static_cast<i16>(a.height));
  }
  ScrUpdateScreen();
  EXPECT_EQ(ScrGetDirtyRectCount(), 0);
  const Area visible[] = {{0, 0, 5, 5}, {635, 0, 5, 3}, {100, 478, 4, 2}};
  const u16* back = Back();
  const u16* front = Front();
  int copied = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool inside = false;
      for (const Area& a : visible) {
        inside = inside || (x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height);
      }
      ASSERT_EQ(front[y * 640 + x], inside ? back[y * 640 + x] : 0) << x << "," << y;
      copied += inside;
    }
  }
  EXPECT_EQ(copied, 25 + 15 + 8);
}

TEST_F(ScreenTest, UpdateAnswersTheTimeAndClearsWriteToDisplay) {
  StartSurfaces();
  const u32 at = ScrUpdateScreen();
  EXPECT_EQ(ScrGetLastUpdateTime(), at);
  ScrClearWriteToDisplay(1);
  EXPECT_EQ(ScrGetWriteToDisplay(), 0);
  ExpectFatal([] { ScrToggleWriteToDisplay(); }, "Surprisingly in ScrToggleWriteToDisplay");
}

// ---- the cursor --------------------------------------------------------------------------------

struct CursorCase {
  const char* format;
  u16 key;
  u16 otherKey;  // the other format's key colour: an ordinary colour here
};

class CursorTest : public ScreenTest, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorTest, CursorIsDrawnOverTheSceneOnTheFrontOnlyAndClipped) {
  const CursorCase& c = GetParam();
  StartSurfaces(c.format);
  PaintBackPattern();
  std::vector<u16> before(Back(), Back() + 640 * 480);
  // 3 x 2: a transparent pixel in each row.
  const std::vector<u16> picture = {0x1111, c.key, 0x2222, c.otherKey, 0x3333, c.key};
  InstallCursor(0, picture, 3, 2, 1, 1);
  ScrShowCursor();
  ScrSetCursorPosition(0, 0);  // top-left corner at (-1, -1): one column and row off screen
  const ScrCursorInfo info = ScrGetCursorInfo(0);
  EXPECT_EQ(info.x, -1);
  EXPECT_EQ(info.y, -1);

  ScrAddDirtyRect(0, 0, 640, 480);
  ScrUpdateScreen();
  const u16* front = Front();
  // Only the picture's second row, columns 1 and 2, is on screen: (0,0) and (1,0).
  EXPECT_EQ(front[0], 0x3333) << c.format;
  EXPECT_EQ(front[1], before[1]) << "transparent";
  EXPECT_EQ(front[2], before[2]);
  EXPECT_EQ(front[640], before[640]);
  // The back buffer holds the scene again, and the cursor's area waits for the next update.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Back()));
  const auto list = DirtyList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(Same(list[0], {0, 0, 2, 1}));

  // Moved into the open: both rows show, the key pixels let the scene through.
  ScrSetCursorPosition(101, 51);
  ScrUpdateScreen();
  EXPECT_EQ(front[0], before[0]) << "the old place is repaired";
  EXPECT_EQ(front[50 * 640 + 100], 0x1111);
  EXPECT_EQ(front[50 * 640 + 101], before[50 * 640 + 101]);
  EXPECT_EQ(front[50 * 640 + 102], 0x2222);
  EXPECT_EQ(front[51 * 640 + 100], c.otherKey);
  EXPECT_EQ(front[51 * 640 + 101], 0x3333);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Back()));

  // Hidden: the next update shows the scene where it was.
  ScrHideCursor();
  ScrUpdateScreen();
  EXPECT_EQ(front[50 * 640 + 100], before[50 * 640 + 100]);
  EXPECT_EQ(ScrGetDirtyRectCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, CursorTest,
                         ::testing::Values(CursorCase{"565", kKey565, kKey555},
                                           CursorCase{"555", kKey555, kKey565}),
                         [](const auto& info) {
                           return std::string("Format") + info.param.format;
                         });

TEST_F(ScreenTest, ChangingTheCursorKeepsTheHotSpot) {
  StartSurfaces();
  InstallCursor(0, std::vector<u16>(32 * 32, kKey565), 32, 32, 5, 1);
  InstallCursor(2, std::vector<u16>(32 * 32, kKey565), 32, 32, 30, 1);
  ScrMoveCursorHotSpot(15, 11);  // cursor 0's top-left at (10, 10)
  ASSERT_EQ(ScrGetCursorInfo(0).x, 10);
  ASSERT_EQ(ScrGetCursorInfo(0).y, 10);
  ScrSetCursor(2);
  EXPECT_EQ(ScrGetCursor(), 2);
  EXPECT_EQ(ScrGetCursorInfo(2).x, -15);
  EXPECT_EQ(ScrGetCursorInfo(2).y, 10);
  i16 x = 0;
  i16 y = 0;
  ScrGetCursorHotSpot(&x, &y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 11);
  // An empty slot may be chosen (nothing is drawn); an id beyond the table is ignored.
  ScrSetCursor(6);
  EXPECT_EQ(ScrGetCursor(), 6);
  ScrShowCursor();
  ScrAddDirtyRect(0, 0, 640, 480);
  ScrUpdateScreen();
  ScrSetCursor(9);
  EXPECT_EQ(ScrGetCursor(), 6);
}

TEST_F(ScreenTest, CursorDrawnOnceLeavesTheBackBufferClean) {
  StartSurfaces();
  PaintBackPattern();
  std::vector<u16> before(Back(), Back() + 640 * 480);
  InstallCursor(0, {0x1234, 0x5678, kKey565, 0x9ABC}, 2, 2, 0, 0);
  ScrShowCursor();
  ScrSetCursorPosition(300, 200);
  EXPECT_EQ(ScrDrawCursorOnce(10, 20), 0);
  const u16* front = Front();
  EXPECT_EQ(front[20 * 640 + 10], 0x1234);
  EXPECT_EQ(front[21 * 640 + 10], before[21 * 640 + 10]);
  EXPECT_EQ(front[21 * 640 + 11], 0x9ABC);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Back()));
  EXPECT_EQ(ScrGetCursorInfo(0).x, 10);
  EXPECT_EQ(ScrGetCursorInfo(0).y, 20);
  // The drawn flag is clear now: the shown cursor is not drawn by updates.
  ScrAddDirtyRect(0, 0, 640, 480);
  ScrUpdateScreen();
  EXPECT_EQ(front[20 * 640 + 10], before[20 * 640 + 10]);
}

// A button along the screen's foot is pointed at over its whole height: the arrow's point
// reaches the last row and column, and the arrow drawn there is cut at the screen's edge. The
// demo data's arrow is 16 x 24 with its point at (5, 1): at the corner (639, 479) its top-left
// is (634, 478), so only its first two rows and six columns are on the screen.
TEST_F(ScreenTest, TheArrowsPointReachesTheScreensLastRowAndColumn) {
  StartSurfaces();
  PaintBackPattern();
  std::vector<u16> before(Back(), Back() + 640 * 480);
  InstallCursor(0, std::vector<u16>(16 * 24, 0x1234), 16, 24, 5, 1);
  ScrSetCursor(0);
  PtrSetClipRect(0, 0, 639, 479);
  PtrSetPosition(639, 479);
  u16 buttons = 0;
  u16 x = 0;
  u16 y = 0;
  PtrReadPointer(&buttons, &x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  const std::vector<u16> frontBefore(Front(), Front() + 640 * 480);
  ScrShowCursor();
  EXPECT_EQ(ScrDrawCursorOnce(static_cast<i16>(x), static_cast<i16>(y)), 0);
  const u16* front = Front();
  EXPECT_EQ(front[478 * 640 + 634], 0x1234);
  EXPECT_EQ(front[479 * 640 + 639], 0x1234);
  EXPECT_EQ(front[477 * 640 + 639], frontBefore[477 * 640 + 639]);
  EXPECT_EQ(front[479 * 640 + 633], frontBefore[479 * 640 + 633]);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), Back()));
}

TEST_F(ScreenTest, StartUpLoadsTheCursorsAndCloseGivesEverythingBack) {
  // The data files come from the demo tree, under the name data path 0 gives.
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA", "DATA");
  StartSurfacesWithoutMode();
  ScrCloseScreen();  // not started: nothing to do
  const u32 used = MemGetUsage(nullptr);
  ASSERT_EQ(ScrInitScreen(), 0);
  EXPECT_EQ(ScrIsScreenStarted(), 1);
  EXPECT_EQ(ScrGetRgbOrder(), 1);
  struct Expected {
    u16 id;
    i16 hotX, hotY;
  };
  for (const Expected& e : {Expected{0, 5, 1}, Expected{1, 1, 1}, Expected{2, 30, 1},
                            Expected{3, 20, 12}, Expected{4, 12, 12}, Expected{8, 5, 1}}) {
    const ScrCursorInfo info = ScrGetCursorInfo(e.id);
    EXPECT_EQ(info.loaded, 1) << e.id;
    EXPECT_EQ(info.hotX, e.hotX) << e.id;
    EXPECT_EQ(info.hotY, e.hotY) << e.id;
    EXPECT_GT(info.width, 0) << e.id;
  }
  for (u16 id : {5, 6, 7}) EXPECT_EQ(ScrGetCursorInfo(id).loaded, 0) << id;
  // The logo went through an update: nothing waits.
  EXPECT_EQ(ScrGetDirtyRectCount(), 0);

  ScrCloseScreen();
  EXPECT_EQ(ScrIsScreenStarted(), 0);
  EXPECT_EQ(ScrGetCursorInfo(0).loaded, 0);
  EXPECT_EQ(MemGetUsage(nullptr), used);
}

TEST_F(ScreenTest, StatusTextGoesStraightToTheFrontAndIntoTheBackBufferWhenRepaintingTwice) {
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA", "DATA");
  StartSurfacesWithoutMode();
  ASSERT_EQ(ScrInitScreen(), 0);
  ASSERT_EQ(ScrGetRepaintAgain(), 1);
  // Colour 1 (the box) red, colour 18 (the text) white; entries are blue, green, red.
  const auto palette = ScrGetPaletteTable(0);
  const u8 red[3] = {0, 0, 255};
  const u8 white[3] = {255, 255, 255};
  std::copy(red, red + 3, palette.begin() + 3 * 1);
  std::copy(white, white + 3, palette.begin() + 3 * 18);
  ScrUpdateScreen();
  const u16 dirtyBefore = ScrGetDirtyRectCount();

  ScrShowStatusText("ESCAPE KEY PRESSED !!", 0, 63);
  EXPECT_EQ(ScrGetWriteToDisplay(), 0);
  const u16* front = Front();
  const u16* back = Back();
  EXPECT_EQ(front[63 * 640 + 0], 0xF800);
  EXPECT_EQ(back[63 * 640 + 0], 0xF800);
  int inked = 0;
  for (int y = 64; y < 80; ++y) {
    for (int x = 1; x < 200; ++x) inked += front[y * 640 + x] != 0xF800 && front[y * 640 + x] != 0;
  }
  EXPECT_GT(inked, 20) << "the text's pixels";
  // Only the drawing into the back buffer waits for the next update.
  EXPECT_GT(ScrGetDirtyRectCount(), dirtyBefore);
  ScrCloseScreen();
}

}  // namespace
