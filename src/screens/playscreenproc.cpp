// The play screen's procedures: the screen's keys and in-game actions, the aim drag in the 3-D
// view, the aim marker, the club bag, the stance panel, the replay symbol, the dialogue buttons
// and the in-game menu's items.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/aicore.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/textids.h"
#include "core/errors.h"
#include "course/course.h"
#include "platform/statereset.h"
#include "scene/flag.h"
#include "scene/greengrid.h"
#include "scene/photocache.h"
#include "display/font.h"
#include "display/screen.h"
#include "anim/preview.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "netscreens/chat.h"
#include "netscreens/connect.h"
#include "netscreens/lobby.h"
#include "play/game.h"
#include "play/balldraw.h"
#include "play/holeplay.h"
#include "play/holestart.h"
#include "play/dropback.h"
#include "play/perform.h"
#include "play/savedshots.h"
#include "play/swingctl.h"
#include "sim/scoring.h"
#include "play/player.h"
#include "screens/clubpanel.h"
#include "core/lessonstate.h"
#include "screens/mtvl.h"
#include "screens/playscreen.h"
#include "sound/commentary.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"

namespace {

constexpr u16 kLinesAtMost = 19;  // one line per club the bag can hold
constexpr u16 kEsc = 27;
constexpr u16 kCrossHairCursor = 4;
constexpr u16 kBusyCursor = 8;
constexpr u32 kLeaveAfterSwingMs = 250;
constexpr WindowID kFlagCloth = 342;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kChatPanel = 4000;
constexpr WindowID kNetMessageWindow = 3992;
constexpr u16 kAimMarkerSize = 12;  // the marker's hot spot: 12 pixels from its corner
constexpr i16 kAimMarkerTop = 48;
constexpr i16 kAimMarkerBottom = 430;
constexpr u16 kPlanViewOption = 3;
constexpr u16 kGreenGridOption = 2;  // the pin photos' grid (scene/greengrid.h)
constexpr u8 kMenuItemPressed = 44;
constexpr u8 kMenuItemText = 32;

WinHandle WindowOf(WindowID wid) {
  return WinWindowIDExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0;
}

void Send(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (const WinHandle hwnd = WindowOf(wid); hwnd != 0) WinSendMessage(hwnd, msg, wParam, lParam);
}

bool Shown(WindowID wid) {
  const WinHandle hwnd = WindowOf(wid);
  return hwnd != 0 && WinTestWindowStyle(hwnd, kWsHidden) == 0;
}

void DropFlagCommands() {
  if (const WinHandle cloth = WindowOf(kFlagCloth); cloth != 0) {
    WinRemoveDelayedMessages(cloth, kWmCommand);
  }
}

i16 PointX(u32 point) { return static_cast<i16>(point & 0xFFFF); }

// ---- the aim drag -------------------------------------------------------------------------------

struct AimDrag {
  i16 markerX = -1;   // the marker's last corner, -1 when forgotten
  i16 markerY = -1;
  bool fresh = false;
};

// The play screen procedure's state: one struct, which the tests' one reset makes fresh.
struct PlayScreenProcState {
  AimDrag drag;
  u32 symbolTicks = 0;
};
PlayScreenProcState gPlayScreenProc;

i16 MarkerY() {
  i16 x = 0, y = 0;
  CrsGetPinScreenPos(&x, &y);
  const i32 top = y - kAimMarkerSize;
  return static_cast<i16>(top < kAimMarkerTop ? kAimMarkerTop : top > kAimMarkerBottom ? kAimMarkerBottom : top);
}

// The cross stands where the pointer is: it comes up where the button went down and follows the
// hand, so a plain click aims where the player clicked. Measured from the press after a jump of
// the pointer to the aim point, the jump counted as a move: a press beside the aim put the cross,
// and a plain click the aim, as far on the other side of it.
i16 DraggedX(WinHandle view, u32 point) {
  WinRect r;
  WinGetWindowBounds(view, &r);
  const i32 x = PointX(point);
  const i32 low = r.left + kAimMarkerSize;
  const i32 high = r.right - kAimMarkerSize;
  return static_cast<i16>(x < low ? low : x > high ? high : x);
}

void MoveMarker(i16 x, i16 y) {
  Send(kPsAimMarker, kWmMove, 0, WinMakePoint(static_cast<u16>(x), static_cast<u16>(y)));
  gPlayScreenProc.drag.markerX = x;
  gPlayScreenProc.drag.markerY = y;
#ifdef TEEMARK_TEST_BUILD
  // The whole-program roads read where the cross stands (its centre) as the hand moves it.
  std::printf("play: aim cross %d\n", x + kAimMarkerSize);
  std::fflush(stdout);
#endif
}

// Every end of the drag gives the pointer back its whole screen and its full speed.
void ReleasePointer() {
  PtrSetClipRect(0, 0, 640, 480);
  PtrSetDivisors(1, 1);
  ScrSetCursor(0);
  ScrShowCursor();
}

void StartDrag(WinHandle view, u32 point) {
  GamSetAimDragActive(1);
  Send(kFlgAreaWindow, kWmShow);
  const i16 x = DraggedX(view, point);
  const i16 y = MarkerY();
  // The pointer stays where the hand put it: placing it would flush the mouse's records, and with
  // them a quick click's release still waiting behind the press, leaving the cross up.
  if (const WinHandle marker = WindowOf(kPsAimMarker); marker != 0) {
    WinRemoveDelayedMessages(marker, 524);
    WinSendMessage(marker, kWmShow, 0, 0);
  }
  MoveMarker(static_cast<i16>(x - kAimMarkerSize), y);
  ScrHideCursor();
  PlrChooseSwing(PlrGetClub());
  WinRect r;
  WinGetWindowBounds(view, &r);
  PtrSetClipRect(r.left, r.top, static_cast<i16>(r.right - 1), static_cast<i16>(r.bottom - 1));
  PtrSetDivisors(3, 3);
  GamDrawAllBalls();
  if (const WinHandle plan = WindowOf(kPsPlanView); plan != 0) WinRepaintWindow(plan);
  gPlayScreenProc.drag.fresh = true;
}

void ContinueDrag(WinHandle view, u32 point) {
  const i16 x = DraggedX(view, point);
  const i16 y = MarkerY();
  if (x - kAimMarkerSize == gPlayScreenProc.drag.markerX && y == gPlayScreenProc.drag.markerY && !gPlayScreenProc.drag.fresh) {
    GamDrawAllBalls();
    return;
  }
  MoveMarker(static_cast<i16>(x - kAimMarkerSize), y);
  gPlayScreenProc.drag.fresh = false;
  // The view draws nothing of its own: the photograph and what stands in it (flag, golfer,
  // marker) are the play window's, painted at once so that the marker follows the pointer.
  if (const WinHandle screen = WindowOf(kPsScreen); screen != 0) {
    WinPaintWindowNow(screen);
  } else {
    WinPaintWindowNow(view);
  }
  GamDrawAllBalls();
}

void EndDrag(WinHandle view, u32 point) {
  FlgShowWindow();
  const i16 x = DraggedX(view, point);
  const i16 y = MarkerY();
  GamSetAimScreenX(x);
  const u8 before = PlrGetSwingID();
  PlrChooseSwing(PlrGetClub());
  Send(kPsAimMarker, kWmHide);
  if (PlrGetSwingID() != before) GamLoadGolferAnimation(PlrGetSwingID());
  PtrSetPosition(x, static_cast<i16>(y + kAimMarkerSize));
  ReleasePointer();
  GamSetAimDragActive(0);
  WinRepaintAll();
#ifdef TEEMARK_TEST_BUILD
  // The aim the swing will take (the screen x its bearing is read from).
  std::printf("play: aim set %d\n", GamGetAimScreenX());
  std::fflush(stdout);
#endif
}

void LeaveDrag() {
  Send(kPsAimMarker, kWmHide);
  if (const WinHandle plan = WindowOf(kPsPlanView); plan != 0) WinRepaintWindow(plan);
  WinRepaintAll();
  ReleasePointer();
  GamRedrawBallsAndPresent();
  GamSetAimDragActive(0);
  gPlayScreenProc.drag.markerX = gPlayScreenProc.drag.markerY = -1;
}

// ---- stance -------------------------------------------------------------------------------------

u16 ShotSetting() {
  u16 word = kPsShotSettingAtStart;
  PlrGetShotSetting(&word);
  return word;
}

void SetShotSetting(u16 word) { PlrSetShotSetting(&word); }

// The slider shows `value` (a value that is no step becomes its nearest step) and gives back
// what it holds.
i32 ShowOnSlider(WindowID wid, i32 value) {
  const WinHandle slider = WindowOf(wid);
  if (slider == 0) return value;
  u16 steps = 0;
  MemHandle table = 0;
  GadGetSliderSteps(slider, &steps, &table);
  const u8* bytes = MemPointer<const u8>(table);
  const auto at = [bytes](u16 i) {
    i32 v = 0;
    std::memcpy(&v, bytes + 4u * i, sizeof v);
    return v;
  };
  // The nearest step; of two equally near, the lower.
  u16 best = 0;
  for (u16 i = 1; i < steps; ++i) {
    if (std::abs(at(i) - value) < std::abs(at(best) - value)) best = i;
  }
  GadSetSliderPosition(slider, best);
  GadUpdateSliderThumb(slider);
  return static_cast<i32>(GadGetSliderValue(slider));
}

void PlaceFeet(i16 stance) {
  if (const WinHandle left = WindowOf(kPsLeftFoot); left != 0) {
    WinSetWindowAnimFrame(left, stance >= 1 ? 1 : 0);
    u16 x = 0, y = 0;
    WinGetWindowPos(left, &x, &y);
    WinSendMessage(left, kWmMove, 0, WinMakePoint(static_cast<u16>(492 - stance / 4), y));
  }
  if (const WinHandle right = WindowOf(kPsRightFoot); right != 0) {
    u16 x = 0, y = 0;
    WinGetWindowPos(right, &x, &y);
    WinSendMessage(right, kWmMove, 0, WinMakePoint(static_cast<u16>(492 + stance / 4), y));
  }
}

// A menu item that presses while held and acts on release.
i16 PressableItem(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, void (*act)()) {
  switch (msg) {
    case kWmLeftDown:
      WinSetTextColour(hwnd, kMenuItemPressed);
      WinDefWindowProc(hwnd, kWmSelect, 0, 0);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmPointerLeave:
      if (WinTestWindowStyle(hwnd, kWsSelected) != 0) {
        WinSetTextColour(hwnd, kMenuItemText);
        WinDefWindowProc(hwnd, kWmDeselect, 0, 0);
        WinRepaintWindow(hwnd);
      }
      return 0;
    case kWmLeftUp:
      WinTextWindowProc(hwnd, msg, wParam, lParam);
      WinDefWindowProc(hwnd, kWmDeselect, 0, 0);
      act();
      return 0;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

void CloseMenu() { Send(kPsOptionsButton, kWmLeftUp); }

void TogglePlanView() {
  OptToggleOption(kPlanViewOption);
  CloseMenu();
}

void TogglePhotos() {
  ScrSetCursor(kBusyCursor);
  CloseMenu();
  const u16 polling = NETIsStarted() != 0;
  if (polling) NETSuspendPolling(1);
  // The photographs with the green's grid and without it are the green grid's own switch.
  GgrToggle();
  if (polling) NETSuspendPolling(0);
  ScrSetCursor(0);
  // Far from the green the grid lies beyond what the photograph shows, or too small to see:
  // the player is told what the switch did, since the picture cannot show it.
  constexpr i32 kGridSeenWithin = 50 * 65536;
  if (PlrGetNumPlayers() == 0) return;
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  if (CrsDistanceToPin(&ball) <= kGridSeenWithin) return;
  const WinHandle screen = WindowOf(kPsScreen);
  if (screen == 0) return;
  char text[256];
  std::snprintf(text, sizeof text, "%s",
                WinGetTextFromID(OptGetOption(kGreenGridOption) != 0 ? kTxtPinPhotosOnAway : kTxtPinPhotosOffAway));
  ScrWrapText(text, 40);
  WinCreateMessageDialog(screen, 4, text);
}

// The dialogue is over: the screen's children come back and the pointer starts afresh.
void CloseDialogue() {
  // The quit question stands on the score card too (its Quit), and Esc may have answered it
  // already: the screen the dialogue saved is the one restored, once; restoring this screen
  // regardless ended the program from the card's Quit and Yes.
  if (const WinHandle saved = WinGetSavedScreen(); saved != 0) WinRestoreChildWindows(saved);
  WinResetPointerWindow();
}

}  // namespace

// ---- the screen ---------------------------------------------------------------------------------

void GwpAskQuitRound(WinHandle hwnd, u16 yesClass) {
  char text[256];
  std::snprintf(text, sizeof text, "%s", WinGetTextFromID(350));
  WinCreateMessageDialog(hwnd, 1, text, yesClass, 0);
}

namespace {

// While the hole's preview plays, a click anywhere on the screen (the photograph or the preview)
// ends it as Esc does: a player clicks to go on long before he thinks of the keyboard. The
// press starts no aim drag; true when the message was the preview's.
bool EndPreviewOnClick(WindowMessage msg) {
  if (EcbIsPlaying() == 0) return false;
  if (msg != kWmLeftDown && msg != kWmLeftHeld && msg != kWmLeftUp && msg != kWmRightUp) return false;
  if (msg == kWmLeftUp || msg == kWmRightUp) Send(kPsPreview, kWmCommand, kEcbCmdClose, 0);
  return true;
}

}  // namespace

i16 GwpPlayScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (EndPreviewOnClick(msg)) return 0;
  switch (msg) {
    case kWmChar:
      if (wParam == kEsc) {
        // On the swing trial there is no round to quit: Esc leaves as its cancel button does.
        if (GscGetSwingTrial(nullptr) != 0) {
          Send(kMtvlDrop, kWmLeftUp);
          return 0;
        }
        if (AIIsDecisionRunning() != 0) return 0;
        // While the aiming cross is up Esc takes it down and the aim stays as it was (the key
        // waits for the drag's button, whose release is then not read as setting the aim).
        if (GamIsAimDragActive() != 0) {
          LeaveDrag();
          return 0;
        }
        DropFlagCommands();
        if (LesIsLessonActive() != 0 || LesIsCourseLesson() != 0) {
          // Here too Esc takes back the menu the player opened before it leaves the lesson; the
          // keys then come to the screen again, not to the menu that had them and is gone.
          if (GamIsGameMenuOpen() != 0) {
            CloseMenu();
            WinSetFocusWindow(hwnd);
          } else {
            GamEscapeScreen();
          }
          return 0;
        }
        if (ChtIsChatVisible() != 0) {
          ChtCloseChatPanel();
        } else if (NscGetControlState() < 2) {
        } else if (EcbIsPlaying() != 0) {
          Send(kPsPreview, kWmCommand, kEcbCmdClose, 0);
        } else if (GamIsSavedShotPlayback() != 0 || PlrIsReplayPlayer() != 0) {
        } else if (WinIsMessageDialogOpen() != 0) {
          WinCloseMessageDialog();
        } else if (GamIsGameMenuOpen() != 0) {
          // Esc takes back what the player opened last: the menu, before the drop it was opened
          // over and before any question of quitting.
          CloseMenu();
        } else if (Shown(kPsDropBackPanel)) {
          Send(kPsDropBackPanel, kWmChar, kEsc, lParam);
        } else {
          GwpAskQuitRound(hwnd, 224);
        }
        return 0;
      }
      if (wParam == 200 || wParam == 203 || wParam == 205 || wParam == 208) {
        if (Shown(kPsDropBackPanel)) Send(kPsDropBackPanel, kWmChar, wParam, lParam);
        return 0;
      }
      if (wParam == 'C' || wParam == 'c') {
        if (NETIsGameActive() != 0) ChtToggleChat(hwnd);
        return 0;
      }
      if (wParam == 190) return 0;
      return GamPanelWindowProc(hwnd, msg, wParam, lParam);
    case kWmInGameAction:
      switch (wParam) {
        case 0:
          // A drop under way is ended by its own panel: started again over it, its cancel would
          // put the ball back at the first drop point instead of where it lay.
          if (Shown(kPsDropBackPanel)) break;
          DrpSetDropKind(1);
          DrpStartDropBack(1, 0);
          break;
        case 1:
          if (Shown(kPsDropBackPanel)) break;
          if (PlrIsReplayPlayer() == 0) SavWriteShot(PlrGetCurrentPlayer(), PlrGetHole(), 3);
          DrpPlayFromPreviousSpot();
          break;
        case 2:
          Send(kPsSwingButton, kWmLeftUp);
          break;
        default:
          break;
      }
      return 0;
    case kWmNetEvent:
      switch (wParam) {
        case kNetEventReturnToLobby:
          // A swing or flight under way still uses the hole and the screen: the round ends once
          // it is over (an order that arrived in the middle of a flight freed the hole's ground
          // under it, a fatal error).
          if (GamIsFramePacing() != 0 || MouGetSwingFlag() != 0) {
            MouAbandonSwing();
            WinRemoveDelayedMessagesParam(hwnd, kWmNetEvent, wParam);
            WinPostDelayedMessage(kLeaveAfterSwingMs, hwnd, kWmNetEvent, wParam, lParam);
            return 0;
          }
          Send(kChatPanel, kWmCommand, kCmdBroadcast, kWmDestroy);
          if (const ErrorCode error = NscCreateLobbyScreen(); error != kErrNone) ErrFatalError(error);
          NscShowLobbyScreen();
          GamQuitRound();
          // Quitting the round took the lobby's list cycle and the live lamp's frames with the
          // round's own delayed messages: they start again.
          NscResumeLobbyScreen();
          return 0;
        case kNetEventSessionClosed: {
          if (GamIsFramePacing() != 0 || MouGetSwingFlag() != 0) {
            MouAbandonSwing();
            WinRemoveDelayedMessagesParam(hwnd, kWmNetEvent, wParam);
            WinPostDelayedMessage(kLeaveAfterSwingMs, hwnd, kWmNetEvent, wParam, lParam);
            return 0;
          }
          u16 edited = kWinAny;
          if (GadGetEditState(&edited) != 0 && edited != kWinAny && WinIsValidHandle(edited)) {
            NETSuspendPolling(1);
            WinSendMessage(edited, kWmChar, kEsc, 0);
            NETSuspendPolling(0);
          }
          if (CnxCreateConnectionScreen() == kErrNone) {
            if (const ErrorCode error = CnxShowConnectionScreen(); error != kErrNone) ErrFatalError(error);
            // The round goes with its screen, as on the way back to the lobby: the play screen
            // alone destroyed left the hole, its golfer and its timers behind, and a later
            // message of theirs read a freed block (a fatal error on the connection screen).
            GamQuitRound();
          }
          CnxCloseNetworkSession();
          return 0;
        }
        case kNetEventConceded: {
          const u16 started = NETIsStarted();
          if (started != 0) NETSuspendPolling(1);
          if (GamIsGameMenuOpen() != 0) Send(kPsOptionsButton, kWmLeftUp);
          PlrConcedeHole();
          GamEndHole(1);
          ScrSetCursor(0);
          if (started != 0) NETSuspendPolling(0);
          return 0;
        }
        default:
          return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
      }
    case kWmDestroy: {
      // The photograph is the cache's: the window forgets it, then the cache lets it go.
      MemHandle picture = 0;
      WinGetWindowImageHandle(hwnd, &picture);
      const i16 result = GamPanelWindowProc(hwnd, msg, wParam, lParam);
      if (picture != 0) PhoDropCacheEntry(picture);
      PhoFreeCache();
      return result;
    }
    default:
      return GamPanelWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 GwpPlayViewProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (EndPreviewOnClick(msg)) return 0;
  switch (msg) {
    case kWmPointerEnter:
      if (ScrGetCursor() != kCrossHairCursor) {
        ScrSetCursor(0);
        ScrUpdateScreen();
      }
      return 0;
    case kWmLeftDown:
      if (GamIsPlanViewOpen() != 0 || GamIsGameMenuOpen() != 0) return 0;
      StartDrag(hwnd, lParam);
      return 0;
    case kWmLeftHeld:
      if (GamIsAimDragActive() != 0) ContinueDrag(hwnd, lParam);
      return 0;
    case kWmLeftUp:
      if (GamIsPlanViewOpen() != 0) {
        GamSetPlanViewToggle(GamGetPlanViewToggle() != 0 ? 0 : 1);
      } else if (GamIsAimDragActive() != 0) {
        EndDrag(hwnd, lParam);
      }
      GamDrawAllBalls();
      gPlayScreenProc.drag.markerX = gPlayScreenProc.drag.markerY = -1;
      return 0;
    case kWmPointerLeave:
      LeaveDrag();
      return 0;
    case kWmRightUp: {
      if (const WinHandle screen = WindowOf(kPsScreen); screen != 0) WinRemoveDelayedMessages(screen, 512);
      WinHandle plan = WindowOf(kPsPlanView);
      WinRect r;
      if (plan != 0 && WinTestWindowStyle(plan, kWsHidden) == 0) {
        WinGetWindowBounds(plan, &r);
        if (WinPointInRect(lParam, &r) != 0) return WinSendMessage(plan, msg, wParam, lParam);
      }
      if (GamIsPlanViewOpen() == 0) GamOpenPlanView();
      return 0;
    }
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 GwpAimMarkerProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmMove:
    case kWmEnable:
    case kWmDestroy:
    case kWmDisable:
    case kWmHide:
    case kWmShow:
    case kWmChar:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmPaint:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      if (wParam == kCmdSelectFrame) return 0;
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmSetCursor:
      ScrSetCursor(wParam);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmRepaintBalls:
      WinRepaintWindow(hwnd);
      GamDrawAllBalls();
      return 0;
    case kWmSendSelf: {
      const i16 result = WinSendMessage(hwnd, wParam, 0, 0);
      // A marker that hid itself leaves the photograph to show again where it stood.
      if (wParam == kWmHide) {
        WinRepaintAll();
        GamDrawAllBalls();
      }
      return result;
    }
    case kWmAfterShot:
      CmntSayIfQuiet(static_cast<i16>(wParam));
      return 0;
    default:
      return 0;
  }
}

i16 GwpClubBagButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  if (!Shown(kPsClubBag)) {
    for (const WindowID wid : {WindowID{kPsClubBag}, WindowID{kPsChipBar}, WindowID{kCdpPanel}}) {
      Send(wid, kWmShow, 1, 0);
    }
    if (NscGetControlState() > 1) {
      Send(kPsClubBag, kWmEnable);
      Send(kPsChipBar, kWmEnable, 1, 0);
      // The panel and its lines take the pointer; the lines' texts and marks stay disabled so
      // that a click anywhere on a line reaches the line.
      Send(kCdpPanel, kWmEnable);
      for (u16 i = 0; i < kLinesAtMost; ++i) Send(static_cast<WindowID>(kCdpFirstLine + i), kWmEnable);
    }
    Send(kPsHideStance, kWmDisable);
    Send(kPsHideStance, kWmHide);
    if (Shown(kPsPlanView)) {
      Send(kPsPlanView, kWmDisable);
      Send(kPsPlanView, kWmHide);
    }
  } else {
    for (const WindowID wid : {WindowID{kPsClubBag}, WindowID{kPsChipBar}, WindowID{kPsStancePanel}}) {
      Send(wid, kWmHide, 1, 0);
      Send(wid, kWmDisable, 1, 0);
    }
    if (OptGetOption(kPlanViewOption) == 1) {
      Send(kPsPlanView, kWmShow);
      if (NscGetControlState() > 1) Send(kPsPlanView, kWmEnable);
    }
  }
  WinRepaintAll();
  return 0;
}

// ---- the stance panel -----------------------------------------------------------------------------

void GwpUpdateStancePanel() {
  u16 word = ShotSetting();
  const i16 stance = PsGetStanceField(word, 0);
  PlaceFeet(stance);
  word = PsSetStanceField(word, 6,
                          static_cast<i16>(ShowOnSlider(kPsStanceSlider, PsGetStanceField(word, 6))));
  word = PsSetTeeStep(word, static_cast<u16>(ShowOnSlider(kPsTeeSlider, PsGetTeeStep(word))));
  Send(kPsTeePicture, kWmCommand, kCmdSelectFrame, PsGetTeeStep(word));
  SetShotSetting(word);
}

i16 GwpStanceToggleProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  if (wid == kPsShowStance) {
    GamShowStancePanel();
  } else {
    Send(kPsStancePanel, kWmDisable);
    Send(kPsStancePanel, kWmHide);
  }
  const WindowID other = wid == kPsShowStance ? kPsHideStance : kPsShowStance;
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  WinSendMessage(hwnd, kWmHide, 0, 0);
  Send(other, kWmEnable);
  Send(other, kWmShow);
  if (const WinHandle next = WindowOf(other); next != 0) WinSetFocusWindow(next);
  WinRepaintAll();
  return 0;
}

i16 GwpStanceSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmCommand) return GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return 0;
  GadSliderBarProc(hwnd, msg, wParam, lParam);
  SetShotSetting(PsSetStanceField(ShotSetting(), 6, static_cast<i16>(GadGetSliderValue(hwnd))));
  WinRepaintAll();
  return 0;
}

i16 GwpTeeHeightSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmCommand) return GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (wParam != kGadSliderStepDown && wParam != kGadSliderStepUp) return 0;
  GadSliderBarProc(hwnd, msg, wParam, lParam);
  const u16 step = static_cast<u16>(GadGetSliderValue(hwnd));
  SetShotSetting(PsSetTeeStep(ShotSetting(), step));
  Send(kPsTeePicture, kWmCommand, kCmdSelectFrame, step);
  WinRepaintAll();
  return 0;
}

i16 GwpStanceFootButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmLeftDown:
      WinSendMessage(hwnd, kWmCommand, kCmdSelectFrame, 1);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmPointerLeave:
      WinSendMessage(hwnd, kWmCommand, kCmdSelectFrame, 0);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmLeftUp: {
      WinSendMessage(hwnd, kWmCommand, kCmdSelectFrame, 0);
      const u16 word = ShotSetting();
      const i16 stance = PsGetStanceField(word, 0);
      const bool open = WinGetWindowIDFromWinHandle(hwnd) == kPsStanceOpen;
      const i16 next = static_cast<i16>(open ? stance + kPsStanceStep : stance - kPsStanceStep);
      if (next >= -kPsStanceLimit && next <= kPsStanceLimit) {
        SetShotSetting(PsSetStanceField(word, 0, next));
      }
      PlaceFeet(PsGetStanceField(ShotSetting(), 0));
      if (const WinHandle panel = WindowOf(kPsStancePanel); panel != 0) WinRepaintWindow(panel);
      return 0;
    }
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- the replay symbol ------------------------------------------------------------------------------

i16 GwpRecordSymbolProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const auto step = [hwnd]() {
    u16 frames = 1, frame = 0;
    WinGetWindowAnimFrame(hwnd, &frames, 1);
    WinGetWindowAnimFrame(hwnd, &frame, 0);
    WinSetWindowAnimFrame(hwnd, static_cast<u16>((frame + 1) % (frames == 0 ? 1 : frames)));
  };
  if (msg == kWmHide) {
    WinRemoveDelayedMessages(hwnd, kWmCommand);
    return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
  if (msg != kWmCommand) return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  if (wParam == kCmdSelectFrame) {
    WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    WinRemoveDelayedMessages(hwnd, kWmCommand);
    step();
    WinPostDelayedMessage(200, hwnd, kWmCommand, kCmdSelectFrame, 0);
    return 0;
  }
  if (wParam == 42) {
    // A clock that ran backwards starts the animation over.
    if (lParam < gPlayScreenProc.symbolTicks) {
      WinSetWindowAnimFrame(hwnd, 0);
      gPlayScreenProc.symbolTicks = lParam;
    } else if (lParam - gPlayScreenProc.symbolTicks >= 238600) {
      step();
      gPlayScreenProc.symbolTicks = lParam;
    }
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// ---- dialogue buttons -------------------------------------------------------------------------------

i16 GwpQuitYesButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const bool click = msg == kWmLeftUp || (msg == kWmChar && wParam == 13);
  if (msg == kWmChar && wParam == kEsc) {
    CloseDialogue();
    WinRepaintAll();
    return 0;
  }
  if (!click) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  CloseDialogue();
  WinSetFocusWindow(0);
  if (NETIsStarted() != 0) {
    if (const WinHandle net = WindowOf(kNetMessageWindow); net != 0) {
      WinPostDelayedMessage(0, net, kWmNetEvent, kNetRequestResign, 0);
    }
  } else {
    GamQuitRound();
  }
  return 0;
}

i16 GwpConcedeYesButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  ScrSetCursor(kBusyCursor);
  ScrUpdateScreen();
  WinLockRepaint();
  CloseDialogue();
  WinUnlockRepaint();
  if (NETIsStarted() == 0) {
    PlrConcedeHole();
    GamEndHole(1);
    ScrSetCursor(0);
  } else if (const WinHandle net = WindowOf(kNetMessageWindow); net != 0) {
    WinPostDelayedMessage(0, net, kWmNetEvent, kNetRequestConcede, 0);
  }
  return 0;
}

i16 GwpDialogueCloseButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  CloseDialogue();
  GamRevealPlayView();
  return 0;
}

// ---- the in-game menu's items -------------------------------------------------------------------------

i16 GwpMenuQuitItemProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinTextWindowProc(hwnd, msg, wParam, lParam);
  DropFlagCommands();
  CloseMenu();
  if (const WinHandle screen = WindowOf(kPsScreen); screen != 0) GwpAskQuitRound(screen, 224);
  return 0;
}

i16 GwpMenuPlanViewItemProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return PressableItem(hwnd, msg, wParam, lParam, &TogglePlanView);
}

i16 GwpMenuPhotoItemProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return PressableItem(hwnd, msg, wParam, lParam, &TogglePhotos);
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlayScreenProcReset(kStateLayerScreens, [] { gPlayScreenProc = PlayScreenProcState{}; });
