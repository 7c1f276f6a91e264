/*
 * Runs a scrolling list out of three window classes: the list itself, its scroll bar, and a fixed
 * set of row windows that are reused for whichever rows are in view. Data word 0 of the list names
 * the header and data word 1 a table of packed rows; a row window holds no row number, but works
 * it out as the scroll bar's value plus its own place among the row windows. Adding or removing
 * rows rewrites the table and sends the list a message that resets the scroll range, while the row
 * windows take up new texts and places at the next refresh command. Messages for a row pass
 * through the header's row procedure, if there is one, and the default row procedure writes the
 * enabled and selected bits back into the table.
 */
#include "window/listview.h"

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "display/font.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/winlooks.h"
#include "window/slider.h"
#include "window/winloop.h"
#include "window/wingeom.h"

namespace {

constexpr u16 kListClass = 28;
constexpr u16 kScrollClass = 29;
constexpr u16 kRowClass = 30;
// Row windows are created 19 high, so a pitch of 20 leaves a gap of 1 between neighbours.
constexpr u16 kRowPitch = 20;
// With this bit in a row's textFlags, its text goes to WinSetWindowText as it is; without it, text
// is the handle of a memory block holding the characters, which the list frees when it drops or
// overwrites the row.
constexpr u16 kTextIsId = 0x1000;

MemHandle HeaderBlock(WinHandle list) { return GadGetCheckedRecord(list, 0, MID_LISTVIEW); }
ListViewHeader LoadHeader(WinHandle list) {
  return GadLoadRecord<ListViewHeader>(HeaderBlock(list));
}
// Replaces the whole header, so a caller must load, change and store without a StoreRows in
// between: that writes a new row count, which an older copy would undo.
void StoreHeader(WinHandle list, const ListViewHeader& header) {
  GadStoreRecord(HeaderBlock(list), header);
}

// The row table, read whole: rows are few and every change rewrites it.
std::vector<ListViewRow> LoadRows(WinHandle list) {
  // Reading the header first also checks that the window is a list view before its table in word 1
  // is touched.
  const ListViewHeader header = LoadHeader(list);
  const MemHandle table = WinGetDataWord(list, 1);
  std::vector<ListViewRow> rows;
  if (table == 0) return rows;
  const u32 room = MemGetSizeofMemoryBlock(table) / kListViewRowSize;
  const u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  // The smaller of the two counts keeps the decoding inside the block even if the header names
  // more rows than the table has room for.
  const u32 count = std::min<u32>(header.rowCount, room);
  rows.reserve(count);
  for (u32 i = 0; i < count; ++i) rows.push_back(GadDecodeListRow(data + i * kListViewRowSize));
  return rows;
}

// Writes the rows back into a table of exactly their room (at least one row) and the count
// into the header; a failed allocation is fatal.
void StoreRows(WinHandle list, const std::vector<ListViewRow>& rows, u32 roomRows) {
  MemHandle table = WinGetDataWord(list, 1);
  // Room for one row is kept even in an empty list; GadListViewAddItem relies on it to write row 0
  // while the count stays 0.
  const u32 size = kListViewRowSize * std::max<u32>(roomRows, 1);
  ErrorCode code = kErrNone;
  if (table == 0) {
    code = MemAllocateMemory(size, &table, static_cast<void**>(nullptr), MID_WIN, 0);
  } else if (MemGetSizeofMemoryBlock(table) != size) {
    code = MemReAllocateMemory(&table, size);
  }
  if (code != kErrNone) {
    ErrFatalError(code);
    return;
  }
  // The allocation calls are given the handle's address and may change it, so it is stored again
  // before the table is used.
  WinSetDataWord(list, 1, table);
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  // Nothing of the old contents is needed, since the caller passes the full set of rows; clearing
  // makes spare room beyond them read as zero bytes.
  std::memset(data, 0, size);
  for (size_t i = 0; i < rows.size() && i < std::max<u32>(roomRows, 1); ++i) {
    GadEncodeListRow(rows[i], data + i * kListViewRowSize);
  }
  ListViewHeader header = LoadHeader(list);
  header.rowCount = static_cast<u16>(rows.size());
  StoreHeader(list, header);
}

// Writes one row in place and leaves the count alone. The limit is the table's room, not the row
// count, so row 0 of an empty list can be written; an index beyond the room is ignored.
void StoreRow(WinHandle list, u16 index, const ListViewRow& row) {
  const MemHandle table = WinGetDataWord(list, 1);
  if (table == 0 || MemGetSizeofMemoryBlock(table) < (index + 1u) * kListViewRowSize) return;
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  GadEncodeListRow(row, data + index * kListViewRowSize);
}

// Returns a copy of the child handles, so that callers can send messages while walking it even if
// the window system's own list changes meanwhile.
std::vector<WinHandle> Children(WinHandle hwnd) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  std::vector<WinHandle> children;
  for (u16 i = 0; i < count; ++i) {
    if (slots[i] != 0 && WinIsValidHandle(slots[i])) children.push_back(slots[i]);
  }
  return children;
}

WinHandle ScrollBarOf(WinHandle list) {
  for (const WinHandle child : Children(list)) {
    if (WinGetWindowClass(child) == kScrollClass) return child;
  }
  return 0;
}

// The row windows in creation order: every child but the scroll bar.
std::vector<WinHandle> RowWindowsOf(WinHandle list) {
  std::vector<WinHandle> rows;
  for (const WinHandle child : Children(list)) {
    if (WinGetWindowClass(child) != kScrollClass) rows.push_back(child);
  }
  return rows;
}

// The first row shown: the scroll bar's value.
u16 FirstShown(WinHandle list) {
  // A list without a scroll bar, as during its creation, counts as standing at row 0.
  const WinHandle scroll = ScrollBarOf(list);
  return scroll == 0 ? 0 : static_cast<u16>(GadGetSliderValue(scroll));
}

// The row a row window shows: the first row shown + the window's place among the row windows.
// 0xFFFF for a window that is not one of the list's rows.
u32 RowOfWindow(WinHandle rowWindow, WinHandle* list) {
  *list = WinGetParent(rowWindow);
  // The value for "no row" is 0xFFFFFFFF, above every 16-bit row count, so the callers' test of
  // the index against the count turns it away without a special case. With the bar at 5, the third
  // row window (i = 2) gives row 7.
  if (*list == 0) return 0xFFFFFFFF;
  const std::vector<WinHandle> rows = RowWindowsOf(*list);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == rowWindow) return FirstShown(*list) + static_cast<u32>(i);
  }
  return 0xFFFFFFFF;
}

void SetRowText(WinHandle window, const ListViewRow& row) {
  if ((row.textFlags & kTextIsId) != 0) {
    WinSetWindowText(window, row.text, row.textFlags);
    return;
  }
  const char* text = "";
  if (row.text != 0) MemGetPointerFromID(row.text, &text);
  WinSetWindowString(window, text != nullptr ? text : "", row.textFlags);
}

// Makes every row window match the table, starting with row `first`. The row procedures find their
// row from the scroll bar instead, so `first` should equal the bar's value; otherwise the enable
// and select messages sent here would change the state of other rows.
void RefreshRows(WinHandle list, u16 first) {
  const ListViewHeader header = LoadHeader(list);
  const std::vector<ListViewRow> rows = LoadRows(list);
  const std::vector<WinHandle> windows = RowWindowsOf(list);
  const u16 listY = WinGetRecord(list).y;
  // The spacing byte packs two values: the upper 3 bits are the rows in a group less one, the
  // lower 5 the extra gap between groups. For example 0x44 gives groups of 3 rows with a gap of 4,
  // and 0 means no grouping.
  const u16 groupSize = static_cast<u16>((header.spacing >> 5) + 1);
  const u16 extra = header.spacing & 31;
  const bool grouped = header.spacing != 0;
  u32 added = 0;
  for (size_t i = 0; i < windows.size(); ++i) {
    const WinHandle window = windows[i];
    const u32 index = first + static_cast<u32>(i);
    if (index >= rows.size()) {
      WinSendMessage(window, kWmHide, 0, 0);
      WinSendMessage(window, kWmDisable, 0, 0);
      continue;
    }
    WinSendMessage(window, kWmShow, 0, 0);
    // Group borders follow the row number, not the window, so gaps scroll along with the rows; the
    // top window never gets one. With groups of 3 and a gap of 4, a list shown from row 0 has its
    // fourth window at 64 below the list's top; shown from row 1, its third window is at 44.
    if (grouped && i != 0 && index % groupSize == 0) added += extra;
    WindowRecord& record = WinGetRecord(window);
    record.y = static_cast<u16>(listY + i * kRowPitch + added);
    const ListViewRow& row = rows[index];
    SetRowText(window, row);
    WinSetWindowFont(window, header.rowFont);
    if ((row.state & kGadRowEnabled) != 0) {
      // Enabling sets the normal colours whatever the selection, so the select message has to come
      // second or a selected row would lose its colour.
      WinSendMessage(window, kWmEnable, 0, 0);
      WinSendMessage(window, (row.state & kGadRowSelected) != 0 ? kWmSelect : kWmDeselect, 0, 0);
    } else {
      WinSendMessage(window, kWmDisable, 0, 0);
    }
  }
}

void UpdateScrollRange(WinHandle list) {
  const WinHandle scroll = ScrollBarOf(list);
  if (scroll == 0) return;
  const ListViewHeader header = LoadHeader(list);
  // Signed: fewer rows than windows means no scrolling at all, not a huge range.
  const i32 range = static_cast<i32>(header.rowCount) + 1 - static_cast<i32>(header.visibleRows);
  if (range < 2) {
    // The first row shown goes back to 0 with the bar, so that a shrunk list is not left
    // scrolled past its end.
    GadSetSliderSteps(scroll, 1, 0);
    WinSendMessage(scroll, kWmHide, 0, 0);
    WinSendMessage(scroll, kWmDisable, 0, 0);
    return;
  }
  // 65535 rows with a visible count of 0 would give 65536, which does not fit the 16-bit step
  // count.
  const u16 count = static_cast<u16>(std::min<i32>(range, 0xFFFF));
  GadSetSliderSteps(scroll, count, static_cast<u16>(count - 1));
  u16 steps = 0;
  MemHandle table = 0;
  GadGetSliderSteps(scroll, &steps, &table);
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  // The values run backwards: with 7 steps, entry 0 holds 6 and entry 6 holds 0, so the last
  // entry, whose index was passed to GadSetSliderSteps, stands for the top of the list. They are
  // copied bytewise because a block is only sure to start on an even address.
  for (u16 i = 0; i < steps; ++i) {
    const u32 value = static_cast<u32>(steps - 1 - i);
    std::memcpy(data + 4u * i, &value, sizeof value);
  }
  GadUpdateSliderThumb(scroll);
  WinSendMessage(scroll, kWmShow, 0, 0);
  WinSendMessage(scroll, kWmEnable, 0, 0);
}

void SetColours(WinHandle window, const ListViewRow& row, u8 first, u8 second) {
  WinSetTextColours(window, row.colours[first], row.colours[second]);
}

}  // namespace

// Packs a row without padding, low bytes first: key at 0, textFlags at 4, text at 6, state at 8,
// colours from 9. GadDecodeListRow must be changed together with it, and so must whoever builds
// the blocks given to GadListViewAddItem, which have the same layout.
void GadEncodeListRow(const ListViewRow& row, u8* out) {
  out[0] = static_cast<u8>(row.key);
  out[1] = static_cast<u8>(row.key >> 8);
  out[2] = static_cast<u8>(row.key >> 16);
  out[3] = static_cast<u8>(row.key >> 24);
  out[4] = static_cast<u8>(row.textFlags);
  out[5] = static_cast<u8>(row.textFlags >> 8);
  out[6] = static_cast<u8>(row.text);
  out[7] = static_cast<u8>(row.text >> 8);
  out[8] = row.state;
  std::memcpy(out + 9, row.colours.data(), row.colours.size());
}

ListViewRow GadDecodeListRow(const u8* in) {
  ListViewRow row;
  row.key = static_cast<u32>(in[0]) | static_cast<u32>(in[1]) << 8 |
            static_cast<u32>(in[2]) << 16 | static_cast<u32>(in[3]) << 24;
  row.textFlags = static_cast<u16>(in[4] | in[5] << 8);
  row.text = static_cast<u16>(in[6] | in[7] << 8);
  row.state = in[8];
  std::memcpy(row.colours.data(), in + 9, row.colours.size());
  return row;
}

// Creates the list, then its scroll bar, then the row windows, which stay hidden until a refresh
// finds rows for them. *hwnd is set once the list window exists, so after a later error the caller
// still has the handle of the partly built list; nothing is destroyed here.
ErrorCode GadCreateListView(WindowID wid, WinHandle* hwnd, WinHandle parent, u16 left, u16 top,
                            u16 right, u16 bottom, const ListViewHeader* header, u16 rowWindows,
                            u16 maxChildren) {
  WinHandle list = 0;
  const u16 height = static_cast<u16>(bottom - top + 2);
  if (const ErrorCode code = WinCreateWindow(&list, wid, kListClass, kWsEnabled, left, top,
                                             static_cast<u16>(right - left), height, parent,
                                             maxChildren);
      code != kErrNone) {
    return code;
  }
  *hwnd = list;
  ListViewHeader copy = *header;
  // No table exists yet, so a count in the caller's header must not be taken over. StoreHeader in
  // turn needs the record that the list's kWmCreate allocates.
  copy.rowCount = 0;
  StoreHeader(list, copy);
  WinHandle scroll = 0;
  if (const ErrorCode code =
          WinCreateWindow(&scroll, WinGetUniqueWindowID(), kScrollClass, kWsHidden,
                          static_cast<u16>(right - 17), top, 17, height, list, 0);
      code != kErrNone) {
    return code;
  }
  GadDefineSliderBar(scroll,
                     static_cast<u16>(kGadSliderVertical |
                                      (header->visibleRows == 1 ? kGadSliderNoThumb : 0)),
                     2, 1);
  ScrSetFont(kFontFutBcn10);
  for (u16 i = 0; i < rowWindows; ++i) {
    WinHandle row = 0;
    const u16 y = static_cast<u16>(top + i * kRowPitch);
    // Rows end at right - 20 and the bar begins at right - 17, which leaves 3 between them.
    if (const ErrorCode code = WinCreateWindow(&row, WinGetUniqueWindowID(), kRowClass, kWsHidden,
                                               left, y, static_cast<u16>(right - left - 20), 19,
                                               list, 0);
        code != kErrNone) {
      return code;
    }
  }
  return kErrNone;
}

i16 GadListViewProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate:
      GadAllocateRecord(hwnd, 0, sizeof(ListViewHeader), MID_LISTVIEW);
      return 1;
    case kWmListRowsAdded:
    case kWmListRowsRemoved:
      UpdateScrollRange(hwnd);
      return 0;
    case kWmCommand:
      switch (wParam) {
        case kGadListRefresh:
          RefreshRows(hwnd, FirstShown(hwnd));
          return 0;
        case kGadListRefreshFrom:
          RefreshRows(hwnd, static_cast<u16>(lParam));
          return 0;
        // Goes through GadListViewUpdateItem, so the selection also works for a row scrolled out
        // of view.
        case kGadListSelectKey:
          GadListViewUpdateItem(WinGetWindowIDFromWinHandle(hwnd), lParam, kWmSelect, 0, 0);
          return 0;
        case kGadListGroupSize: {
          ListViewHeader header = LoadHeader(hwnd);
          // lParam is the group size, 1 to 8, stored less one above the 5 gap bits, which are
          // kept: size 3 with a gap of 4 gives 2 * 32 + 4 = 68. Larger sizes wrap, so 9 acts as 1.
          // The windows move at the next refresh.
          header.spacing = static_cast<u8>((header.spacing & 31) | ((lParam - 1) & 7) << 5);
          StoreHeader(hwnd, header);
          return 0;
        }
        default:
          return 0;
      }
    case kWmDestroy: {
      ListViewRow unused;
      // The rows go first, while the header, table and scroll bar can still be used; this frees
      // their raw texts. For kGadListAllRows the row argument is not written.
      GadListViewRemoveItem(WinGetWindowIDFromWinHandle(hwnd), &unused, kGadListAllRows);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 GadListViewScrollProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand && wParam >= kGadSliderStepDown && wParam <= kGadSliderDragEnd) {
    // The slider must handle the command first, because the refresh below uses the value it leaves
    // behind.
    GadSliderBarProc(hwnd, msg, wParam, lParam);
    const WinHandle list = WinGetParent(hwnd);
    WinSendMessage(list, kWmCommand, kGadListRefreshFrom, GadGetSliderValue(hwnd));
    WinRepaintAll();
    return 0;
  }
  return GadSliderBarProc(hwnd, msg, wParam, lParam);
}

// Finds the row behind a row window and passes the message with the row's key to the header's row
// procedure. Creation and destruction, and windows that show no row, go straight to the default
// procedure.
i16 GadListViewRowWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCreate || msg == kWmDestroy) return GadListViewRowProc(hwnd, msg, wParam, lParam);
  WinHandle list = 0;
  const u32 index = RowOfWindow(hwnd, &list);
  if (list == 0 || WinGetWindowClass(list) != kListClass) {
    return GadListViewRowProc(hwnd, msg, wParam, lParam);
  }
  const ListViewHeader header = LoadHeader(list);
  if (index >= header.rowCount) return GadListViewRowProc(hwnd, msg, wParam, lParam);
  const std::vector<ListViewRow> rows = LoadRows(list);
  if (index >= rows.size()) return GadListViewRowProc(hwnd, msg, wParam, lParam);
  const u32 key = rows[index].key;
  // A click becomes a select command to the list, which comes back here as kWmSelect through
  // GadListViewUpdateItem. The row procedure therefore learns of a click as a selection. Since the
  // command carries only the key, rows sharing a key would all select the first of them.
  if (msg == kWmLeftUp) {
    WinSendMessage(list, kWmCommand, kGadListSelectKey, key);
    return 0;
  }
  if (header.rowProc == nullptr) return GadListViewRowProc(hwnd, msg, wParam, lParam);
  return header.rowProc(key, hwnd, msg, wParam, lParam);
}

i16 GadListViewRowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // GadListViewUpdateItem calls the row procedure with this value for a row out of view; if that
  // procedure passes the message on to here, there is no window to act on.
  if (hwnd == kGadNoRowWindow) return 0;
  if (msg == kWmCreate || msg == kWmDestroy || msg == kWmHide) {
    return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
  WinHandle list = 0;
  const u32 index = RowOfWindow(hwnd, &list);
  const bool listed = list != 0 && WinGetWindowClass(list) == kListClass;
  std::vector<ListViewRow> rows;
  if (listed) rows = LoadRows(list);
  // Only a row within the count has state to keep; a window past the last row just paints.
  const bool within = listed && index < rows.size();
  ListViewRow row = within ? rows[index] : ListViewRow{};
  switch (msg) {
    case kWmEnable: {
      const i16 result = WinTextWindowProc(hwnd, msg, wParam, lParam);
      if (within) {
        row.state |= kGadRowEnabled;
        StoreRow(list, static_cast<u16>(index), row);
      }
      SetColours(hwnd, row, kGadRowColourNormal, kGadRowColourNormalSecond);
      return result;
    }
    case kWmDisable: {
      const i16 result = WinTextWindowProc(hwnd, msg, wParam, lParam);
      if (within) {
        row.state &= static_cast<u8>(~kGadRowEnabled);
        StoreRow(list, static_cast<u16>(index), row);
        SetColours(hwnd, row, kGadRowColourDisabled, kGadRowColourDisabledSecond);
      }
      WinResetPointerWindow();
      return result;
    }
    case kWmPointerEnter:
      // The pointer colour is put on the window alone and not recorded in the row, so leaving can
      // restore the right colour from the stored selected bit.
      WinSetTextColour(hwnd, row.colours[kGadRowColourPointer]);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmPointerLeave:
      if (within) {
        WinSetTextColour(hwnd, row.colours[(row.state & kGadRowSelected) != 0
                                               ? kGadRowColourSelected
                                               : kGadRowColourNormal]);
      }
      WinRepaintWindow(hwnd);
      return 0;
    // Selects this row only; other selected rows keep their bit until they are sent kWmDeselect.
    case kWmSelect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      if (within) {
        row.state |= kGadRowSelected;
        StoreRow(list, static_cast<u16>(index), row);
      }
      WinSetTextColour(hwnd, row.colours[kGadRowColourSelected]);
      return 0;
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      if (within) {
        row.state &= static_cast<u8>(~kGadRowSelected);
        StoreRow(list, static_cast<u16>(index), row);
        WinSetTextColour(hwnd, row.colours[kGadRowColourNormal]);
      }
      return 0;
    case kWmHover:
    case kWmLeftUp:
      return 0;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Mode 0 overwrites row 0, mode 1 inserts before the row whose key is kGadListInsertPoint, or at
// the end if there is none, and other modes append. The item block is freed here, while a raw text
// named in it now belongs to the list. A missing or too small block adds a default row.
void GadListViewAddItem(WindowID listId, MemHandle item, u16 mode) {
  const WinHandle list = WinGetWinHandleFromWindowID(listId);
  std::vector<ListViewRow> rows = LoadRows(list);
  ListViewRow row;
  const u8* data = nullptr;
  if (item != 0 && MemGetSizeofMemoryBlock(item) >= kListViewRowSize) {
    MemGetPointerFromID(item, &data);
    row = GadDecodeListRow(data);
  }
  const u32 room = static_cast<u32>(rows.size()) + 1;
  if (mode == 0) {
    if (rows.empty()) {
      // Row 0 is written into the room the table always has, and the count stays 0.
      StoreRows(list, rows, room);
      StoreRow(list, 0, row);
    } else {
      // The row written over is the list's: its raw text goes with it.
      if ((rows[0].textFlags & kTextIsId) == 0 && rows[0].text != 0) MemFreeMemory(&rows[0].text);
      rows[0] = row;
      StoreRows(list, rows, room);
    }
  } else {
    size_t at = rows.size();
    // The marker row moves down and stays behind the new one, so repeated additions keep their
    // order: A, marker becomes A, B, marker and then A, B, C, marker.
    if (mode == 1) {
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].key == kGadListInsertPoint) {
          at = i;
          break;
        }
      }
    }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), row);
    StoreRows(list, rows, room);
  }
  WinSendMessage(list, kWmListRowsAdded, 0, 0);
  MemFreeMemory(&item);
}

// Removes the first row with the key, or all rows for kGadListAllRows. A single row is handed out
// with its raw text still allocated, so the caller takes that over; when all go, the texts are
// freed. An unknown key changes nothing and sends no message.
ErrorCode GadListViewRemoveItem(WindowID listId, ListViewRow* out, u32 key) {
  const WinHandle list = WinGetWinHandleFromWindowID(listId);
  std::vector<ListViewRow> rows = LoadRows(list);
  if (key == kGadListAllRows) {
    for (ListViewRow& row : rows) {
      if ((row.textFlags & kTextIsId) == 0 && row.text != 0) MemFreeMemory(&row.text);
    }
    rows.clear();
  } else {
    size_t at = rows.size();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].key == key) {
        at = i;
        break;
      }
    }
    if (at == rows.size()) return kErrListViewItem;
    if (out != nullptr) *out = rows[at];
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
  }
  StoreRows(list, rows, static_cast<u32>(rows.size()));
  WinSendMessage(list, kWmListRowsRemoved, 0, 0);
  return kErrNone;
}

u16 GadListViewHasItem(WindowID listId, u32 key) {
  const WinHandle list = WinGetWinHandleFromWindowID(listId);
  for (const ListViewRow& row : LoadRows(list)) {
    if (row.key == key) return 1;
  }
  return 0;
}

// Delivers a message to the row with the key, whether or not a window shows it. An unknown key is
// not an error here, unlike in GadListViewRemoveItem.
ErrorCode GadListViewUpdateItem(WindowID listId, u32 key, WindowMessage msg, u16 wParam,
                                u32 lParam) {
  const WinHandle list = WinGetWinHandleFromWindowID(listId);
  const std::vector<ListViewRow> rows = LoadRows(list);
  size_t index = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].key == key) {
      index = i;
      break;
    }
  }
  if (index == rows.size()) return kErrNone;
  const ListViewHeader header = LoadHeader(list);
  const u32 first = FirstShown(list);
  const std::vector<WinHandle> windows = RowWindowsOf(list);
  // The number of row windows is chosen apart from visibleRows at creation, so both limits are
  // tested. With first 5 and 4 visible, rows 5 to 8 qualify and row 7 is window 2.
  if (index >= first && index < first + header.visibleRows && index - first < windows.size()) {
    GadListViewRowWindowProc(windows[index - first], msg, wParam, lParam);
    return kErrNone;
  }
  ListViewRow row = rows[index];
  // These bit changes mirror those in GadListViewRowProc and must stay in step with it;
  // RefreshRows later turns the stored bits into messages when the row scrolls into view.
  switch (msg) {
    case kWmEnable:
      row.state |= kGadRowEnabled;
      break;
    case kWmDisable:
      row.state &= static_cast<u8>(~kGadRowEnabled);
      break;
    case kWmSelect:
      row.state |= kGadRowSelected;
      break;
    case kWmDeselect:
      row.state &= static_cast<u8>(~kGadRowSelected);
      break;
    default:
      break;
  }
  StoreRow(list, static_cast<u16>(index), row);
  // Called after the store, so a row procedure that reads the row back finds its new state.
  if (header.rowProc != nullptr) header.rowProc(key, kGadNoRowWindow, msg, wParam, lParam);
  return kErrNone;
}

u16 GadListViewGetRowCount(WinHandle hwnd) { return LoadHeader(hwnd).rowCount; }

// Returns a copy, or a default row past the end. A raw text handle in the copy still belongs to
// the list, so the caller must not free it.
ListViewRow GadListViewGetRow(WinHandle hwnd, u16 index) {
  const std::vector<ListViewRow> rows = LoadRows(hwnd);
  return index < rows.size() ? rows[index] : ListViewRow{};
}

u16 GadListViewGetFirstShown(WinHandle hwnd) { return FirstShown(hwnd); }

WinHandle GadListViewGetScrollBar(WinHandle hwnd) { return ScrollBarOf(hwnd); }
