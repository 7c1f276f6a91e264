// The direct TCP/IP link's set-up panel; see tcpippanel.h.
#include "netscreens/tcpippanel.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/settings.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/router.h"
#include "net/tcpip.h"
#include "netscreens/lbkcontrols.h"
#include "netscreens/netcontrols.h"
#include "netscreens/netsetup.h"
#include "netscreens/tcpipprompt.h"
#include "platform/statereset.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

// Builds and runs the panel in which the player picks one of three ways to connect and keeps a
// book of hosts. TCPIPSetupPanel registers the window procedures, and TCPIPBuildSetupPanel then
// loads the book, makes the controls and applies the stored mode; after that the procedures do the
// work as clicks and keys arrive. They share gTcpipPanel, which holds the default entry, the entry
// being edited and the row last clicked. A changed mode or default goes to the INI file at once,
// while an edited entry reaches the book only through the editor's OK button.
constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr u16 kTextClass = kWcText, kPanelClass = kWcPanel;
constexpr u16 kNewClass = kWcLinkNew, kOkClass = kWcTcpIpOk, kCancelClass = kWcTcpIpCancel, kNameClass = kWcTcpIpName, kHostClass = kWcTcpIpHost,
              kAddressClass = kWcTcpIpAddress, kPortClass = kWcTcpIpPort, kRowClass = kWcLinkRow, kSliderClass = kWcLinkSlider, kConfirmClass = kWcTcpIpConfirm,
              kModeClass = kWcTcpIpMode, kFrameClass = kWcTcpIpFrame, kUnusedClass = kWcTcpIpUnused;
// The host gets 63 characters so that the last of its 64 bytes stays zero and ends the string. The
// address limit concerns the typed text only, as the entry keeps the parsed bytes.
constexpr u32 kNameRoom = 31, kHostRoom = 63, kAddressRoom = 31;
// The host takes bytes 0 to 63, the address 64 to 69 and the port 70 and 71. Entries in the link
// book carry this layout, so moving a field would make the existing ones read wrongly.
constexpr u16 kHostAt = 0, kAddressAt = 64, kPortAt = 70;  // in the entry's data (bytes 40 on)

struct TcpipPanelState {
  // Index of the default entry in the book, or -1 for none.
  i32 defaultIndex = -1;
  // Working copy behind the editor's fields. Typing changes only this copy, so cancelling needs no
  // undo in the book.
  LinkBookEntry buffer;
  // Index of the book entry that OK replaces; it has a meaning only while the editor was opened in
  // edit mode.
  u16 edited = 0;
  // Index of the row last clicked. It is kept because the answer to the delete question arrives
  // later, in ConfirmProc.
  u16 confirmed = 0;
  MemHandle saved = 0;
  u16 x = 70, y = 230;  // the panel's corner
};
TcpipPanelState gTcpipPanel;
void ResetTcpipPanel() { gTcpipPanel = TcpipPanelState{}; }
const StateReset kTcpipPanelReset(kStateLayerScreens, ResetTcpipPanel);

// Settings go under the name the link table gives this link, or under the driver's own section
// name when the table has none.
const char* Section() {
  const char* name = NETFindLinkName(kDriverTcpip, kTcpDirectInstance);
  return name != nullptr ? name : TcpLinkSection(kTcpDirectInstance);
}

u16 X(u16 dx) { return static_cast<u16>(gTcpipPanel.x + dx); }
u16 Y(u16 dy) { return static_cast<u16>(gTcpipPanel.y + dy); }

void WriteNumber(const char* key, long value) {
  // Room for the longest 64-bit number: 19 digits, a sign and the final zero make 21 characters.
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  IniWriteString(kLinkFile, Section(), key, text);
}

// The link name written for the link and, when the screen's chosen link is the current one,
// for [GLOBAL].
void WriteLinkName(const char* name) {
  IniWriteString(kLinkFile, Section(), "LINKNAME", name);
  if (NscIsSelectedLinkCurrent() != 0) IniWriteString(kLinkFile, "GLOBAL", "LINKNAME", name);
}

// ConnectToMode: -1 when missing or not a number.
bool ReadMode(i32* mode) { return IniGetLong(kLinkFile, Section(), "ConnectToMode", mode) == 0; }

// ---- entries ---------------------------------------------------------------------------------------

void EntryAddressText(const LinkBookEntry& e, char* out) {
  TCPIPFormatAddress(e.data + kAddressAt, out);
}
bool HasAddress(const LinkBookEntry& e) {
  return (e.data[kAddressAt] | e.data[kAddressAt + 1] | e.data[kAddressAt + 2] | e.data[kAddressAt + 3]) != 0;
}
// The port is stored low byte first whatever the machine's byte order: bytes 0x34, 0x12 give
// 0x1234, which is 4660.
u16 EntryPort(const LinkBookEntry& e) { return static_cast<u16>(e.data[kPortAt] | e.data[kPortAt + 1] << 8); }
void SetPort(LinkBookEntry* e, u16 port) {
  e->data[kPortAt] = static_cast<u8>(port);
  e->data[kPortAt + 1] = static_cast<u8>(port >> 8);
}
std::string EntryHost(const LinkBookEntry& e) {
  // The array is zeroed and one byte longer than the copy, so the string ends even if the stored
  // field is full.
  char host[64] = {};
  std::memcpy(host, e.data + kHostAt, 63);
  return host;
}

// A new entry starts with the default port but without name, host or address, so OK stays
// unavailable until a name and one of the other two are typed.
void ClearBuffer() {
  gTcpipPanel.buffer = LinkBookEntry{};
  gTcpipPanel.buffer.kind = 1;
  SetPort(&gTcpipPanel.buffer, kTcpDefaultPort);
}

// ---- the list --------------------------------------------------------------------------------------

void RefillRows() {
  const u16 n = LbkCount(1), first = LbkFirstShown(kTcpSlider);
  // The list is reached as the parent of its first row. It is 0 while the rows do not exist, and
  // then no selection is sent.
  const WinHandle list = NscWindow(kTcpFirstRow) != 0 ? WinGetParent(NscWindow(kTcpFirstRow)) : 0;
  WinHandle chosen = 0;
  for (u16 i = 0; i < kLbkRows; ++i) {
    const WindowID row = static_cast<WindowID>(kTcpFirstRow + i);
    LinkBookEntry e;
    // The count is tested first, so an index past the end is never asked for. With 7 entries and
    // the first shown being 4, rows 0 to 2 show entries 4 to 6 and any further rows are blanked.
    if (first + i >= n || LbkGetEntry(1, static_cast<u16>(first + i), &e) != 0) {
      const std::array<const char*, 1> none = {nullptr};
      LbkShowRow(row, none);
      continue;
    }
    char address[16] = "    -";
    if (HasAddress(e)) EntryAddressText(e, address);
    std::string host = EntryHost(e);
    if (host.empty()) host = "    -";
    const std::array<const char*, 3> cells = {e.name, host.c_str(), address};
    LbkShowRow(row, cells);
    // When the default entry is scrolled out of view, or there is none, chosen stays 0 and the
    // selection below is sent with 0.
    if (first + i == gTcpipPanel.defaultIndex) chosen = NscWindow(row);
  }
  // The default entry's row stands chosen.
  if (list != 0) WinSendMessage(list, kWmCommand, kGadRadioSelect, chosen);
}

// Puts the default entry's name in its caption and takes the leave button away when there is none.
// It does not bring the button back: EditorOkProc does that for the first entry, and
// ApplyConnectMode when another mode is chosen with an empty book.
ErrorCode ShowDefaultEntry() {
  std::string name;
  LinkBookEntry e;
  if (LbkCount(1) != 0 && gTcpipPanel.defaultIndex >= 0 && LbkGetEntry(1, static_cast<u16>(gTcpipPanel.defaultIndex), &e) == 0) {
    name = e.name;
  } else {
    name = WinGetTextFromID(kTxtNoDefaultEntry);
    // Mode 0 without an entry has nobody to connect to: the screen cannot be left so.
    NscSend(kNscLeaveButton, kWmDisable);
    NscSend(kNscLeaveButton, kWmHide);
  }
  ScrSetFont(kFontFutBcn10);
  ErrorCode error = kErrNone;
  if (NscExists(kTcpDefaultName)) error = WinReplaceWindowString(NscWindow(kTcpDefaultName), name.c_str());
  ScrSetFont(kFontSmall);
  i32 mode = -1;
  // The mode is read from the file and not from the buttons, so ApplyConnectMode must write it
  // before calling here. Otherwise a change to the book mode would still find the old mode and
  // leave LINKNAME as it was.
  if (ReadMode(&mode) && mode == 0 && LbkCount(1) != 0) WriteLinkName(name.c_str());
  return error;
}

void ShowEntryControls(bool show) {
  // Each window alone (wParam 0): the rows' cells and the toggles' captions take no input of
  // their own, and a hidden, disabled list box keeps the pointer from everything in it.
  for (WindowID wid : {kTcpListBox, kLbkEditToggle, kLbkDeleteToggle, kLbkNewButton}) {
    NscSend(wid, show ? kWmShow : kWmHide);
    NscSend(wid, show ? kWmEnable : kWmDisable);
  }
  for (WindowID wid : {kTcpDefaultLabel, kTcpDefaultName}) NscSend(wid, show ? kWmShow : kWmHide);
  // The slider shows only with more entries than rows.
  if (show) LbkSetListPosition(kTcpSlider, LbkFirstShown(kTcpSlider), LbkCount(1));
  // This follows the slider's positioning because RefillRows takes the first entry to show from
  // the slider.
  if (show) RefillRows();
}

// Turns the set button into the number kept in ConnectToMode: 0 book, 1 search, 2 address. With no
// button set the answer is 2.
u16 ChosenMode() {
  const std::pair<WindowID, u16> order[] = {{kTcpModeBook, 0}, {kTcpModeAddress, 2}, {kTcpModeSearch, 1}};
  for (const auto& [wid, mode] : order) {
    if (const WinHandle button = NscWindow(wid); button != 0 && GadGetRadioState(button) != 0) return mode;
  }
  return 2;
}

// Brings the controls into line with the chosen mode. With `write` false, as when the panel is
// built, the stored mode is left alone unless it is missing or out of range: a stored 7 has become
// the address button by then, so 2 is written over it.
void ApplyConnectMode(bool write) {
  const u16 mode = ChosenMode();
  if (!write) {
    i32 stored = 0;
    write = !ReadMode(&stored) || stored >= 3;
  }
  if (write) WriteNumber("ConnectToMode", mode);
  if (mode == 0) {
    ShowEntryControls(true);
    ShowDefaultEntry();
  } else {
    // The book mode hides the leave button while the book is empty. The other two modes need no
    // entry, so the button returns here.
    if (LbkCount(1) == 0) {
      NscSend(kNscLeaveButton, kWmEnable);
      NscSend(kNscLeaveButton, kWmShow);
    }
    ShowEntryControls(false);
    // These modes have no entry to name the link after, so the text of the choice serves as
    // LINKNAME.
    if (write) WriteLinkName(WinGetTextFromID(mode == 1 ? kTxtChoiceBroadcast : kTxtChoiceAddress));
  }
  ScrSetFont(kFontSmall);
}

// ---- the editor --------------------------------------------------------------------------------------

void UpdateOk() {
  // OK follows the buffer's state after every accepted change in a field, so an entry that fails
  // TCPIPIsEditBufferValid cannot be confirmed.
  LbkShowOk(kTcpEditorOk, TCPIPIsEditBufferValid(gTcpipPanel.buffer));
  if (const WinHandle editor = NscWindow(kTcpEditor); editor != 0) WinRepaintWindow(editor);
}

// The fields start from gTcpipPanel.buffer and the title from the edit mode, so the caller must
// have set both before the editor opens.
ErrorCode OpenEditor() {
  char address[16];
  EntryAddressText(gTcpipPanel.buffer, address);
  char port[64];
  TCPIPShowPort(EntryPort(gTcpipPanel.buffer), port, sizeof port);
  const LbkEditorField fields[] = {
      {kTxtEntryNameLabel, kTcpNameField, kNameClass, gTcpipPanel.buffer.name},
      {kTxtEntryHostLabel, kTcpHostField, kHostClass, EntryHost(gTcpipPanel.buffer)},
      {kTxtEntryAddressLabel, kTcpAddressField, kAddressClass, address},
      {kTxtEntryPortLabel, kTcpPortField, kPortClass, port},
  };
  const LbkEditorShape shape = {kTcpEditor, LbkGetEditMode() == kLbkModeEdit ? kTxtEditEntryTitle : kTxtNewEntryTitle,
                                120, 328, 140, kTcpEditorOk, kOkClass, kTcpEditorCancel, kCancelClass,
                                TCPIPIsEditBufferValid(gTcpipPanel.buffer)};
  return LbkOpenEditor(shape, fields, &gTcpipPanel.saved);
}

i16 TextFieldProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  // One procedure serves the name, host and address fields; the window's id decides both the
  // length limit and the part of the buffer that is written.
  const u32 room = wid == kTcpNameField ? kNameRoom : wid == kTcpHostField ? kHostRoom : kAddressRoom;
  std::string text;
  i16 result = 0;
  if (!LbkFieldKey(hwnd, msg, wParam, lParam, room, &text, &result)) return result;
  if (wid == kTcpNameField) {
    // The old text is cleared first, so that a shorter name leaves no tail of the longer one in
    // the entry.
    std::memset(gTcpipPanel.buffer.name, 0, sizeof gTcpipPanel.buffer.name);
    std::memcpy(gTcpipPanel.buffer.name, text.data(), text.size());
  } else if (wid == kTcpHostField) {
    std::memset(gTcpipPanel.buffer.data + kHostAt, 0, 64);
    std::memcpy(gTcpipPanel.buffer.data + kHostAt, text.data(), text.size());
  } else {
    u8 parsed[6] = {};
    TCPIPParseAddress(text.c_str(), parsed);  // a failed parse leaves all six bytes zero
    // Exactly six bytes are copied, which leaves the port right behind them untouched. After a
    // failed parse the entry has no address, and only a host name can then make it valid.
    std::memcpy(gTcpipPanel.buffer.data + kAddressAt, parsed, 6);
  }
  UpdateOk();
  return result;
}

i16 PortFieldProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  std::string text;
  i16 result = 0;
  // The port is taken on Enter only; 78 characters (the box's most) can hold no port anyway.
  if (!LbkFieldKey(hwnd, msg, wParam, lParam, 78, &text, &result)) return result;
  u16 port = 0;
  // A refused text leaves the port as it was. The field is then rewritten from the buffer, so
  // typing 70000 brings the previous port back into view.
  if (TCPIPReadPort(text.c_str(), &port)) SetPort(&gTcpipPanel.buffer, port);
  char shown[64];
  TCPIPShowPort(EntryPort(gTcpipPanel.buffer), shown, sizeof shown);
  u16 x = 0, y = 0, w = 0, h = 0;
  // The box's size is taken before its text is replaced and set again afterwards, so the field
  // keeps its size whatever the length of the new text.
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  ScrSetFont(kFontFutBcn10);
  WinReplaceWindowString(hwnd, shown);
  ScrSetFont(kFontSmall);
  WinSetWindowSize(hwnd, w, h);
  UpdateOk();
  return result;
}

i16 EditorOkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  LbkCloseEditor(kTcpEditor, &gTcpipPanel.saved);
  // The edit mode tells whether the buffer replaces an entry or becomes a new one, so it may be
  // dropped only after this test.
  if (LbkGetEditMode() == kLbkModeEdit) {
    if (const ErrorCode e = LbkReplaceEntry(gTcpipPanel.edited, gTcpipPanel.buffer); e != kErrNone) ErrFatalError(e);
  } else {
    u16 index = 0;
    if (const ErrorCode e = LbkAddEntry(gTcpipPanel.buffer, &index); e != kErrNone) ErrFatalError(e);
    // A new entry can move the default one to another index, so the default is corrected before
    // ShowDefaultEntry looks it up.
    TCPIPShiftDefaultEntry(index, 0);
    const u16 n = LbkCount(1);
    // This is the first entry of an empty book, for which ShowDefaultEntry had hidden the leave
    // button.
    if (n == 1) {
      NscSend(kNscLeaveButton, kWmEnable);
      NscSend(kNscLeaveButton, kWmShow);
    }
    // The new entry the first row shown, within the last page.
    const u16 last = n > kLbkRows ? static_cast<u16>(n - kLbkRows) : 0;
    // With two more entries than rows, last is 2: an entry added at the end puts the list at 2,
    // one added at index 1 puts it at 1. The last page thus stays full.
    LbkSetListPosition(kTcpSlider, index < last ? index : last, n);
    ShowDefaultEntry();
  }
  LbkToggleEditMode(0);
  RefillRows();
  WinRepaintAll();
  return 0;
}

i16 EditorCancelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The buffer keeps the abandoned text. That does no harm, as the new button clears it and a row
  // opened for editing loads it again.
  LbkCloseEditor(kTcpEditor, &gTcpipPanel.saved);
  LbkToggleEditMode(0);
  WinRepaintAll();
  return 0;
}

i16 NewButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  i16 result = 0;
  if (!LbkNewButtonClicked(hwnd, msg, wParam, lParam, &result)) return result;
  ClearBuffer();
  if (const ErrorCode e = OpenEditor(); e != kErrNone) ErrFatalError(e);
  WinRepaintAll();
  return 0;
}

// ---- rows, slider, confirmation, modes -------------------------------------------------------------

i16 RowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  i16 result = 0;
  // The name, host and address cells add up to 414, which from the list's left edge at 14 ends at
  // 428, short of the slider at 434.
  const u16 widths[] = {140, 180, 94};
  if (LbkRowMessage(hwnd, msg, wParam, lParam, widths, &result)) return result;
  // A row is a position on the screen, not an entry: with the slider at 3, the third row stands
  // for entry 3 + 2 = 5.
  const u16 index = static_cast<u16>(LbkFirstShown(kTcpSlider) + WinGetWindowIDFromWinHandle(hwnd) - kTcpFirstRow);
  gTcpipPanel.confirmed = index;
  switch (LbkRowClick(1, index, kConfirmClass)) {
    case LbkRowAction::kEdit:
      // The entry is copied into the buffer before the editor opens. If it cannot be read, no
      // editor appears.
      if (LbkGetEntry(1, index, &gTcpipPanel.buffer) == 0) {
        gTcpipPanel.edited = index;
        if (const ErrorCode e = OpenEditor(); e != kErrNone) ErrFatalError(e);
      }
      break;
    case LbkRowAction::kSelect:
      // When LbkChooseRow declines the click, neither the default nor the file changes.
      if (LbkChooseRow(hwnd)) {
        gTcpipPanel.defaultIndex = index;
        WriteNumber("DEFAULTSERVERUSER", index);
        ShowDefaultEntry();
      }
      break;
    case LbkRowAction::kNone:
      break;
  }
  WinRepaintAll();
  return 0;
}

i16 SliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return LbkListSliderProc(hwnd, msg, wParam, lParam, &RefillRows);
}

i16 ConfirmProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  const bool confirmed = LbkDeleteConfirmed(hwnd);
  if (confirmed && LbkDeleteEntry(1, gTcpipPanel.confirmed) == kErrNone) {
    const u16 n = LbkCount(1);
    const u16 last = n > kLbkRows ? static_cast<u16>(n - kLbkRows) : 0;
    // The count is taken after the deletion, so a list that stood at its end moves back instead of
    // showing a blank row below its last entry.
    LbkSetListPosition(kTcpSlider, gTcpipPanel.confirmed < last ? gTcpipPanel.confirmed : last, n);
    // The default must be shifted before the two calls below, since both use it: one to mark its
    // row, the other to show its name or, with an empty book, to hide the leave button.
    TCPIPShiftDefaultEntry(gTcpipPanel.confirmed, 1);
    RefillRows();
    ShowDefaultEntry();
  }
  WinResetPointerWindow();
  WinRepaintAll();
  return 0;
}

i16 ModeRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (GadGetRadioState(hwnd) != 0) return 0;  // the set one stays set and nothing is written
  for (WindowID wid : {kTcpModeBook, kTcpModeAddress, kTcpModeSearch}) {
    const WinHandle other = NscWindow(wid);
    if (other != 0 && other != hwnd && GadGetRadioState(other) != 0) {
      // The old choice is released by calling the standard procedure directly. Going through this
      // one would return at once, because a button that is set ignores clicks here.
      GadRadioButtonProc(other, kWmLeftUp, 0, 0);
      break;
    }
  }
  GadRadioButtonProc(hwnd, msg, wParam, lParam);
  // ApplyConnectMode reads the mode from the buttons, so it has to wait until the old one is
  // released and the new one set.
  ApplyConnectMode(true);
  WinRepaintAll();
  return 0;
}

void RegisterClasses() {
  LbkRegisterToggleClasses();
  WinRegisterClass(kNewClass, 4, &NewButtonProc);
  WinRegisterClass(kOkClass, 4, &EditorOkProc);
  WinRegisterClass(kCancelClass, 4, &EditorCancelProc);
  WinRegisterClass(kNameClass, 2, &TextFieldProc);
  WinRegisterClass(kHostClass, 2, &TextFieldProc);
  WinRegisterClass(kAddressClass, 2, &TextFieldProc);
  WinRegisterClass(kPortClass, 2, &PortFieldProc);
  WinRegisterClass(kRowClass, 0, &RowProc);
  WinRegisterClass(kSliderClass, 2, &SliderProc);
  WinRegisterClass(kConfirmClass, 4, &ConfirmProc);
  WinRegisterClass(kModeClass, 2, &ModeRadioProc);
  WinRegisterClass(kFrameClass, 2, &LbkListRowProc);
  WinRegisterClass(kUnusedClass, 2, &LbkListRowProc);
}

// The link's settings that must be there: DESCRIPTION and ConnectWindows; ConnectToMode is
// written by the mode's first application when it is missing.
void WriteLinkDefaults() {
  char value[kIniValueSize] = {};
  // Only a missing setting is written, so a value already in the file survives each opening of the
  // panel.
  if (IniGetString(kLinkFile, Section(), "DESCRIPTION", value) != 1) {
    IniWriteString(kLinkFile, Section(), "DESCRIPTION", WinGetTextFromID(kTxtTcpLinkDescription));
  }
  if (IniGetString(kLinkFile, Section(), "ConnectWindows", value) != 1) {
    IniWriteString(kLinkFile, Section(), "ConnectWindows", "31");
  }
}

ErrorCode MakeModeChoice(WinHandle panel, WindowID label, WindowID button, u16 dx, u16 w, TextID text) {
  if (const ErrorCode e = NscMakeLabelledRadio(panel, kModeClass, label, 0, button, X(dx), Y(34), w, 19);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowText(NscWindow(label), text, 0x1801); e != kErrNone) return e;
  WinSetTextColours(NscWindow(label), 32, 92);
  return kErrNone;
}

}  // namespace

bool TCPIPIsEditBufferValid(const LinkBookEntry& e) {
  const bool named = e.name[0] != '\0';
  const bool reachable = e.data[kHostAt] != 0 || HasAddress(e);
  return named && reachable && EntryPort(e) != 0;
}

// Keeps the default on its entry after the book changed at `index`; `change` is 0 for an addition
// and 1 for a deletion. Call it after the change, as the book's current count enters the result.
// An unchanged index is not written.
void TCPIPShiftDefaultEntry(u16 index, u16 change) {
  const i32 shifted = LbkShiftedDefault(gTcpipPanel.defaultIndex, index, change, LbkCount(1));
  if (shifted == gTcpipPanel.defaultIndex) return;
  gTcpipPanel.defaultIndex = shifted;
  WriteNumber("DEFAULTSERVERUSER", shifted);
}

void TCPIPShowPort(u16 port, char* out, u32 size) {
  // The default port appears as a word. TCPIPReadPort takes a text without leading digits as the
  // default port, so such a word reads back correctly.
  if (port == kTcpDefaultPort) {
    std::snprintf(out, size, "%s", WinGetTextFromID(kTxtDefaultPort));
  } else {
    std::snprintf(out, size, "%d", static_cast<int>(port));
  }
}

// Reads the leading digits and ignores what follows, so "123abc" gives 123. An empty text or 0
// gives the default port. On false, *port is left untouched.
bool TCPIPReadPort(const char* text, u16* port) {
  u32 value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<u32>(*p - '0');
    // Testing at each digit also keeps the sum from overflowing, however long the text is. For
    // "65536" the last step makes 6553 * 10 + 6 = 65536, which is refused.
    if (value > 65535) return false;
  }
  *port = value == 0 ? kTcpDefaultPort : static_cast<u16>(value);
  return true;
}

u16 TCPIPSetupPanel(WinHandle* panel) {
  // The classes must exist before the panel's windows are made from them. They are registered even
  // when no panel is given.
  RegisterClasses();
  if (panel != nullptr && *panel != 0) TCPIPBuildSetupPanel(*panel);
  return 0;
}

ErrorCode TCPIPBuildSetupPanel(WinHandle panel) {
  u16 w = 0, h = 0;
  // X() and Y() add to this corner, so it must be known before the first control is placed.
  WinGetWindowRect(panel, &gTcpipPanel.x, &gTcpipPanel.y, &w, &h);
  LbkLoad();
  LbkSetEditMode(kLbkModeSelect);
  gTcpipPanel.defaultIndex = TCPIPGetDefaultServerUser();
  WriteLinkDefaults();
  const NscControl labels[] = {
      {kTcpDefaultLabel, kTextClass, NscKind::kText, 0, X(14), Y(166), 120, 19, 0, kFontFutBcn12, kTxtTcpLinkDescription, 0x1801,
       32, 52},
      {0, kTextClass, NscKind::kText, 0, X(14), Y(13), 150, 19, 0, kFontFutBcn12, kTxtConnectToHeading, 0x1801, 32, 52},
  };
  if (const ErrorCode e = NscMakeControl(panel, labels[0]); e != kErrNone) return e;
  ScrSetFont(kFontFutBcn10);
  WinHandle name = 0;
  if (const ErrorCode e = NscMakeString(panel, kTcpDefaultName, kTextClass, 0, X(134), Y(166), 180, 19, "", 0x801, 35,
                                        62, &name);
      e != kErrNone) {
    return e;
  }
  // The window is made with an empty text, so it is given its full size here for the name that
  // ShowDefaultEntry puts in later.
  WinSetWindowSize(name, 180, 19);
  if (const ErrorCode e = NscMakeControl(panel, labels[1]); e != kErrNone) return e;
  ScrSetFont(kFontFutBcn10);
  if (const ErrorCode e = MakeModeChoice(panel, 4588, kTcpModeAddress, 187, 140, kTxtChoiceAddress); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = MakeModeChoice(panel, 4592, kTcpModeBook, 24, 140, kTxtChoiceLinkBook); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = MakeModeChoice(panel, 4596, kTcpModeSearch, 350, 120, kTxtChoiceBroadcast); e != kErrNone) {
    return e;
  }
  WinHandle box = 0;
  // The column headings and the list are made inside this box, so ShowEntryControls can hide them
  // all by hiding the box.
  if (const ErrorCode e = NscMakeControl(panel, {kTcpListBox, kPanelClass, NscKind::kPanel, kWsEnabled, X(14), Y(76),
                                                 442, 85, 4, kFontFutBcn12, 0, 0, 0, 0},
                                         &box);
      e != kErrNone) {
    return e;
  }
  const NscControl headings[] = {
      {0, kTextClass, NscKind::kText, 0, X(14), Y(76), 140, 19, 0, kNscKeepFont, kTxtEntryNameLabel, 0x1801, 32, 52},
      {0, kTextClass, NscKind::kText, 0, X(155), Y(76), 180, 19, 0, kNscKeepFont, kTxtEntryHostLabel, 0x1801, 32, 52},
      {0, kTextClass, NscKind::kText, 0, X(336), Y(76), 120, 19, 0, kNscKeepFont, kTxtEntryAddressLabel, 0x1801, 32, 52},
  };
  if (const ErrorCode e = NscMakeControls(box, headings); e != kErrNone) return e;
  const LbkListShape shape = {kFrameClass, kTcpListFrame, X(14), Y(96), kTcpFirstRow, kRowClass,
                              kTcpSlider,  kSliderClass,  X(434), 30};
  if (const ErrorCode e = LbkMakeEntryList(box, shape, LbkCount(1)); e != kErrNone) return e;
  if (const ErrorCode e = LbkCreateEditButtons(panel, X(462), Y(96), true, kNewClass); e != kErrNone) return e;
  // The stored mode's choice is set; a negative one sets none.
  i32 mode = 2;
  if (!ReadMode(&mode) || mode >= 3) mode = 2;
  const WindowID set = mode == 0 ? kTcpModeBook : mode == 1 ? kTcpModeSearch : mode == 2 ? kTcpModeAddress : 0;
  // The button is set by a command and not by a click, so ModeRadioProc does not apply the mode
  // while the panel is still being built.
  if (set != 0) NscSend(set, kWmCommand, kGadRadioSetState, 1);
  RefillRows();
  // This comes last because it reads the mode buttons and shows or hides the list controls, all of
  // which must exist by now.
  ApplyConnectMode(false);
  ScrSetFont(kFontSmall);
  return kErrNone;
}
