// The after-shot panel: opening and filling it, and the drop, save-shot and end-of-hole buttons.
#include "play/afterpanel.h"

#include <cmath>

#include "core/errors.h"
#include "core/options.h"
#include "course/course.h"
#include "course/flag.h"
#include "display/screen.h"
#include "netscreens/pending.h"
#include "play/balldraw.h"
#include "play/ballflight.h"
#include "play/gametexts.h"
#include "play/holestart.h"
#include "play/matchsettings.h"
#include "play/dropback.h"
#include "play/pending.h"
#include "play/perform.h"
#include "play/player.h"
#include "play/savedshots.h"
#include "play/scoring.h"
#include "play/swing.h"
#include "play/swingctl.h"
#include "screens/playscreen.h"
#include "sound/commentary.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kFlagCloth = 342;
constexpr WindowID kVideoWindow = 244;
constexpr WindowID kFbBar = 359;
constexpr WindowID kRetake = 256;
constexpr WindowID kMulligan = 258;
constexpr WindowID kSaveShot = 254;
constexpr WindowID kPickUp = 260;
constexpr WindowID kContinue = 262;
constexpr WindowID kReplay = 295;
constexpr WindowID kDrop = 296;
constexpr WindowID kShotLength = 275;
constexpr WindowID kToPin = 268;
constexpr WindowID kLieText = 294;
constexpr WindowMessage kMsgAfterShot = 528;
constexpr WindowMessage kMsgClose = 16;
constexpr u16 kCmdDefault = 6;
constexpr u16 kCmdLabelledPress = 9;
constexpr u16 kBusyCursor = 8;
constexpr LieWord kRestBit = 0x8000;
constexpr u32 kLostBall = 2;
constexpr u8 kClassHoled = 13;
constexpr u8 kClassNoDrop = 14;
constexpr u16 kDistanceOffGreen = 8;
constexpr u16 kDistanceOnGreen = 4;
constexpr u8 kDetailGreen = 1;

bool Exists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (Exists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}
u8 LieClass(LieWord lie) { return static_cast<u8>((lie >> 8) & 0x7F); }

void SetText(WindowID wid, const char* text) {
  if (Exists(wid)) WinSetWindowString(WinGetWinHandleFromWindowID(wid), text, 0);
}

// The three-dimensional distance between two places, 16.16 metres.
i32 Distance(const WorldPos& a, const WorldPos& b) {
  const f64 dx = (a.x - b.x) / 65536.0, dy = (a.y - b.y) / 65536.0, dz = (a.z - b.z) / 65536.0;
  return static_cast<i32>(std::sqrt(dx * dx + dy * dy + dz * dz) * 65536.0);
}

// What every choice of this module does first, as those of the rules do.
void BeginChoice(WinHandle button) {
  WinSendMessage(button, kWmDisable, 0, 0);
  if (Exists(kPlayWindow)) WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kPlayWindow), kMsgAfterShot);
  if (Exists(kFlagCloth)) WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kFlagCloth), kWmCommand);
  SendTo(kPsAfterShotPanel, kMsgClose);
  WinResetPointerWindow();
}

bool IsChoice(WindowMessage msg, u16 wParam) {
  return msg == kWmLeftUp || (msg == kWmCommand && wParam == kCmdLabelledPress);
}

}  // namespace

u32 GamAfterShotFlags(LieWord lie, u16 matchResult) {
  u32 flags = (lie & kRestBit) == 0 ? kLostBall : 0;
  switch (matchResult) {
    case kMatchHoleWon: flags |= 32; break;
    case kMatchHoleHalved: flags |= 64; break;
    case kMatchHoleLost: flags |= 128; break;
    default: break;
  }
  return flags;
}

ErrorCode GamShowShotResult(const WorldPos* start, LieWord lie) {
  const u16 matchResult = MatchGetOption(0) == 1 ? PlrGetMatchHoleResult(CrsGetCurrentHole(), 0) : 0;
  const u32 flags = GamAfterShotFlags(lie, matchResult);
  // The buttons act only on the machine that drives the shared screens.
  const bool allowed = NscGetControlState() > 1;
  if (const ErrorCode error = GscCreateAfterShotPanel(kPlayWindow, flags); error != kErrNone) ErrFatalError(error);

  WorldPos rest{};
  BflGetBallPosition(&rest);
  const u16 kind = (lie & 0xFF) == kDetailGreen ? kDistanceOnGreen : kDistanceOffGreen;
  char text[64];
  GamFormatDistance(text, sizeof text, Distance(*start, rest), kind);
  SetText(kShotLength, text);
  GamFormatDistance(text, sizeof text, CrsDistanceToPin(&rest), kind);
  SetText(kToPin, text);
  GamShowLieIndicator(kLieText, lie);

  FlgSetMode(0);
  SendTo(kPsAfterShotPanel, kWmShow, 1);
  if (allowed) {
    SendTo(kPsAfterShotPanel, kWmEnable, 1);
    SendTo(kRetake, kWmEnable);
  }
  // The rest bit decides, also when a match result is carried in the higher bits.
  const bool lost = (flags & kLostBall) != 0;
  if (!lost && allowed) SendTo(kSaveShot, kWmEnable);
  if (OptGetOption(6) == 1) SendTo(kVideoWindow, kWmHide);
  if (lost) {
    if (allowed && LieClass(lie) != kClassNoDrop && DrpStartDropBack(0, 1) != 0) {
      SendTo(kDrop, kWmEnable);
    } else {
      SendTo(kDrop, kWmDisable);
    }
    SendTo(kContinue, kWmDisable);
  } else if (allowed) {
    SendTo(kContinue, kWmEnable);
  }
  SendTo(kMouGolferWindow, kWmHide);
  SendTo(kFbBar, kWmHide);
  GamSetVideoFollow(0);
  if (allowed && PlrIsGimme() != 0 && LieClass(lie) != kClassHoled) SendTo(kPickUp, kWmEnable);
  SendTo(kPsAfterShotPanel, kWmCommand, kCmdDefault, 1);
  if (!lost) SendTo(kContinue, kWmCommand, kCmdDefault, 1);
  // The panel's own buttons take their faces from the panel's picture under them.
  for (const WindowID wid : {kRetake, kMulligan, kReplay, kDrop, kPickUp}) SendTo(wid, kWmCommand, kCmdDefault, 1);
  WinCentrePointerOnWindow(lost ? kRetake : kContinue);
  WinRepaintAll();
  return kErrNone;
}

i16 GamDropButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (!IsChoice(msg, wParam)) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  BeginChoice(hwnd);
  if (PlrIsReplayPlayer() == 0) SavWriteShot(PlrGetCurrentPlayer(), CrsGetCurrentHole(), 4);
  GamSetShotAddressMode(kAddressAgain);
  GamSetFreshAddress(PlrIsComputerDriven() != 0 ? 0 : 1);
  SendTo(kMouGolferWindow, kWmShow, 1);
  DrpSetDropKind(2);
  DrpStartDropBack(0, 0);
  return 0;
}

i16 GamSaveShotButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (!IsChoice(msg, wParam)) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  ScrUpdateScreen();
  MouWaitMilliseconds(500);
  GamWriteSavedShot();
  ScrSetCursor(0);
  return 0;
}

i16 GamEndHoleButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (!IsChoice(msg, wParam)) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  if (PlrIsAI() != 0) MouWaitMilliseconds(500);
  BeginChoice(hwnd);
  GamSetShotAddressMode(kAddressFresh);
  GamSetFreshAddress(1);
  WorldPos rest{};
  BflGetBallPosition(&rest);
  const LieWord lie = BflGetLie();
  PlrRecordShotStatistics(&rest, lie);
  if ((lie & kRestBit) != 0 && LieClass(lie) == kClassHoled) {
    PlrSetHoleStatus(1);
    PlrSetLie(lie);
  } else {
    PlrHoleOut(0);
  }
  PlrHoleOut(1);
  CmntEndHoleForPair();
  PlrRecordHoleScore();
  GamEndHole(1);
  ScrSetCursor(0);
  return 0;
}
