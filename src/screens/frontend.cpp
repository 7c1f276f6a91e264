/*
 * Holds what the front-end screens share: building their windows and controls, fitting and reading
 * text for them, and handling their keys. Each screen procedure hands its messages to ScreenProc
 * with a ScreenKeys row; a character goes to HandleScreenKey first, and whatever that does not use
 * goes on to the bitmap window procedure. A few procedures add a step before or after this, and
 * that order matters. The builders create a window first and then set its text and looks, stopping
 * at the first error. Chat and network questions go through wrappers that prefer a hook kept in
 * gFrontEnd.
 */
#include "screens/frontend.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "netscreens/chat.h"
#include "netscreens/lobby.h"
#include "platform/statereset.h"
#include "play/player.h"
#include "screens/playerselect.h"
#include "screens/sysoptions.h"
#include "sound/stream.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kKeyEscape = 27;
constexpr u16 kFontTitle = kFontFutXb14Italic;
constexpr u16 kFontSubtitle = kFontFutBcn14;
constexpr u16 kTitleTextClass = kWcTitleText;
constexpr u16 kRectClass = kWcRect;
constexpr WindowID kChatPanel = 4000;

// The front end's state: one struct, which the tests' one reset makes fresh.
struct FrontEndState {
  // Borrowed, not copied: the table must stay alive while it is set here. Null means the real
  // functions.
  const GscNetHooksForTests* hooks = nullptr;
};
FrontEndState gFrontEnd;

// This and the four wrappers below test both the table and its entry, so a test may replace one
// function and leave the others null to get the real ones.
u16 ChatVisible() {
  return gFrontEnd.hooks != nullptr && gFrontEnd.hooks->isChatVisible != nullptr ? gFrontEnd.hooks->isChatVisible()
                                                                 : ChtIsChatVisible();
}
void CloseChat() {
  if (gFrontEnd.hooks != nullptr && gFrontEnd.hooks->closeChat != nullptr) {
    gFrontEnd.hooks->closeChat();
  } else {
    ChtCloseChatPanel();
  }
}
i32 ControlState() {
  return gFrontEnd.hooks != nullptr && gFrontEnd.hooks->controlState != nullptr ? gFrontEnd.hooks->controlState()
                                                                : NscGetControlState();
}
u16 NetStarted() {
  return gFrontEnd.hooks != nullptr && gFrontEnd.hooks->isNetStarted != nullptr ? gFrontEnd.hooks->isNetStarted()
                                                                : NETIsStarted();
}
u16 NetGameActive() {
  return gFrontEnd.hooks != nullptr && gFrontEnd.hooks->isNetGameActive != nullptr ? gFrontEnd.hooks->isNetGameActive()
                                                                   : NETIsGameActive();
}
i32 ToggleChat(WinHandle screen) {
  return gFrontEnd.hooks != nullptr && gFrontEnd.hooks->toggleChat != nullptr ? gFrontEnd.hooks->toggleChat(screen)
                                                              : ChtToggleChat(screen);
}

// When Esc may click the back button of a screen.
enum class EscGuard : u8 {
  kAlways,
  kControlAbove1,   // this machine drives the shared screens
  kNetNotStarted,
};

// The screen procedures fill this by position, as in {1010, true, true, EscGuard::kControlAbove1},
// so a change in the order of the fields must be carried through to each of them.
struct ScreenKeys {
  WindowID back;
  bool chatTest;   // Esc closes a shown chat first
  bool chatKey;    // C and c toggle the chat in a network game
  EscGuard guard;
};

// Esc, C and c on a front-end screen; 1 when the key was used here.
bool HandleScreenKey(WinHandle hwnd, u16 key, const ScreenKeys& keys) {
  // One press of Esc does one thing, in this order: close the chat, else close the message
  // dialogue, else click the back button. It counts as used even when nothing could be clicked, so
  // it does not reach the bitmap window procedure.
  if (key == kKeyEscape) {
    if (keys.chatTest && ChatVisible() != 0) {
      CloseChat();
      return true;
    }
    if (WinIsMessageDialogOpen() != 0) {
      WinCloseMessageDialog();
      return true;
    }
    // With the guard kAlways neither test below applies. On course select a control state of 1
    // leaves this false: the key is swallowed and the screen stays.
    bool allowed = true;
    if (keys.guard == EscGuard::kControlAbove1) allowed = ControlState() > 1;
    if (keys.guard == EscGuard::kNetNotStarted) allowed = NetStarted() == 0;
    if (allowed && WinWindowIDExists(keys.back) != 0) {
      // Sends the back button the release of a click, so leaving by key runs the same handling as
      // leaving by mouse. The button may not have been built, hence the check before it.
      WinSendMessageToWindowID(keys.back, kWmLeftUp, 0, 0);
    }
    return true;
  }
  // Outside a network game the key does nothing but is still used up.
  if (keys.chatKey && (key == 'C' || key == 'c')) {
    if (NetGameActive() != 0) ToggleChat(hwnd);
    return true;
  }
  return false;
}

i16 ScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam,
               const ScreenKeys& keys) {
  // Characters that were not used, and messages of other kinds, fall through to the bitmap window
  // procedure.
  if (msg == kWmChar && HandleScreenKey(hwnd, wParam, keys)) return 0;
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// A click on the screen itself (no enabled control under the pointer) while a recorded round
// takes part explains why the settings cannot be changed.
void ExplainReplayLock(WinHandle hwnd) {
  // The second test keeps further clicks from stacking a new note on a dialogue that is already
  // open.
  if (PlrAnyReplayPlayers() == 0 || WinIsMessageDialogOpen() != 0) return;
  WinCreateMessageDialog(hwnd, 4, WinGetTextFromID(kTxtReplayPlayerNote));
}

}  // namespace

// ---- building ------------------------------------------------------------------------------------

ErrorCode GscCreateScreenWindow(WindowID wid, u16 classId, u32 style, u16 childSlots,
                                const char* picture, WinHandle* screen) {
  // A window of the same id left from an earlier visit goes first, so that a screen can be built
  // again at will. The handle is copied to a local because WinDestroyWindow takes its address.
  if (WinWindowIDExists(wid) != 0) {
    WinHandle old = WinGetWinHandleFromWindowID(wid);
    WinDestroyWindow(&old);
  }
  *screen = 0;
  if (const ErrorCode error =
          WinCreateWindow(screen, wid, classId, style, 0, 0, 640, 480, kWinRootHandle, childSlots);
      error != kErrNone) {
    return error;
  }
  // When the picture fails, *screen already holds the new window, so the caller has the handle
  // along with the error.
  return WinSetWindowBitmap(*screen, 0, picture, 0);
}

// A wid of 0 asks for a fresh unique id, for controls nobody needs to look up. `made` may be null
// and is written only on success.
ErrorCode GscCreateTextControl(WinHandle parent, const GscControl& c, WinHandle* made) {
  WinHandle hwnd = 0;
  const WindowID wid = c.wid != 0 ? c.wid : WinGetUniqueWindowID();
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, wid, c.classId, c.style, c.x, c.y, c.w, c.h, parent, c.childSlots);
      error != kErrNone) {
    return error;
  }
  // Without a text the colours are not set either, so colour1 and colour2 of such a control have
  // no effect.
  if (c.text != kGscNoText) {
    if (const ErrorCode error = WinSetWindowText(hwnd, c.text, c.textFlags); error != kErrNone) {
      return error;
    }
    WinSetTextColours(hwnd, c.colour1, c.colour2);
  }
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

ErrorCode GscCreateFollowerNote(WinHandle parent, u16 x, u16 y, u16 w) {
  // Style 0: shown, taking no clicks (the screen is the chooser's to drive).
  return GscCreateTextControl(parent, {0, kWcText, x, y, w, 18, 0, 0, kTxtWaitForHost, 0x1A00, 32, 89});
}

// `kind` must suit c.classId, since it alone picks the function that sets the caption. Unlike
// GscCreateTextControl this one does not test for kGscNoText: a button is expected to have a
// caption.
ErrorCode GscCreateButton(WinHandle parent, const GscControl& c, GscButtonKind kind,
                          WinHandle* made) {
  WinHandle hwnd = 0;
  const WindowID wid = c.wid != 0 ? c.wid : WinGetUniqueWindowID();
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, wid, c.classId, c.style, c.x, c.y, c.w, c.h, parent, c.childSlots);
      error != kErrNone) {
    return error;
  }
  ErrorCode error = kErrNone;
  switch (kind) {
    case GscButtonKind::kPush: error = WinSetPushButtonText(hwnd, c.text, c.textFlags); break;
    case GscButtonKind::kNav: error = WinSetNavButtonText(hwnd, c.text, c.textFlags); break;
    case GscButtonKind::kThreeState:
      error = WinSetThreeStateButtonText(hwnd, c.text, c.textFlags);
      break;
  }
  if (error != kErrNone) return error;
  WinSetTextColours(hwnd, c.colour1, c.colour2);
  // Comes after the caption and the colours, so that the face is composed with both.
  WinSendMessage(hwnd, kWmCommand, kCmdComposeFace, 1);
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

void GscFeedSound() { SndFeedStream(); }

// True means the message was a pointer enter or leave and is dealt with; on false the caller's
// procedure goes on with it.
bool GscLightTextLine(WinHandle hwnd, WindowMessage msg, u8 lit, u8 rest) {
  if (msg != kWmPointerEnter && msg != kWmPointerLeave) return false;
  WinSetTextColour(hwnd, msg == kWmPointerEnter ? lit : rest);
  WinRepaintWindow(hwnd);
  return true;
}

// Wraps each paragraph by columns, then shortens by pixels: a line still wider than `width` loses
// characters from its end, which are dropped and not carried to the next line. Widths are measured
// in the font selected at the time, so the caller selects the font of the box first. At most
// maxLines lines come back, and the rest of the text is left out.
std::string GscFitTextToBox(std::string text, u16 width, u16 maxLines, u16 columns) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  for (char& c : text) {
    // The cast matters where char is signed: an accented letter above 127 would be negative and be
    // taken for a control code.
    if (static_cast<u8>(c) < 32 && c != '\n') c = ' ';
  }
  std::string wrapped;
  size_t start = 0;
  u16 lines = 0;
  // The <= lets a final line break count as an empty last line: for "A\n" the second pass has
  // start 2 and size 2 and adds an empty line, giving "A\n" again. An empty text makes one pass
  // and returns "".
  while (start <= text.size() && lines < maxLines) {
    const size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos
                                                                        : end - start);
    // The buffer holds the paragraph and its terminator with no spare room, so ScrWrapText has to
    // wrap in place.
    std::vector<char> buffer(paragraph.begin(), paragraph.end());
    buffer.push_back('\0');
    ScrWrapText(buffer.data(), columns);
    std::string piece(buffer.data());
    size_t from = 0;
    while (lines < maxLines) {
      const size_t stop = piece.find('\n', from);
      std::string line = piece.substr(from, stop == std::string::npos ? std::string::npos
                                                                       : stop - from);
      for (;;) {
        u16 w = 0, h = 0;
        if (ScrGetTextExtent(line.c_str(), &w, &h) == kErrNone && w <= width) break;
        line.pop_back();
      }
      // The break goes before each line but the first, so the result gets no extra one at its end.
      if (lines > 0) wrapped += '\n';
      wrapped += line;
      ++lines;
      if (stop == std::string::npos) break;
      from = stop + 1;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return wrapped;
}

// Returns at most maxBytes from the start of the file. A file that is missing or cannot be read
// gives "", just as an empty one does, so callers cannot tell these apart.
std::string GscReadTextFile(const std::string& path, u32 maxBytes) {
  u32 size = 0;
  if (FilGetFileSize(path.c_str(), &size) != 0) return "";
  int handle = -1;
  // FilOpen takes a writable name, so it gets a copy and not the caller's constant path.
  std::string name = path;
  if (FilOpen(&handle, name.data(), kFilRead) != 0) return "";
  std::string text(std::min(size, maxBytes), '\0');
  const i32 got = text.empty() ? 0 : FilRead(handle, text.data(), static_cast<u32>(text.size()));
  FilClose(handle);
  // Cuts the string to what was really read; a failed read with a negative count leaves it empty.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}


ErrorCode GscCreateScreenTitle(WinHandle parent, u16 /*unused*/, WindowID titleWid,
                               WindowID subtitleWid, TextID title, TextID subtitle, u16 x, u16 y) {
  // The controls get no font of their own here, so the one selected at this point is the one in
  // force when the title's text is set.
  ScrSetFont(kFontTitle);
  WinHandle titleWindow = 0;
  ErrorCode error = GscCreateTextControl(
      parent, {titleWid, kTitleTextClass, x, y, 0, 0, kWsEnabled, 0, title, kGscHeadingFlags, 20, 89},
      &titleWindow);
  if (error == kErrNone) {
    u16 tx = 0, ty = 0, tw = 0, th = 0;
    WinGetWindowRect(titleWindow, &tx, &ty, &tw, &th);
    ScrSetFont(kFontSubtitle);
    // The subtitle starts 8 pixels past the title's right edge, read back from the finished window
    // because the title was created with size 0 by 0. A title at 20 with width 150 puts it at 178.
    error = GscCreateTextControl(parent, {subtitleWid, kTitleTextClass,
                                          static_cast<u16>(tx + tw + 8), ty, 0, 0, kWsEnabled, 0,
                                          subtitle, kGscHeadingFlags, 20, 89});
  }
  // Reached after an error too, so callers always get the small font back, whatever was selected
  // before.
  ScrSetFont(kFontSmall);
  return error;
}

// Builds label, frame and button from left to right: with x 100 and w 80 the frame covers 180 to
// 201 and the button stands at 185, 3 pixels below y. An id of 0 gets a unique one.
ErrorCode GscCreateLabelledToggle(WinHandle parent, u16 buttonClass, WindowID labelWid,
                                  WindowID frameWid, WindowID buttonWid, u16 x, u16 y, u16 w,
                                  u16 h) {
  WinHandle label = 0;
  if (const ErrorCode error = WinCreateWindow(&label, labelWid != 0 ? labelWid : WinGetUniqueWindowID(),
                                              kTitleTextClass, kWsEnabled, x, y, w, h, parent, 0);
      error != kErrNone) {
    return error;
  }
  // The frame only draws: left not enabled, it lets the pointer find the button over it.
  WinHandle frame = 0;
  if (const ErrorCode error =
          WinCreateWindow(&frame, frameWid != 0 ? frameWid : WinGetUniqueWindowID(), kRectClass,
                          0, static_cast<u16>(x + w), y, 22, h, parent, 0);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(frame, kGadRectFilled, 12, 0);
  WinHandle button = 0;
  if (const ErrorCode error =
          WinCreateWindow(&button, buttonWid != 0 ? buttonWid : WinGetUniqueWindowID(), buttonClass,
                          kWsEnabled, static_cast<u16>(x + w + 5), static_cast<u16>(y + 3), 0, 0,
                          parent, 0);
      error != kErrNone) {
    return error;
  }
  // The toggle starts at state 0; a caller with a stored setting has to set it afterwards.
  GadSetRadioState(button, 0);
  return kErrNone;
}

// ---- screen procedures ----------------------------------------------------------------------------

i16 GwpMainMenuProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ScreenProc(hwnd, msg, wParam, lParam, {10, false, false, EscGuard::kAlways});
}

i16 GwpCourseSelectProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent && wParam == kNetEventReturnToLobby) {
    // The network layer's order to go back to the lobby.
    if (WinWindowIDExists(kChatPanel) != 0) {
      WinSendMessageToWindowID(kChatPanel, kWmCommand, kCmdBroadcast, 16);
    }
    // The lobby is built and shown before this screen is destroyed. After that hwnd is no longer
    // valid, so the message must not go on to ScreenProc.
    if (const ErrorCode error = NscCreateLobbyScreen(); error != kErrNone) ErrFatalError(error);
    NscShowLobbyScreen();
    WinHandle screen = hwnd;
    WinDestroyWindow(&screen);
    return 0;
  }
  return ScreenProc(hwnd, msg, wParam, lParam, {1010, true, true, EscGuard::kControlAbove1});
}

i16 GwpPlayerSelectProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Must run before the restoring below: showing the children afterwards would bring the hidden
  // ones up again.
  const i16 result = ScreenProc(hwnd, msg, wParam, lParam, {510, true, true, EscGuard::kNetNotStarted});
  // Shown with all its children, the screen hides again what it keeps hidden.
  if (msg == kWmShow) GscRestorePlayerSelectLook();
  return result;
}

i16 GwpPlayerCreateProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ScreenProc(hwnd, msg, wParam, lParam, {698, true, true, EscGuard::kAlways});
}

i16 GwpTournamentProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ScreenProc(hwnd, msg, wParam, lParam, {6051, true, true, EscGuard::kAlways});
}

i16 GwpMatchProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Only adds the note; the click still goes through the usual handling.
  if (msg == kWmLeftUp) ExplainReplayLock(hwnd);
  return ScreenProc(hwnd, msg, wParam, lParam, {899, true, true, EscGuard::kControlAbove1});
}

i16 GwpPlayOptionsProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) ExplainReplayLock(hwnd);
  return ScreenProc(hwnd, msg, wParam, lParam, {999, true, true, EscGuard::kNetNotStarted});
}

i16 GwpSystemOptionsProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The page choice has to follow this call, which is what shows the children.
  const i16 result = ScreenProc(hwnd, msg, wParam, lParam, {738, false, false, EscGuard::kAlways});
  // Shown with all its children, the screen keeps only the chosen page up.
  if (msg == kWmShow) SysOptShowChosenPage();
  return result;
}

i16 GwpSaveScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ScreenProc(hwnd, msg, wParam, lParam, {2009, false, false, EscGuard::kAlways});
}

i16 GwpAIStatsProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ScreenProc(hwnd, msg, wParam, lParam, {6304, false, false, EscGuard::kAlways});
}

// Null brings the real functions back, as does the common reset below.
void GscSetNetHooksForTests(const GscNetHooksForTests* hooks) { gFrontEnd.hooks = hooks; }

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kFrontEndReset(kStateLayerScreens, [] { gFrontEnd = FrontEndState{}; });
