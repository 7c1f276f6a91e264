// The controls the link-book panels share: the edit and delete toggles with the new-entry
// button, the entry list (a frame, a list of three rows of cells and a vertical slider whose
// value is the first entry shown), the entry editor on GAMECRT.TGA, and its fields.
//
// The panels (the direct link's partners, the lobby servers, the DirectPlay sessions) each list
// one kind of the link book. The toggles set the book's one edit mode (net/linkbook.h): 0
// select, 1 edit (a click on a row opens the editor), 2 delete (a click asks to confirm); a
// pressed toggle is released by a second click or by the other toggle. The editor is modal over
// the set-up screen: the screen's controls are saved and disabled before it is built and given
// back when it goes.
//
// A field takes its text on Enter or when the text passes the room of its record field; the
// text is then cut to that room, so that what the field shows is what is stored.
#pragma once

#include <span>
#include <string>

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kLbkEditToggle = 2820;
inline constexpr WindowID kLbkNewButton = 2822;
inline constexpr WindowID kLbkDeleteToggle = 2824;
inline constexpr u16 kLbkEditToggleClass = 294, kLbkDeleteToggleClass = 295;
inline constexpr u16 kLbkRows = 3;

// A bevelled rectangle (GadSetRectInfo (16, colour, second)) of a class whose procedure ends in
// the rectangle's.
ErrorCode LbkMakeRect(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h, u16 slots,
                      u8 colour, i16 second, WinHandle* made = nullptr);
// A rectangle that a panel enables and disables (class 292): the rest is the rectangle's.
i16 LbkListRowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Registers the two toggles' classes (294, 295).
void LbkRegisterToggleClasses();
// The toggles and the new-entry button (of `newClass`) at x, y: in a column (each 22 below the
// one before) or in a row (each 76 right of it). The first window error.
ErrorCode LbkCreateEditButtons(WinHandle parent, u16 x, u16 y, bool column, u16 newClass);
// Button 1 (edit) or 2 (delete): switches its mode off when it is on (0 returned), else the
// other toggle is released and the mode set (1 returned); 0 releases both (1 returned).
u16 LbkToggleEditMode(u16 button);
i16 LbkEditButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 LbkNewButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// The default entry's index after an entry was inserted (change 0) or deleted (change 1) at
// `index`, `remaining` entries of the kind being left afterwards: an entry at or before the
// default moves it with it; deleting the default when it is the first leaves the new first entry
// the default; none left, none is default (-1).
i32 LbkShiftedDefault(i32 current, u16 index, u16 change, u16 remaining);

// ---- the entry list --------------------------------------------------------------------------------

struct LbkListShape {
  u16 frameClass;       // 20, or a panel's own rectangle class
  WindowID frame;       // 0: a unique id
  u16 x, y;             // the frame's corner; the list lies 4 inside it
  WindowID firstRow;
  u16 rowClass;
  WindowID slider;
  u16 sliderClass;
  u16 sliderX;
  u16 frameColour;      // GadSetRectInfo (16, colour, 46)
};
// The frame (441 x 65), the list (414 x 57) with three rows (414 x 18, 19 apart; hidden until
// filled) and the slider (57 high, shown with more than three entries) for `count` entries.
ErrorCode LbkMakeEntryList(WinHandle parent, const LbkListShape& shape, u16 count);
// The slider set for `count` entries with `first` the first entry shown (kept within the last
// page); shown and enabled with more than three entries, else hidden and disabled.
ErrorCode LbkSetListPosition(WindowID slider, u16 first, u16 count);
// The first entry shown (the slider's value; 0 without a slider).
u16 LbkFirstShown(WindowID slider);
// A row's cells (text windows, font 6, colours 48/6, 18 high) side by side from the row's x.
ErrorCode LbkMakeRowCells(WinHandle row, std::span<const u16> widths);
void LbkSetRowCell(WinHandle row, u16 cell, const char* text);
// A row shown with its cells' texts, or hidden and disabled (null texts).
void LbkShowRow(WindowID row, std::span<const char* const> texts);
// The rows' shared handling of every message but a left click: create makes the cells of the
// given widths; pointer enter, leave, press and release recolour the first cell; commands are
// swallowed; the rest is the default's. True when the message was handled (answered in *result).
bool LbkRowMessage(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, std::span<const u16> widths,
                   i16* result);
// A click that chooses a row: a row not chosen yet (and enabled) is marked through its list, the
// others released; the edit mode goes back to select. True when the row was newly chosen.
bool LbkChooseRow(WinHandle row);
// The slider's shared handling: the arrows refill when the position changed, the track and the
// drag always. Calls `refill` then repaints.
i16 LbkListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, void (*refill)());

// The new-entry button's look (text colour 47 under the pointer, else 32) and its push: true when
// it was clicked, the pointer window reset and the edit mode off.
bool LbkNewButtonClicked(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, i16* result);
// What a click on a row of entry `index` of `kind` asks by the edit mode: in edit mode a fixed
// entry answers with text 553 (kNone) else kEdit; in delete mode a fixed entry answers with text
// 495, any other with the delete question (two buttons of `confirmClass`; kNone); else kSelect.
enum class LbkRowAction : u8 { kSelect, kEdit, kNone };
LbkRowAction LbkRowClick(u16 kind, u16 index, u16 confirmClass);
// A button of the delete question: the screen's controls come back (closing the question) and
// the edit mode goes off; true when it was the confirming one.
bool LbkDeleteConfirmed(WinHandle hwnd);

// ---- the entry editor ----------------------------------------------------------------------------

struct LbkEditorField {
  TextID label;
  WindowID wid;
  u16 classId;
  std::string text;
};
struct LbkEditorShape {
  WindowID editor;
  TextID heading;
  u16 labelW, fieldX, fieldW;
  WindowID ok;
  u16 okClass;
  WindowID cancel;
  u16 cancelClass;
  bool okShown;
};
// Saves and disables the set-up screen's controls, builds the editor over the screen and
// enables it. The first window error.
ErrorCode LbkOpenEditor(const LbkEditorShape& shape, std::span<const LbkEditorField> fields, MemHandle* saved);
// Takes the editor away and gives the screen's controls back.
void LbkCloseEditor(WindowID editor, MemHandle* saved);
// Shows and enables OK, or hides and disables it.
void LbkShowOk(WindowID ok, bool shown);
// A field's key: the edit box takes it; true with the text in *text when the field takes its text
// (Enter, or the text grew past `room`: it is then cut to `room` and editing ends).
bool LbkFieldKey(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, u32 room, std::string* text,
                 i16* result);
// The text a window holds.
std::string LbkWindowText(WinHandle hwnd);
