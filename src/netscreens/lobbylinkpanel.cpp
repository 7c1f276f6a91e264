// The lobby-server link's set-up panel; see lobbylinkpanel.h.
#include "netscreens/lobbylinkpanel.h"

#include <array>
#include <cstdio>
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
#include "platform/statereset.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

// Runs a panel that shows the link book's entries of kind 0 in a scrolling list and keeps one of
// them as the default. A click on a row passes through RowProc, which chooses the default, opens
// the editor or leads to a confirmation, depending on what LbkRowClick reports. The editor works
// on one shared buffer: FieldProc writes each change into it, and only EditorOkProc puts it into
// the book. After an add, an edit or a delete, the list position is set first, then the rows are
// refilled and the default's name is shown and written to the settings again.
constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr u16 kTextClass = kWcText;
constexpr u16 kRowClass = kWcLobbyLinkRow, kSliderClass = kWcLobbyLinkSlider, kNewClass = kWcLinkNew, kNameClass = kWcLobbyLinkName, kUserClass = kWcLobbyLinkUser,
              kPasswordClass = kWcLobbyLinkPassword, kOkClass = kWcLobbyLinkOk, kCancelClass = kWcLobbyLinkCancel, kConfirmClass = kWcLobbyLinkConfirm;
constexpr u32 kNameRoom = 31, kUserRoom = 8, kPasswordRoom = 12;

struct LobbyLinkPanelState {
  // Index of the default entry in the whole book, not among the visible rows, so it has to be
  // moved when an entry is added or deleted before it.
  u16 defaultIndex = 0;
  // The entry being edited; the book itself stays unchanged until the editor's OK button is
  // released.
  LinkBookEntry buffer;
  // Book index that OK replaces in edit mode; an added entry does not use it.
  u16 edited = 0;
  // Index of the row clicked last, kept because the confirmation's button carries no row of its
  // own.
  u16 confirmed = 0;
  // Handed to LbkOpenEditor and given back to LbkCloseEditor, so it must outlive the call that
  // opened the editor.
  MemHandle saved = 0;
};
LobbyLinkPanelState gLobbyLinkPanel;
void ResetLobbyLinkPanel() { gLobbyLinkPanel = LobbyLinkPanelState{}; }
const StateReset kLobbyLinkPanelReset(kStateLayerScreens, ResetLobbyLinkPanel);

const char* Section() {
  // The configured link name comes first; without one, the link's fixed section name is used, so
  // reads and writes agree on one section.
  const char* name = NETFindLinkName(kDriverTcpip, kTcpLobbyInstance);
  return name != nullptr ? name : TcpLinkSection(kTcpLobbyInstance);
}

void WriteDefault() {
  char text[16];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(gLobbyLinkPanel.defaultIndex));
  IniWriteString(kLinkFile, Section(), "DEFAULTSERVERUSER", text);
}

void ShowDefaultServer() {
  LinkBookEntry e;
  // With no entry at the default index, neither the shown name nor the settings change.
  if (LbkGetEntry(0, gLobbyLinkPanel.defaultIndex, &e) != 0) return;
  ScrSetFont(kFontFutBcn10);
  if (const WinHandle name = NscWindow(kCwnDefaultName); name != 0) WinReplaceWindowString(name, e.name);
  ScrSetFont(kFontSmall);
  IniWriteString(kLinkFile, Section(), "LINKNAME", e.name);
  // The link's own section always gets the name, but the GLOBAL one only while this link is the
  // selected one; otherwise another link's choice would be overwritten.
  if (NscIsSelectedLinkCurrent() != 0) {
    IniWriteString(kLinkFile, "GLOBAL", "LINKNAME", e.name);
    IniWriteString(kLinkFile, "GLOBAL", "ConnectWindows", "33");
  }
}

// Row i shows book entry first + i. With 5 entries and the list starting at 3, rows 0 and 1 show
// entries 3 and 4, and the rows after them are blanked.
void RefillRows() {
  const u16 n = LbkCount(0), first = LbkFirstShown(kCwnSlider);
  const WinHandle list = NscWindow(kCwnFirstRow) != 0 ? WinGetParent(NscWindow(kCwnFirstRow)) : 0;
  WinHandle chosen = 0;
  for (u16 i = 0; i < kLbkRows; ++i) {
    const WindowID row = static_cast<WindowID>(kCwnFirstRow + i);
    LinkBookEntry e;
    if (first + i >= n || LbkGetEntry(0, static_cast<u16>(first + i), &e) != 0) {
      const std::array<const char*, 1> none = {nullptr};
      LbkShowRow(row, none);
      continue;
    }
    // Eight characters and the terminator that LbkEntryUser adds.
    char user[9];
    LbkEntryUser(e, user);  // by its length: 8 characters have no terminator
    const std::array<const char*, 2> cells = {e.name, user};
    LbkShowRow(row, cells);
    if (first + i == gLobbyLinkPanel.defaultIndex) chosen = NscWindow(row);
  }
  // Sent after the loop, and also with 0: when the default is scrolled out of view, no visible row
  // is the chosen one.
  if (list != 0) WinSendMessage(list, kWmCommand, kGadRadioSelect, chosen);
}

// ---- the editor --------------------------------------------------------------------------------------

void UpdateOk() {
  // Whether OK is offered follows the buffer's validity, so this must run after each change to the
  // buffer.
  LbkShowOk(kCwnEditorOk, CwnIsEditBufferValid(gLobbyLinkPanel.buffer));
  if (const WinHandle editor = NscWindow(kCwnEditor); editor != 0) WinRepaintWindow(editor);
}

// The buffer must be filled before the call: emptied for a new entry, loaded from the book for an
// edit. The fields start with its contents.
ErrorCode OpenEditor(TextID heading) {
  char user[9], password[64];
  LbkEntryUser(gLobbyLinkPanel.buffer, user);
  LbkEntryPassword(gLobbyLinkPanel.buffer, password);
  // Cuts a longer stored password to the 12 characters that its field accepts.
  password[kPasswordRoom] = '\0';
  const LbkEditorField fields[] = {
      {kTxtEntryNameHeading, kCwnNameField, kNameClass, gLobbyLinkPanel.buffer.name},
      {kTxtEntryUserHeading, kCwnUserField, kUserClass, user},
      {kTxtPasswordLabel, kCwnPasswordField, kPasswordClass, password},
  };
  const LbkEditorShape shape = {kCwnEditor,   heading,   100, 308, 160, kCwnEditorOk, kOkClass, kCwnEditorCancel,
                                kCancelClass, CwnIsEditBufferValid(gLobbyLinkPanel.buffer)};
  return LbkOpenEditor(shape, fields, &gLobbyLinkPanel.saved);
}

i16 FieldProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  // The three field classes share this procedure, so the window's id decides both the length limit
  // and the part of the buffer that is written.
  const u32 room = wid == kCwnNameField ? kNameRoom : wid == kCwnUserField ? kUserRoom : kPasswordRoom;
  std::string text;
  i16 result = 0;
  // False means that there is no new text to store; the buffer stays as it is and the message's
  // result goes back.
  if (!LbkFieldKey(hwnd, msg, wParam, lParam, room, &text, &result)) return result;
  if (wid == kCwnNameField) {
    // Cleared first, so that a shorter name leaves no tail of the longer one behind it.
    std::memset(gLobbyLinkPanel.buffer.name, 0, sizeof gLobbyLinkPanel.buffer.name);
    std::memcpy(gLobbyLinkPanel.buffer.name, text.data(), text.size());
  } else if (wid == kCwnUserField) {
    // The user's 8 bytes, then the password as it was: a user of 8 has no terminator.
    char password[64];
    // The password must be read out before the user is set, because both share the entry's data
    // bytes.
    LbkEntryPassword(gLobbyLinkPanel.buffer, password);
    LbkSetEntryUser(&gLobbyLinkPanel.buffer, text.c_str());
    LbkSetEntryPassword(&gLobbyLinkPanel.buffer, password);
  } else {
    LbkSetEntryPassword(&gLobbyLinkPanel.buffer, text.c_str());
  }
  UpdateOk();
  return result;
}

i16 EditorOkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  LbkCloseEditor(kCwnEditor, &gLobbyLinkPanel.saved);
  // The mode tells a replacement from an addition, so it must be read before LbkToggleEditMode
  // below changes it.
  if (LbkGetEditMode() == kLbkModeEdit) {
    if (const ErrorCode e = LbkReplaceEntry(gLobbyLinkPanel.edited, gLobbyLinkPanel.buffer); e != kErrNone) ErrFatalError(e);
  } else {
    u16 index = 0;
    if (const ErrorCode e = LbkAddEntry(gLobbyLinkPanel.buffer, &index); e != kErrNone) ErrFatalError(e);
    // An entry placed at or before the default pushes it up by one. With default 3, a new entry at
    // 2 or 3 makes it 4, while one at 5 leaves it at 3.
    if (index <= gLobbyLinkPanel.defaultIndex) {
      ++gLobbyLinkPanel.defaultIndex;
      WriteDefault();
    }
  }
  LbkToggleEditMode(0);
  LbkSetListPosition(kCwnSlider, LbkFirstShown(kCwnSlider), LbkCount(0));
  RefillRows();
  ShowDefaultServer();
  WinRepaintAll();
  return 0;
}

// Closes the editor without touching the book; the edited buffer is simply left behind, since the
// next opening fills it anew.
i16 EditorCancelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  LbkCloseEditor(kCwnEditor, &gLobbyLinkPanel.saved);
  LbkToggleEditMode(0);
  WinRepaintAll();
  return 0;
}

i16 NewButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  i16 result = 0;
  if (!LbkNewButtonClicked(hwnd, msg, wParam, lParam, &result)) return result;
  // Starts from an empty entry, which is not valid, so OK is not offered until name, user and
  // password have been typed.
  gLobbyLinkPanel.buffer = LinkBookEntry{};
  if (const ErrorCode e = OpenEditor(kTxtNewEntryTitle); e != kErrNone) ErrFatalError(e);
  WinRepaintAll();
  return 0;
}

// ---- rows, slider, confirmation ----------------------------------------------------------------------

i16 RowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  i16 result = 0;
  const u16 widths[] = {240, 174};
  if (LbkRowMessage(hwnd, msg, wParam, lParam, widths, &result)) return result;
  // The row's offset from the first row is added to the list position: with the list starting at
  // 5, window 2733 is entry 7.
  const u16 index = static_cast<u16>(LbkFirstShown(kCwnSlider) + WinGetWindowIDFromWinHandle(hwnd) - kCwnFirstRow);
  // Stored before LbkRowClick, since a confirmation started from there reads it only later, in
  // ConfirmProc.
  gLobbyLinkPanel.confirmed = index;
  switch (LbkRowClick(0, index, kConfirmClass)) {
    case LbkRowAction::kEdit:
      if (LbkGetEntry(0, index, &gLobbyLinkPanel.buffer) == 0) {
        gLobbyLinkPanel.edited = index;
        if (const ErrorCode e = OpenEditor(kTxtEditEntryTitle); e != kErrNone) ErrFatalError(e);
      }
      break;
    case LbkRowAction::kSelect:
      // The default is stored only if the row accepts the choice.
      if (LbkChooseRow(hwnd)) {
        gLobbyLinkPanel.defaultIndex = index;
        WriteDefault();
        ShowDefaultServer();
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
  if (confirmed && LbkDeleteEntry(0, gLobbyLinkPanel.confirmed) == kErrNone) {
    // The count is taken after the deletion. A negative result means no usable default, and the
    // old index is then kept; an unchanged one needs no write.
    const i32 shifted = LbkShiftedDefault(gLobbyLinkPanel.defaultIndex, gLobbyLinkPanel.confirmed, 1, LbkCount(0));
    if (shifted >= 0 && shifted != gLobbyLinkPanel.defaultIndex) {
      gLobbyLinkPanel.defaultIndex = static_cast<u16>(shifted);
      WriteDefault();
    }
    LbkSetListPosition(kCwnSlider, LbkFirstShown(kCwnSlider), LbkCount(0));
    RefillRows();
    ShowDefaultServer();
  }
  WinResetPointerWindow();
  WinRepaintAll();
  return 0;
}

void RegisterClasses() {
  LbkRegisterToggleClasses();
  WinRegisterClass(kRowClass, 0, &RowProc);
  WinRegisterClass(kSliderClass, 2, &SliderProc);
  WinRegisterClass(kNewClass, 4, &NewButtonProc);
  WinRegisterClass(kNameClass, 2, &FieldProc);
  WinRegisterClass(kUserClass, 2, &FieldProc);
  WinRegisterClass(kPasswordClass, 2, &FieldProc);
  WinRegisterClass(kOkClass, 4, &EditorOkProc);
  WinRegisterClass(kCancelClass, 4, &EditorCancelProc);
  WinRegisterClass(kConfirmClass, 4, &ConfirmProc);
}

}  // namespace

const LinkBookEntry& CwnEditBuffer() { return gLobbyLinkPanel.buffer; }

bool CwnIsEditBufferValid(const LinkBookEntry& e) {
  // The user starts at data[0] and the password at data[8]. The casts keep characters above 127
  // from counting as negative and failing the test against 32.
  return e.name[0] != '\0' && static_cast<u8>(e.data[0]) >= 32 && static_cast<u8>(e.data[8]) >= 32;
}

// *panel is an input, the existing parent window. The classes are registered even when it is
// missing; nothing is built then and 0 is returned.
u16 CwnCreateLinkBookPanel(WinHandle* panel) {
  RegisterClasses();
  if (panel == nullptr || *panel == 0) return 0;
  LbkLoad();
  LbkSetEditMode(kLbkModeSelect);
  gLobbyLinkPanel.defaultIndex = CwnGetDefaultServerUser();
  IniWriteString(kLinkFile, Section(), "DESCRIPTION", WinGetTextFromID(kTxtDefaultServerLabel));
  char value[kIniValueSize] = {};
  // Written only when missing, so a value already set is kept.
  if (IniGetString(kLinkFile, Section(), "ConnectWindows", value) != 1) {
    IniWriteString(kLinkFile, Section(), "ConnectWindows", "33");
  }
  const NscControl labels[] = {
      {0, kTextClass, NscKind::kText, 0, 95, 240, 120, 19, 0, kFontFutBcn12, kTxtDefaultServerLabel, 0x1801, 32, 61},
      {0, kTextClass, NscKind::kText, 0, 95, 304, 240, 19, 0, kFontFutBcn12, kTxtEntryNameHeading, 0x1801, 32, 52},
      {0, kTextClass, NscKind::kText, 0, 336, 304, 200, 19, 0, kNscKeepFont, kTxtEntryUserHeading, 0x1801, 32, 52},
  };
  if (const ErrorCode e = NscMakeControl(*panel, labels[0]); e != kErrNone) return e;
  ScrSetFont(kFontFutBcn10);
  WinHandle name = 0;
  if (const ErrorCode e =
          NscMakeString(*panel, kCwnDefaultName, kTextClass, 0, 215, 240, 180, 19, "", 0x801, 35, 62, &name);
      e != kErrNone) {
    return e;
  }
  WinSetWindowSize(name, 180, 19);
  // The first label was made above together with the default's name; these are the two column
  // headings.
  if (const ErrorCode e = NscMakeControls(*panel, std::span(labels).subspan(1)); e != kErrNone) return e;
  const LbkListShape shape = {20, 0, 95, 324, kCwnFirstRow, kRowClass, kCwnSlider, kSliderClass, 515, 30};
  if (const ErrorCode e = LbkMakeEntryList(*panel, shape, LbkCount(0)); e != kErrNone) return e;
  if (const ErrorCode e = LbkCreateEditButtons(*panel, 380, 270, false, kNewClass); e != kErrNone) return e;
  // Needs the rows and the name window made above, because both calls look their windows up by id.
  RefillRows();
  ShowDefaultServer();
  ScrSetFont(kFontSmall);
  return 0;
}
