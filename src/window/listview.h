// List views: a scrolling list of text rows, each with a key, an enabled and a selected state.
//
// A list (class 28) holds a vertical slider as its scroll bar (class 29) and a fixed number of
// row windows (class 30) one under the other, 20 pixels apart. The rows live in the list's row
// table; row window i shows row (first row shown + i), where the first row shown is the scroll
// bar's value. The scroll bar's value table runs from high to low, so that its top position
// shows the first row. When every row fits in the windows the scroll bar is hidden.
//
// The screen owning the list gives it a row procedure, which gets every message of a row window
// with the row's key first; it handles what it wants and passes the rest to GadListViewRowProc,
// which keeps the row's state and colours. Rows are added and removed by key.
//
// The list's data: word 0 a header block (MID_LISTVIEW) copied from the creator; word 1 the row
// table (rows of 15 bytes, room for at least one).
#pragma once

#include <array>

#include "core/types.h"
#include "window/window.h"

// The messages a list gets after rows were added (288) or removed (289).
inline constexpr WindowMessage kWmListRowsAdded = 288;
inline constexpr WindowMessage kWmListRowsRemoved = 289;

// List command codes (wParam of command 273).
enum : u16 {
  kGadListRefresh = 3,        // refresh the rows from the scroll bar's value
  kGadListRefreshFrom = 19,   // refresh the rows from lParam
  kGadListSelectKey = 21,     // select the row whose key is lParam
  kGadListGroupSize = 27,     // group size := lParam
};

// Keys with a meaning of their own.
inline constexpr u32 kGadListInsertPoint = 0x7fff7ffc;  // mode 1 inserts before this row
inline constexpr u32 kGadListAllRows = 0x7fff7fff;      // GadListViewRemoveItem: every row
// The window a row procedure is handed for a row that is not in view.
inline constexpr WinHandle kGadNoRowWindow = 32767;

// A screen's row procedure: the row's key, then the row window's message.
using ListRowProc = i16 (*)(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

struct ListViewHeader {
  u16 visibleRows = 0;  // the row windows; 1: the scroll bar has no thumb
  ListRowProc rowProc = nullptr;
  u16 rowCount = 0;
  u8 rowFont = 0;
  u8 spacing = 0;  // bits 0-4 extra pixels between groups of rows, bits 5-7 the group size - 1
};

// Row state bits and the colour slots of a row.
enum : u8 {
  kGadRowEnabled = 1,
  kGadRowSelected = 2,
};
enum : u8 {
  kGadRowColourSelected,
  kGadRowColourPointer,
  kGadRowColourNormal,
  kGadRowColourNormalSecond,
  kGadRowColourDisabled,
  kGadRowColourDisabledSecond,
};

struct ListViewRow {
  u32 key = 0;
  u16 textFlags = 0;  // 0x1000: text is a TextID, else the MemHandle of a raw string
  u16 text = 0;
  u8 state = 0;
  std::array<u8, 6> colours{};
};
inline constexpr u32 kListViewRowSize = 15;
void GadEncodeListRow(const ListViewRow& row, u8* out);
ListViewRow GadDecodeListRow(const u8* in);

// Creates the list, its scroll bar and `rowWindows` row windows (see the header comment); the
// first failing code is returned.
ErrorCode GadCreateListView(WindowID wid, WinHandle* hwnd, WinHandle parent, u16 left, u16 top,
                            u16 right, u16 bottom, const ListViewHeader* header, u16 rowWindows,
                            u16 maxChildren);

i16 GadListViewProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GadListViewScrollProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GadListViewRowWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// The default handling of a row window's messages, called by the screens' row procedures.
i16 GadListViewRowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// Adds the row held in `item` (a 15-byte block, freed here). Mode 0 writes it over row 0, mode 1
// inserts it before the first row keyed kGadListInsertPoint (or at the end), mode 2 appends.
void GadListViewAddItem(WindowID list, MemHandle item, u16 mode);
// Removes the first row with the key, copying it to *row (its raw text is then the caller's);
// kGadListAllRows removes every row, freeing their raw texts. 88 when no row has the key.
ErrorCode GadListViewRemoveItem(WindowID list, ListViewRow* row, u32 key);
u16 GadListViewHasItem(WindowID list, u32 key);
// Sends the message to the row's window when the row is in view; otherwise changes the row's
// state directly (6, 24, 80, 92) and tells the row procedure with window 32767.
ErrorCode GadListViewUpdateItem(WindowID list, u32 key, WindowMessage msg, u16 wParam,
                                u32 lParam);

// For tests and screens: the row count, a row, and the first row shown.
u16 GadListViewGetRowCount(WinHandle hwnd);
ListViewRow GadListViewGetRow(WinHandle hwnd, u16 index);
u16 GadListViewGetFirstShown(WinHandle hwnd);
WinHandle GadListViewGetScrollBar(WinHandle hwnd);
