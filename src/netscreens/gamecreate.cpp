// The network game creation panel; see gamecreate.h.
#include "netscreens/gamecreate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/localserver.h"
#include "netscreens/lobby.h"
#include "netscreens/netcontrols.h"
#include "platform/statereset.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/buttons.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/window.h"
#include "window/winclassids.h"

namespace {

enum : u16 {
  kNameFieldClass = kWcGameCreateNameField,
  kMoreClass = kWcGameCreateMore,
  kFewerClass = kWcGameCreateFewer,
  kCreateClass = kWcGameCreateCreate,
  kCancelClass = kWcGameCreateCancel,
};
constexpr u16 kKeyEnter = 13;
constexpr u16 kRectClass = kWcRect;

struct GameCreateState {
  MemHandle savedStyles = 0;
  WinHandle screen = 0;
};
GameCreateState gGameCreate;

void ResetGameCreate() { gGameCreate = GameCreateState{}; }
const StateReset kGameCreateReset(kStateLayerScreens, ResetGameCreate);

// A text window of the panel: a language line (or a raw string when text is 0xFFFF) in its
// colours.
ErrorCode Text(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, TextID text, u16 flags, u8 c1, u8 c2,
               const char* string = nullptr, WinHandle* made = nullptr, u16 classId = 4) {
  WinHandle hwnd = 0;
  // Texts take no clicks (style 0), so that the field and buttons under the box get them.
  const u32 style = classId == 4 ? 0u : static_cast<u32>(kWsEnabled);
  if (const ErrorCode e = WinCreateWindow(&hwnd, wid != 0 ? wid : WinGetUniqueWindowID(), classId, style, x, y,
                                          w, h, parent, 0);
      e != kErrNone) {
    return e;
  }
  const ErrorCode e = string != nullptr ? WinSetWindowString(hwnd, string, flags) : WinSetWindowText(hwnd, text, flags);
  if (e != kErrNone) return e;
  WinSetTextColours(hwnd, c1, c2);
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

enum class Kind : u8 { kNav, kThreeState };
ErrorCode Button(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, TextID text, u16 flags,
                 Kind kind, u8 c1, u8 c2) {
  WinHandle hwnd = 0;
  if (const ErrorCode e = WinCreateWindow(&hwnd, wid, classId, style, x, y, 0, 0, parent, 0); e != kErrNone) return e;
  const ErrorCode e = kind == Kind::kNav ? WinSetNavButtonText(hwnd, text, flags)
                                         : WinSetThreeStateButtonText(hwnd, text, flags);
  if (e != kErrNone) return e;
  WinSetTextColours(hwnd, c1, c2);
  WinSendMessage(hwnd, kWmCommand, kCmdComposeFace, 1);
  return kErrNone;
}

void ShowCount() {
  const WinHandle count = NscWindow(kNscPlayerCount);
  if (count == 0) return;
  char text[8];
  std::snprintf(text, sizeof text, "%d", NscGetPlayerCount());
  u16 w = 0, h = 0;
  WinGetWindowSize(count, &w, &h);
  if (WinSetWindowString(count, text, 0x800) != kErrNone) return;
  WinSetWindowSize(count, w, h);
  if (NscExists(kNscCreateBox)) WinRepaintWindow(NscWindow(kNscCreateBox));
  WinRepaintWindow(count);
}

void ChangeCount(int step) {
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  const int next = NscGetPlayerCount() + step;
  if (next < kNscMinPlayers || next > kNscMaxPlayers) return;
  NscSetPlayerCount(static_cast<u16>(next));
  ShowCount();
}

void ShowCreateButton() {
  const bool named = NscGetGameName()[0] != '\0';
  NscSend(kNscCreateButton, named ? kWmShow : kWmHide);
  NscSend(kNscCreateButton, named ? kWmEnable : kWmDisable);
}

// ---- the procedures ---------------------------------------------------------------------------

i16 NscMorePlayersProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) ChangeCount(+1);
  return result;
}

i16 NscFewerPlayersProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) ChangeCount(-1);
  return result;
}

constexpr u8 kFieldInk = 69;

i16 NscGameNameFieldProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmChar) return GadEditBoxProc(hwnd, msg, wParam, lParam);
  // The field keeps its row in the box whatever its text measures.
  u16 w = 0, h = 0;
  WinGetWindowSize(hwnd, &w, &h);
  GadEditBoxProc(hwnd, msg, wParam, lParam);
  WinSetWindowSize(hwnd, w, h);
  u32 length = 0;
  WinGetWindowTextLength(hwnd, &length);
  char text[kGameNameSize + 64] = {};
  if (length <= sizeof text) WinGetWindowText(hwnd, text);
  if (std::strlen(text) <= kNscGameNameMax - 1 && wParam != kKeyEnter) return 0;
  // The sixteenth character, or Enter, ends the entry: the name is taken as it stands.
  u16 edited = 0;
  GadGetEditState(&edited);
  if (edited == hwnd) GadEditBoxProc(hwnd, kWmChar, kKeyEnter, 0);
  WinSetWindowSize(hwnd, w, h);
  // The name taken stands in the box's own ink: the light ink of the buttons (32) would vanish
  // on the box's light ground.
  WinSetTextColour(hwnd, kFieldInk);
  text[kNscGameNameMax] = '\0';
  NscSetGameName(text);
  ShowCreateButton();
  WinRepaintWindow(NscWindow(kNscCreatePanel));
  return 0;
}

i16 NscCreateGameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Shown with the whole panel, it stays hidden while there is no name.
  if ((msg == kWmShow || msg == kWmEnable) && NscGetGameName()[0] == '\0') return 0;
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp && NscGetGameName()[0] != '\0') {
    NscCloseGameCreationPanel();
    NscSend(kNscLobbyCreateButton, kWmHide);
    NscSend(kNscLobbyCreateButton, kWmDisable);
    NscRequestCreateGame();
  }
  return result;
}

i16 NscCancelGameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) {
    NscCloseGameCreationPanel();
    NscSend(kNscLobbyCreateButton, kWmEnable);
    WinRepaintAll();
  }
  return result;
}

}  // namespace

void NscRegisterGameCreationClasses() {
  WinRegisterClass(kNameFieldClass, 2, &NscGameNameFieldProc);
  WinRegisterClass(kMoreClass, 4, &NscMorePlayersProc);
  WinRegisterClass(kFewerClass, 4, &NscFewerPlayersProc);
  WinRegisterClass(kCreateClass, 4, &NscCreateGameProc);
  WinRegisterClass(kCancelClass, 4, &NscCancelGameProc);
}

ErrorCode NscCreateGameCreationPanel(WinHandle screen) {
  if (NscExists(kNscCreatePanel)) NscCloseGameCreationPanel();
  WinHandle panel = 0;
  if (const ErrorCode e = WinCreateWindow(&panel, kNscCreatePanel, kWcPicture, kWsHidden, 200, 100, 0, 0, screen, 16);
      e != kErrNone) {
    return e;
  }
  // The start folder, where the dialogue frames lie.
  if (const ErrorCode e = WinSetWindowBitmap(panel, 11, "GAMECRT.TGA", 0); e != kErrNone) return e;
  ScrSetFont(kFontFutBcn11);
  WinHandle title = 0;
  if (const ErrorCode e = Text(panel, 0, 220, 102, 0, 0, kTxtCreateGameTitle, 0x1000, 28, 89, nullptr, &title);
      e != kErrNone) {
    return e;
  }
  // The title's line ends above the box (its margins would reach into it).
  u16 tw = 0, th = 0;
  WinGetWindowSize(title, &tw, &th);
  WinSetWindowSize(title, tw, 28);
  ScrSetFont(kFontFutBcn10);
  WinHandle box = 0;
  if (const ErrorCode e = WinCreateWindow(&box, kNscCreateBox, kRectClass, 0, 220, 132, 230, 67, panel, 0);
      e != kErrNone) {
    return e;
  }
  GadSetRectInfo(box, kGadRectBevelled, 69, 70);
  if (const ErrorCode e = Text(panel, 0, 226, 145, 123, 18, kTxtPlayerCountLabel, 0x1801, 69, 65); e != kErrNone) {
    return e;
  }
  char count[8];
  std::snprintf(count, sizeof count, "%d", NscGetPlayerCount());
  if (const ErrorCode e = Text(panel, kNscPlayerCount, 349, 145, 27, 18, 0, 0xA01, 69, 70, count); e != kErrNone) {
    return e;
  }
  // The two arrows side by side after the number: one above the other they would reach into the
  // name's row.
  if (const ErrorCode e = Button(panel, kNscMorePlayers, kMoreClass, kWsEnabled, 378, 144, kTxtBlankCaption, 0x1238,
                                 Kind::kThreeState, 32, 33);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = Button(panel, kNscFewerPlayers, kFewerClass, kWsEnabled, 400, 144, kTxtBlankCaption,
                                 0x1240, Kind::kThreeState, 32, 33);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = Text(panel, 0, 226, 171, 100, 18, kTxtGameNameLabel, 0x1801, 69, 65); e != kErrNone) {
    return e;
  }
  WinHandle field = 0;
  if (const ErrorCode e = Text(panel, kNscGameNameField, 330, 171, 114, 18, 0, 0x801, 69, 70, NscGetGameName(), &field,
                               kNameFieldClass);
      e != kErrNone) {
    return e;
  }
  // Typed in the field's own dark ink, as the address prompt's field is: the highlight gold (20)
  // on the light field could hardly be read, nor the caret drawn in it be seen.
  WinSetTextThirdColour(field, kFieldInk);
  // Under the box, beside the field, its length: the sixteenth character ends the entry by itself, and a player
  // who was not told so would think his keys lost.
  ScrSetFont(kFontSmall);
  if (const ErrorCode e = Text(panel, 0, 330, 201, 114, 12, kTxtGameNameLimit, 0x1900, 32, 70); e != kErrNone) {
    return e;
  }
  ScrSetFont(kFontFutBcn10);
  if (const ErrorCode e = Button(panel, kNscCreateButton, kCreateClass, NscGetGameName()[0] != '\0' ? kWsEnabled : kWsHidden,
                                 240, 216, kTxtNetOk, 0x1230, Kind::kNav, 32, 33);
      e != kErrNone) {
    return e;
  }
  // Beside the create button, not over its right end.
  if (const ErrorCode e = Button(panel, kNscCancelButton, kCancelClass, kWsEnabled, 365, 216, kTxtNetCancel, 0x1230,
                                 Kind::kNav, 32, 33);
      e != kErrNone) {
    return e;
  }
  gGameCreate.screen = screen;
  WinSaveAndDisableChildWindows(screen, &gGameCreate.savedStyles);
  // The panel shows itself, alone: its texts and box keep their own styles (enabled, the box
  // would take the clicks meant for the name field under it) and create stays hidden unnamed.
  WinSendMessage(panel, kWmEnable, 0, 0);
  WinSendMessage(panel, kWmShow, 0, 0);
  ScrSetFont(kFontSmall);
  return kErrNone;
}

void NscCloseGameCreationPanel() {
  if (NscExists(kNscCreatePanel)) {
    WinHandle panel = NscWindow(kNscCreatePanel);
    WinDestroyWindow(&panel);
  }
  if (gGameCreate.savedStyles != 0 && WinIsValidHandle(gGameCreate.screen)) WinRestoreSavedChildWindows(gGameCreate.screen, &gGameCreate.savedStyles);
  gGameCreate.savedStyles = 0;
  WinResetPointerWindow();
  WinSetFocusWindow(0);
}
