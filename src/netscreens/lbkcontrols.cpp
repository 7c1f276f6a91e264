// The link-book panels' shared controls; see lbkcontrols.h.
#include "netscreens/lbkcontrols.h"

#include <algorithm>
#include <cstdio>

#include "core/errors.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/linkbook.h"
#include "netscreens/lobby.h"
#include "netscreens/netcontrols.h"
#include "netscreens/netsetup.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"

namespace {

constexpr u16 kTextClass = 4, kListClass = 22, kPictureClass = 2, kKeyEnter = 13;
// Toggles of 72 by 21 stand 76 apart in a row and 22 apart in a column, so neighbours keep a gap
// of 4 or 1. A change of size must go with the steps in LbkCreateEditButtons.
constexpr u16 kToggleW = 72, kToggleH = 21;
constexpr u16 kSliderThickness = 17;

// A toggle's look: its frame and the caption inside it.
void ToggleLook(WinHandle hwnd, u8 frame, u8 middle, u8 ink, u8 paper) {
  GadSetRectInfo(hwnd, 16, frame, middle);
  // The caption is the toggle's first child, made after the toggle itself, so a message that comes
  // before it exists recolours the frame alone. In the calls below the paper equals the frame
  // colour, which lets the caption blend into the frame.
  if (const WinHandle caption = WinGetChildWindow(hwnd, 0); caption != 0 && WinIsValidHandle(caption)) {
    WinSetTextColours(caption, ink, paper);
  }
}

// Both toggles share this procedure, and `button` (1 edit, 2 delete) says which one is meant. A
// click doesn't change the look directly: LbkToggleEditMode sends select or deselect back to the
// toggles, and those cases draw the pressed or released state after the default has handled the
// message.
i16 ToggleProc(u16 button, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmSelect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      ToggleLook(hwnd, 12, 52, 62, 12);
      return 0;
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      ToggleLook(hwnd, 52, 58, 58, 52);
      return 0;
    case kWmPointerEnter:
      // The pointer recolours a released toggle only, so a pressed one keeps its look while its
      // mode is on, wherever the pointer goes.
      if ((WinGetWindowStyle(hwnd) & kWsSelected) == 0) ToggleLook(hwnd, 52, 33, 20, 52);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmPointerLeave:
      if ((WinGetWindowStyle(hwnd) & kWsSelected) == 0) ToggleLook(hwnd, 52, 58, 58, 52);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmLeftUp:
      LbkToggleEditMode(button);
      WinRepaintAll();
      return 0;
    case kWmEnable:
    case kWmDisable:
      // The toggle alone: its caption takes no input, so that a click reaches the toggle.
      return WinDefWindowProc(hwnd, msg, 0, lParam);
    case kWmCommand:
      return 0;
    default:
      return GadRectProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// A `wid` of 0 gets a unique id, for rectangles that nobody looks up by number. *made is written
// only on success, so after an error the caller's handle keeps its old value.
ErrorCode LbkMakeRect(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h, u16 slots,
                      u8 colour, i16 second, WinHandle* made) {
  WinHandle hwnd = 0;
  if (const ErrorCode e = WinCreateWindow(&hwnd, wid != 0 ? wid : WinGetUniqueWindowID(), classId, style, x, y, w, h,
                                          parent, slots);
      e != kErrNone) {
    return e;
  }
  GadSetRectInfo(hwnd, 16, colour, second);
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

i16 LbkListRowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Enable and disable go straight to the default procedure and never reach the rectangle's own.
  if (msg == kWmEnable || msg == kWmDisable) return WinDefWindowProc(hwnd, msg, wParam, lParam);
  return GadRectProc(hwnd, msg, wParam, lParam);
}

i16 LbkEditButtonProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return ToggleProc(1, h, m, w, l); }
i16 LbkNewButtonProc(WinHandle h, WindowMessage m, u16 w, u32 l) { return ToggleProc(2, h, m, w, l); }

// To be called before LbkCreateEditButtons, which makes windows of these two classes.
void LbkRegisterToggleClasses() {
  WinRegisterClass(kLbkEditToggleClass, 2, &LbkEditButtonProc);
  WinRegisterClass(kLbkDeleteToggleClass, 2, &LbkNewButtonProc);
}

// `button` must be 0, 1 or 2, as it indexes the two ids: the toggle's own is wids[button - 1], the
// other's wids[2 - button]. Button 1 thus selects entry 0 and releases entry 1, and button 2 does
// the reverse.
u16 LbkToggleEditMode(u16 button) {
  const WindowID wids[2] = {kLbkEditToggle, kLbkDeleteToggle};
  if (button == 0) {
    for (WindowID wid : wids) NscSend(wid, kWmDeselect);
    LbkSetEditMode(kLbkModeSelect);
    return 1;
  }
  const u16 mode = button == 1 ? kLbkModeEdit : kLbkModeDelete;
  // The book's mode, not the toggle's style, decides whether this is a second click. Code that
  // sets the mode directly therefore also changes what the next click does.
  if (LbkGetEditMode() == mode) {
    LbkSetEditMode(kLbkModeSelect);
    NscSend(wids[button - 1], kWmDeselect);
    return 0;
  }
  NscSend(wids[2 - button], kWmDeselect);
  LbkSetEditMode(mode);
  NscSend(wids[button - 1], kWmSelect);
  return 1;
}

// The controls stand in the order edit, delete, new. From x = 100 a row puts them at 100, 176 and
// 252; from y = 100 a column puts them at 100, 122 and 144. Font 6 is set first because the
// controls are made with kNscKeepFont, and it is still current on return.
ErrorCode LbkCreateEditButtons(WinHandle parent, u16 x, u16 y, bool column, u16 newClass) {
  ScrSetFont(6);
  struct Toggle {
    WindowID wid;
    u16 classId;
    TextID text;
  };
  const Toggle toggles[] = {{kLbkEditToggle, kLbkEditToggleClass, kTxtEditButton},
                            {kLbkDeleteToggle, kLbkDeleteToggleClass, kTxtDeleteButton}};
  u16 at = 0;
  auto place = [&](u16* px, u16* py) {
    *px = column ? x : static_cast<u16>(x + 76 * at);
    *py = column ? static_cast<u16>(y + 22 * at) : y;
    ++at;
  };
  for (const Toggle& t : toggles) {
    u16 tx = 0, ty = 0;
    place(&tx, &ty);
    WinHandle toggle = 0;
    // The colours 52 and 58, with 58 on 52 for the caption, are those of the deselect case in
    // ToggleProc, so a new toggle already looks released.
    if (const ErrorCode e = LbkMakeRect(parent, t.wid, t.classId, kWsEnabled, tx, ty, kToggleW, kToggleH, 1, 52, 58,
                                        &toggle);
        e != kErrNone) {
      return e;
    }
    WinHandle caption = 0;
    // The caption takes the toggle's own x and y: a child's position is given in the same
    // coordinates as its parent's, not relative to it.
    if (const ErrorCode e = NscMakeControl(toggle, {0, kTextClass, NscKind::kText, 0, tx, static_cast<u16>(ty + 2),
                                                    kToggleW, static_cast<u16>(kToggleH - 4), 0, kNscKeepFont, t.text,
                                                    0x1A00, 58, 52},
                                           &caption);
        e != kErrNone) {
      return e;
    }
  }
  u16 nx = 0, ny = 0;
  place(&nx, &ny);
  return NscMakeControl(parent, {kLbkNewButton, newClass, NscKind::kPush, kWsEnabled, nx, ny, 0, 0, 0, kNscKeepFont,
                                 kTxtNewButton, 0x1218, 32, 33});
}

i32 LbkShiftedDefault(i32 current, u16 index, u16 change, u16 remaining) {
  if (remaining == 0) return -1;
  // On insertion a default of -1 becomes 0, so the first entry of an empty kind becomes the
  // default. With default 2, an insertion at 1 gives 3 and one at 3 leaves 2.
  if (change == 0) return current < 0 || index <= current ? current + 1 : current;
  // No default before the deletion, but entries left: the first one becomes the default.
  if (current < 0) return 0;
  // Deleting the default itself moves it to the entry before: default 2 with entry 2 deleted gives
  // 1. At 0 it stays 0 and doesn't fall to -1, which would mean none.
  if (index <= current) return current > 0 ? current - 1 : 0;
  return current;
}

// ---- the entry list --------------------------------------------------------------------------------

ErrorCode LbkMakeEntryList(WinHandle parent, const LbkListShape& s, u16 count) {
  WinHandle frame = 0;
  // The frame has two child slots, one for the list and one for the slider. Its height of 65 is
  // the three row steps of 19 (57) plus the margin of 4 above and below.
  if (const ErrorCode e = LbkMakeRect(parent, s.frame, s.frameClass, kWsEnabled, s.x, s.y, 441, 65, 2,
                                      static_cast<u8>(s.frameColour), 46, &frame);
      e != kErrNone) {
    return e;
  }
  WinHandle list = 0;
  if (const ErrorCode e = WinCreateWindow(&list, WinGetUniqueWindowID(), kListClass, kWsEnabled,
                                          static_cast<u16>(s.x + 4), static_cast<u16>(s.y + 4), 414, 57, frame, kLbkRows);
      e != kErrNone) {
    return e;
  }
  // The rows take consecutive ids from firstRow and are children of the list, not of the frame:
  // LbkChooseRow sends its choice to the row's parent. They start hidden, and LbkShowRow fills and
  // shows them.
  for (u16 i = 0; i < kLbkRows; ++i) {
    WinHandle row = 0;
    if (const ErrorCode e = WinCreateWindow(&row, static_cast<WindowID>(s.firstRow + i), s.rowClass, kWsHidden,
                                            static_cast<u16>(s.x + 4), static_cast<u16>(s.y + 4 + 19 * i), 414, 18,
                                            list, 3);
        e != kErrNone) {
      return e;
    }
  }
  WinHandle slider = 0;
  if (const ErrorCode e = WinCreateWindow(&slider, s.slider, s.sliderClass, kWsHidden, s.sliderX,
                                          static_cast<u16>(s.y + 4), kSliderThickness, 57, frame, 4);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = GadDefineSliderBar(slider, kGadSliderVertical, 1, 0); e != kErrNone) return e;
  // This comes last because LbkSetListPosition finds the slider by its id, so it must already
  // exist and be defined.
  return LbkSetListPosition(s.slider, 0, count);
}

ErrorCode LbkSetListPosition(WindowID slider, u16 first, u16 count) {
  // The steps are set even when the slider is then hidden, because LbkFirstShown reads its value
  // either way. Three entries hide it, four show it.
  if (const ErrorCode e = NscSetListSliderSteps(slider, first, kLbkRows, count); e != kErrNone) return e;
  const bool shown = count > kLbkRows;
  NscSend(slider, shown ? kWmShow : kWmHide);
  NscSend(slider, shown ? kWmEnable : kWmDisable);
  return kErrNone;
}

u16 LbkFirstShown(WindowID slider) {
  const WinHandle hwnd = NscWindow(slider);
  return hwnd != 0 ? static_cast<u16>(GadGetSliderValue(hwnd)) : 0;
}

// Cells take their child index from the order of `widths`, the index LbkSetRowCell uses later.
// Rows from LbkMakeEntryList are 414 wide with three child slots, so the widths should keep within
// both.
ErrorCode LbkMakeRowCells(WinHandle row, std::span<const u16> widths) {
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(row, &x, &y, &w, &h);
  ScrSetFont(6);
  for (const u16 width : widths) {
    WinHandle cell = 0;
    if (const ErrorCode e = NscMakeString(row, 0, kTextClass, 0, x, y, width, 18, "", 0x801, 48, 6, &cell);
        e != kErrNone) {
      return e;
    }
    // The cell is created with an empty text, which would size it to its margins, so the column
    // width is set again.
    WinSetWindowSize(cell, width, 18);
    x = static_cast<u16>(x + width);
  }
  return kErrNone;
}

void LbkSetRowCell(WinHandle row, u16 cell, const char* text) {
  const WinHandle hwnd = WinGetChildWindow(row, cell);
  if (hwnd != 0 && WinIsValidHandle(hwnd)) WinReplaceWindowString(hwnd, text);
}

void LbkShowRow(WindowID wid, std::span<const char* const> texts) {
  const WinHandle row = NscWindow(wid);
  if (row == 0) return;
  // An empty span or a null first text clears the row. Only the first pointer is tested; the
  // others are passed on as they are.
  if (texts.empty() || texts[0] == nullptr) {
    WinSendMessage(row, kWmDisable, 0, 0);
    WinSendMessage(row, kWmHide, 0, 0);
    return;
  }
  ScrSetFont(6);
  // The texts go in before the row is shown, with font 6 current as when the cells were made; font
  // 0 is set again afterwards. Cells beyond the given texts keep their old content.
  for (u16 i = 0; i < texts.size(); ++i) LbkSetRowCell(row, i, texts[i]);
  ScrSetFont(0);
  WinSendMessage(row, kWmEnable, 0, 0);
  WinSendMessage(row, kWmShow, 0, 0);
}

bool LbkRowMessage(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, std::span<const u16> widths,
                   i16* result) {
  *result = 0;
  // A click is left to the caller, with *result already 0, since what it does depends on the panel
  // and the edit mode (LbkRowClick).
  if (msg == kWmLeftUp) return false;
  if (msg == kWmCreate) {
    // This handler has no way to hand an error code back, so a row whose cells can't be made ends
    // in a fatal error.
    if (const ErrorCode e = LbkMakeRowCells(hwnd, widths); e != kErrNone) ErrFatalError(e);
    return true;
  }
  const WinHandle name = WinGetChildWindow(hwnd, 0);
  auto colour = [&](u8 c) {
    if (name != 0 && WinIsValidHandle(name)) WinSetTextColour(name, c);
  };
  const bool selected = (WinGetWindowStyle(hwnd) & kWsSelected) != 0;
  switch (msg) {
    case kWmPointerEnter:
      colour(20);
      WinRepaintWindow(hwnd);
      break;
    case kWmPointerLeave:
      // A chosen row goes back to its chosen colour 35, any other to 48. Without the test, moving
      // the pointer away would make a chosen row look released.
      colour(selected ? 35 : 48);
      WinRepaintWindow(hwnd);
      break;
    case kWmSelect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      colour(35);
      break;
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      colour(48);
      break;
    case kWmCommand:
      break;
    default:
      *result = WinDefWindowProc(hwnd, msg, wParam, lParam);
      break;
  }
  return true;
}

// The style is read before anything is sent, so the answer tells the state before the click. The
// mode goes back to select even when the row was already chosen or is disabled.
bool LbkChooseRow(WinHandle row) {
  const u32 style = WinGetWindowStyle(row);
  const bool chosen = (style & kWsSelected) == 0 && (style & kWsEnabled) != 0;
  if (chosen) WinSendMessage(WinGetParent(row), kWmCommand, kGadRadioSelect, row);
  LbkSetEditMode(kLbkModeSelect);
  return chosen;
}

i16 LbkListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, void (*refill)()) {
  // The slider's procedure runs first: its result tells whether an arrow moved the position, and
  // `refill` then finds the new value through LbkFirstShown.
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg != kWmCommand) return result;
  const bool arrow = wParam == kGadSliderStepDown || wParam == kGadSliderStepUp;
  // This range test relies on the codes from kGadSliderPageDown to kGadSliderDragEnd being
  // consecutive; a code placed between them would refill too.
  const bool always = wParam >= kGadSliderPageDown && wParam <= kGadSliderDragEnd;
  if ((arrow && result != 0) || always) {
    refill();
    WinRepaintAll();
  }
  return result;
}

bool LbkNewButtonClicked(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, i16* result) {
  if (msg == kWmPointerEnter || msg == kWmPointerLeave) {
    WinSetTextColour(hwnd, msg == kWmPointerEnter ? 47 : 32);
    WinRepaintWindow(hwnd);
  }
  *result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  // The push button has handled the message by now, whatever it is. On a click the colour is put
  // back to 32 here, without waiting for the pointer to leave, and both toggles are released.
  if (msg != kWmLeftUp) return false;
  *result = 0;
  WinResetPointerWindow();
  WinSetTextColour(hwnd, 32);
  LbkToggleEditMode(0);
  return true;
}

// Only kEdit and kSelect leave something for the caller to do; with kNone a dialogue has been
// asked for instead. A refused click ends the mode at once, while the delete question keeps it on
// until LbkDeleteConfirmed releases it.
LbkRowAction LbkRowClick(u16 kind, u16 index, u16 confirmClass) {
  const WinHandle screen = NscWindow(kNscSetupScreenId);
  switch (LbkGetEditMode()) {
    case kLbkModeEdit:
      // The fixed entries cannot be changed, as the book's defaults promise.
      if (LbkIsEditable(kind, index) != 0) return LbkRowAction::kEdit;
      WinCreateMessageDialog(screen, 4, WinGetTextFromID(kTxtEntryNotEditable));
      LbkToggleEditMode(0);
      return LbkRowAction::kNone;
    case kLbkModeDelete:
      if (LbkIsUserEntry(kind, index) == 0) {
        LbkToggleEditMode(0);
        WinCreateMessageDialog(screen, 4, WinGetTextFromID(kTxtEntryFixed));
      } else {
        // Both buttons get the same class, so its procedure must tell them apart, which
        // LbkDeleteConfirmed does by comparing handles.
        WinCreateMessageDialog(screen, 1, WinGetTextFromID(kTxtDeleteEntryQuestion), confirmClass, confirmClass);
        NscLogScreen(kWinDialogueId);
      }
      return LbkRowAction::kNone;
    default:
      return LbkRowAction::kSelect;
  }
}

bool LbkDeleteConfirmed(WinHandle hwnd) {
  LbkToggleEditMode(0);
  const WinHandle dialogue = NscWindow(kWinDialogueId);
  // The confirming button is the dialogue's second child. This must be settled before the controls
  // are restored, as that closes the question and the dialogue could no longer be asked.
  const bool confirmed = dialogue != 0 && WinGetChildWindow(dialogue, 1) == hwnd;
  // The screen's controls come back first: what the deletion shows or hides then stands.
  if (const WinHandle screen = NscWindow(kNscSetupScreenId); screen != 0 && WinGetSavedScreen() == screen) {
    WinRestoreChildWindows(screen);
  }
  return confirmed;
}

// ---- the entry editor ----------------------------------------------------------------------------

ErrorCode LbkOpenEditor(const LbkEditorShape& s, std::span<const LbkEditorField> fields, MemHandle* saved) {
  const WinHandle screen = NscWindow(kNscSetupScreenId);
  // Without the set-up screen nothing is built, *saved is left as it was and no error is reported.
  if (screen == 0) return kErrNone;
  // The controls are saved before the editor is built, so that the editor alone takes input.
  WinSaveAndDisableChildWindows(screen, saved);
  WinHandle editor = 0;
  if (const ErrorCode e = WinCreateWindow(&editor, s.editor, kPictureClass, kWsEnabled, 200, 100, 0, 0, screen, 12);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(editor, 0, "GAMECRT.TGA", 0); e != kErrNone) return e;
  if (const ErrorCode e = NscMakeControl(editor, {0, kTextClass, NscKind::kText, 0, 220, 102, 0, 0, 0, 7, s.heading,
                                                  0x1800, 28, 89});
      e != kErrNone) {
    return e;
  }
  ScrSetFont(6);
  WinHandle frame = 0;
  // Each field takes 19, plus 10 for the margins, and two child slots, for label and box. Four
  // fields give 86, so the frame ends at 208, above the buttons at 216; a fifth would end it at
  // 227, across them.
  const u16 frameH = static_cast<u16>(10 + 19 * fields.size());
  if (const ErrorCode e = NscMakeRect(editor, 0, kWsEnabled, 204, 122, 268, frameH, static_cast<u16>(2 * fields.size()),
                                      16, 69, 70, &frame);
      e != kErrNone) {
    return e;
  }
  u16 y = 125;
  for (const LbkEditorField& f : fields) {
    if (const ErrorCode e = NscMakeControl(frame, {0, kTextClass, NscKind::kText, 0, 208, y, s.labelW, 18, 0,
                                                   kNscKeepFont, f.label, 0x1801, 69, 65});
        e != kErrNone) {
      return e;
    }
    WinHandle field = 0;
    if (const ErrorCode e = NscMakeString(frame, f.wid, f.classId, kWsEnabled, s.fieldX, y, s.fieldW, 18,
                                          f.text.c_str(), 0x801, 69, 70, &field);
        e != kErrNone) {
      return e;
    }
    // While typed the text keeps its dark ink: the highlight would not read on the light field.
    WinSetTextThirdColour(field, 69);
    // An empty text would size the field to its margins: it keeps the line's height.
    WinSetWindowSize(field, s.fieldW, 18);
    y = static_cast<u16>(y + 19);
  }
  const NscControl buttons[] = {
      {s.ok, s.okClass, NscKind::kNav, s.okShown ? kWsEnabled : kWsHidden, 240, 216, 0, 0, 0, kNscKeepFont, kTxtNetOk,
       0x1228, 32, 33},
      {s.cancel, s.cancelClass, NscKind::kNav, kWsEnabled, 355, 216, 0, 0, 0, kNscKeepFont, kTxtNetCancel, 0x1228, 32,
       33},
  };
  // An error from the buttons is kept and returned only at the end, so the font is still reset and
  // the editor enabled.
  const ErrorCode e = NscMakeControls(editor, buttons);
  ScrSetFont(0);
  WinSendMessage(editor, kWmEnable, 1, 0);
  // This follows the enabling of the whole editor, so that a hidden OK also ends up disabled.
  // LbkShowOk brings it back.
  if (!s.okShown) {
    NscSend(s.ok, kWmHide);
    NscSend(s.ok, kWmDisable);
  }
  NscLogScreen(s.editor);
  return e;
}

// The editor goes before the screen's controls come back, so the two don't take input together.
// Each step is checked by itself, which lets the call also clear up after LbkOpenEditor failed
// halfway. The pointer window and the focus are reset because either may still name a window of
// the editor.
void LbkCloseEditor(WindowID wid, MemHandle* saved) {
  if (WinHandle editor = NscWindow(wid); editor != 0) WinSendMessage(editor, kWmDestroy, 0, 0);
  if (const WinHandle screen = NscWindow(kNscSetupScreenId); screen != 0 && *saved != 0) {
    WinRestoreSavedChildWindows(screen, saved);
  }
  WinResetPointerWindow();
  WinSetFocusWindow(0);
}

void LbkShowOk(WindowID ok, bool shown) {
  NscSend(ok, shown ? kWmShow : kWmHide);
  NscSend(ok, shown ? kWmEnable : kWmDisable);
}

std::string LbkWindowText(WinHandle hwnd) {
  u32 length = 0;
  if (hwnd == 0 || WinGetWindowTextLength(hwnd, &length) != kErrNone || length == 0) return "";
  std::string text(length, '\0');
  WinGetWindowText(hwnd, text.data());
  // The text is cut at its first zero byte. If the reported length counts a terminator, size()
  // would otherwise be one too large and LbkFieldKey would end a field one character early.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

bool LbkFieldKey(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, u32 room, std::string* text,
                 i16* result) {
  // The box measures its text in whatever font is current and grows to it: the field keeps the
  // size of its line.
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  *result = GadEditBoxProc(hwnd, msg, wParam, lParam);
  // The message just handled may have been the field's own destruction, so the handle is checked
  // before the size is put back.
  if (WinIsValidHandle(hwnd)) WinSetWindowSize(hwnd, w, h);
  if (msg != kWmChar) return false;
  std::string now = LbkWindowText(hwnd);
  // With a room of 15, the fifteenth character leaves the field in editing and the sixteenth ends
  // it, cut back to 15. Enter ends it at any length, so *text can come back empty. While the
  // answer is false, *text is untouched.
  if (wParam != kKeyEnter && now.size() <= room) return false;
  // The text ran over without Enter, so the box is sent one to end its editing. `now` was read
  // before that and is what gets stored.
  if (wParam != kKeyEnter) GadEditBoxProc(hwnd, kWmChar, kKeyEnter, 0);
  if (now.size() > room) {
    now.resize(room);
    WinReplaceWindowString(hwnd, now.c_str());
    WinSetWindowSize(hwnd, w, h);
  }
  // Its ink stays the dark one: the light 32 of a finished entry would not read on the field.
  WinSetTextColour(hwnd, 69);
  *text = now;
  return true;
}
