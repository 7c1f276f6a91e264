#include "play/dropback.h"

#include <cmath>
#include <cstdio>

#include "course/borders.h"
#include "core/errors.h"
#include "core/memory.h"
#include "course/course.h"
#include "course/landscape.h"
#include "scene/photodb.h"
#include "play/swingspace.h"
#include "display/font.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "play/holestart.h"
#include "play/player.h"
#include "play/savedshots.h"
#include "sim/scoring.h"
#include "play/shotfiles.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/winclassids.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "platform/statereset.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kGolferWindow = 242;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kShotWindows = 214;
constexpr WindowID kShotWindowsClose = 212;
constexpr WindowID kShotWindowsMore = 350;
constexpr WindowID kStrip277 = 277;
constexpr WindowID kStrip218 = 218;
constexpr WindowID kMenuButton = 206;
constexpr u16 kKeyUp = 200;
constexpr u16 kKeyDown = 208;
constexpr u16 kKeyEsc = 27;
constexpr u16 kBallViewDrop = 46;
// The confirm and cancel texts: plain, under the pointer (the second colour of the game's text
// buttons, which they share with the new-player button's lit text), the shading.
constexpr u8 kDrpTextPlain = 32;
constexpr u8 kDrpTextLit = 47;
constexpr u8 kDrpTextSecond = 35;

// The module's state: one struct, which the tests' one reset makes fresh.
struct DropBackState {
  WorldPos base;
  DrpStep step{0, kDrpYard};
  u32 kind = 1;
  u32 limit = 0;
  bool limitSet = false;
  PlrBallState saved;
  LieWord savedLie = 0;
  bool shotWindowsShown = false;
  DrpLegality legality = nullptr;
  DrpRepaint repaint = nullptr;
};
DropBackState gDropBack;

void RepaintAll() {
  if (gDropBack.repaint != nullptr) {
    gDropBack.repaint();
  } else {
    WinRepaintAll();
  }
}

void Send(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

WindowMessage EnableMessage() { return NscGetControlState() < 2 ? kWmDisable : kWmEnable; }

// An arrow shows while a legal point lies its way.
void UpdateArrows(const WorldPos& at) {
  WorldPos out{};
  u16 photo = 0;
  const bool forward = DrpFindForward(&at, &out, &photo) != 0;
  const bool backward = DrpFindBackward(&at, &out, &photo) != 0;
  const WindowMessage enable = EnableMessage();
  Send(kDrpForward, forward ? kWmShow : kWmHide);
  Send(kDrpForward, forward ? enable : WindowMessage{kWmDisable});
  Send(kDrpBackward, backward ? kWmShow : kWmHide);
  Send(kDrpBackward, backward ? enable : WindowMessage{kWmDisable});
}

void ShowPanel(const WorldPos& at) {
  const WindowMessage enable = EnableMessage();
  for (const WindowID wid : {kDrpPanel, kDrpCancel, kDrpConfirm}) {
    Send(wid, kWmShow);
    Send(wid, enable);
  }
  Send(kDrpPanel, kWmCommand, kCmdComposeFace, 1);
  UpdateArrows(at);
  Send(kStrip277, kWmShow);
  Send(kStrip218, kWmShow);
  Send(kStrip218, enable);
  // The keys move the ball at once: the window they went to (the after-shot panel's drop
  // button, the menu's row) is gone, and until the pointer moves they would reach no screen.
  if (enable == kWmEnable && WinWindowIDExists(kDrpCancel)) WinSetFocusWindow(WinGetWinHandleFromWindowID(kDrpCancel));
}

void HidePanel() {
  for (const WindowID wid : {kDrpPanel, kDrpForward, kDrpBackward, kDrpConfirm, kDrpCancel}) {
    Send(wid, kWmHide);
    Send(wid, kWmDisable);
  }
  Send(kStrip277, kWmHide);
  Send(kStrip218, kWmHide);
  Send(kStrip218, kWmDisable);
  // The keys go back to the play screen with the panel.
  const WinHandle input = WinGetInputWindow();
  if (WinWindowIDExists(kDrpCancel) && input == WinGetWinHandleFromWindowID(kDrpCancel)) {
    WinSetFocusWindow(WinWindowIDExists(kPlayWindow) ? WinGetWinHandleFromWindowID(kPlayWindow) : 0);
  }
  if (gDropBack.shotWindowsShown) {
    const WindowMessage enable = EnableMessage();
    for (const WindowID wid : {kShotWindows, kShotWindowsMore}) {
      Send(wid, kWmShow);
      Send(wid, enable);
    }
  }
}

// The ball at a drop point: its lie from the border there, its photograph, placed in the view.
void PutBall(WorldPos at, u16 photo) {
  if (ErrorCode e = PlrSetBallPosition(&at); e != kErrNone) ErrFatalError(e);
  PlrSetLieFromBorder();
  PlrSetPhoto(photo);
  GamReplaceBallView(&at, kBallViewDrop, 1);
}

bool Legal(const WorldPos& point, u16* photo) { return DrpIsLegalDropPoint(&point, photo) != 0; }

// A press on the panel while the in-game menu stands open over the play screen closes the menu
// first and then comes again (true when it did). At the turn owner of a network game the open
// menu holds the network, so that its rows act on this machine alone: a press made under that
// hold was this machine's alone, the other machines never left the drop, and this one waited
// for them at its next address for good. Pressed again once the menu has let the network go, it
// reaches every machine as the player's other presses do; in a single game the menu closes as
// the drop ends all the same.
bool PressedAgainWithoutMenu(WinHandle hwnd, u32 lParam) {
  if (GamIsGameMenuOpen() == 0 || !WinWindowIDExists(kMenuButton)) return false;
  WinSendMessageToWindowID(kMenuButton, kWmLeftUp, 0, 0);
  if (GamIsGameMenuOpen() != 0) return false;
  if (WinIsValidHandle(hwnd)) WinSendMessage(hwnd, kWmLeftUp, 0, lParam);
  return true;
}

}  // namespace

DrpStep DrpStepToward(const WorldPos& base, const WorldPos& pin) {
  const f64 dx = static_cast<f64>(pin.x) - base.x;
  const f64 dz = static_cast<f64>(pin.z) - base.z;
  const f64 length = std::sqrt(dx * dx + dz * dz);
  // Only a ball on the pin itself has no line: it drops along +z. A ball short of the hole by
  // less than a metre has one like any other (it used to take the +z axis as well, and a ball
  // 0.2 m short on a hole played towards -z was dropped across the hole, past the pin).
  if (length < 1.0) return {0, kDrpYard};
  return {static_cast<i32>(dx * kDrpYard / length), static_cast<i32>(dz * kDrpYard / length)};
}

u32 DrpStepOf(const WorldPos& base, const WorldPos& point) {
  const f64 dx = static_cast<f64>(point.x) - base.x;
  const f64 dz = static_cast<f64>(point.z) - base.z;
  const u64 distance = static_cast<u64>(std::sqrt(dx * dx + dz * dz));
  return static_cast<u32>((distance + kDrpYard / 2) / kDrpYard);
}

WorldPos DrpPointOfStep(u32 n) {
  WorldPos p;
  p.x = static_cast<Fixed>(gDropBack.base.x - static_cast<i64>(n) * gDropBack.step.x);
  p.z = static_cast<Fixed>(gDropBack.base.z - static_cast<i64>(n) * gDropBack.step.z);
  p.y = SplGetGroundHeight(&p);
  return p;
}

void DrpSetLegalityForTests(DrpLegality legality) { gDropBack.legality = legality; }
void DrpSetRepaintForTests(DrpRepaint repaint) { gDropBack.repaint = repaint; }
WorldPos DrpGetBase() { return gDropBack.base; }
DrpStep DrpGetStep() { return gDropBack.step; }
u16 DrpIsLimitSet() { return gDropBack.limitSet ? 1 : 0; }

u16 DrpIsLegalDropPoint(const WorldPos* point, u16* photo) {
  if (gDropBack.legality != nullptr) return gDropBack.legality(point, photo);
  const u16 code = BorderGetSurfaceCode(point);
  if ((code & 0x8000) == 0) return 0;
  u16 found = 0;
  if (PhoFindForPosition(point, &found, kPhoKindOrdinary, static_cast<u8>(code & 0xFF)) != kErrNone) return 0;
  u8 verdict = 0;
  if (ColCheckSwingSpace(point, found, &verdict) == 0) return 0;
  *photo = found;
  return 1;
}

u16 DrpFindForward(const WorldPos* point, WorldPos* out, u16* photo) {
  const u32 s = DrpStepOf(gDropBack.base, *point);
  for (u32 t = s; t-- > 1;) {
    const WorldPos p = DrpPointOfStep(t);
    if (Legal(p, photo)) {
      *out = p;
      return 1;
    }
  }
  return 0;
}

u16 DrpFindBackward(const WorldPos* point, WorldPos* out, u16* photo) {
  const u32 s = DrpStepOf(gDropBack.base, *point);
  for (u32 t = s + 1;; ++t) {
    if (gDropBack.limitSet && t > gDropBack.limit) return 0;
    if (t > kDrpSearchLimit) {
      // Nothing within reach: later searches stop where this one began.
      gDropBack.limit = s;
      gDropBack.limitSet = true;
      return 0;
    }
    const WorldPos p = DrpPointOfStep(t);
    if (Legal(p, photo)) {
      *out = p;
      return 1;
    }
  }
}

void DrpSetDropKind(u32 kind) { gDropBack.kind = kind; }
u32 DrpGetDropKind() { return gDropBack.kind; }

u32 DrpStartDropBack(u32 check, u16 testOnly) {
  WorldPos start{};
  PlrGetBallPosition(&start);
  if (testOnly == 0) {
    PlrStoreBallState(&gDropBack.saved);
    gDropBack.savedLie = BflGetLie();
  }
  gDropBack.limitSet = false;
  if (check != 0) {
    if (PlrGetStrokes() < 2) return 0;
  } else {
    BflFindLastPlayablePoint(&start);
  }
  WorldPos pin{};
  CrsGetPinPos(&pin);
  gDropBack.base = start;
  gDropBack.step = DrpStepToward(start, pin);
  WorldPos drop{};
  u16 photo = 0;
  if (DrpFindBackward(&gDropBack.base, &drop, &photo) == 0) return 0;
  if (testOnly != 0) return 1;
  gDropBack.shotWindowsShown = WinWindowIDExists(kShotWindows) && WinIsWindowIDVisible(kShotWindows) != 0;
  WinHoldScreenUpdates();
  if (gDropBack.shotWindowsShown) Send(kShotWindowsClose, kWmLeftUp);
  PutBall(drop, photo);
  GamRefreshShotWindows();
  ShowPanel(drop);
  WinReleaseScreenUpdates();
  RepaintAll();
  return 1;
}

u16 DrpMoveBall(u16 backward) {
  WorldPos at{};
  PlrGetBallPosition(&at);
  WorldPos next{};
  u16 photo = 0;
  const u16 found = backward != 0 ? DrpFindBackward(&at, &next, &photo) : DrpFindForward(&at, &next, &photo);
  if (found == 0) return 0;
  UpdateArrows(next);
  PutBall(next, photo);
  RepaintAll();
  return 1;
}

void DrpConfirm() {
  // Every machine reaches the drop's end before it is applied.
  if (NETIsSessionActive() != 0) NETWaitSemaphore(kSemaphoreDrop, kScrPlay);
  WorldPos at{};
  PlrGetBallPosition(&at);
  if (PlrIsReplayPlayer() == 0) {
    const u32 step = DrpStepOf(gDropBack.base, at);
    SavWriteDropbackValue(PlrGetCurrentPlayer(), PlrGetHole(), static_cast<u16>(step > 0 ? step - 1 : 0));
  }
  const u16 before = PlrGetStrokes();
  PlrCountStroke();
  if (gDropBack.kind == 2) PlrCountStroke();
  // The player's file keeps every stroke counted at once: a round left now loses none.
  PlrSaveCurrentPlayerStats();
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests follow the drop in the output: where it started, where the ball
  // went, the pin, and the strokes before and after (metres).
  WorldPos pin{};
  CrsGetPinPos(&pin);
  const auto m = [](Fixed v) { return v / 65536.0; };
  std::printf("drop: confirmed kind %u from %.4f %.4f to %.4f %.4f pin %.4f %.4f strokes %u %u\n",
              static_cast<unsigned>(gDropBack.kind), m(gDropBack.base.x), m(gDropBack.base.z), m(at.x), m(at.z), m(pin.x), m(pin.z),
              static_cast<unsigned>(before), static_cast<unsigned>(PlrGetStrokes()));
  std::fflush(stdout);
#else
  static_cast<void>(before);
#endif
  PlrClearShotState();
  PlrSetLieFromBorder();
  HidePanel();
  GamRefreshShotWindows();
  GamAddressBall(1);
}

void DrpCancel() {
  if (NETIsSessionActive() != 0) NETWaitSemaphore(kSemaphoreDrop, kScrPlay);
  PlrRestoreBallState(&gDropBack.saved);
  BflSetLie(gDropBack.savedLie);  // the flight's lie, for the shot's result shown again
  WorldPos at{};
  PlrGetBallPosition(&at);
  if (gDropBack.kind != 2) {
    HidePanel();
    GamReplaceBallView(&at, kBallViewDrop, 0);
    GamAddressBall(0);
    return;
  }
  if (PlrIsReplayPlayer() == 0) {
    // The shot that was lost is loaded again, so that its result can be shown once more.
    const u16 hole = PlrGetHole();
    for (u16 n = PlrGetStrokes(); n > 0; --n) {
      u32 kind = 0;
      if (SavReadShot(PlrGetCurrentPlayer(), hole, n, &kind, kSavReadPosition) != kErrNone) continue;
      if (ShotKindFixedSize(kind) < 0) {
        SavReadShot(PlrGetCurrentPlayer(), hole, n, &kind);
        break;
      }
    }
  }
  Send(kGolferWindow, kWmHide);
  HidePanel();
  GamReplaceBallView(&at, kBallViewDrop, 1);
  Send(kBallWindow, kWmHide);
  // The shot's result comes back: the after-shot hand-over at once.
  Send(kPlayWindow, kWmAfterShot, 4, 0);
}

u16 DrpPanelKey(u16 key) {
  WindowID wid = 0;
  switch (key) {
    case kKeyUp: wid = kDrpForward; break;
    case kKeyDown: wid = kDrpBackward; break;
    case kKeyEsc: wid = kDrpCancel; break;
    case 203:
    case 205: return 1;  // left and right have no meaning on the line
    default: return 0;
  }
  // A key presses its window as the pointer would, so that it goes where a click goes: from the
  // turn owner of a network game to every machine (acted on here alone, the other machines never
  // left the drop and this one waited for them at its next address for good). Where a click
  // could do nothing the key does nothing: the window hidden or disabled (no point that way, or
  // a machine that only watches the turn). Without the panel's windows (the rules alone) the
  // key acts at once.
  if (WinWindowIDExists(wid)) {
    const WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
    if (WinTestWindowStyle(hwnd, kWsHidden) == 0 && WinTestWindowStyle(hwnd, kWsEnabled) != 0) {
      WinSendMessage(hwnd, kWmLeftUp, 0, 0);
    }
    return 1;
  }
  if (key == kKeyEsc) {
    DrpCancel();
  } else {
    DrpMoveBall(key == kKeyDown ? 1 : 0);
  }
  return 1;
}

void DrpPlayFromPreviousSpot() {
  WorldPos before{};
  MemHoldMemoryMutex(1);
  const u16 has = PlrGetPreShotPosition(&before);
  MemHoldMemoryMutex(0);
  if (has == 0) return;
  PlrRestoreShotState();
  PlrGetBallPosition(&before);
  GamReplaceBallView(&before, kBallViewDrop, 0);
  PlrCountStroke();
  PlrSaveCurrentPlayerStats();
  GamAddressBall(0);
}

ErrorCode DrpCreateDropBackWindows(WinHandle screen) {
  // The panel's corner: under the play window, right of the chat panel's place in a network
  // game's lower left corner (0 to 248), so that a player may drop with the chat open.
  constexpr u16 kPanelX = 262, kPanelY = 372;
  WinHandle panel = 0;
  if (ErrorCode e = WinCreateWindow(&panel, kDrpPanel, kWcGamePanel, kWsHidden, kPanelX, kPanelY, 0, 0, screen, 5); e != kErrNone) {
    return e;
  }
  if (ErrorCode e = WinSetWindowAnimBitmap(panel, 0, "DROPBACK.EGB", 1); e != kErrNone) return e;
  const struct {
    WindowID wid;
    u16 x, y;
    const char* picture;
  } arrows[] = {{kDrpForward, kPanelX + 8, kPanelY + 6, "FORWARD.TGA"}, {kDrpBackward, kPanelX + 8, kPanelY + 32, "BACKWARD.TGA"}};
  for (const auto& a : arrows) {
    WinHandle hwnd = 0;
    if (ErrorCode e = WinCreateWindow(&hwnd, a.wid, kWcDropPanelButton, kWsHidden, a.x, a.y, 0, 0, panel, 0); e != kErrNone) return e;
    if (ErrorCode e = WinSetWindowBitmap(hwnd, 0, a.picture, 1); e != kErrNone) return e;
  }
  const struct {
    WindowID wid;
    u16 y;
    TextID text;
  } texts[] = {{kDrpConfirm, kPanelY + 8, 4}, {kDrpCancel, kPanelY + 34, 5}};
  for (const auto& t : texts) {
    WinHandle hwnd = 0;
    if (ErrorCode e = WinCreateWindow(&hwnd, t.wid, kWcDropPanel, kWsHidden, kPanelX + 65, t.y, 90, 18, panel, 0); e != kErrNone) {
      return e;
    }
    ScrSetFont(kFontFutBcn12);
    // Centred on the panel's dark field, which shows through: no box of its own.
    if (ErrorCode e = WinSetWindowText(hwnd, t.text, kTxfTextId | kTxfTight | kTxfCentre); e != kErrNone) {
      return e;
    }
    WinSetTextColours(hwnd, kDrpTextPlain, kDrpTextSecond);
    WinSendMessage(hwnd, kWmCommand, kCmdComposeFace, 1);
  }
  return kErrNone;
}

i16 DrpDropPanelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
    case kWmPointerLeave:
      WinSetTextColours(hwnd, msg == kWmPointerEnter ? kDrpTextLit : kDrpTextPlain, kDrpTextSecond);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmLeftUp:
      if (PressedAgainWithoutMenu(hwnd, lParam)) return 0;
      if (WinGetWindowIDFromWinHandle(hwnd) == kDrpConfirm) {
        DrpConfirm();
      } else {
        DrpCancel();
      }
      return 0;
    case kWmChar:
      // A hidden panel's keys are the play screen's.
      if (WinIsWindowIDVisible(kDrpCancel) != 0 && DrpPanelKey(wParam) != 0) return 0;
      break;
    default: break;
  }
  return WinTextWindowProc(hwnd, msg, wParam, lParam);
}

i16 DrpDropButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) {
    if (PressedAgainWithoutMenu(hwnd, lParam)) return 0;
    DrpMoveBall(WinGetWindowIDFromWinHandle(hwnd) == kDrpBackward ? 1 : 0);
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDropBackReset(kStateLayerPlay, [] { gDropBack = DropBackState{}; });
