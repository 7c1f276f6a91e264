// The after-shot panel: opening and filling it, and the drop, save-shot and end-of-hole buttons.
#include "play/afterpanel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/clock.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/textids.h"
#include "course/borders.h"
#include "course/course.h"
#include "scene/flag.h"
#include "display/screen.h"
#include "net/netstage.h"
#include "platform/input.h"
#include "play/balldraw.h"
#include "sim/ballflight.h"
#include "play/gametexts.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/dropback.h"
#include "play/perform.h"
#include "play/player.h"
#include "play/savedshots.h"
#include "sim/scoring.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "play/gamscreens.h"
#include "play/screenids.h"
#include "sound/commentary.h"
#include "display/draw.h"
#include "window/buttons.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kFlagCloth = 342;
constexpr WindowID kVideoWindow = 244;
constexpr WindowID kRetake = 256;
constexpr WindowID kMulligan = 258;
constexpr WindowID kSaveShot = 254;
constexpr WindowID kPickUp = 260;
constexpr WindowID kPickUpWhy = 261;  // the line beside a greyed PICK UP
constexpr WindowID kContinue = 262;
constexpr WindowID kReplay = 295;
constexpr WindowID kDrop = 296;
constexpr WindowID kStrokes = 273;
constexpr WindowID kShotLength = 275;
constexpr WindowID kToPin = 268;
constexpr WindowID kLieText = 294;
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
  if (Exists(wid)) WinReplaceWindowString(WinGetWinHandleFromWindowID(wid), text);
}

// The three-dimensional distance between two places, 16.16 metres.
i32 Distance(const WorldPos& a, const WorldPos& b) {
  const f64 dx = (a.x - b.x) / 65536.0, dy = (a.y - b.y) / 65536.0, dz = (a.z - b.z) / 65536.0;
  return static_cast<i32>(std::sqrt(dx * dx + dy * dy + dz * dz) * 65536.0);
}

// What every choice of this module does first, as those of the rules do.
void BeginChoice(WinHandle button) {
  WinSendMessage(button, kWmDisable, 0, 0);
  if (Exists(kPlayWindow)) WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kPlayWindow), kWmAfterShot);
  if (Exists(kFlagCloth)) WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kFlagCloth), kWmCommand);
  SendTo(kPsAfterShotPanel, kMsgClose);
  WinResetPointerWindow();
}

bool IsChoice(WindowMessage msg, u16 wParam) {
  return msg == kWmLeftUp || (msg == kWmCommand && wParam == kCmdLabelledPress);
}

// A choice that cannot be taken recedes, as a disabled labelled control's label greys: its face
// is stippled with the panel's dark and its text drawn grey.
constexpr u8 kDisabledText = 12;
constexpr u8 kStipple = 1;

void PaintDisabledButton(WinHandle hwnd, u16 wParam) {
  const WindowRecord& record = WinGetRecord(hwnd);
  const MemHandle text = WinGetTextInfoHandle(hwnd, 0);
  TextInfo info;
  if ((record.style & kWsHidden) != 0 || record.data == 0 || !WinReadTextInfo(text, &info)) return;
  if (wParam != 2) ScrClearWriteToDisplay(0);
  const PictureRecord* up = WinGetButtonPicture(WinButtonSet::kNavUp, WinGetButtonTypeIndex(hwnd, 6));
  BitmapInfo face;
  if (up != nullptr && WinReadBitmapInfo(WinGetBitmapInfoHandle(hwnd, 1), &face) && face.pixels != 0) {
    const i16 x = static_cast<i16>(record.x), y = static_cast<i16>(record.y);
    const i16 w = static_cast<i16>(up->width), h = static_cast<i16>(up->height);
    ScrDrawMaskedBitmap(face.pixels, x, y, w, h);
    // Inside the rounded rim only, so that the corners keep the panel behind them.
    if (w > 6 && h > 6) ScrFillRectChecker(0, kStipple, static_cast<i16>(x + 3), static_cast<i16>(y + 3),
                                           static_cast<i16>(w - 6), static_cast<i16>(h - 6));
  }
  WinDrawWindowTextColoured(GetIndexFromWinHandle(hwnd), text, kDisabledText, kStipple, true);
  ScrClearWriteToDisplay(0);
}

}  // namespace

i16 GamAfterShotButtonDefault(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint && (WinGetWindowStyle(hwnd) & kWsEnabled) == 0) {
    PaintDisabledButton(hwnd, wParam);
    return 0;
  }
  // The panel's buttons are two-state buttons: their faces were made from those pictures.
  return WinNavButtonProc(hwnd, msg, wParam, lParam);
}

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

void GamFillShotLines(const WorldPos* start, LieWord lie) {
  WorldPos rest{};
  BflGetBallPosition(&rest);
  const u16 kind = (lie & 0xFF) == kDetailGreen ? kDistanceOnGreen : kDistanceOffGreen;
  // The shot's own length is told in feet only for a shot played on the green: an approach that
  // ends there is as long as its flight ("132 yds", not "395'").
  const bool fromGreen = BorderGetSurfaceType(start) == kDetailGreen;
  const u16 lengthKind = kind == kDistanceOnGreen && fromGreen ? kDistanceOnGreen : kDistanceOffGreen;
  char text[64];
  std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(PlrGetStrokes()));
  SetText(kStrokes, text);
  GamFormatDistance(text, sizeof text, Distance(*start, rest), lengthKind);
  SetText(kShotLength, text);
  GamFormatDistance(text, sizeof text, CrsDistanceToPin(&rest), kind);
  SetText(kToPin, text);
  GamShowLieIndicator(kLieText, lie);
}

u16 GamPanelMatchResult(LieWord lie) {
  if (MatchGetOption(kMoFormat) != 1) return kMatchHoleNone;
  // A holed ball's score is final and may win, halve or lose the hole; a ball still out will
  // take at least one more stroke, so its hole can only be lost yet.
  const bool holed = (lie & kRestBit) != 0 && LieClass(lie) == kClassHoled;
  return PlrGetMatchHoleResult(CrsGetCurrentHole(), holed ? 1 : 0);
}

ErrorCode GamShowShotResult(const WorldPos* start, LieWord lie) {
  const u16 matchResult = GamPanelMatchResult(lie);
  const u32 flags = GamAfterShotFlags(lie, matchResult);
  // The buttons act only on the machine that drives the shared screens.
  const bool allowed = NscGetControlState() > 1;
  if (const ErrorCode error = GamScreens().createAfterShotPanel(kPlayWindow, flags); error != kErrNone) ErrFatalError(error);
  GamFillShotLines(start, lie);

  FlgSetMode(0);
  SendTo(kPsAfterShotPanel, kWmShow, 1);
  if (allowed) {
    // The panel alone: its buttons are enabled one by one below. Enabling the children too
    // would offer a pick-up outside the gimme distance and a mulligan the player has not got.
    SendTo(kPsAfterShotPanel, kWmEnable, 0);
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
  SendTo(kGamFbBarWindow, kWmHide);
  GamSetVideoFollow(0);
  if (allowed && PlrIsGimme() != 0 && LieClass(lie) != kClassHoled) {
    SendTo(kPickUp, kWmEnable);
  } else if (allowed && Exists(kPickUp) && Exists(kPickUpWhy) && LieClass(lie) != kClassHoled) {
    // A greyed PICK UP says why it takes no click.
    const TextID why = MatchGetOption(kMoGimme) == 0 ? kTxtPickUpNoGimme : kTxtPickUpGimmeOnly;
    WinSetWindowString(WinGetWinHandleFromWindowID(kPickUpWhy), WinGetTextFromID(why), kTxfLeft | kTxfTight);
    SendTo(kPickUpWhy, kWmShow);
  }
  SendTo(kPsAfterShotPanel, kWmCommand, kCmdDefault, 1);
  if (!lost) SendTo(kContinue, kWmCommand, kCmdDefault, 1);
  // The panel's own buttons take their faces from the panel's picture under them.
  for (const WindowID wid : {kRetake, kMulligan, kReplay, kDrop, kPickUp, kSaveShot}) {
    SendTo(wid, kWmCommand, kCmdDefault, 1);
  }
  WinCentrePointerOnWindow(lost ? kRetake : kContinue);
  WinRepaintAll();
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests follow the results and the choices offered in the output.
  std::string offered;
  WorldPos rest{};
  BflGetBallPosition(&rest);
  for (const WindowID wid : {kRetake, kMulligan, kReplay, kDrop, kSaveShot, kPickUp, kContinue}) {
    if (Exists(wid) && (WinGetWindowStyle(WinGetWinHandleFromWindowID(wid)) & kWsEnabled) != 0) {
      // GCC 12 at -O3 reports an overlap inside libstdc++'s string copy here that cannot happen
      // (its bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
      offered += " " + std::to_string(wid);
#pragma GCC diagnostic pop
    }
  }
  std::printf("play: result hole %u player %u strokes %u lie %04x flags %u topin %.2f offered%s\n",
              static_cast<unsigned>(CrsGetCurrentHole()), static_cast<unsigned>(PlrGetCurrentPlayer()),
              static_cast<unsigned>(PlrGetStrokes()), static_cast<unsigned>(lie), static_cast<unsigned>(flags),
              CrsDistanceToPin(&rest) / 65536.0, offered.c_str());
  std::fflush(stdout);
  in::RaiseScriptCue("panel");
#endif
  return kErrNone;
}

i16 GamDropButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (!IsChoice(msg, wParam)) return GamAfterShotButtonDefault(hwnd, msg, wParam, lParam);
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
  if (!IsChoice(msg, wParam)) return GamAfterShotButtonDefault(hwnd, msg, wParam, lParam);
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  ScrUpdateScreen();
  WinWaitMilliseconds(static_cast<u16>(SysPaceMs(500)));
  // The beep says the shot was saved; the button, greyed now, shows it (and that it is saved once).
  GamWriteSavedShot();
  WinRepaintWindow(hwnd);
  ScrSetCursor(0);
#ifdef TEEMARK_TEST_BUILD
  // The roads through real input see the click taken here.
  std::printf("play: choice %u\n", static_cast<unsigned>(kSaveShot));
  std::fflush(stdout);
#endif
  return 0;
}

i16 GamEndHoleButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (!IsChoice(msg, wParam)) return GamAfterShotButtonDefault(hwnd, msg, wParam, lParam);
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  if (PlrIsAI() != 0) WinWaitMilliseconds(static_cast<u16>(SysPaceMs(500)));
  BeginChoice(hwnd);
  GamSetShotAddressMode(kAddressFresh);
  GamSetFreshAddress(1);
  WorldPos rest{};
  BflGetBallPosition(&rest);
  const LieWord lie = BflGetLie();
  const bool holed = (lie & kRestBit) != 0 && LieClass(lie) == kClassHoled;
  // A holed ball's status first: the statistics count a holed shot only on a hole holed by play.
  if (holed) PlrSetHoleStatus(1);
  PlrRecordShotStatistics(&rest, lie);
  if (holed) {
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
