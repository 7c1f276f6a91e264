// The connection screen; see connect.h.
#include "netscreens/connect.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/textids.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/linkbook.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/netstage.h"
#include "net/nettrace.h"
#include "net/router.h"
#include "netscreens/addrlist.h"
#include "netscreens/gameroom.h"
#include "netscreens/liveicon.h"
#include "netscreens/lobby.h"
#include "netscreens/lobbylists.h"
#include "netscreens/netcontrols.h"
#include "netscreens/netmsgwin.h"
#include "netscreens/netnames.h"
#include "netscreens/netsetup.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "play/game.h"
#include "play/player.h"
#include "window/autoscript.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

// Every setting of this screen lives in the GLOBAL section of this file. Choices are written as
// soon as they are made and read back from there, so the file, not the state of a radio button,
// decides what CnxStartConnect does.
constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr u16 kKeyEnter = 13, kKeyEscape = 27, kKeyAutoMsg = 84, kKeyBackspace = 8;
constexpr u16 kBusyCursor = 8;
constexpr u16 kTextClass = kWcText;

// Classes of the screen.
constexpr u16 kScreenClass = kWcCnxScreen, kSetupClass = kWcCnxSetup, kConnectClass = kWcCnxConnect, kCancelClass = kWcCnxCancel, kNoLinkClass = kWcCnxNoLink,
              kBackClass = kWcCnxBack, kHostRadioClass = kWcCnxHostRadio, kAnnounceClass = kWcCnxAnnounce, kNameFieldClass = kWcCnxNameField;

// Windows beside those of connect.h.
constexpr WindowID kLinkFrame = 1120, kLinkName = 1151, kNameLabel = 1121, kNameFrame = 1122;
constexpr WindowID kDescription = 3100, kLinkNameFrame = 1103;
constexpr WindowID kHostLabel = 1153, kJoinLabel = 1155, kAnnouncePanel = 1160, kAnnounceLabel = 1158;

// ConnectWindows bits.
enum : i32 { kMaskLink = 1, kMaskName = 2, kMaskHosting = 4, kMaskAnnounce = 8, kMaskLinkName = 16 | 32 };

// What the screen keeps between calls: which panels it has, the length of an attempt in seconds,
// and whether the attempt last started was to host. The first two are read again each time the
// screen is created.
struct ConnectState {
  // 3 is kMaskLink | kMaskName: the link line and the name field, without the hosting choice or
  // the link's own name.
  i32 mask = 3;
  i32 timeout = 60;
  // Set by CnxStartConnect from the file, so moving the radios afterwards does not change it until
  // the next attempt.
  u16 hosting = 0;
};
ConnectState gConnect;
void ResetConnect() { gConnect = ConnectState{}; }
const StateReset kConnectReset(kStateLayerScreens, ResetConnect);

// An exact comparison, case included: a missing key, "NO" and "yes" all fail a test for "YES".
bool GlobalIs(const char* key, const char* value) {
  char text[kIniValueSize] = {};
  return IniGetString(kLinkFile, "GLOBAL", key, text) == 1 && std::strcmp(text, value) == 0;
}

// A GLOBAL value, or "" when the key is missing.
std::string Global(const char* key) {
  // A missing key and an empty value both come back as "", so callers that fill in a default treat
  // the two alike.
  char text[kIniValueSize] = {};
  return IniGetString(kLinkFile, "GLOBAL", key, text) == 1 ? std::string(text) : std::string();
}

// The name a player is known by before he types one: his own, not the machine's (two players at
// one machine would otherwise meet under one name): the first player he made in the game (the
// lowest file number), else his account's name, else the machine's name.
std::string DefaultConnectedID() {
  std::string name;
  if (PlrGetNumSavedPlayers(kPlrTypeHuman) != 0) {
    PlayerDetails details;
    if (PlrReadPlayerFile(PlrGetSavedPlayerNumber(0, kPlrTypeHuman), kPlrTypeHuman, &details) == kErrNone) {
      // The name's array may be full to its last byte; ending it here keeps the string built from
      // it inside the array.
      details.name.back() = '\0';
      name = details.name.data();
    }
  }
  // This search finds nothing in an empty name and in one made of blanks alone, so both go on to
  // the next source.
  if (name.find_first_not_of(' ') == std::string::npos) name = os::AccountName();
  if (name.find_first_not_of(' ') == std::string::npos) name = os::ComputerName();
  // One byte of kConnectedIdSize is kept for the terminator.
  if (name.size() >= kConnectedIdSize) name.resize(kConnectedIdSize - 1);
  return name;
}

i32 ReadMask() {
  i32 mask = 3;
  // IniGetLong answers 0 for success, whereas IniGetString above answers 1. The default is
  // assigned again because the variable may have been touched by a failed read.
  if (IniGetLong(kLinkFile, "GLOBAL", "ConnectWindows", &mask) != 0) mask = 3;
  return mask;
}

i32 ReadTimeout() {
  i32 seconds = 60;
  if (IniGetLong(kLinkFile, "GLOBAL", "ConnectTimeOut", &seconds) != 0) {
    seconds = 60;
    // The default is written out, so that the key stands in the file for anyone who wants to
    // change it; ReadMask does not do this for its own.
    IniWriteString(kLinkFile, "GLOBAL", "ConnectTimeOut", "60");
  }
  return seconds;
}

// Looked up by id at each use instead of being kept, since the screen can be destroyed between two
// events. Callers must be ready for 0.
WinHandle Screen() { return NscWindow(kConnectionScreenId); }

// The request is queued, not carried out before this returns, so callers set the stage and the
// controls without waiting for its outcome. Without a request window nothing is posted.
void PostRequest(u16 code) {
  if (const WinHandle requests = NscWindow(kNetRequestWindow); requests != 0) {
    WinPostDelayedMessage(0, requests, kWmNetEvent, code, 0);
  }
}

// Each way an attempt ends before its time must come through here. TimedOut does not check the
// stage, so an event left in the queue would later abandon whatever was going on by then.
void RemoveTimeOut() {
  if (const WinHandle screen = Screen(); screen != 0) WinRemoveDelayedMessagesParam(screen, kWmNetEvent, kNetEventConnectTimeOut);
}

// Closes the message over the screen (the connect message) when one is open.
void CloseMessage() {
  const WinHandle screen = Screen();
  // The saved screen is this one while a message lies over it; otherwise nothing happens, so this
  // may be called without knowing whether a message is open.
  if (screen != 0 && WinGetSavedScreen() == screen) WinRestoreChildWindows(screen);
}

// A network event carries its memory handle in the low 16 bits of lParam, 0 meaning none. The
// screen owns the block once the event arrives and has to free it.
void FreeBlock(u32 lParam) {
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  if (block != 0) MemFreeMemory(&block);
}

// True in the two stages where an answer is still awaited, with or without the connect message on
// screen. Connected and NotMade use it to pass over answers to an attempt already given up.
bool InAttempt() {
  const u32 stage = NscGetNetStage();
  return stage == kCnxMessageShown || stage == kCnxSilent;
}

// ---- building ------------------------------------------------------------------------------------

ErrorCode MakeLinkLine(WinHandle screen) {
  if (const ErrorCode e = NscMakeControl(screen, {0, kTextClass, NscKind::kText, 0, 80, 59, 150, 20, 0, kFontFutBcn11,
                                                  kTxtLinkLabel, 0x1801, 32, 52});
      e != kErrNone) {
    return e;
  }
  WinHandle frame = 0;
  if (const ErrorCode e = NscMakeRect(screen, kLinkFrame, 0, 225, 56, 284, 26, 1, 16, 6, 47, &frame); e != kErrNone) {
    return e;
  }
  // Neither way of making the name below states a font: kNscKeepFont keeps the current one and
  // NscMakeString takes none. It must therefore be chosen first.
  ScrSetFont(kFontFutBcn10);
  const u16 link = NETGetCurrentLink();
  // No link chosen and a link number without a name are shown alike, by the fixed "no link" text.
  if (link == kNoLink || NETGetLinkName(link) == nullptr) {
    return NscMakeControl(frame, {kLinkName, kTextClass, NscKind::kText, 0, 229, 60, 0, 0, 0, kNscKeepFont,
                                  kTxtNoLinkName, 0x1800, 58, 52});
  }
  return NscMakeString(frame, kLinkName, kTextClass, 0, 229, 60, 0, 0, NETGetLinkName(link), 0x800, 58, 52);
}

ErrorCode MakeNamePanel(WinHandle screen) {
  ScrSetFont(kFontFutBcn10);
  if (const ErrorCode e = NscMakeControl(screen, {kNameLabel, kTextClass, NscKind::kText, 0, 225, 96, 140, 18, 0,
                                                  kNscKeepFont, kTxtNetworkNameLabel, 0x1801, 32, 52});
      e != kErrNone) {
    return e;
  }
  WinHandle frame = 0;
  if (const ErrorCode e = NscMakeRect(screen, kNameFrame, kWsEnabled, 365, 92, 144, 26, 1, 16, 92, 46, &frame);
      e != kErrNone) {
    return e;
  }
  // The stored name, cut to the 23 characters the name holds; the player's own when none is set.
  const std::string stored = Global("ConnectedID");
  // A default shown here is not saved at this point; ConnectedIDFieldProc writes the name when
  // Enter is pressed. Until then the default is worked out afresh each time the panel is made.
  CnxSetConnectedID(stored.empty() ? DefaultConnectedID().c_str() : stored.c_str());
  WinHandle field = 0;
  if (const ErrorCode e = NscMakeString(frame, kCnxNameField, kNameFieldClass, kWsEnabled, 369, 96, 136, 18,
                                        CnxGetConnectedID(), 0x800, 32, 92, &field);
      e != kErrNone) {
    return e;
  }
  WinSetTextThirdColour(field, 3);
  return kErrNone;
}

ErrorCode MakeLinkNamePanel(WinHandle screen) {
  ScrSetFont(kFontFutBcn10);
  std::string description = Global("DESCRIPTION");
  if (description.empty()) {
    description = WinGetTextFromID(kTxtDefaultLinkDescription);
    IniWriteString(kLinkFile, "GLOBAL", "DESCRIPTION", description.c_str());
  }
  std::string name = Global("LINKNAME");
  if (name.empty()) {
    name = os::ComputerName();
    // Once stored, this name is the one shown, even if the machine is renamed later, until the key
    // is emptied or changed.
    IniWriteString(kLinkFile, "GLOBAL", "LINKNAME", name.c_str());
  }
  if (const ErrorCode e = NscMakeString(screen, kDescription, kTextClass, 0, 225, 130, 140, 18, description.c_str(),
                                        0x801, 32, 52);
      e != kErrNone) {
    return e;
  }
  WinHandle frame = 0;
  if (const ErrorCode e = NscMakeRect(screen, kLinkNameFrame, 0, 365, 126, 144, 26, 1, 16, 6, 47, &frame);
      e != kErrNone) {
    return e;
  }
  // 136 wide, not 144: the name stays inside its frame's bevel.
  return NscMakeString(frame, 0, kTextClass, 0, 369, 130, 136, 16, name.c_str(), 0x800, 58, 6);
}

ErrorCode MakeHostingPanel(WinHandle screen) {
  bool hosting = GlobalIs("HostingGame", "YES");
  if (Global("HostingGame").empty()) {
    // Storing the default keeps the file in step with the radio that is about to be set, as the
    // later steps ask the file.
    IniWriteString(kLinkFile, "GLOBAL", "HostingGame", "NO");
    hosting = false;
  }
  ScrSetFont(kFontFutBcn11);
  struct Choice {
    WindowID label, button;
    u16 y;
    TextID text;
    bool set;
  };
  // The two flags are opposites, so exactly one radio starts set; any stored value but "YES"
  // selects joining.
  const Choice choices[] = {{kHostLabel, kCnxHostRadio, 184, kTxtHostGame, hosting},
                            {kJoinLabel, kCnxJoinRadio, 164, kTxtJoinGame, !hosting}};
  for (const Choice& c : choices) {
    if (const ErrorCode e = NscMakeLabelledRadio(screen, kHostRadioClass, c.label, 0, c.button, 225, c.y, 140, 19);
        e != kErrNone) {
      return e;
    }
    if (const ErrorCode e = WinSetWindowText(NscWindow(c.label), c.text, 0x1801); e != kErrNone) return e;
    WinSetTextColours(NscWindow(c.label), 32, 92);
    // Set by a command, not by a click: a click would go through HostRadioProc, which writes the
    // file and changes the other radio, perhaps not yet made.
    if (c.set) NscSend(c.button, kWmCommand, kGadRadioSetState, 1);
  }
  // This function runs for the hosting bit alone, so the announce bit counts only beside it: a
  // mask of 8 makes no box, a mask of 12 makes the radios and the box.
  if ((gConnect.mask & kMaskAnnounce) != 0) {
    bool announce = GlobalIs("AnnounceOnWeb", "YES");
    if (Global("AnnounceOnWeb").empty()) {
      // Announcing starts as "YES" when nothing is stored, the opposite of hosting.
      IniWriteString(kLinkFile, "GLOBAL", "AnnounceOnWeb", "YES");
      announce = true;
    }
    ScrSetFont(kFontFutBcn10);
    WinHandle panel = 0;
    if (const ErrorCode e = NscMakeControl(screen, {kAnnouncePanel, 1, NscKind::kPanel, hosting ? kWsEnabled : kWsHidden,
                                                    387, 184, 175, 19, 3, kNscKeepFont, 0, 0, 0, 0},
                                           &panel);
        e != kErrNone) {
      return e;
    }
    if (const ErrorCode e =
            NscMakeLabelledRadio(panel, kAnnounceClass, kAnnounceLabel, 0, kCnxAnnounceBox, 387, 184, 153, 19);
        e != kErrNone) {
      return e;
    }
    if (const ErrorCode e = WinSetWindowText(NscWindow(kAnnounceLabel), kTxtAnnounceOnWeb, 0x1801); e != kErrNone) {
      return e;
    }
    WinSetTextColours(NscWindow(kAnnounceLabel), 32, 68);
    if (announce) NscSend(kCnxAnnounceBox, kWmCommand, kGadRadioSetState, 1);
  }
  // Comes last because it shows or hides windows by id: the announce panel was made just above,
  // the link's name panel earlier by CnxCreateConnectionScreen.
  CnxShowHostingDependents(hosting ? 1 : 0);
  ScrSetFont(kFontSmall);
  return kErrNone;
}

// ---- the controls' procedures ---------------------------------------------------------------------

i16 ConnectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // Disabled at once, so that a second click cannot start another attempt beside the first.
  // Cancelling, a failed connection and the time-out each enable it again.
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  WinResetPointerWindow();
  if (NETIsSessionActive() == 0) CnxStartConnect();
  return 0;
}

i16 BackButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Until the helper reports a completed click, its own result is the answer to the message.
  if (i16 result = 0; !NscWayOutClicked(hwnd, msg, wParam, lParam, &result)) return result;
  // The session is closed while the network layer is still up, and only then is the layer shut
  // down.
  if (NETIsSessionActive() != 0) NETCloseSession();
  NETShutdown();
  LbkFree();
  GamEnterMainMenu();
  // The button goes with its screen, so nothing may use hwnd after this.
  if (WinHandle screen = Screen(); screen != 0) WinDestroyWindow(&screen);
  return 0;
}

// Over to the network set-up screen; this screen goes.
void OpenNetSetupScreen() {
  // The new screen is up before the old one is destroyed; if it cannot be made there is nothing to
  // go to, and the error is fatal.
  if (const ErrorCode e = NscShowNetSetupScreen(); e != kErrNone) ErrFatalError(e);
  if (WinHandle screen = Screen(); screen != 0) WinSendMessage(screen, kWmDestroy, 0, 0);
}

i16 SetupButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  OpenNetSetupScreen();
  return 0;
}

i16 NoLinkButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The message is taken down while its screen still exists, as OpenNetSetupScreen destroys that
  // screen.
  CloseMessage();
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  OpenNetSetupScreen();
  return 0;
}

i16 CancelConnectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  CloseMessage();
  RemoveTimeOut();
  PostRequest(kNetRequestGiveUp);
  // The request to give up is only queued, so a connection may still be reported. With this stage
  // set, Connected ignores such a late answer and NotMade does no more than free its block.
  NscSetNetStage(kCnxAbandoned);
  NscSend(kCnxConnectButton, kWmEnable);
  ScrSetCursor(0);
  WinResetPointerWindow();
  WinRepaintAll();
  return 0;
}

i16 HostRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (GadGetRadioState(hwnd) != 0) return 0;  // the set one stays set
  const bool host = WinGetWindowIDFromWinHandle(hwnd) == kCnxHostRadio;
  IniWriteString(kLinkFile, "GLOBAL", "HostingGame", host ? "YES" : "NO");
  CnxShowHostingDependents(host ? 1 : 0);
  const WinHandle other = NscWindow(host ? kCnxJoinRadio : kCnxHostRadio);
  // The other radio gets its click straight from the base procedure, which toggles it off; through
  // HostRadioProc the click would stop at the test for a radio already set. With Join set and Host
  // clicked, "YES" is stored, Join goes off, then Host goes on.
  if (other != 0 && GadGetRadioState(other) != 0) GadRadioButtonProc(other, kWmLeftUp, 0, 0);
  GadRadioButtonProc(hwnd, msg, wParam, lParam);
  WinRepaintAll();
  return 0;
}

i16 AnnounceBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadRadioButtonProc(hwnd, msg, wParam, lParam);
  // Read after the base procedure has handled the click, so the new state is the one stored.
  if (msg == kWmLeftUp) IniWriteString(kLinkFile, "GLOBAL", "AnnounceOnWeb", GadGetRadioState(hwnd) ? "YES" : "NO");
  return result;
}

i16 ConnectedIDFieldProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmChar) return GadEditBoxProc(hwnd, msg, wParam, lParam);
  // The edit box takes the key first, so the text fetched below already includes it.
  const i16 result = GadEditBoxProc(hwnd, msg, wParam, lParam);
  char text[kGadEditMaxLength + 2] = {};
  u32 length = 0;
  // A text that would not fit the buffer is not fetched, and the buffer then stays empty.
  if (WinGetWindowTextLength(hwnd, &length) == kErrNone && length <= sizeof text) WinGetWindowText(hwnd, text);
  if (wParam != kKeyEnter) {
    // The name holds 23 characters: the field takes no more.
    if (std::strlen(text) >= kConnectedIdSize && GadIsEditKey(wParam) == 0 && wParam != kKeyBackspace) {
      // The extra character is taken out again after the event: typing the 24th makes the length
      // 24, which reaches kConnectedIdSize, and one backspace brings it back to 23. It goes to the
      // base procedure directly, so this one is not entered again.
      GadEditBoxProc(hwnd, kWmChar, kKeyBackspace, 0);
    }
    return result;
  }
  WinSetTextColour(hwnd, 32);
  CnxSetConnectedID(text);
  // The name is tested as CnxSetConnectedID kept it, not as typed. When nothing is left of it, the
  // default is put in its place, in the field as well, so that the field and the file agree.
  if (CnxGetConnectedID()[0] == 0) {
    CnxSetConnectedID(DefaultConnectedID().c_str());
    if (const ErrorCode e = WinSetWindowString(hwnd, CnxGetConnectedID(), 0x800); e != kErrNone) ErrFatalError(e);
  }
  IniWriteString(kLinkFile, "GLOBAL", "ConnectedID", CnxGetConnectedID());
  WinRepaintWindow(hwnd);
  return result;
}

// ---- the screen's events -------------------------------------------------------------------------

void Connected() {
  // A connection reported after Cancel or a time-out must not open the lobby.
  if (!InAttempt()) return;
  RemoveTimeOut();
  // In the silent stage no message was put up, so there is none to close.
  if (NscGetNetStage() == kCnxMessageShown) CloseMessage();
  NscSetNetStage(kCnxIdle);
  WinResetPointerWindow();
  ScrSetCursor(0);
  // The lobby is made and shown before this screen is destroyed, so there is a screen to stand on
  // throughout.
  if (const ErrorCode e = NscCreateLobbyScreen(); e != kErrNone) ErrFatalError(e);
  NscShowLobbyScreen();
  if (WinHandle screen = Screen(); screen != 0) WinSendMessage(screen, kWmDestroy, 0, 0);
  NscStartLiveIndicator();
  LbkFree();
}

void NotMade(u32 lParam) {
  const MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  if (InAttempt()) {
    RemoveTimeOut();
    u32 kind = 0, code = 0;
    const u8* bytes = nullptr;
    // The block counts as a result only if it exists, holds at least eight bytes and can be
    // reached: four bytes of kind, then four of code, in the machine's own byte order. Otherwise
    // both stay 0 and no result is shown.
    const bool result = block != 0 && MemGetSizeofMemoryBlock(block) >= 8 && MemGetPointerFromID(block, &bytes) == 0;
    if (result) {
      std::memcpy(&kind, bytes, 4);
      std::memcpy(&code, bytes + 4, 4);
    }
    NETDebugPrint("%s : NET_MSG_CONNECTION_NOTMADE Network Msg Error %u\n", "tkconnex", code);
    if (NscGetNetStage() == kCnxMessageShown && result) CloseMessage();
    NscSend(kCnxConnectButton, kWmEnable);
    if (result) NmwShowConnectionResult(kind, code);
    ScrSetCursor(0);
    // Clears what the failed attempt left in the lists and sets the stage back to idle, ready for
    // another try.
    CnxCloseNetworkSession();
  }
  // Outside the test above, because the block has to be freed even when its answer came too late
  // to matter.
  FreeBlock(lParam);
}

void TimedOut() {
  NETDebugPrint("%s : NET_MSG_TIMEOUT Network Msg\n", "tkconnex");
  // The event being handled is the time-out itself, so unlike the other endings this one has no
  // RemoveTimeOut.
  if (NscGetNetStage() != kCnxSilent) CloseMessage();
  PostRequest(kNetRequestGiveUp);
  NscSetNetStage(kCnxAbandoned);
  NscSend(kCnxConnectButton, kWmEnable);
  ScrSetCursor(0);
  // The player is told, as a driver's own time-out tells him (a timed-out result, kind 1): else
  // the connect message just goes and Connect comes back as if nothing had been tried.
  NmwShowConnectionResult(1, 0);
  WinRepaintAll();
}

}  // namespace

void CnxRegisterClasses() {
  WinRegisterClass(kScreenClass, 4, &CnxConnectionScreenProc);
  WinRegisterClass(kBackClass, 4, &BackButtonProc);
  WinRegisterClass(kSetupClass, 4, &SetupButtonProc);
  WinRegisterClass(kConnectClass, 4, &ConnectButtonProc);
  WinRegisterClass(kCancelClass, 4, &CancelConnectButtonProc);
  WinRegisterClass(kNoLinkClass, 4, &NoLinkButtonProc);
  WinRegisterClass(kNameFieldClass, 2, &ConnectedIDFieldProc);
  WinRegisterClass(kHostRadioClass, 2, &HostRadioProc);
  WinRegisterClass(kAnnounceClass, 2, &AnnounceBoxProc);
  NscRegisterNetSetupClasses();
  NmwRegisterClasses();
}

// Reads the settings into gConnect before building, since the mask decides both which panels are
// made and which ones CnxShowHostingDependents touches later. A changed ConnectWindows or
// ConnectTimeOut therefore takes effect at the next creation. The first window error ends the
// building and is handed to the caller.
ErrorCode CnxCreateConnectionScreen() {
  NETStartup();
  gConnect.mask = ReadMask();
  gConnect.timeout = ReadTimeout();
  WinHandle screen = 0;
  if (const ErrorCode e = NscMakeScreen(kConnectionScreenId, kScreenClass, "CONNECT.TGA", 40, &screen); e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = NscMakeTitle(screen, kTxtConnectionTitle, kTxtConnectionSubtitle); e != kErrNone) return e;
  const NscControl buttons[] = {
      {kCnxConnectButton, kConnectClass, NscKind::kPush, kWsEnabled, 225, 396, 0, 0, 0, kFontFutBcn11, kTxtConnect, 0x1210, 32, 53},
      {kCnxSetupButton, kSetupClass, NscKind::kNav, kWsEnabled, 527, 60, 0, 0, 0, kFontFutBcn10, kTxtNetworkSetup, 0x1220, 32, 53},
  };
  if (const ErrorCode e = NscMakeControls(screen, buttons); e != kErrNone) return e;
  if ((gConnect.mask & kMaskLink) != 0) {
    if (const ErrorCode e = MakeLinkLine(screen); e != kErrNone) return e;
  }
  if ((gConnect.mask & kMaskName) != 0) {
    if (const ErrorCode e = MakeNamePanel(screen); e != kErrNone) return e;
  }
  if ((gConnect.mask & kMaskLinkName) != 0) {
    if (const ErrorCode e = MakeLinkNamePanel(screen); e != kErrNone) return e;
  }
  // Must follow the link name panel: MakeHostingPanel ends by showing or hiding that panel's
  // windows.
  if ((gConnect.mask & kMaskHosting) != 0) {
    if (const ErrorCode e = MakeHostingPanel(screen); e != kErrNone) return e;
  }
  const NscControl back = {kCnxBackButton, kBackClass, NscKind::kThreeState, kWsEnabled, 527, 454, 0, 0, 0, kFontFutBcn10,
                           kTxtBack, 0x1A08, 32, 47};
  const ErrorCode e = NscMakeControl(screen, back);
  ScrSetFont(kFontSmall);
  return e;
}

ErrorCode CnxShowConnectionScreen() {
  const WindowID current = ScreenGetCurrentID();
  // The screen being left is disabled and hidden, not destroyed. An id whose window is already
  // gone, or this screen's own, is passed over.
  if (current != 0 && current != kConnectionScreenId && WinWindowIDExists(current) != 0) {
    WinSendMessageToWindowID(current, kWmDisable, 0, 0);
    WinSendMessageToWindowID(current, kWmHide, 0, 0);
  }
  CnxActivateConnectionScreen();
  if (const ErrorCode e = NscCreateNetMsgWindows(); e != kErrNone) return e;
  ScreenSetCurrentID(kConnectionScreenId);
  NscLogScreen(kConnectionScreenId);
  return kErrNone;
}

void CnxActivateConnectionScreen() {
  const WinHandle screen = Screen();
  if (screen == 0) return;
  WinSendMessage(screen, kWmEnable, 1, 0);
  WinSendMessage(screen, kWmShow, 1, 0);
  // Showing the screen showed every child: what belongs to the other choice goes again.
  if ((gConnect.mask & kMaskHosting) != 0) CnxShowHostingDependents(GlobalIs("HostingGame", "YES") ? 1 : 0);
  // Without a link there is nothing to connect through: Connect is hidden and a message leads, by
  // NoLinkButtonProc, to the network set-up screen. This follows the hosting step above, which may
  // just have shown the link's description and name again.
  if (NETGetCurrentLink() == kNoLink) {
    NscSend(kCnxConnectButton, kWmHide);
    if ((gConnect.mask & kMaskLinkName) != 0) {
      NscSend(kDescription, kWmHide);
      NscSend(kLinkNameFrame, kWmHide);
    }
    WinCreateMessageDialog(screen, 1, WinGetTextFromID(kTxtNoLinkQuestion), kNoLinkClass);
  } else {
    WinCentrePointerOnWindow(kCnxConnectButton);
  }
  WinRepaintAll();
}

// Queues the request and, beside it, the screen's own time-out event, then returns; the outcome
// arrives as a network event. The stage is not changed here but in CnxShowConnectMessage.
void CnxStartConnect() {
  PostRequest(kNetRequestOpenLobbyClient);
  if (const WinHandle screen = Screen(); screen != 0) {
    // The setting is in seconds and the delay in milliseconds: the default of 60 gives 60000.
    WinPostDelayedMessage(static_cast<u32>(gConnect.timeout) * 1000u, screen, kWmNetEvent, kNetEventConnectTimeOut, 0);
  }
  gConnect.hosting = GlobalIs("HostingGame", "YES") ? 1 : 0;
  if (gConnect.hosting != 0) ScrSetCursor(kBusyCursor);
  WinRepaintAll();
}

void CnxShowConnectMessage() {
  const WinHandle screen = Screen();
  if (screen == 0) return;
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  WinCreateMessageDialog(screen, 8, WinGetTextFromID(kTxtConnecting), kCancelClass);
  if (WinWindowIDExists(kWinDialogueId) != 0) WinCentrePointerOnWindow(kWinDialogueId);
  WinRepaintAll();
  // Set once the message has been put up, because this stage tells Connected and NotMade that
  // there is one to close.
  NscSetNetStage(kCnxMessageShown);
  NscLogScreen(kWinDialogueId);
}

// Ends the session and empties what was gathered during it: the four lobby lists, both address
// lists, the names and the validations. Entries left behind would otherwise mix with those of the
// next session. The controls are then switched on and the stage returns to idle.
void CnxCloseNetworkSession() {
  NETCloseSession();
  for (u16 t = 0; t < 4; ++t) LobbyListClear(t);
  AddrListClear(1);
  AddrListClear(0);
  NetNameClear();
  GrmForgetValidations();
  NscSetControlState(kNscControlsOn);
  NscSetNetStage(kCnxIdle);
}

// Answers for the attempt last started, not for the radio as it stands now.
u16 CnxIsHosting() { return gConnect.hosting; }

// The two groups are opposites: the announce panel belongs to hosting, the link's description and
// name to joining. A group whose mask bit is clear was never built and is left alone.
void CnxShowHostingDependents(u16 hosting) {
  if ((gConnect.mask & kMaskAnnounce) != 0) {
    NscSend(kAnnouncePanel, hosting ? kWmShow : kWmHide, 1);
    NscSend(kAnnouncePanel, hosting ? kWmEnable : kWmDisable, 1);
  }
  if ((gConnect.mask & kMaskLinkName) != 0) {
    for (WindowID wid : {kDescription, kLinkNameFrame}) NscSend(wid, hosting ? kWmHide : kWmShow, 1);
  }
}

i16 CnxConnectionScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) {
    NscLogEvent(kConnectionScreenId, wParam, lParam);
    switch (wParam) {
      case kNetEventReturnToLobby:
        Connected();
        return 0;
      case kNetEventConnectionResult:
        NotMade(lParam);
        return 0;
      case kNetEventConnectTimeOut:
        TimedOut();
        return 0;
      case kNetEventLobbyListed:
      case kNetEventUserListed:
      case kNetEventGameListed:
      case kNetEventLobbyRemoved:
      case kNetEventUserRemoved:
      case kNetEventGameRemoved:
        // Lists and removals for a lobby that is not on screen yet: nobody keeps them.
        FreeBlock(lParam);
        return 0;
      default:
        return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    }
  }
  if (msg == kWmChar) {
    if (wParam == kKeyEscape) {
      // Esc is handed to the Back button, so leaving by key takes the same way out as leaving by
      // mouse.
      NscEscape(kCnxBackButton);
      return 0;
    }
    if (wParam == kKeyAutoMsg && AutoMsgIsEnabled() != 0) {
      AutoMsgRunScript(0);
      return 0;
    }
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}
