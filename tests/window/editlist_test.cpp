// Edit boxes and list views through their messages; GadLoadTextFile and the start-up pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "platform/system.h"
#include "window/editbox.h"
#include "window/gadgetfixture.h"
#include "window/listview.h"
#include "window/wingeom.h"
#include "window/winlooks.h"

namespace {

using gadgettest::GadgetTest;

std::string TextOf(WinHandle hwnd) {
  u32 length = 0;
  WinGetWindowTextLength(hwnd, &length);
  std::string text(length + 1, '\0');
  WinGetWindowText(hwnd, text.data());
  return text.c_str();
}

// ---- edit boxes ---------------------------------------------------------------------------------

class EditBoxTest : public GadgetTest {
 protected:
  // A box of 200 x 20 at (60, 60) inside a parent of the given width at (50, 50); its text
  // tight at the left (flags 0x800), its third colour 99.
  WinHandle Box(const std::string& text, u16 parentWidth = 400) {
    const WinHandle parent = Make(wintest::kRecordingClass, 50, 50, parentWidth, 100,
                                  kWinRootHandle, 1);
    const WinHandle box = Make(24, 60, 60, 200, 20, parent);
    EXPECT_EQ(WinSetWindowString(box, text.c_str(), kTxfTight), 0);
    WinSetTextThirdColour(box, 99);
    WinSetTextColour(box, 40);
    return box;
  }
  static void Keys(WinHandle box, const std::vector<u16>& keys) {
    for (const u16 key : keys) WinSendMessage(box, kWmChar, key, 0);
  }
  static void Type(WinHandle box, const std::string& text) {
    for (const char c : text) WinSendMessage(box, kWmChar, static_cast<u8>(c), 0);
  }
};

TEST_F(EditBoxTest, AClickBeginsEditingAndEnterKeepsTheText) {
  const WinHandle box = Box("");
  u16 window = 0;
  EXPECT_EQ(GadGetEditState(&window), 0);
  EXPECT_EQ(window, kGadNoEditWindow);
  WinSendMessage(box, kWmLeftUp, box, 0);
  EXPECT_EQ(GadGetEditState(&window), 1);
  EXPECT_EQ(window, box);
  EXPECT_NE(WinGetWindowStyle(box) & kWsSelected, 0u);
  EXPECT_EQ(WinGetTextColour(box), 99);  // the third colour while edited
  Type(box, "Jane");
  EXPECT_EQ(TextOf(box), "Jane");
  Keys(box, {13});
  EXPECT_EQ(GadGetEditState(&window), 0);
  EXPECT_EQ(TextOf(box), "Jane");
  EXPECT_EQ(WinGetTextColour(box), 40);
  EXPECT_EQ(WinGetWindowStyle(box) & kWsSelected, 0u);
}

TEST_F(EditBoxTest, EscapePutsBackTheTextEditingBeganWith) {
  const WinHandle box = Box("Old");
  WinSendMessage(box, kWmLeftUp, box, 0);
  Type(box, "xy");
  EXPECT_EQ(TextOf(box), "Oldxy");
  Keys(box, {27});
  EXPECT_EQ(TextOf(box), "Old");
  EXPECT_EQ(GadGetEditState(nullptr), 0);
}

TEST_F(EditBoxTest, TheCaretAndTheEditingKeys) {
  const WinHandle box = Box("abc");
  WinSendMessage(box, kWmLeftUp, box, 0);
  Keys(box, {203});  // left: from the end (3) to 2
  EXPECT_EQ(GadGetEditCaret(), 2);
  Type(box, "X");
  EXPECT_EQ(TextOf(box), "abXc");
  EXPECT_EQ(GadGetEditCaret(), 3);
  Keys(box, {8});  // backspace removes the X
  EXPECT_EQ(TextOf(box), "abc");
  Keys(box, {211});  // delete removes the c at the caret
  EXPECT_EQ(TextOf(box), "ab");
  Keys(box, {205, 205});  // right stops at the end
  EXPECT_EQ(GadGetEditCaret(), 2);
  Keys(box, {199, 207, 210, '[', '`'});  // pass the filter and change nothing
  EXPECT_EQ(TextOf(box), "ab");
  Keys(box, {203, 203, 203, 8});  // at 0 backspace does nothing
  EXPECT_EQ(TextOf(box), "ab");
  EXPECT_EQ(GadGetEditCaret(), 0);
}

TEST_F(EditBoxTest, TextsStopAt78CharactersAndAtTheParentsWidth) {
  // 1-pixel characters: only the length limit counts.
  LoadFont(1, 1);
  ScrSetFont(1);
  const WinHandle full = Box(std::string(78, 'a'));
  WinSendMessage(full, kWmLeftUp, full, 0);
  Type(full, "b");
  EXPECT_EQ(TextOf(full), std::string(78, 'a'));
  Keys(full, {13});
  const WinHandle room = Box(std::string(77, 'a'));
  WinSendMessage(room, kWmLeftUp, room, 0);
  Type(room, "b");
  EXPECT_EQ(TextOf(room), std::string(77, 'a') + "b");
  Keys(room, {13});

  // 10-pixel characters in a parent 100 wide: 9 fit (90 + 5 < 100), a 10th (105) is dropped and
  // the caret stays.
  ScrSetFont(0);
  const WinHandle narrow = Box("", 100);
  WinSendMessage(narrow, kWmLeftUp, narrow, 0);
  Type(narrow, "abcdefghij");
  EXPECT_EQ(TextOf(narrow), "abcdefghi");
  EXPECT_EQ(GadGetEditCaret(), 9);
}

TEST_F(EditBoxTest, CharactersOfABoxNotBeingEditedGoToItsParent) {
  const WinHandle box = Box("abc");
  wintest::g_received.clear();
  Type(box, "q");
  EXPECT_EQ(TextOf(box), "abc");
  ASSERT_FALSE(wintest::g_received.empty());
  EXPECT_EQ(wintest::g_received.back().msg, kWmChar);
  EXPECT_EQ(wintest::g_received.back().wParam, 'q');
}

TEST_F(EditBoxTest, TheCaretIsALineInTheThirdColourAfterTheTextBeforeIt) {
  const WinHandle box = Box("abc");
  WinSendMessage(box, kWmLeftUp, box, 0);
  WinSendMessage(box, kWmPaint, 0, 0);
  // x = 60 + 6 + 3 x 10, from y 61 to 60 + 20 - 3.
  EXPECT_EQ(Pixel(96, 75), Colour(99));
  EXPECT_EQ(Pixel(96, 77), Colour(99));
  EXPECT_NE(Pixel(96, 78), Colour(99));
  EXPECT_NE(Pixel(95, 75), Colour(99));
}

// A typed character sets the box's text with flag 2, but the box keeps the tight margins it was
// made with (0x800: 12 and 2): it stays 200 x 20, and its caret still ends at row 60 + 20 - 3
// inside it, not 20 rows lower as the untight margins would have grown it.
TEST_F(EditBoxTest, TypingKeepsTheBoxItsSizeAndTheCaretInsideIt) {
  const WinHandle box = Box("abc");
  WinSendMessage(box, kWmLeftUp, box, 0);
  Type(box, "d");
  EXPECT_EQ(TextOf(box), "abcd");
  EXPECT_EQ(WinGetRecord(box).w, 200);
  EXPECT_EQ(WinGetRecord(box).h, 20);
  WinSendMessage(box, kWmPaint, 0, 0);
  EXPECT_EQ(Pixel(106, 77), Colour(99));
  EXPECT_NE(Pixel(106, 78), Colour(99));
}

// ---- list views ---------------------------------------------------------------------------------

struct RowCall {
  u32 key;
  WinHandle hwnd;
  WindowMessage msg;
};
std::vector<RowCall> g_rowCalls;
i16 RecordRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmPaint) g_rowCalls.push_back({key, hwnd, msg});
  return GadListViewRowProc(hwnd, msg, wParam, lParam);
}

constexpr WindowID kListId = 5000;

class ListViewTest : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    g_rowCalls.clear();
  }
  WinHandle List(u16 visible = 5, u8 spacing = 0) {
    ListViewHeader header;
    header.visibleRows = visible;
    header.rowProc = &RecordRowProc;
    header.rowFont = 0;
    header.spacing = spacing;
    WinHandle list = 0;
    EXPECT_EQ(GadCreateListView(kListId, &list, kWinRootHandle, 100, 100, 300, 200, &header,
                                visible, static_cast<u16>(visible + 1)),
              0);
    return list;
  }
  // A row with a raw text "row <key>", enabled.
  static void Add(u32 key, u16 mode = 2, u8 state = kGadRowEnabled) {
    ListViewRow row;
    row.key = key;
    const std::string text = "row " + std::to_string(key);
    char* raw = nullptr;
    EXPECT_EQ(MemAllocateMemory(static_cast<u32>(text.size() + 1), &row.text, &raw, MID_WIN, 0),
              0);
    std::memcpy(raw, text.c_str(), text.size() + 1);
    row.state = state;
    row.colours = {10, 11, 12, 13, 14, 15};
    MemHandle item = 0;
    u8* data = nullptr;
    EXPECT_EQ(MemAllocateMemory(kListViewRowSize, &item, &data, MID_WIN, 0), 0);
    GadEncodeListRow(row, data);
    GadListViewAddItem(kListId, item, mode);
  }
  static std::vector<WinHandle> RowWindows(WinHandle list) {
    u16 count = 0;
    const u16* slots = WinGetChildSlots(list, &count);
    std::vector<WinHandle> rows;
    for (u16 i = 0; i < count; ++i) {
      if (slots[i] != 0 && WinGetWindowClass(slots[i]) == 30) rows.push_back(slots[i]);
    }
    return rows;
  }
  static std::vector<u32> Keys(WinHandle list) {
    std::vector<u32> keys;
    for (u16 i = 0; i < GadListViewGetRowCount(list); ++i) {
      keys.push_back(GadListViewGetRow(list, i).key);
    }
    return keys;
  }
};

TEST_F(ListViewTest, CreationLaysOutTheScrollBarAndTheRowWindows) {
  const WinHandle list = List();
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(list, &x, &y, &w, &h);
  EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(100, 100, 200, 102));
  WinGetWindowRect(GadListViewGetScrollBar(list), &x, &y, &w, &h);
  EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(283, 100, 17, 102));
  const std::vector<WinHandle> rows = RowWindows(list);
  ASSERT_EQ(rows.size(), 5u);
  WinGetWindowRect(rows[2], &x, &y, &w, &h);
  EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(100, 140, 180, 19));
}

TEST_F(ListViewTest, ThreeRowsInFiveWindowsHideTwoAndNeedNoScrollBar) {
  const WinHandle list = List();
  for (u32 key = 1; key <= 3; ++key) Add(key);
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
  const std::vector<WinHandle> rows = RowWindows(list);
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WinIsWindowVisible(rows[i]), i < 3 ? 1 : 0);
    EXPECT_EQ((WinGetWindowStyle(rows[i]) & kWsEnabled) != 0, i < 3);
  }
  EXPECT_EQ(TextOf(rows[1]), "row 2");
  EXPECT_FALSE(WinIsWindowVisible(GadListViewGetScrollBar(list)));
  EXPECT_EQ(GadListViewGetFirstShown(list), 0);
}

TEST_F(ListViewTest, TwelveRowsScrollThroughAHighToLowTable) {
  const WinHandle list = List();
  for (u32 key = 1; key <= 12; ++key) Add(key);
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
  const WinHandle scroll = GadListViewGetScrollBar(list);
  EXPECT_TRUE(WinIsWindowVisible(scroll));
  // 12 + 1 - 5 = 8 positions holding 7 down to 0; the bar starts at the top (position 7).
  u16 count = 0;
  MemHandle table = 0;
  GadGetSliderSteps(scroll, &count, &table);
  ASSERT_EQ(count, 8);
  std::vector<u32> values(8);
  const u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  std::memcpy(values.data(), data, 32);
  EXPECT_EQ(values, (std::vector<u32>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(GadGetSliderPosition(scroll), 7);
  EXPECT_EQ(GadListViewGetFirstShown(list), 0);
  // The lower arrow (decreasing) scrolls down a row.
  WinSendMessage(scroll, kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(GadListViewGetFirstShown(list), 1);
  EXPECT_EQ(TextOf(RowWindows(list)[0]), "row 2");
  // Removing rows until they fit hides the bar and shows the list from its first row again.
  ListViewRow out;
  for (u32 key = 4; key <= 12; ++key) {
    ASSERT_EQ(GadListViewRemoveItem(kListId, &out, key), 0);
    MemFreeMemory(&out.text);
  }
  EXPECT_FALSE(WinIsWindowVisible(scroll));
  EXPECT_EQ(GadListViewGetFirstShown(list), 0);
}

TEST_F(ListViewTest, AddModesAndRemovingByKey) {
  const WinHandle list = List();
  Add(1);
  Add(2, 1);  // no insertion point: appended
  EXPECT_EQ(Keys(list), (std::vector<u32>{1, 2}));
  Add(kGadListInsertPoint);
  Add(3, 1);  // before the insertion point
  EXPECT_EQ(Keys(list), (std::vector<u32>{1, 2, 3, kGadListInsertPoint}));
  Add(9, 0);  // over row 0, the count unchanged
  EXPECT_EQ(Keys(list), (std::vector<u32>{9, 2, 3, kGadListInsertPoint}));
  EXPECT_EQ(GadListViewHasItem(kListId, 3), 1);
  EXPECT_EQ(GadListViewHasItem(kListId, 1), 0);

  ListViewRow out;
  EXPECT_EQ(GadListViewRemoveItem(kListId, &out, 77), kErrListViewItem);
  EXPECT_EQ(Keys(list), (std::vector<u32>{9, 2, 3, kGadListInsertPoint}));
  ASSERT_EQ(GadListViewRemoveItem(kListId, &out, 3), 0);
  EXPECT_EQ(out.key, 3u);
  const char* text = nullptr;
  MemGetPointerFromID(out.text, &text);
  EXPECT_STREQ(text, "row 3");  // the caller's now
  MemFreeMemory(&out.text);
  EXPECT_EQ(Keys(list), (std::vector<u32>{9, 2, kGadListInsertPoint}));
}

TEST_F(ListViewTest, RowsGoWithTheListAndTheirTextsWithThem) {
  // Row 0's raw text in mode 0 is the caller's to keep apart; appended rows are the list's.
  const u32 before = MemGetUsage(nullptr);
  WinHandle list = List();
  for (u32 key = 1; key <= 7; ++key) Add(key);
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
  WinDestroyWindow(&list);
  EXPECT_EQ(MemGetUsage(nullptr), before);
}

TEST_F(ListViewTest, RowsTakeTheirStatesAndColoursThroughTheRowProcedure) {
  const WinHandle list = List();
  Add(1);
  Add(2, 2, 0);  // disabled
  for (u32 key = 3; key <= 8; ++key) Add(key);
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
  const std::vector<WinHandle> rows = RowWindows(list);
  EXPECT_EQ(WinGetTextColour(rows[0]), 12);  // normal
  EXPECT_EQ(WinGetTextColour(rows[1]), 14);  // disabled
  // A click on a row selects it through the list (command 21) and the row procedure.
  g_rowCalls.clear();
  WinSendMessage(rows[0], kWmLeftUp, rows[0], 0);
  EXPECT_EQ(GadListViewGetRow(list, 0).state & kGadRowSelected, kGadRowSelected);
  EXPECT_EQ(WinGetTextColour(rows[0]), 10);  // selected
  ASSERT_FALSE(g_rowCalls.empty());
  EXPECT_EQ(g_rowCalls.back().key, 1u);
  EXPECT_EQ(g_rowCalls.back().msg, kWmSelect);
  // The pointer over a row takes the pointer colour; leaving gives back selected or normal.
  WinSendMessage(rows[2], kWmPointerEnter, 0, 0);
  EXPECT_EQ(WinGetTextColour(rows[2]), 11);
  WinSendMessage(rows[2], kWmPointerLeave, 0, 0);
  EXPECT_EQ(WinGetTextColour(rows[2]), 12);
  // A row out of view changes its state directly; the row procedure hears of it with 32767.
  g_rowCalls.clear();
  GadListViewUpdateItem(kListId, 8, kWmSelect, 0, 0);
  EXPECT_EQ(GadListViewGetRow(list, 7).state & kGadRowSelected, kGadRowSelected);
  ASSERT_EQ(g_rowCalls.size(), 1u);
  EXPECT_EQ(g_rowCalls[0].hwnd, kGadNoRowWindow);
  GadListViewUpdateItem(kListId, 8, kWmDisable, 0, 0);
  EXPECT_EQ(GadListViewGetRow(list, 7).state & kGadRowEnabled, 0);
  // An unknown key changes nothing.
  EXPECT_EQ(GadListViewUpdateItem(kListId, 99, kWmSelect, 0, 0), 0);
}

TEST_F(ListViewTest, GroupsOfRowsAreSpacedApart) {
  // Spacing 4 pixels, groups of 2 (command 27 with 2): rows 2 and 4 start new groups.
  const WinHandle list = List(5, 4);
  WinSendMessage(list, kWmCommand, kGadListGroupSize, 2);
  for (u32 key = 1; key <= 5; ++key) Add(key);
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
  std::vector<u16> ys;
  for (const WinHandle row : RowWindows(list)) ys.push_back(WinGetRecord(row).y);
  EXPECT_EQ(ys, (std::vector<u16>{100, 120, 144, 164, 188}));
}

// ---- text files and pictures --------------------------------------------------------------------

TEST_F(GadgetTest, LoadTextFileSetsTheWholeFileAsTheText) {
  testsupport::WriteFile((data_ / "NOTE.TXT").string(), "Two\nlines");
  const WinHandle label = Make(4, 10, 10, 0, 0);
  EXPECT_EQ(GadLoadTextFile(label, 0, "NOTE.TXT"), 0);
  EXPECT_EQ(TextOf(label), "Two\nlines");
  EXPECT_EXIT(GadLoadTextFile(label, 0, "NONE.TXT"), ::testing::ExitedWithCode(91), "");
  EXPECT_NE(testsupport::ReadFile("error.txt")
                .find("Problem with using " + (data_ / "NONE.TXT").string()),
            std::string::npos);
}

TEST_F(GadgetTest, AMissingOrDamagedGadgetPictureEndsTheStartUpNamingIt) {
  GadShutdown();
  const std::string radio = (data_ / "RADB0031.EGB").string();
  std::filesystem::remove(radio);
  EXPECT_EXIT(GadInitialise(), ::testing::ExitedWithCode(kErrOpenFileNamed), "");
  EXPECT_NE(testsupport::ReadFile("error.txt").find("RADB0031.EGB"), std::string::npos);
  ASSERT_TRUE(MkWriteGadgetPictures(data_.string()));
  // An arrow strip cut inside its frames.
  const std::string arrow = (data_ / "SLBA0012.EGB").string();
  std::filesystem::resize_file(arrow, 200);
  EXPECT_EXIT(GadInitialise(), ::testing::ExitedWithCode(kErrIncompatibleFile), "");
  EXPECT_NE(testsupport::ReadFile("error.txt").find("SLBA0012.EGB"), std::string::npos);
  ASSERT_TRUE(MkWriteGadgetPictures(data_.string()));
  // A track piece that is not a picture at all.
  testsupport::WriteFile((data_ / "SLBARRW2.TGA").string(), "garbage");
  EXPECT_EXIT(GadInitialise(), ::testing::ExitedWithCode(kErrIncompatibleFile), "");
  EXPECT_NE(testsupport::ReadFile("error.txt").find("SLBARRW2.TGA"), std::string::npos);
}

TEST_F(GadgetTest, WaitForObjectReturnsOnceTheObjectIsSignalled) {
  GadWaitForObject(nullptr);  // at once
  os::Event* event = os::OpenEvent("gadget wait test", true);
  os::ResetEvent(event);
  const long start = os::ClockMs();
  ASSERT_TRUE(os::StartThread(
      [](void* arg) {
        os::Sleep(80);
        os::SetEvent(static_cast<os::Event*>(arg));
      },
      event));
  GadWaitForObject(event);
  EXPECT_GE(os::ClockMs() - start, 70);
  EXPECT_TRUE(os::WaitEvent(event, 0));
}

}  // namespace
