// The game layer's window procedures: the main menu's entries and its exit question, the titled
// text windows, the in-game menu's button and commands, the plan view's return button, the
// flag's timer, the shot-setting button and the in-game options box.
//
// A main-menu entry is a text window that lights up under the pointer and starts its road on a
// click; the road builds the next screen through its creator (an error is fatal), hands over to
// it and destroys the menu, which is built afresh whenever a road comes back to it.
#include "play/game.h"

#include <bit>
#include <cstdio>

#include "core/automsg.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/textids.h"
#include "course/course.h"
#include "scene/flag.h"
#include "display/screen.h"
#include "net/forward.h"
#include "net/netstage.h"
#include "net/router.h"
#include "platform/system.h"
#include "play/gamnet.h"
#include "play/gamesound.h"
#include "play/gametexts.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "sim/scoring.h"
#include "play/savefolders.h"
#include "play/media.h"
#include "play/holestart.h"
#include "play/holeplay.h"
#include "play/gamscreens.h"
#include "play/screenids.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/screenids.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "platform/statereset.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr u16 kBusyCursor = 8;
constexpr u16 kMatchTournament = 24;
constexpr u8 kEntryLit = 20;    // text colour under the pointer
constexpr u8 kEntryPlain = 32;  // text colour otherwise
constexpr WindowID kExitButton = 10;
constexpr u16 kQuitConfirmClass = kWcQuitConfirm;
constexpr WindowID kFlagArea = 340;
constexpr u16 kFlagTick = 1;             // the timer's command
constexpr u32 kFlagDelayUnitMs = 25;     // the wave delay counts in these
constexpr WindowID kClubText = 213;
constexpr WindowID kOptionsBoxYesClass = kWcConcedeYesButton;

constexpr WindowID kMenuButton = 206;
constexpr WindowID kPlanView = 218;
constexpr u16 kPlanViewOption = 3;
// The module's state: one struct, which the tests' one reset makes fresh.
struct GameMenuState {
  bool planViewUnderMenu = false;
  bool planViewEnabledUnderMenu = false;
  bool planViewOptionUnderMenu = false;  // the option as the menu found it
};
GameMenuState gGameMenu;
constexpr WindowID kMenu = 239;
constexpr WindowID kFlagCloth = 342;
constexpr WindowID kEntrySystemOptions = 238;
constexpr WindowID kEntryQuit = 241;
constexpr WindowID kEntryDrop = 346;
constexpr WindowID kEntryPlayAgain = 347;
constexpr WindowID kEntryChat = 348;
constexpr WindowID kEntryScoreCard = 406;
constexpr WindowID kEntryNewPhoto = 338;
// The menu's rows by bit: 2 quit (with its question), 8 system options, 16 plan view, 32 the
// photograph's look, 256 the hole preview; 64 play again from the previous spot and 128 drop
// on the line from the hole, once the player has played from somewhere on the hole; 512
// concede the hole in match play; 1024 the chat in a network game.
constexpr u32 kMenuRows = 2 | 8 | 16 | 32 | 256;
constexpr u32 kMenuDropRows = 64 | 128;
constexpr u32 kMenuConcedeRow = 512;
constexpr u32 kMenuChatRow = 1024;
// What the machine that watches another's turn may do there: quit, its own options and views
// (plan view, photograph look) and the chat. The drop, play again, concede and the hole preview
// act on the turn, which is played on its owner's machine alone: a drop here moved the golfer on
// this machine only and left a panel that nothing could close.
constexpr u32 kMenuWatcherRows = 2 | 8 | 16 | 32;

bool IsMenuEntry(WindowID wid) {
  return wid == kEntrySystemOptions || wid == kEntryQuit || wid == kEntryDrop || wid == kEntryPlayAgain ||
         wid == kEntryChat || wid == kEntryScoreCard;
}

}  // namespace

u32 GamGetGameMenuMask() {
  if (NscGetControlState() < kNscControlsOn) return kMenuWatcherRows | (NETIsStarted() != 0 ? kMenuChatRow : 0);
  u32 mask = kMenuRows;
  // A player the computer drives chooses nothing here; the others may drop or play again
  // once they have a previous spot on the hole.
  if (PlrGetNumPlayers() != 0 && PlrIsComputerDriven() == 0 && PlrGetStrokes() > 1) mask |= kMenuDropRows;
  if (PlrGetNumPlayers() != 0 && MatchGetOption(kMoFormat) == kFormatMatch) mask |= kMenuConcedeRow;
  if (NETIsStarted() != 0) mask |= kMenuChatRow;
  return mask;
}

namespace {

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

void Check(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

void DestroyMainMenu() {
  if (!WinWindowIDExists(kScrMainMenu)) return;
  WinSendMessageToWindowID(kScrMainMenu, kWmDestroy, 0, 0);
}

// The entries share the look: the text lights up under the pointer and a click runs the road.
i16 MenuEntry(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, void (*road)()) {
  if (GamScreens().lightTextLine(hwnd, msg, kEntryLit, kEntryPlain)) return 0;
  switch (msg) {
    case kWmLeftUp:
      road();
      return 1;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

void QuickStartRoad() {
  MatchSetExtOption(kMatchTournament, 0);
  if (GamScreens().quickStartLoad() == 0) {
    // Nothing stored yet (a first start): the standard settings, and straight on. Stored
    // settings that cannot be read are only replaced when the player says so.
    if (GamScreens().quickStartSettingsExist() != 0) {
      GamScreens().quickStartConfirmReset();
      return;
    }
    GamScreens().quickStartReset();
  }
  ScrSetCursor(kBusyCursor);
  if (CrsGetCurrentHole() == 0) CrsSetCurrentHole(GamPickNextHole(0));
  const u32 course = CrsGetCurrentCourse();
  if (CrsOpenCourse(course, CrsGetCurrentHole()) == 0) {
    CrsShowDiscMessage(4, WinGetCurrentScreenWindow(), 0);
    return;
  }
  CrsLoadCourseData(course);
  MatchSaveHoles();
  Check(PlrAddQuickstartPlayers());
  Check(GamScreens().createPlayScreen());
  // The play screen is made hidden; it is the screen from the first tee on.
  WinSendMessageToWindowID(kPsScreen, kWmShow, 0, 0);
  // Enabled too, so that its controls (the swing button first) take the pointer.
  WinSendMessageToWindowID(kPsScreen, kWmEnable, 0, 0);
  ScreenSetCurrentID(kPsScreen);
  Check(GamStartRound());
  DestroyMainMenu();
  WinRepaintAll();
}

void PracticeRoad() {
  Check(CrsBuildCourseList());
  Check(GamScreens().createPracticeScreen());
  DestroyMainMenu();
}

void SingleRoundRoad() {
  Check(CrsBuildCourseList());
  MatchSetExtOption(kMatchTournament, 0);
  Check(GamScreens().createCourseSelectScreen());
  GamEnterCourseSelect();
  DestroyMainMenu();
}

void TournamentRoad() {
  Check(CrsBuildCourseList());
  PlrResetAll();
  GamClearPlayerSlotTable();
  SavDeleteTempShotFiles();
  MatchSetExtOption(kMatchTournament, 1);
  Check(GamScreens().createCourseSelectScreen());
  GamEnterCourseSelect();
  DestroyMainMenu();
}

void NetworkRoad() {
  Check(GamNetScreens().openConnectionScreen());
  DestroyMainMenu();
}

void OptionsRoad() {
  GamFadeOutMusic(1);
  GamEnterSystemOptions();
  DestroyMainMenu();
}

void HallOfFameRoad() {
  Check(GamScreens().createHallOfFameScreen());
  DestroyMainMenu();
}

void LoadRoad() {
  MatchSetExtOption(kMatchTournament, 0);
  Check(GamScreens().openSaveScreen(0));
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && WinWindowIDExists(current)) {
    WinSendMessageToWindowID(current, kWmDisable, 0, 0);
    WinSendMessageToWindowID(current, kWmHide, 0, 0);
  }
  ScreenSetCurrentID(kScrSaveLoad);
  DestroyMainMenu();
  // The save screen is built over the menu: without this it stands unseen until something
  // else paints.
  WinRepaintAll();
}

}  // namespace

i16 GamQuickStartButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, QuickStartRoad);
}
i16 GamPracticeButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, PracticeRoad);
}
i16 GamPlayButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, SingleRoundRoad);
}
i16 GamTournamentButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, TournamentRoad);
}
i16 GamNetworkButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, NetworkRoad);
}
i16 GamOptionsButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, OptionsRoad);
}
i16 GamHallOfFameButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, HallOfFameRoad);
}
i16 GamLoadButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return MenuEntry(hwnd, msg, wParam, lParam, LoadRoad);
}

// The exit button is a navigation button; its click asks whether to quit.
i16 GamExitButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinNavButtonProc(hwnd, msg, wParam, lParam);
  WinNavButtonProc(hwnd, msg, wParam, lParam);
  WinHandle menu = WinGetParent(hwnd);
  if (menu == 0) menu = WinGetCurrentScreenWindow();
  WinCreateMessageDialog(menu, 1, WinGetTextFromID(kTxtQuitQuestion), kQuitConfirmClass, 0);
  return 1;
}

// "Yes" to the exit question: the menu gets its controls back and the program quits.
i16 GamQuitConfirmProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinDialogButtonProc(hwnd, msg, wParam, lParam);
  WinDialogButtonProc(hwnd, msg, wParam, lParam);
  const WinHandle screen = WinGetSavedScreen();
  if (screen != 0) WinRestoreChildWindows(screen);
  ScrSetCursor(kBusyCursor);
  WinSendMessage(kWinRootHandle, kWmQuit, 0, 0);
  return 1;
}

// Titled texts are text windows: their text in their font and colours. The in-game menu's
// plain entries are titled texts too, and a click on one is a menu command.
i16 GamTitleTextProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp && IsMenuEntry(WinGetWindowIDFromWinHandle(hwnd))) {
    GamGameMenuCommand(hwnd);
    return 1;
  }
  return WinTextWindowProc(hwnd, msg, wParam, lParam);
}

void GamGameMenuCommand(WinHandle entry) {
  const WindowID wid = WinGetWindowIDFromWinHandle(entry);
  GamScreens().lessonButtonCommand(wid);
  if (GamIsGameMenuOpen() != 0) SendTo(kMenuButton, kWmLeftUp);
  switch (wid) {
    case kEntrySystemOptions:
      GamEnterSystemOptions();
      break;
    case kEntryQuit:
      ScrSetCursor(kBusyCursor);
      ScrUpdateScreen();
      if (WinWindowIDExists(kFlagCloth)) {
        WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kFlagCloth), kWmCommand);
      }
      GamEscapeScreen();
      GamStopGameSounds();
      GamStartMusic(0);
      break;
    case kEntryNewPhoto:
      GamChooseNewPhotograph();
      break;
    case kEntryDrop:
    case kEntryPlayAgain:
      SendTo(kScrPlay, kWmInGameAction, wid == kEntryDrop ? 0 : 1);
      break;
    case kEntryChat:
      if (NETIsStarted() != 0) GamNetScreens().toggleChat(WinGetCurrentScreenWindow());
      break;
    case kEntryScoreCard:
      GamScreens().scrollScoreCardToCurrentHole();
      WinRepaintAll();
      break;
    default:
      break;
  }
}

// The options button 206 opens the in-game menu 239 over the play screen, and closes it.
i16 GamGameMenuButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinDefWindowProc(hwnd, msg, wParam, lParam);
  if (GamIsGameMenuOpen() != 0) {
    if (WinWindowIDExists(kMenu)) WinSendMessageToWindowID(kMenu, kWmDestroy, 0, 0);
    GamSetGameMenuOpen(0);
    // The plan view comes back where the menu stood over it; one switched on from the menu
    // shows now, as at an address, unless the club bag stands in its place.
    const bool planOn = OptGetOption(kPlanViewOption) == 1;
    const bool switchedOn = planOn && !gGameMenu.planViewOptionUnderMenu;
    const bool bagOpen = WinWindowIDExists(kPsClubBag) != 0 && WinIsWindowIDVisible(kPsClubBag) != 0;
    if (planOn && (gGameMenu.planViewUnderMenu || (switchedOn && !bagOpen))) {
      SendTo(kPlanView, kWmShow);
      if (gGameMenu.planViewUnderMenu ? gGameMenu.planViewEnabledUnderMenu : NscGetControlState() > 1) {
        SendTo(kPlanView, kWmEnable);
      }
    }
    gGameMenu.planViewUnderMenu = false;
    gGameMenu.planViewEnabledUnderMenu = false;
    gGameMenu.planViewOptionUnderMenu = false;
    // The network held while the menu stood open goes on.
    GclReleaseMenuHold();
  } else {
    // Only a button the player sees opens the menu: a hidden one still takes the pointer where
    // it stands (over a flight, or on a screen that hides it). The network, held for the menu as
    // the click came, goes on.
    if (WinIsWindowVisible(hwnd) == 0) {
      GclReleaseMenuHold();
      return 1;
    }
    // The menu's upper rows reach into the plan view, which would draw over them.
    gGameMenu.planViewUnderMenu = WinWindowIDExists(kPlanView) != 0 && WinIsWindowIDVisible(kPlanView) != 0;
    gGameMenu.planViewOptionUnderMenu = OptGetOption(kPlanViewOption) == 1;
    // Disabled too while the menu stands: a hidden window still takes the pointer when it is
    // enabled (as the drop panel leaves it), and the plan view took the clicks meant for the
    // upper rows (the chat's among them), opening the view of its target instead.
    gGameMenu.planViewEnabledUnderMenu =
        gGameMenu.planViewUnderMenu && WinTestWindowStyle(WinGetWinHandleFromWindowID(kPlanView), kWsEnabled) != 0;
    if (gGameMenu.planViewUnderMenu) {
      SendTo(kPlanView, kWmHide);
      SendTo(kPlanView, kWmDisable);
    }
    const WinHandle screen = WinWindowIDExists(kScrPlay) ? WinGetWinHandleFromWindowID(kScrPlay)
                                                         : WinGetParent(hwnd);
    const u32 mask = GamGetGameMenuMask();
    Check(GamScreens().createOptionsScreen(screen, static_cast<u16>(std::popcount(mask)), mask));
    GamSetGameMenuOpen(1);
#ifdef TEEMARK_TEST_BUILD
    // The roads see which rows the menu offered on each machine.
    std::printf("play: menu rows %u\n", static_cast<unsigned>(mask));
    std::fflush(stdout);
#endif
  }
  WinRepaintAll();
  return 1;
}

// The button under the plan view: back to the ball's photograph.
i16 GamReturnToViewButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  WinSendMessage(hwnd, kWmHide, 0, 0);
  // The view of the plan's target took the play window: the ball's photograph comes back.
  const bool targetShown = GamIsPlanViewOpen() != 0;
  GamSetPlanViewOpen(0);
  GamSetPlanViewToggle(0);
  if (targetShown && PlrGetNumPlayers() > 0) {
    WorldPos ball{};
    PlrGetBallPosition(&ball);
    GamReplaceBallView(&ball, 46, 0);
  }
  // The hole preview ends with this click. It hid the play screen's panels: the screen is
  // entered again, and the play view it held back opens.
  if (GamIsRevealPending() != 0) {
    GamSetRevealPending(0);
    GamEnterPlayScreen();
  }
  WinRepaintAll();
  return 1;
}

// The flag's timer is the cloth window 342 itself: each tick shows the cloth's next frame in the
// flag area (the cloth holds still while a question stands) and asks for the next tick after the
// wind's wave delay. The cloth is drawn by the
// flag area (cut by the scene in front), never by its own paint.
i16 GamFlagTimerWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      return 0;
    case kWmCommand:
      if (wParam != kFlagTick) return WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      // The flag area paints straight onto the screen: under a question (a computer golfer plays
      // on beneath "Do you really want to quit?") its cloth would be painted over the question.
      if (FlgShouldAnimate() != 0 && FlgIsWindowVisible() != 0 && WinIsMessageDialogOpen() == 0) {
        FlgScaleFrame();
        if (WinWindowIDExists(kFlagArea)) WinRepaintWindow(WinGetWinHandleFromWindowID(kFlagArea));
        FlgSetLastFrameTime(static_cast<u32>(SysGetTicks()));
      }
      WinPostDelayedMessage(FlgGetWaveDelay() * kFlagDelayUnitMs, hwnd, kWmCommand, kFlagTick, 0);
      return 1;
    case kWmDestroy:
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// The shot-setting radio button 325: a click turns the current player's shot-setting flag
// over; the button and the club name's colour show it.
i16 GamShotSettingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (PlrGetNumPlayers() == 0) return GadRadioButtonProc(hwnd, msg, wParam, lParam);
  PlrToggleShotSettingFlag();
  GamUpdateClubTextColour();
  WinRepaintWindow(hwnd);
  if (WinWindowIDExists(kClubText)) WinRepaintWindow(WinGetWinHandleFromWindowID(kClubText));
  return 1;
}

// The in-game options box's own entry: asks first, and its "yes" (class 145) acts.
i16 GamOptionsBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinTextWindowProc(hwnd, msg, wParam, lParam);
  if (GamIsGameMenuOpen() != 0) SendTo(kMenuButton, kWmLeftUp);
  WinCreateMessageDialog(WinGetCurrentScreenWindow(), 1, WinGetTextFromID(kTxtQuitRoundQuestion),
                         kOptionsBoxYesClass, 0);
  return 1;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGameMenuReset(kStateLayerPlay, [] { gGameMenu = GameMenuState{}; });
