// The chat; see chat.h.
#include "netscreens/chat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/lobbyclient.h"
#include "net/logonrecord.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/router.h"
#include "netscreens/addrlist.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netcontrols.h"
#include "netscreens/netnames.h"
#include "platform/statereset.h"
#include "play/player.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/window.h"

namespace {

// Codes inside a formatted line (the text drawing's own, but the text mark).
constexpr char kCodeTextStart = 1;
constexpr char kCodeColour = 2;
constexpr char kCodeColumn = 3;
constexpr u8 kBackColour = 54;
constexpr u8 kTextColour = 48;
constexpr u16 kTextFont = kFontFutL10;
constexpr u16 kEntryFont = kFontFutBcn10;
constexpr u16 kEntryMargin = 20;
constexpr const char* kWrapIndent = "\n      ";
constexpr u16 kKeyEnter = 13;
constexpr u16 kKeyEscape = 27;
// Command 4 to the panel: paint yourself (the chat window asks it, over the screen).
constexpr u16 kCmdPaintPanel = 4;

constexpr WindowID kPlayScreen = 200;
constexpr WindowID kLobbyScreen = 1107;
constexpr WindowID kGameRoom = 3600;
constexpr WindowID kRequestWindow = 3992;
constexpr WindowID kOptionChosenUsers = 3112;
constexpr WindowID kOptionChosenMembers = 3116;
constexpr WindowID kOptionLobbyAudience = 3128;
constexpr u16 kRequestChat = 8;
constexpr u16 kMembersTable = 1;

using MemberRecord = std::array<u8, 60>;

struct ChatState {
  std::array<char, kChtStoreSize> store{};
  u16 tail = 0;
  u16 head = 0;
  u16 visibleRows = kChtPanelRows;
  // The text window's size as made: setting a text may grow a window, never the chat's rows.
  u16 textWidth = 0;
  u16 textHeight = 0;
  u16 built = 0;
  WinHandle focusReturn = 0;
  u16 cursorWasShown = 0;
  u16 newLine = 0;
  // While the chat itself ends a line in progress (the panel hides, closes or steps aside).
  bool endingEntry = false;
  std::array<MemberRecord, kChtMembers> members{};
};
ChatState gChat;

void ResetChat() { gChat = ChatState{}; }
const StateReset kChatReset(kStateLayerScreens, ResetChat);

// ---- small helpers -------------------------------------------------------------------------------

bool Has(WindowID wid, u32 bits) { return NscExists(wid) && WinTestWindowStyleFromWindowID(wid, bits) != 0; }
void Fatal(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

// Copies at most `limit` bytes of `in` up to its terminator, control bytes as blanks: a name or
// text from the network may hold anything, and a newline or a colour code inside it would break
// the rows of the store.
void CopyClean(char* out, const char* in, u32 limit) {
  u32 n = 0;
  for (; in != nullptr && n < limit && in[n] != '\0'; ++n) {
    out[n] = static_cast<u8>(in[n]) < 32 ? ' ' : in[n];
  }
  out[n] = '\0';
}

u16 TextWidth(const char* text, u16 font) {
  const u16 previous = ScrGetFont();
  ScrSetFont(font);
  u16 width = 0, height = 0;
  const ErrorCode error = ScrGetTextExtent(text, &width, &height);
  ScrSetFont(previous);
  return error != kErrNone ? 0xFFFF : width;
}

bool InUse(const MemberRecord& record) {
  u32 h = 0;
  std::memcpy(&h, record.data() + 1, 4);
  return h != 0;
}
NetAddress AddressOf(const MemberRecord& record) {
  NetAddress a{};
  std::memcpy(a.data(), record.data(), 10);
  return a;
}
void NameOf(const MemberRecord& record, char* out) {
  CopyClean(out, reinterpret_cast<const char*>(record.data() + kEntryNameAt), kChtNameMax);
}

u16 MemberCount() { return std::min<u16>(LobbyListCount(kMembersTable), kChtMembers); }

void FillMemberTable() {
  for (u16 i = 0; i < kChtMembers; ++i) {
    gChat.members[i].fill(0);
    if (LobbyListGet(kMembersTable, gChat.members[i].data(), i) != kLobbyListOk) gChat.members[i].fill(0);
  }
}

// Sets a window's raw text and gives it back the size it was made with.
ErrorCode SetTextKeepingSize(WinHandle hwnd, const char* text, u16 flags) {
  u16 w = 0, h = 0;
  WinGetWindowSize(hwnd, &w, &h);
  const ErrorCode error = WinSetWindowString(hwnd, text, flags);
  WinSetWindowSize(hwnd, w, h);
  return error;
}

// Fills a vertical slider's table so that its top step shows the first rows: the value of
// position p is steps - 1 - p.
void FillDescending(WinHandle slider) {
  u16 steps = 0;
  MemHandle table = 0;
  if (GadGetSliderSteps(slider, &steps, &table) != kErrNone) return;
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  for (u16 p = 0; data != nullptr && p < steps; ++p) {
    const u32 v = static_cast<u32>(steps - 1 - p);
    std::memcpy(data + 4 * p, &v, sizeof v);
  }
  GadUpdateSliderThumb(slider);
}

ErrorCode CreateSlider(WinHandle parent, u16 x, u16 y, u16 height) {
  WinHandle slider = 0;
  if (const ErrorCode e = WinCreateWindow(&slider, kChtSlider, kChtSliderClass, kWsHidden, x, y, 17,
                                          height, parent, 4);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = GadDefineSliderBar(slider, kGadSliderVertical, 1, 0); e != kErrNone) return e;
  FillDescending(slider);
  return kErrNone;
}

ErrorCode CreateTextWindow(WinHandle parent, u16 x, u16 y, u16 w, u16 h) {
  WinHandle text = 0;
  if (const ErrorCode e = WinCreateWindow(&text, kChtText, kWcText, 0, x, y, w, h, parent, 0); e != kErrNone) {
    return e;
  }
  WinSetWindowFont(text, kTextFont);
  if (const ErrorCode e = WinSetWindowString(text, "", 0x900); e != kErrNone) return e;
  WinSetTextColours(text, kTextColour, kBackColour);
  WinSetWindowSize(text, w, h);
  gChat.textWidth = w;
  gChat.textHeight = h;
  return kErrNone;
}

ErrorCode CreateEntry(WinHandle parent, u16 x, u16 y, u16 w, u16 h, u8 colour, u8 back, u16 flags) {
  WinHandle entry = 0;
  if (const ErrorCode e = WinCreateWindow(&entry, kChtEntry, kChtEntryClass, kWsEnabled, x, y, w, h, parent, 0);
      e != kErrNone) {
    return e;
  }
  WinSetWindowFont(entry, kEntryFont);
  if (const ErrorCode e = WinSetWindowString(entry, "", flags); e != kErrNone) return e;
  WinSetTextColours(entry, colour, back);
  WinSetWindowSize(entry, w, h);
  return kErrNone;
}

void DestroyIfThere(WindowID wid) {
  if (!NscExists(wid)) return;
  WinHandle hwnd = NscWindow(wid);
  WinDestroyWindow(&hwnd);
}

// The game panel's contents (and a strip's windows left inside it).
void DestroyPanelContents() {
  for (WindowID wid : {kChtSlider, kChtText, kChtEntry}) DestroyIfThere(wid);
  for (u16 i = 0; i < kChtMembers; ++i) {
    DestroyIfThere(static_cast<WindowID>(kChtFirstMemberLine + i));
    DestroyIfThere(static_cast<WindowID>(kChtFirstTurnIndicator + i));
  }
  gChat.built = 0;
}

void SetTurnIndicators() {
  const bool play = ScreenGetCurrentID() == kPlayScreen;
  const u16 current = play ? PlrGetCurrentPlayer() : 0xFFFF;
  for (u16 i = 0; i < kChtMembers; ++i) {
    NscSend(static_cast<WindowID>(kChtFirstTurnIndicator + i), i == current ? kWmShow : kWmHide);
  }
}

WinHandle ChildAt(WinHandle hwnd, u16 index) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  return slots != nullptr && index < count && WinIsValidHandle(slots[index]) ? slots[index] : 0;
}

WinHandle LineLabel(WindowID line) {
  const WinHandle hwnd = NscWindow(line);
  return hwnd != 0 ? ChildAt(hwnd, 0) : 0;
}

ErrorCode SetMemberLine(u16 i) {
  const WindowID wid = static_cast<WindowID>(kChtFirstMemberLine + i);
  const WinHandle label = LineLabel(wid);
  if (label == 0) return kErrNone;
  char name[kChtNameMax + 1];
  NameOf(gChat.members[i], name);
  if (const ErrorCode e = SetTextKeepingSize(label, name, 0x900); e != kErrNone) return e;
  WinSetTextColours(label, kTextColour, kBackColour);
  return kErrNone;
}

void ShowMemberLines() {
  const u16 count = MemberCount();
  for (u16 i = 0; i < kChtMembers; ++i) {
    const WindowID wid = static_cast<WindowID>(kChtFirstMemberLine + i);
    if (i < count) {
      NscSend(wid, kWmShow);
      NscSend(wid, kWmEnable);
    } else {
      NscSend(wid, kWmHide);
      NscSend(wid, kWmDisable);
    }
  }
}

// Ends an entry in progress and throws its line away; the panel itself stays as it is (the
// caller opens, closes or hides it).
void EndEntry() {
  if (!Has(kChtEntry, kWsSelected)) return;
  gChat.endingEntry = true;
  NscSend(kChtEntry, kWmChar, kKeyEscape, 0);
  gChat.endingEntry = false;
}

void GiveFocusBack() {
  WinResetPointerWindow();
  WinSetFocusWindow(WinIsValidHandle(gChat.focusReturn) ? gChat.focusReturn : 0);
}

// Whether a window of the chat lies in the game panel (not in the lobby's strip).
bool InGamePanel(WinHandle hwnd) {
  const WinHandle panel = NscWindow(kChtPanel);
  return panel != 0 && hwnd != 0 && WinGetParent(hwnd) == panel;
}

// The panel just opened with a key: the keys that follow go into its entry, which begins a line
// (as a click on it would), so that a player types at once and a "c" of his line is a letter,
// not the key that closes the panel. Nothing when another box is being edited.
void StartLine() {
  const WinHandle entry = NscWindow(kChtEntry);
  if (entry == 0 || !InGamePanel(entry) || Has(kChtEntry, kWsSelected)) return;
  u16 edited = kGadNoEditWindow;
  if (GadGetEditState(&edited) != 0) return;
  WinSetFocusWindow(entry);
  WinSendMessage(entry, kWmLeftUp, 0, 0);
}

// The panel's contents, the panel at its current corner.
ErrorCode ChtCreateGameChat(WinHandle focus) {
  const WinHandle panel = NscWindow(kChtPanel);
  if (panel == 0) return kErrNone;
  DestroyPanelContents();
  gChat.visibleRows = kChtPanelRows;
  ChtClearChatText();
  gChat.focusReturn = focus;
  u16 px = 0, py = 0;
  WinGetWindowPos(panel, &px, &py);
  const auto at = [](u16 base, u16 offset) { return static_cast<u16>(base + offset); };
  if (const ErrorCode e = CreateSlider(panel, at(px, 228), at(py, 39), 56); e != kErrNone) return e;
  if (const ErrorCode e = CreateTextWindow(panel, at(px, 3), at(py, 37), 225, 56); e != kErrNone) return e;
  ChtDrawChatText();
  constexpr std::array<u16, kChtMembers> kLineX{20, 20, 145, 145};
  constexpr std::array<u16, kChtMembers> kTurnX{3, 3, 128, 128};
  constexpr std::array<u16, kChtMembers> kRowY{1, 19, 1, 19};
  for (u16 i = 0; i < kChtMembers; ++i) {
    WinHandle line = 0;
    if (const ErrorCode e = WinCreateWindow(&line, static_cast<WindowID>(kChtFirstMemberLine + i),
                                            kChtMemberLineClass, 0, at(px, kLineX[i]), at(py, kRowY[i]),
                                            103, 15, panel, 2);
        e != kErrNone) {
      return e;
    }
    if (const ErrorCode e = SetMemberLine(i); e != kErrNone) return e;
    const bool chosen = InUse(gChat.members[i]) && AddrListContains(0, AddressOf(gChat.members[i])) != 0;
    WinSendMessage(line, chosen ? kWmSelect : kWmDeselect, 0, 0);
  }
  for (u16 i = 0; i < kChtMembers; ++i) {
    WinHandle turn = 0;
    if (const ErrorCode e = WinCreateWindow(&turn, static_cast<WindowID>(kChtFirstTurnIndicator + i), kWcPicture,
                                            kWsHidden, at(px, kTurnX[i]), at(py, kRowY[i]), 0, 0, panel, 0);
        e != kErrNone) {
      return e;
    }
    if (const ErrorCode e = WinSetWindowBitmap(turn, 0, "CHATTURN.TGA", 1); e != kErrNone) return e;
  }
  if (const ErrorCode e = CreateEntry(panel, at(px, 30), at(py, 99), 200, 18, 33, kBackColour, 0x901);
      e != kErrNone) {
    return e;
  }
  WinSetTextThirdColour(NscWindow(kChtEntry), 19);
  gChat.built = 1;
  return kErrNone;
}

void ChtOpenChatPanel() {
  const WinHandle panel = NscWindow(kChtPanel);
  if (panel == 0 || Has(kChtPanel, kWsSelected) || LobbyListCount(kMembersTable) == 0) return;
  gChat.cursorWasShown = ScrIsCursorShown();
  ScrShowCursor();
  NscSend(kChtWindow, kWmShow);
  WinSendMessage(panel, kWmShow, 0, 0);
  WinSendMessage(panel, kWmEnable, 0, 0);
  WinSendMessage(panel, kWmSelect, 0, 0);
  if (gChat.newLine != 0) {
    NscSend(kChtIcon, kWmHide);
    NscLogEvent(kChtIcon, kWmHide, 0);
  }
  gChat.newLine = 0;
  ShowMemberLines();
  ChtUpdateChatSlider(1);
  ChtDrawChatText();
  SetTurnIndicators();
  NscSend(kChtWindow, kWmCommand, kCmdComposeFace, 1);
  WinRepaintAll();
  NscLogEvent(kChtPanel, kWmShow, 1);
}

// ---- the window procedures --------------------------------------------------------------------------

i16 ChtChatPanelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmMove:
      return WinBitmapWindowProc(hwnd, msg, 1, lParam);
    case kWmEnable:
    case kWmDisable:
    case kWmHide:
    case kWmShow:
      return WinBitmapWindowProc(hwnd, msg, 0, 0);
    case kWmPaint:
      return ChtIsChatVisible() != 0 ? WinBitmapWindowProc(hwnd, msg, wParam, lParam) : 0;
    case kWmDestroy:
      gChat.built = 0;
      gChat.focusReturn = 0;
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmDeselect:
      EndEntry();
      return WinBitmapWindowProc(hwnd, msg, 0, 0);
    case kWmMark:
      // Before a swing: the open panel steps aside and comes back after it (104).
      if (WinTestWindowStyle(hwnd, kWsMarked) == 0 && WinTestWindowStyle(hwnd, kWsSelected) != 0) {
        EndEntry();
        WinBitmapWindowProc(hwnd, kWmDisable, 0, 0);
        NscSend(kChtWindow, kWmHide);
        WinBitmapWindowProc(hwnd, kWmHide, 0, 0);
        GiveFocusBack();
        WinRepaintAll();
      }
      WinBitmapWindowProc(hwnd, msg, wParam, lParam);
      return 0;
    case kWmUnmark:
      if (WinTestWindowStyle(hwnd, kWsMarked) == 0) return 0;
      if (WinTestWindowStyle(hwnd, kWsSelected) != 0) {
        WinBitmapWindowProc(hwnd, kWmEnable, 0, 0);
        WinBitmapWindowProc(hwnd, kWmShow, 0, 0);
        NscSend(kChtWindow, kWmShow);
        ChtUpdateChatSlider(1);
        ChtDrawChatText();
        SetTurnIndicators();
        NscSend(kChtWindow, kWmCommand, kCmdComposeFace, 1);
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      if (wParam == kCmdPaintPanel) return WinSendMessage(hwnd, kWmPaint, 0, 0);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 ChtChatWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Its hidden style is whether the chat is open, and only the chat opens and closes it: a
  // screen shown or hidden with all its children (wParam 1, as player select is around player
  // creation) would leave it shown over a closed panel, and C would then only ever close.
  if ((msg == kWmShow || msg == kWmHide) && wParam == 1) return 1;
  if (msg == kWmPaint) {
    NscSend(kChtPanel, kWmCommand, kCmdPaintPanel, 0);
    return 1;
  }
  if (msg == kWmCommand && wParam == kCmdComposeFace && NscExists(kChtPanel)) {
    // The panel's face is blended over the screen it stands on, not over the root.
    WindowRecord& panel = WinGetRecord(NscWindow(kChtPanel));
    const WinHandle own = panel.parent;
    panel.parent = WinGetParent(hwnd);
    WinSendMessage(panel.hwnd, kWmCommand, kCmdComposeFace, 1);
    panel.parent = own;
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

i16 ChtChatIconProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      // Drawn at an address too, where the panel stands marked (stepped aside) from the address
      // to the swing's end: the player who watches the other's address is the one a line most
      // often comes to.
      if (gChat.newLine == 0) return 0;
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmShow:
      return gChat.newLine != 0 ? WinBitmapWindowProc(hwnd, msg, wParam, lParam) : 0;
    case kWmNetEvent:
      if (wParam == kRequestChat && !Has(kChtPanel, kWsSelected)) {
        gChat.newLine = 1;
        WinBitmapWindowProc(hwnd, kWmShow, 0, 0);
        WinRepaintWindow(hwnd);
        NscLogEvent(kChtIcon, kRequestChat, 1);
      }
      return 0;
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 ChtEntryProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmChar || GadIsEditKey(wParam) != 0) return GadEditBoxProc(hwnd, msg, wParam, lParam);
  u32 length = 0;
  WinGetWindowTextLength(hwnd, &length);
  std::array<char, 512> text{};
  if (length <= text.size()) WinGetWindowText(hwnd, text.data());
  u16 w = 0, h = 0;
  WinGetWindowSize(hwnd, &w, &h);
  const u16 width = TextWidth(text.data(), kEntryFont);
  const bool full = length > text.size() || width == 0xFFFF || width + kEntryMargin > w;
  if (!full && wParam != kKeyEnter && wParam != kKeyEscape) return GadEditBoxProc(hwnd, msg, wParam, lParam);
  // Full, Enter or Esc: the editing ends, and the line goes unless it was thrown away.
  GadEditBoxProc(hwnd, kWmChar, kKeyEnter, 0);
  WinSetTextColour(hwnd, kBackColour);
  if (length <= text.size()) WinGetWindowText(hwnd, text.data());
  const bool blank = std::all_of(text.data(), text.data() + std::strlen(text.data()), [](char c) { return c == ' '; });
  if (wParam != kKeyEscape && !blank) ChtSendTypedLine(text.data());
  Fatal(SetTextKeepingSize(hwnd, "", 0x801));
  if (const WinHandle parent = WinGetParent(hwnd); parent != 0) WinRepaintWindow(parent);
  if (!gChat.endingEntry && InGamePanel(hwnd)) {
    // The line is over. Enter gives the keys back to the game screen (C closes the panel, the
    // game's keys act again); Esc, which threw the line away, closes the panel as it would
    // there; a line sent because it was full goes on in a new one, so that the player's typing
    // stays in the chat.
    if (wParam == kKeyEscape) {
      ChtCloseChatPanel();
    } else if (wParam == kKeyEnter) {
      GiveFocusBack();
    } else {
      StartLine();
    }
  }
  return 0;
}

i16 ChtSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand && (wParam == kGadSliderStepDown || wParam == kGadSliderStepUp)) {
    const i16 changed = GadSliderBarProc(hwnd, msg, wParam, lParam);
    if (changed != 0) {
      ChtDrawChatText();
      WinRepaintAll();
    }
    return changed;
  }
  if (msg == kWmCommand && wParam >= kGadSliderPageDown && wParam <= kGadSliderDragEnd) {
    const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
    ChtDrawChatText();
    WinRepaintAll();
    return result;
  }
  return GadSliderBarProc(hwnd, msg, wParam, lParam);
}

i16 ChtMemberLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate: {
      const WindowRecord line = WinGetRecord(hwnd);
      WinHandle label = 0, chosen = 0;
      Fatal(WinCreateWindow(&label, WinGetUniqueWindowID(), kWcText, 0, line.x, line.y, line.w, line.h, hwnd, 0));
      WinSetWindowFont(label, kTextFont);
      Fatal(WinSetWindowString(label, "", 0x900));
      WinSetWindowSize(label, line.w, line.h);
      Fatal(WinCreateWindow(&chosen, WinGetUniqueWindowID(), kWcPicture, kWsHidden, static_cast<u16>(line.x + line.w - 22),
                            line.y, 0, 0, hwnd, 0));
      Fatal(WinSetWindowBitmap(chosen, 0, "CHATSEL.TGA", 1));
      return 1;
    }
    case kWmLeftUp: {
      const u16 index = static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kChtFirstMemberLine);
      if (index >= kChtMembers || !InUse(gChat.members[index])) return 0;
      if (AddrListToggle(0, AddressOf(gChat.members[index])) != 0) {
        WinSendMessage(hwnd, kWmSelect, 0, 0);
        WinRepaintWindow(hwnd);
      } else {
        WinSendMessage(hwnd, kWmDeselect, 0, 0);
        if (NscExists(kChtWindow)) WinRepaintWindow(NscWindow(kChtWindow));
      }
      return 0;
    }
    case kWmSelect:
    case kWmDeselect: {
      const WinHandle chosen = ChildAt(hwnd, 1);
      if (chosen != 0) WinSendMessage(chosen, msg == kWmSelect ? kWmShow : kWmHide, 0, 0);
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      return 1;
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The name column of a line: the sender's name and " : " on the lobby and in the room; on a game
// screen the widest of the members' (and the sender's), so that the texts stand in one column.
u16 NameColumn(const char* name) {
  char probe[kChtNameMax + 8];
  std::snprintf(probe, sizeof probe, "%s : ", name);
  u16 column = TextWidth(probe, kTextFont);
  const WindowID screen = ScreenGetCurrentID();
  if (screen == kLobbyScreen || screen == kGameRoom) return column;
  for (const MemberRecord& record : gChat.members) {
    if (!InUse(record)) continue;
    char member[kNetNameSize];
    NetQGetName(AddressOf(record), member);
    char clean[kChtNameMax + 1];
    CopyClean(clean, member, kChtNameMax);
    std::snprintf(probe, sizeof probe, "%s : ", clean);
    const u16 width = TextWidth(probe, kTextFont);
    if (width != 0xFFFF) column = std::max(column, width);
  }
  return column;
}

}  // namespace

// ---- the store ----------------------------------------------------------------------------------------

void ChtClearChatText() {
  gChat.store.fill(0);
  gChat.tail = gChat.head = 0;
  if (const WinHandle slider = NscWindow(kChtSlider); slider != 0) {
    GadSetSliderSteps(slider, 1, 0);
    FillDescending(slider);
    WinSendMessage(slider, kWmHide, 0, 0);
    WinSendMessage(slider, kWmDisable, 0, 0);
  }
}

u16 ChtStoreLine(const char* line) {
  const u32 length = static_cast<u32>(std::strlen(line));
  if (length == 0 || length >= kChtStoreSize) return 0;
  // One byte stays free for the zero at the head, so that a full ring never reads as empty.
  const auto used = [] { return static_cast<u32>((gChat.head + kChtStoreSize - gChat.tail) % kChtStoreSize); };
  while (used() + length > kChtStoreSize - 1) {
    while (gChat.tail != gChat.head && gChat.store[gChat.tail] != '\n') gChat.tail = static_cast<u16>((gChat.tail + 1) % kChtStoreSize);
    if (gChat.tail != gChat.head) gChat.tail = static_cast<u16>((gChat.tail + 1) % kChtStoreSize);
  }
  for (u32 i = 0; i < length; ++i) {
    gChat.store[gChat.head] = line[i];
    gChat.head = static_cast<u16>((gChat.head + 1) % kChtStoreSize);
  }
  gChat.store[gChat.head] = '\0';
  return 1;
}

u16 ChtCountRows() {
  u16 rows = 0;
  for (u16 at = gChat.tail; at != gChat.head; at = static_cast<u16>((at + 1) % kChtStoreSize)) rows += gChat.store[at] == '\n';
  return rows;
}

std::string ChtGetRows(u16 skip, u16 rows) {
  u16 at = gChat.tail;
  for (u16 skipped = 0; skipped < skip && at != gChat.head; at = static_cast<u16>((at + 1) % kChtStoreSize)) {
    skipped += gChat.store[at] == '\n';
  }
  std::string out;
  for (u16 copied = 0; copied < rows && at != gChat.head; at = static_cast<u16>((at + 1) % kChtStoreSize)) {
    out.push_back(gChat.store[at]);
    copied += gChat.store[at] == '\n';
  }
  return out;
}

u16 ChtGetStoreTail() { return gChat.tail; }
u16 ChtGetStoreHead() { return gChat.head; }

void ChtFormatLine(char* out, const char* name, u8 colour, u16 column, const char* text) {
  char cleanName[kChtNameMax + 1];
  char cleanText[kChtTextMax + 1];
  CopyClean(cleanName, name, kChtNameMax);
  CopyClean(cleanText, text, kChtTextMax);
  char prefix[4];
  std::snprintf(prefix, sizeof prefix, "%c%c%c", kCodeColour, colour, kBackColour);
  char columnPart[16];
  std::snprintf(columnPart, sizeof columnPart, "%c%d%c%c%c%c", kCodeColumn, column, kCodeColour, kTextColour,
                kBackColour, kCodeTextStart);
  std::snprintf(out, kChtLineSize, "%s%s :%s%s", prefix, cleanName, columnPart, cleanText);
}

void ChtWrapLine(char* line, u16 width) {
  size_t length = std::strlen(line);
  if ((length == 0 || line[length - 1] != '\n') && length + 1 < kChtLineSize) {
    line[length++] = '\n';
    line[length] = '\0';
  }
  const auto fits = [width](const char* text, size_t n) {
    char head[kChtLineSize];
    std::memcpy(head, text, n);
    head[n] = '\0';
    u16 w = 0, h = 0;
    return ScrGetTextExtent(head, &w, &h) == kErrNone && w <= width;
  };
  if (fits(line, length) || length + std::strlen(kWrapIndent) >= kChtLineSize) return;
  const char* mark = std::strchr(line, kCodeTextStart);
  const size_t start = mark != nullptr ? static_cast<size_t>(mark - line) + 1 : 0;
  // The last blank of the text whose row before it fits; blanks of the name never count.
  size_t cut = 0, rest = 0;
  for (size_t i = length - 1; i >= start && i > 0; --i) {
    if (line[i] == ' ' && fits(line, i)) {
      cut = i;
      rest = i + 1;
      break;
    }
  }
  if (cut == 0) {
    // No blank will do: inside a word, at the last character that fits (at least one).
    cut = start + 1;
    for (size_t k = length - 1; k > start + 1; --k) {
      if (fits(line, k)) {
        cut = k;
        break;
      }
    }
    rest = cut;
  }
  char out[kChtLineSize];
  std::snprintf(out, sizeof out, "%.*s%s%s", static_cast<int>(cut), line, kWrapIndent, line + rest);
  std::memcpy(line, out, std::strlen(out) + 1);
}

void ChtUpdateChatSlider(u16 fromStart) {
  const WinHandle slider = NscWindow(kChtSlider);
  if (slider == 0) return;
  const u16 rows = ChtCountRows();
  if (rows > gChat.visibleRows) {
    const u16 steps = static_cast<u16>(rows - gChat.visibleRows + 1);
    GadSetSliderSteps(slider, steps, fromStart != 0 ? static_cast<u16>(rows - gChat.visibleRows) : 0);
    FillDescending(slider);
    WinSendMessage(slider, kWmShow, 0, 0);
    WinSendMessage(slider, kWmEnable, 1, 0);
  } else {
    GadSetSliderSteps(slider, 1, 0);
    FillDescending(slider);
    WinSendMessage(slider, kWmHide, 0, 0);
    WinSendMessage(slider, kWmDisable, 1, 0);
  }
}

void ChtDrawChatText() {
  const WinHandle text = NscWindow(kChtText);
  if (text == 0) return;
  const WinHandle slider = NscWindow(kChtSlider);
  const u16 skip = slider != 0 ? static_cast<u16>(GadGetSliderValue(slider)) : 0;
  const std::string rows = ChtGetRows(skip, gChat.visibleRows);
  const u16 previous = ScrGetFont();
  ScrSetFont(kTextFont);
  WinSetWindowString(text, rows.c_str(), 0x900);
  ScrSetFont(previous);
  WinSetWindowSize(text, gChat.textWidth, gChat.textHeight);
}

// ---- lines ----------------------------------------------------------------------------------------------

void ChtShowReceivedLine(const NetAddress& sender, const char* text, const char* name) {
  if (!NscExists(kChtText)) return;
  const WindowID screen = ScreenGetCurrentID();
  if (screen != kLobbyScreen && screen != kGameRoom) NscSend(kChtIcon, kWmNetEvent, kRequestChat, 0);
  char cleanName[kChtNameMax + 1];
  CopyClean(cleanName, name, kChtNameMax);
  const u16 column = NameColumn(cleanName);
  const u8 colour = NETIsOwnAddress(sender) != 0 ? kChtOwnColour : kChtOtherColour;
  char line[kChtLineSize];
  ChtFormatLine(line, cleanName, colour, column == 0xFFFF ? 0 : column, text);
  const u16 previous = ScrGetFont();
  ScrSetFont(kTextFont);
  ChtWrapLine(line, gChat.textWidth);
  ScrSetFont(previous);
  ChtStoreLine(line);
  NscLogEvent(kChtText, 8, colour);
  char cleanText[kChtTextMax + 1];
  CopyClean(cleanText, text, kChtTextMax);
  NscLogChatLine(colour, cleanName, cleanText);
  ChtUpdateChatSlider(0);
  ChtDrawChatText();
  WinRepaintAll();
}

void ChtShowReceivedBlock(MemHandle block) {
  const u8* bytes = nullptr;
  if (block == 0 || MemGetSizeofMemoryBlock(block) < 172 ||
      MemGetPointerFromID(block, const_cast<u8**>(&bytes)) != 0 || bytes == nullptr) {
    return;
  }
  char text[kChtTextMax + 1];
  char name[kChtNameMax + 1];
  // Neither field need be terminated: each is read within its own bytes.
  std::memcpy(text, bytes, kChtTextMax);
  text[kChtTextMax] = '\0';
  std::memcpy(name, bytes + kMessageNameAt, kChtNameMax);
  name[kChtNameMax] = '\0';
  NetAddress sender{};
  std::memcpy(sender.data(), bytes + kMessageSenderAt, 10);
  ChtShowReceivedLine(sender, text, name);
}

void ChtSendChatMessage(const char* text, const NetAddress& single, u16 list, u16 toList) {
  MemHandle message = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(172, &message, &bytes, MID_NETCHAT, 0) != kErrNone) return;
  std::memset(bytes, 0, 172);
  CopyClean(reinterpret_cast<char*>(bytes), text, kChtTextMax);
  NetAddress own{};
  NETGetOwnAddress(&own);
  own[5] = 3;
  std::memcpy(bytes + kMessageSenderAt, own.data(), 10);
  char name[kNetNameSize] = {};
  if (NetQGetName(own, name) == 0 && CnxGetConnectedID()[0] != '\0') {
    std::snprintf(name, sizeof name, "%s", CnxGetConnectedID());
  }
  CopyClean(reinterpret_cast<char*>(bytes + kMessageNameAt), name, kChtNameMax);
  const u16 rows = toList != 0 ? AddrListCount(list) : 1;
  MemHandle addresses = 0;
  u8* out = nullptr;
  if (rows == 0 || !NscExists(kRequestWindow) ||
      MemAllocateMemory(static_cast<u32>(rows) * 10, &addresses, &out, MID_NETCHAT, 0) != kErrNone) {
    MemFreeMemory(&message);
    return;
  }
  for (u16 i = 0; i < rows; ++i) {
    NetAddress to = single;
    if (toList != 0) AddrListGetEntry(list, i, &to);
    std::memcpy(out + i * 10u, to.data(), 10);
  }
  // The pointer may have moved with the second allocation.
  MemGetPointerFromID(message, &bytes);
  std::memcpy(bytes + kMessageListAt, &addresses, 2);
  WinPostDelayedMessage(0, NscWindow(kRequestWindow), kWmNetEvent, kRequestChat, message);
}

void ChtSendTypedLine(const char* text) {
  const auto on = [](WindowID wid) { return NscExists(wid) && GadGetRadioState(NscWindow(wid)) != 0; };
  const LobbyLogon* logon = NETGetLogonRecord();
  const NetAddress server = logon != nullptr ? logon->serverAddr : NetAddress{};
  switch (ScreenGetCurrentID()) {
    case kLobbyScreen:
      ChtSendChatMessage(text, server, 1, on(kOptionChosenUsers) ? 1 : 0);
      return;
    case kGameRoom:
      if (on(kOptionLobbyAudience)) {
        if (on(kOptionChosenUsers)) {
          ChtSendChatMessage(text, server, 1, 1);
          return;
        }
        NetAddress packet{};
        if (NETGetLobbyPktAddress(&packet) == 0) ChtSendChatMessage(text, packet, 1, 0);
        return;
      }
      ChtSendChatMessage(text, server, 0, on(kOptionChosenMembers) ? 1 : 0);
      return;
    default:
      ChtSendChatMessage(text, server, 0, AddrListCount(0) != 0 ? 1 : 0);
      return;
  }
}

// ---- start-up, the game screens and the strip ----------------------------------------------------------

void ChtRegisterClasses() {
  WinRegisterClass(kChtPanelClass, 4, &ChtChatPanelProc);
  WinRegisterClass(kChtWindowClass, 0, &ChtChatWindowProc);
  WinRegisterClass(kChtEntryClass, 2, &ChtEntryProc);
  WinRegisterClass(kChtMemberLineClass, 2, &ChtMemberLineProc);
  WinRegisterClass(kChtSliderClass, 2, &ChtSliderProc);
  WinRegisterClass(kChtIconClass, 4, &ChtChatIconProc);
}

ErrorCode ChtCreatePanelWindow(WinHandle parent) {
  WinHandle panel = 0;
  if (const ErrorCode e = WinCreateWindow(&panel, kChtPanel, kChtPanelClass, kWsHidden, 160, 120, 0, 0, parent, 20);
      e != kErrNone) {
    return e;
  }
  // Data folder 11 is the start folder, where the dialogue frames lie too.
  return WinSetWindowBitmap(panel, 11, "CHAT.TGA", 0);
}

ErrorCode ChtCreateChatWindows(WindowID screen) {
  const WinHandle parent = NscWindow(screen);
  if (parent == 0) return kErrNone;
  struct Made {
    WindowID wid;
    u16 classId;
    u16 x, y;
  };
  for (const Made& m : {Made{kChtWindow, kChtWindowClass, 0, 0}, Made{kChtIcon, kChtIconClass, 400, 450}}) {
    u32 style = kWsHidden;
    if (NscExists(m.wid)) {
      WinHandle old = NscWindow(m.wid);
      style = WinTestWindowStyle(old, kWsHidden) != 0 ? static_cast<u32>(kWsHidden) : 0u;
      WinDestroyWindow(&old);
    }
    WinHandle hwnd = 0;
    if (const ErrorCode e = WinCreateWindow(&hwnd, m.wid, m.classId, style, m.x, m.y, 0, 0, parent, 0);
        e != kErrNone) {
      return e;
    }
    if (m.wid == kChtIcon) {
      if (const ErrorCode e = WinSetWindowBitmap(hwnd, 0, "CHATICON.TGA", 1); e != kErrNone) return e;
    }
  }
  return kErrNone;
}

// The screen whose semaphore (11) the game waits at after the card: the panel goes to its corner
// as on the card.
constexpr WindowID kCardWaitScreen = 3000;

void ChtPlaceChatPanel(WindowID screen, u16 mode) {
  NscLogScreen(screen);
  if (!NscExists(kChtPanel)) return;
  // The pointer's point goes no lower than row 456 (its picture stays whole on the screen): a
  // panel whose top is below this row puts the middle of its entry (99 + 9 under the top) out of
  // the pointer's reach, and the line cannot be typed. (The other screens' places leave the
  // entry's upper rows within reach.)
  constexpr u16 kLowestTop = 456 - 99 - 9;
  u16 x = 94, y = 354;
  if (screen == kPlayScreen) {
    // After a swing, beside the after-shot panel: at the left edge, under the plan view's place
    // there (to row 300) and above the bottom row's controls (the Options button and the lie box
    // from row 452, the Swing button from x 248), which it covered at row 348.
    constexpr u16 kUnderPlanView = 302;
    static_assert(kUnderPlanView <= kLowestTop);
    x = mode == 2 ? 0 : 270;
    y = mode == 2 ? kUnderPlanView : 50;
  } else if (screen == kScdScreen || screen == kCardWaitScreen) {
    x = y = 2;
  } else if (screen == kGscMatchScreen) {
    y = 348;
  }
  NscSend(kChtPanel, kWmMove, 1, WinMakePoint(x, y));
  NscSend(kChtWindow, kWmCommand, kCmdComposeFace, 1);
}

void ChtStartGameChat() {
  FillMemberTable();
  Fatal(ChtCreateGameChat(WinGetCurrentScreenWindow()));
}

i32 ChtToggleChat(WinHandle focus) {
  if (NETIsGameActive() == 0) return 0;
  if (ChtIsChatVisible() != 0) {
    ChtCloseChatPanel();
    return 1;
  }
  if (gChat.built == 0) {
    FillMemberTable();
    Fatal(ChtCreateGameChat(focus));
  }
  // The input goes back to the screen the chat was opened over.
  gChat.focusReturn = focus;
  // A panel that stepped aside for a swing (still chosen, not shown) opens afresh.
  if (Has(kChtPanel, kWsSelected)) {
    const WinHandle panel = NscWindow(kChtPanel);
    WinSendMessage(panel, kWmDeselect, 0, 0);
    WinSendMessage(panel, kWmDisable, 0, 0);
  }
  ChtOpenChatPanel();
  if (ChtIsChatVisible() != 0) StartLine();
  return 1;
}

u16 ChtIsChatVisible() { return NscExists(kChtWindow) && !Has(kChtWindow, kWsHidden) ? 1 : 0; }

namespace {

// Closes an open panel; the cursor goes back to what it was when the panel opened when asked.
void ClosePanel(bool restoreCursor) {
  const WinHandle panel = NscWindow(kChtPanel);
  if (panel == 0 || !Has(kChtPanel, kWsSelected)) return;
  WinSendMessage(panel, kWmDeselect, 0, 0);
  WinSendMessage(panel, kWmDisable, 0, 0);
  WinSendMessage(panel, kWmHide, 0, 0);
  NscSend(kChtWindow, kWmHide);
  GiveFocusBack();
  if (restoreCursor && gChat.cursorWasShown == 0) ScrHideCursor();
  WinRepaintAll();
  NscLogEvent(kChtPanel, kWmHide, 0);
}

}  // namespace

i16 ChtCloseChatPanel() {
  ClosePanel(true);
  return 0;
}

void ChtCloseForAddress() {
  // Stepped aside there and still chosen, it counted as open though drawn nowhere: a line that
  // came showed no icon (the icon tells only a closed panel's lines) and went unseen, and the
  // end of the next swing brought the panel back unasked. The address needs the player's
  // pointer whatever it was when the panel opened.
  ClosePanel(false);
}

ErrorCode ChtRefreshMembers() {
  FillMemberTable();
  for (u16 i = 0; i < kChtMembers; ++i) {
    if (const ErrorCode e = SetMemberLine(i); e != kErrNone) return e;
    if (InUse(gChat.members[i]) && AddrListInsert(0, AddressOf(gChat.members[i])) == kAddrListOk) {
      NscSend(static_cast<WindowID>(kChtFirstMemberLine + i), kWmSelect);
    }
  }
  if (gChat.built != 0) ShowMemberLines();
  SetTurnIndicators();
  if (LobbyListCount(kMembersTable) == 0) {
    ChtCloseChatPanel();
  } else if (ChtIsChatVisible() != 0) {
    WinRepaintWindow(NscWindow(kChtWindow));
  }
  return kErrNone;
}

WinHandle ChtGetFocusReturn() { return gChat.focusReturn; }
void ChtSetFocusReturn(WinHandle hwnd) { gChat.focusReturn = hwnd; }

ErrorCode ChtCreateChatPanel(WinHandle parent, u16 rows) {
  const WinHandle entry = NscWindow(kChtEntry);
  if (entry != 0 && WinGetParent(entry) != NscWindow(kChtPanel)) {
    // From the lobby to the game room or back: the same windows on the new screen.
    for (WindowID wid : {kChtEntry, kChtSlider, kChtText}) {
      if (NscExists(wid)) WinChangeParent(NscWindow(wid), parent);
    }
  } else {
    // A game's panel contents would hold the same ids: they go first.
    DestroyPanelContents();
    // A solid ground (flag 1) marks the box where the player types.
    if (const ErrorCode e = CreateEntry(parent, 122, 384, 430, 22, 51, 55, 0x801); e != kErrNone) return e;
    // The text window ends short of the slider beside it (540), so that no row runs under it.
    if (const ErrorCode e = CreateTextWindow(parent, 86, 284, 450, 84); e != kErrNone) return e;
    if (const ErrorCode e = CreateSlider(parent, 540, 284, 80); e != kErrNone) return e;
  }
  gChat.visibleRows = rows;
  ChtClearChatText();
  ChtDrawChatText();
  return kErrNone;
}
