// The direct TCP/IP link's address prompt; see tcpipprompt.h.
#include "netscreens/tcpipprompt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/input.h"
#include "core/settings.h"
#include "core/textids.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/netstage.h"
#include "net/router.h"
#include "net/tcpip.h"
#include "netscreens/connect.h"
#include "netscreens/netcontrols.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr u16 kButtonClass = kWcTcpPromptButton, kFieldClass = kWcTcpPromptField;
constexpr u16 kTextClass = kWcText, kPictureClass = kWcPicture;
constexpr u16 kKeyEnter = 13;
constexpr u32 kTakeAt = 32;  // the field's text is taken on Enter or when it reaches this length

struct TcpipPromptState {
  char address[kTcpAddressBufferSize] = "255.255.255.255";
  u16 answer = 0;       // 1 OK, 2 Cancel, 0 while the prompt waits
  MemHandle saved = 0;  // the connection screen's children's styles while the prompt stands
};
TcpipPromptState gTcpipPrompt;
void ResetTcpipPrompt() { gTcpipPrompt = TcpipPromptState{}; }
const StateReset kTcpipPromptReset(kStateLayerScreens, ResetTcpipPrompt);

const char* LinkSection() {
  const char* name = NETFindLinkName(1, 4);
  return name != nullptr ? name : WinGetTextFromID(kTxtDirectLinkName);
}

void TakeField(WinHandle field) {
  u32 length = 0;
  if (WinGetWindowTextLength(field, &length) != kErrNone) return;
  std::string text(length + 1, '\0');
  WinGetWindowText(field, text.data());
  std::snprintf(gTcpipPrompt.address, sizeof gTcpipPrompt.address, "%s", text.c_str());
}

bool Editing(WinHandle field) {
  u16 edited = kGadNoEditWindow;
  return GadGetEditState(&edited) != 0 && edited == field;
}

i16 FieldProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadEditBoxProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp && Editing(hwnd)) {
    // An edit box holds the pointer inside itself until Enter, but the player who has typed the
    // address goes straight for OK: here the pointer stays free, and OK takes the typed text.
    PtrSetClipRect(0, 0, 640, 480);
    ScrShowCursor();
    return result;
  }
  if (msg != kWmChar) return result;
  u32 length = 0;
  WinGetWindowTextLength(hwnd, &length);
  if (wParam != kKeyEnter && length < kTakeAt) return result;
  if (wParam != kKeyEnter) GadEditBoxProc(hwnd, kWmChar, kKeyEnter, 0);
  TakeField(hwnd);
  if (const WinHandle prompt = NscWindow(kTcpPromptId); prompt != 0) WinRepaintWindow(prompt);
  return result;
}

i16 ButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  const bool ok = WinGetWindowIDFromWinHandle(hwnd) == kTcpPromptOk;
  const WinHandle screen = NscWindow(kConnectionScreenId);
  if (const WinHandle field = NscWindow(kTcpPromptField); ok && field != 0 && Editing(field)) {
    WinSendMessage(field, kWmChar, kKeyEnter, 0);
  }
  if (ok) {
    IniWriteString(kLinkFile, LinkSection(), "SpecificAddress", gTcpipPrompt.address);
    gTcpipPrompt.answer = 1;
    i32 seconds = 60;
    if (IniGetLong(kLinkFile, "GLOBAL", "ConnectTimeOut", &seconds) != 0) seconds = 60;
    if (screen != 0) WinPostDelayedMessage(static_cast<u32>(seconds) * 1000u, screen, kWmNetEvent, kNetEventConnectTimeOut, 0);
  } else {
    gTcpipPrompt.answer = 2;
    NscSetNetStage(kCnxIdle);
  }
  // The prompt goes first: the saved styles are those of the screen's children before it came.
  if (WinHandle prompt = NscWindow(kTcpPromptId); prompt != 0) WinSendMessage(prompt, kWmDestroy, 0, 0);
  if (screen != 0) WinRestoreSavedChildWindows(screen, &gTcpipPrompt.saved);
  // Cancel ends the attempt here: Connect (disabled by its click) comes back.
  if (!ok && WinWindowIDExists(kCnxConnectButton) != 0) WinSendMessageToWindowID(kCnxConnectButton, kWmEnable, 0, 0);
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  WinRepaintAll();
  return 0;
}

ErrorCode BuildPrompt(WinHandle screen, WinHandle* made) {
  char stored[kIniValueSize] = {};
  if (IniGetString(kLinkFile, LinkSection(), "SpecificAddress", stored) == 1) {
    std::snprintf(gTcpipPrompt.address, sizeof gTcpipPrompt.address, "%s", stored);
  }
  WinHandle prompt = 0;
  if (const ErrorCode e = WinCreateWindow(&prompt, kTcpPromptId, kPictureClass, kWsEnabled, 200, 100, 0, 0, screen, 12);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(prompt, 0, "GAMECRT.TGA", 0); e != kErrNone) return e;
  const NscControl heading[] = {
      {0, kTextClass, NscKind::kText, 0, 220, 102, 0, 0, 0, kFontFutBcn11, kTxtChoiceAddress, 0x1800, 28, 89},
  };
  if (const ErrorCode e = NscMakeControls(prompt, heading); e != kErrNone) return e;
  ScrSetFont(kFontFutBcn10);
  WinHandle frame = 0;
  if (const ErrorCode e = NscMakeRect(prompt, 0, kWsEnabled, 204, 122, 268, 86, 3, 16, 69, 70, &frame); e != kErrNone) {
    return e;
  }
  const NscControl labels[] = {
      {0, kTextClass, NscKind::kText, 0, 208, 125, 100, 18, 0, kNscKeepFont, kTxtHostAddressLabel, 0x1800, 65, 69},
      {0, kTextClass, NscKind::kText, 0, 208, 163, 100, 18, 0, kNscKeepFont, kTxtEntryAddressLabel, 0x1801, 69, 65},
  };
  if (const ErrorCode e = NscMakeControls(frame, labels); e != kErrNone) return e;
  WinHandle field = 0;
  if (const ErrorCode e =
          NscMakeString(frame, kTcpPromptField, kFieldClass, kWsEnabled, 308, 163, 160, 18, gTcpipPrompt.address, 0x801, 69, 70, &field);
      e != kErrNone) {
    return e;
  }
  // While typed the address keeps its dark ink: the highlight colour 20 would not read on the
  // field's light ground.
  WinSetTextThirdColour(field, 69);
  // Buttons of type 5 (108 wide), not 6: two 120-wide buttons 115 apart would overlap.
  const NscControl buttons[] = {
      {kTcpPromptOk, kButtonClass, NscKind::kNav, kWsEnabled, 240, 216, 0, 0, 0, kNscKeepFont, kTxtNetOk, 0x1228, 32, 33},
      {kTcpPromptCancel, kButtonClass, NscKind::kNav, kWsEnabled, 355, 216, 0, 0, 0, kNscKeepFont, kTxtNetCancel, 0x1228,
       32, 33},
  };
  const ErrorCode e = NscMakeControls(prompt, buttons);
  ScrSetFont(kFontSmall);
  *made = prompt;
  return e;
}

u16 AskThroughTable(u32 ignored, u16 skip) { return TCPIPAskSpecificAddress(ignored, skip); }

// The prompt is no message dialogue (whose wait ends when window 100 is gone): it waits for its
// own answer, running the input passes meanwhile. A prompt taken away, or the program ending,
// answers Cancel.
u16 WaitForAnswer() {
  gTcpipPrompt.answer = 0;
  while (gTcpipPrompt.answer == 0) {
    if (WinProcessInput(0) == 1) os::Sleep(kWinIdleSleepMs);
    if (gTcpipPrompt.answer == 0 && (WinWindowIDExists(kTcpPromptId) == 0 || WinGetQuitFlag() != 0)) gTcpipPrompt.answer = 2;
  }
  return gTcpipPrompt.answer;
}

}  // namespace

u16 TCPIPAskSpecificAddress(u32 /*ignored*/, u16 skip) {
  if (skip != 0) return 0;
  const WinHandle screen = NscWindow(kConnectionScreenId);
  if (screen == 0) return 0;
  WinRegisterClass(kButtonClass, 4, &ButtonProc);
  WinRegisterClass(kFieldClass, 2, &FieldProc);
  WinRemoveDelayedMessagesParam(screen, kWmNetEvent, kNetEventConnectTimeOut);
  if (WinWindowIDExists(kTcpPromptId) != 0) return 0;
  // The controls are saved before the prompt is built, so that it alone takes input.
  WinSaveAndDisableChildWindows(screen, &gTcpipPrompt.saved);
  WinHandle prompt = 0;
  if (const ErrorCode e = BuildPrompt(screen, &prompt); e != kErrNone) ErrFatalError(e);
  WinSendMessage(prompt, kWmEnable, 1, 0);
  WinCentrePointerOnWindow(kTcpPromptField);
  WinRepaintAll();
  NscLogScreen(kTcpPromptId);
  return WaitForAnswer() == 1 ? 1 : 0;
}

void TCPIPGetSpecificAddress(char* target, u32 size) {
  if (target != nullptr && size != 0) std::snprintf(target, size, "%s", gTcpipPrompt.address);
}

void TCPIPShowStartMessage() { CnxShowConnectMessage(); }

u16 TCPIPParseAddress(const char* text, u8* out) {
  std::memset(out, 0, 6);
  if (text == nullptr || *text == 0) return 11;
  u32 part = 0;
  const char* p = text;
  for (;;) {
    const char* dot = std::strchr(p, '.');
    const std::string piece = dot != nullptr ? std::string(p, dot) : std::string(p);
    if (part == 4) {
      // Only a single dot may follow the fourth number.
      if (!piece.empty() || dot != nullptr) {
        std::memset(out, 0, 6);
        return 11;
      }
      return 0;
    }
    long value = 0;
    size_t digits = 0;
    while (digits < piece.size() && piece[digits] >= '0' && piece[digits] <= '9' && value <= 255) {
      value = value * 10 + (piece[digits] - '0');
      ++digits;
    }
    if (value > 255) {
      std::memset(out, 0, 6);
      return 11;
    }
    out[part++] = static_cast<u8>(value);
    if (dot == nullptr) break;
    p = dot + 1;
  }
  if (part != 4) {
    std::memset(out, 0, 6);
    return 11;
  }
  return 0;
}

void TCPIPFormatAddress(const u8* a, char* out) {
  std::snprintf(out, 16, "%hu.%hu.%hu.%hu", static_cast<unsigned short>(a[0]), static_cast<unsigned short>(a[1]),
                static_cast<unsigned short>(a[2]), static_cast<unsigned short>(a[3]));
}

void TCPIPInstallPrompt() {
  TcpPromptTable table;
  table.askSpecificAddress = &AskThroughTable;
  table.getSpecificAddress = &TCPIPGetSpecificAddress;
  table.showStartMessage = &TCPIPShowStartMessage;
  TcpInstallPromptTable(&table);
}
