#include "play/game.h"

#include <cstdio>

#include "ai/aicore.h"
#include "ai/aiplayers.h"
#include "anim/video.h"
#include "core/clock.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/maths.h"
#include "core/options.h"
#include "course/course.h"
#include "scene/flag.h"
#include "scene/sceneservices.h"
#include "display/screen.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "platform/input.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "play/gamnet.h"
#include "play/gamscreens.h"
#include "play/gamesound.h"
#include "play/balldraw.h"
#include "play/golferwin.h"
#include "play/hcppanel.h"
#include "play/holeplay.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/courseplay.h"
#include "play/player.h"
#include "play/savedshots.h"
#include "play/savefolders.h"
#include "sim/scoring.h"
#include "sim/standings.h"
#include "sim/swing.h"
#include "sim/wind.h"
#include "core/lessonstate.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/screenids.h"
#include "window/window.h"
#include "platform/statereset.h"
#include "anim/animservices.h"
#ifdef TEEMARK_TEST_BUILD
#include "play/scriptverbs.h"
#include "play/courseplay.h"
#include "scene/sceneservices.h"
#endif

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct GameState {
  u16 gameMenuOpen = 0;
  u16 planViewOpen = 0;
  u16 planViewToggle = 0;
  u16 aimDrag = 0;
  i16 aimScreenX = 320;  // the screen's middle
  u16 courseCheck = 0;
  u16 traceDisplay = 0;
  std::array<GamPlayerSlot, kGamPlayerSlotCount> slots{};
  u16 revealPending = 0;
};
GameState gGame;

constexpr u16 kBusyCursor = 8;
constexpr u16 kOptFlyoverVideo = 6;
constexpr u16 kMatchTournament = 24;
constexpr u8 kHumanPlayerType = 2;
constexpr WindowID kAimMarker = 250;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kSwingButton = 204;
constexpr WindowID kFlagCloth = 342;
constexpr WindowID kWindIndicator = 207;
constexpr WindowID kPlayView = 230;
constexpr WindowID kNewPhotoButton = 338;
constexpr u16 kCrossHairCursor = 4;
// The play window's delayed messages.
constexpr WindowMessage kMsgGolferWhole = 512;
constexpr WindowMessage kMsgSetCursor = 516;
constexpr WindowMessage kMsgRepaintBalls = 520;
constexpr WindowMessage kMsgSendSelf = 524;
constexpr u32 kBeepHz = 1046;
constexpr u32 kBeepMs = 200;

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

void Destroy(WindowID wid) { SendTo(wid, kWmDestroy); }

void PointerTo(WindowID wid) {
  if (WinWindowIDExists(wid)) WinCentrePointerOnWindow(wid);
}

void Check(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

// In a network game the live icon and the chat windows follow every screen change.
void FollowNetwork(WindowID to) {
  if (NETIsStarted() == 0) return;
  const GamNetScreenTable& screens = GamNetScreens();
  screens.moveLiveIcon(to);
  screens.createChatWindows(to);
  screens.placeChatPanel(to, 0);
}

// The screen being left: disabled and hidden (it is not destroyed, a road may come back to it).
void LeaveCurrent(WindowID to) {
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && current != to) {
    SendTo(current, kWmDisable);
    SendTo(current, kWmHide);
  }
}

// The common hand-over: the current screen goes, `to` comes with the pointer on `pointerOn`.
// `obeysNetwork`: the screen stays disabled, with the cursor hidden, while the network's
// screen-control state is below 2 (another machine is choosing).
void HandOver(WindowID to, WindowID pointerOn, bool obeysNetwork) {
  ScrSetCursor(kBusyCursor);
  ScrUpdateScreen();
  LeaveCurrent(to);
  FollowNetwork(to);
  if (obeysNetwork && NscGetControlState() < 2) {
    SendTo(to, kWmDisable);
    ScrHideCursor();
  } else {
    SendTo(to, kWmEnable);
  }
  SendTo(to, kWmShow);
  PointerTo(pointerOn);
  ScreenSetCurrentID(to);
  ScrSetCursor(0);
  WinRepaintAll();
}

// Leaves the current screen for `to`, remembering it as the previous screen.
void HandOverRemembering(WindowID to) {
  const WindowID current = ScreenGetCurrentID();
  LeaveCurrent(to);
  if (current != to) ScreenSetPreviousID(current);
  SendTo(to, kWmEnable, 1);
  SendTo(to, kWmShow, 1);
  ScreenSetCurrentID(to);
}

// Back from a screen to the one it was entered from, which is shown again as it was left.
void ReturnTo(WindowID to, WindowID from) {
  SendTo(to, kWmEnable, 1);
  SendTo(to, kWmShow, 1);
  ScreenSetCurrentID(to);
  Destroy(from);
  WinResetPointerWindow();
  WinRepaintAll();
}

}  // namespace

void GamEnterCourseSelect() { HandOver(kScrCourseSelect, 1012, true); }
void GamEnterTournamentScreen() { HandOver(kScrTournament, 6050, false); }
void GamEnterMatchScreen() { HandOver(kScrMatch, 898, true); }
void GamEnterPlayOptions() { HandOver(kScrPlayOptions, 998, true); }

void GamEnterPlayerSelect() {
  HandOverRemembering(kScrPlayerSelect);
  FollowNetwork(kScrPlayerSelect);
  ScrShowCursor();
  if (PlrGetNumPlayers() != 0) {
    SendTo(508, kWmEnable);
    PointerTo(508);
  } else {
    PointerTo(PlrGetNumSavedPlayers(kHumanPlayerType) != 0 ? 521 : 506);
    if (MatchGetExtOption(kMatchTournament) == 0) SendTo(508, kWmDisable);
  }
  WinRepaintAll();
}

void GamEnterSystemOptions() {
  if (NETIsSessionActive() != 0) NETSuspendPolling(1);
  WinRemoveDelayedMessages(kWinAny, kWinAny);
  Check(GamScreens().createSystemOptionsScreen());
  HandOverRemembering(kScrSystemOptions);
  PointerTo(738);
  GamStopGameSounds();
  WinRepaintAll();
}

void GamEnterAIStatsScreen() {
  AIPlrBackupCurrentAttributes();
  Check(GamScreens().createAIStatsScreen());
  HandOverRemembering(kScrAIStats);
  WinRepaintAll();
}

void GamEnterShotViewer() {
  Check(GamScreens().createShotViewerScreen());
  GamFadeOutMusic(3);
  HandOverRemembering(kScrPlay);
  // The hand-over shows every window of the screen; the FB bar waits for the trial's swing.
  SendTo(kGamFbBarWindow, kWmHide, 1);
  PointerTo(1935);
  GamStartAmbientSound();
  WinRepaintAll();
}

void GamSetRevealPending(u16 pending) { gGame.revealPending = pending; }
u16 GamIsRevealPending() { return gGame.revealPending; }

void GamRevealPlayView() {
  gGame.revealPending = 0;
  // The other machines' messages wait until this address is shown whole. The waits below pump
  // the network, and the turn owner's Swing, from a machine that had revealed sooner, played its
  // whole shot inside them; the rest of this reveal then set the address up again over the
  // shot's result, and the next address was made for a ball still on its old spot (a fatal
  // error: the swing's place did not fit the photograph).
  const u32 depth = NETGetSuspensionDepth();
  if (NETIsSessionActive() != 0) NETSuspendPolling(1);
  const bool held = NETGetSuspensionDepth() > depth;
  SendTo(kAimMarker, kWmShow);
  FlgScaleToView();
  FlgShowWindow();
  SendTo(kBallWindow, kWmShow);
  PointerTo(kSwingButton);
  // The flag is not drawn while the ambient stream starts (the fade of the music pumps messages).
  FlgSetDisabled(1);
  GamStartAmbientSound();
  FlgSetDisabled(0);
  WinRepaintAll();
  if (GamGetShotAddressMode() != 1 && WinWindowIDExists(kAimMarker)) {
    // The marker hides itself when it hears its delayed 524 with the hide message.
    WinPostDelayedMessage(600, WinGetWinHandleFromWindowID(kAimMarker), kMsgSendSelf, kWmHide, 0);
  }
  const u32 testWait = NETIsStarted() != 0 ? os::TestRevealWaitMs() : 0;
  WinWaitMilliseconds(static_cast<u16>(testWait != 0 ? testWait : SysPaceMs(NETIsStarted() != 0 ? 100 : 400)));
  SendTo(kScrPlay, 520);
  if (WinWindowIDExists(kFlagCloth)) {
    WinPostDelayedMessage(800, WinGetWinHandleFromWindowID(kFlagCloth), kWmCommand, 1, 0);
  }
  SendTo(kWindIndicator, kWmCommand, 3);
  if (held) NETSuspendPolling(0);
#ifdef TEEMARK_TEST_BUILD
  // The player may swing from now on: whole-program tests wait for this line. A computer
  // golfer's view is revealed twice, before his decision and at his address for the shot he
  // chose; only the second is his swing's.
  if (PlrIsAI() == 0 || AIIsShotReady() != 0) {
    std::printf("play: ready hole %u player %u strokes %u\n", static_cast<unsigned>(CrsGetCurrentHole()),
                static_cast<unsigned>(PlrGetCurrentPlayer()), static_cast<unsigned>(PlrGetStrokes()));
    // In a network game: whose turn it is, and whether this machine plays it, so that a road
    // can tell the machines' turns apart and see both hold the same players in the same order.
    if (NETIsStarted() != 0) {
      char name[kPlrNameSize] = {};
      PlrGetCurrentPlayerName(name, 0);
      name[kPlrNameSize - 1] = 0;
      std::printf("play: turn %s hole %u player %u %s\n", NETIsHost() != 0 ? "here" : "there",
                  static_cast<unsigned>(CrsGetCurrentHole()), static_cast<unsigned>(PlrGetCurrentPlayer()), name);
      // What the player reads at the address: the tee played, the yards to the pin and the wind
      // the play options set (its mean speed and gust range in mph; the gusts of the moment
      // follow each machine's own clock).
      std::printf("play: address hole %u tee %u yards %d wind %d gusts %u\n", static_cast<unsigned>(CrsGetCurrentHole()),
                  static_cast<unsigned>(MatchGetOption(kMoTee)),
                  static_cast<int>(static_cast<double>(PlrGetDistanceToPin()) * 1.0936133 / 65536.0),
                  static_cast<int>(WndSliderToSpeed(static_cast<u16>(MatchGetOption(kMoWindSpeed))) >> 16),
                  static_cast<unsigned>(MatchGetOption(kMoGusts)));
    }
    std::fflush(stdout);
    in::RaiseScriptCue("address");
  }
#endif
}

i16 GamCourseSelectToMatch() {
  Check(GamScreens().createMatchScreen());
  GamEnterMatchScreen();
  return 0;
}

namespace {

// A network game is one game: its play options are the host's, set on the host's screen and
// followed by every other machine. This machine's players go to every machine (each seats them
// in the order the game server numbers them), its play options show, and it waits there until
// every machine has sent its players: each sent its records before asking for the semaphore, so
// when it is released every machine holds the whole table. The preset then comes from the whole
// table, the same on every machine, and the screen is made again from it, now driven by the host
// alone (the release names it): on the other machines it is disabled and follows the host's
// actions.
i16 LeaveForNetworkPlayOptions() {
  if (PlrAnyReplayPlayers() != 0) GamRecreateRecordedRound();
  PlrSendLocalPlayer();
  Check(GamScreens().createPlayOptionsScreen());
  GamEnterPlayOptions();
  GamScreens().setPlayerSetupEditFlag(0);
  Destroy(kScrPlayerSelect);
  Destroy(kScrPlayerCreate);
  NETWaitSemaphore(kSemaphorePlayersSeated, kScrPlayOptions);
  // The game ended meanwhile (a machine left): the screens have left it already.
  if (ScreenGetCurrentID() != kScrPlayOptions) return 0;
  if (PlrAnyReplayPlayers() == 0) MatchApplyPreset(PlrGetLowestHandicapKind());
  Destroy(kScrPlayOptions);
  Check(GamScreens().createPlayOptionsScreen());
  GamEnterPlayOptions();
  return 0;
}

}  // namespace

i16 GamLeavePlayerSelect(u16 forward) {
  if (forward == 0) {
    Check(GamScreens().createMatchScreen());
    GamEnterMatchScreen();
    GamScreens().setPlayerSetupEditFlag(0);
    Destroy(kScrPlayerSelect);
    Destroy(kScrPlayerCreate);
    PlrClearAll(1);
    return 0;
  }
  if (PlrGetNumPlayers() == 0) {
    GamBeep(3);
    return 0;
  }
  if (NETIsStarted() != 0) return LeaveForNetworkPlayOptions();
  if (PlrAnyReplayPlayers() == 0) {
    if (MatchGetChangedFlag() != 0) MatchApplyPreset(PlrGetLowestHandicapKind());
  } else {
    // A recorded round plays its shots from its temporary file: made afresh from the round file.
    GamRecreateRecordedRound();
  }
  Check(GamScreens().createPlayOptionsScreen());
  GamEnterPlayOptions();
  GamScreens().setPlayerSetupEditFlag(0);
  Destroy(kScrPlayerSelect);
  Destroy(kScrPlayerCreate);
  return 0;
}

i16 GamNetStartCourseSelect() {
  PlrStartNetworkSeats();
  GclSetMsgFilterMode(1);
  NETWaitSemaphore(kSemaphoreGameStart, kGrmScreen);
  MatchSetChangedFlag(1);
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  CrsAgreeCourseList();
  MatchSetExtOption(kMatchTournament, 0);
  Check(GamScreens().createCourseSelectScreen());
  GamEnterCourseSelect();
  const GamNetScreenTable& screens = GamNetScreens();
  screens.moveLiveIcon(kScrCourseSelect);
  Destroy(3600);
  screens.startGameChat();
  screens.createChatWindows(kScrCourseSelect);
  screens.placeChatPanel(kScrCourseSelect, 0);
  return 1;
}

void GamEnterMainMenu() {
#ifdef TEEMARK_TEST_BUILD
  if (GamScreens().openTestScreen(os::TestScreenName()) != 0) return;
#endif
  ScrSetCursor(kBusyCursor);
  ScrShowCursor();
  if (NETIsStarted() != 0) {
    NETSendEndGame();
    NETCloseSession();
    Check(GamNetScreens().openConnectionScreen());
    return;
  }
  GamStopGameSounds();
  Check(GamScreens().createMainMenu());
  WinRemoveDelayedMessages(kWinAny, kWinAny);
  LeaveCurrent(kScrMainMenu);
  SendTo(kScrMainMenu, kWmEnable, 1);
  SendTo(kScrMainMenu, kWmShow, 1);
  if (OptGetOption(kOptFlyoverVideo) == 1) VidFreeBuffers();
  PointerTo(5);
  GamStartMusic(0);
  ScrSetCursor(0);
  WinRepaintAll();
  ScreenSetCurrentID(kScrMainMenu);
}

i16 GamEscapeScreen() {
  if (LesIsLessonActive() != 0) {
    SendTo(1283, kWmLeftUp);
    ScrShowCursor();
    return 1;
  }
  if (LesIsCourseLesson() != 0) {
    GamScreens().endLesson();
    GamStopGameSounds();
    return 1;
  }
  if (GamScreens().practiceBack() != 0 || GscHandicapPanelBack() != 0) return 1;
  switch (ScreenGetCurrentID()) {
    case kScrMainMenu:
      SendTo(10, kWmLeftUp);
      return 0;
    case kScrPlayerCreate:
      SendTo(kScrPlayerCreate, kWmDisable);
      SendTo(kScrPlayerCreate, kWmHide);
      SendTo(kScrPlayerSelect, kWmEnable, 1);
      SendTo(kScrPlayerSelect, kWmShow, 1);
      ScreenSetCurrentID(kScrPlayerSelect);
      GamScreens().refillPlayerLists();
      WinRepaintAll();
      return 1;
    case kScrMatch:
      GamEnterPlayerSelect();
      return 1;
    case kScrPlayerSelect:
      Destroy(kScrPlayerSelect);
      Destroy(kScrPlayerCreate);
      ScreenSetCurrentID(0);
      GamEnterMainMenu();
      return 1;
    case kScrPlay: {
      if (WinWindowIDExists(kScrPlay)) {
        const WinHandle play = WinGetWinHandleFromWindowID(kScrPlay);
        WinRemoveDelayedMessages(play, 512);
        WinRemoveDelayedMessages(play, kWmAfterShot);
      }
      Destroy(251);
      SendTo(204, kWmHide);
      SendTo(206, kWmHide);
      PlrResetAll();
      GamEnterMainMenu();
      return 1;
    }
    case kScrSystemOptions:
      if (ScreenGetPreviousID() != kScrMainMenu && ScreenGetPreviousID() != 0) {
        ReturnTo(ScreenGetPreviousID(), kScrSystemOptions);
      } else {
        // The main menu is built afresh: the road to the options destroyed it.
        Destroy(kScrSystemOptions);
        ScreenSetCurrentID(0);
        GamEnterMainMenu();
      }
      return 1;
    default:
      return 1;
  }
}

void GamQuitRound() {
  MatchRestoreHolesInPlay();
  // After a lesson the system options the lesson changed are put back.
  GamScreens().restoreLessonSystemOptions();
  CrsUnloadCourse();
  SavDeleteTempShotFiles();
  GamStopGameSounds();
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  if (NETIsStarted() == 0) GamEnterMainMenu();
  GamStartMusic(0);
  WinSetDialogueFrameStyle(1);
  Destroy(kScrPlay);
  // A round quit from its score card takes the card (and its tournament timer) with it.
  Destroy(kScrScoreCard);
  PlrResetAll();
}

u16 GamIsGameMenuOpen() { return gGame.gameMenuOpen; }
void GamSetGameMenuOpen(u16 open) { gGame.gameMenuOpen = open; }
u16 GamIsPlanViewOpen() { return gGame.planViewOpen; }
void GamSetPlanViewOpen(u16 open) { gGame.planViewOpen = open; }
u16 GamGetPlanViewToggle() { return gGame.planViewToggle; }
void GamSetPlanViewToggle(u16 toggle) { gGame.planViewToggle = toggle; }
u16 GamIsAimDragActive() { return gGame.aimDrag; }
void GamSetAimDragActive(u16 active) { gGame.aimDrag = active; }
void GamCancelAimDrag() { gGame.aimDrag = 0; }
i16 GamGetAimScreenX() { return gGame.aimScreenX; }
void GamSetAimScreenX(i16 x) { gGame.aimScreenX = x; }
void GamRequestCourseCheck() { gGame.courseCheck = 1; }
u16 GamGetTraceDisplay() { return gGame.traceDisplay; }

void GamBeep(u16 kind) {
  if (kind != 3) return;
  SysSpeakerOn(kBeepHz);
  os::Sleep(kBeepMs);
  SysSpeakerOff();
}

void GamClearPlayerSlotTable() { gGame.slots.fill(GamPlayerSlot{}); }
std::array<GamPlayerSlot, kGamPlayerSlotCount>& GamGetPlayerSlotTable() { return gGame.slots; }

// The golfer window paints the swing's frame (wParam); the rest of its messages are the
// default's.
i16 GamGolferWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) {
    GamPaintGolferWindow(hwnd, wParam);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

// The play window and the plain panels: a picture window that also shows the arrow over the
// play window and its view, takes the click on the new-photograph button, and carries out the
// game's delayed messages to the play window.
i16 GamPanelWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  switch (msg) {
    case kWmPointerEnter:
      if ((wid == kScrPlay || wid == kPlayView) && ScrGetCursor() != kCrossHairCursor) ScrSetCursor(0);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmLeftUp:
      if (wid != kNewPhotoButton) return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
      WinBitmapWindowProc(hwnd, msg, wParam, lParam);
      GamGameMenuCommand(hwnd);
      return 1;
    case kMsgGolferWhole:
      if (wid == kScrPlay) GamLoadWholeGolferAnimation(wParam);
      return 0;
    case kMsgSetCursor:
      ScrSetCursor(wParam);
      WinRepaintWindow(hwnd);
      return 0;
    case kMsgRepaintBalls:
      WinRepaintWindow(hwnd);
      GamDrawAllBalls();
      return 0;
    case kMsgSendSelf:
      return WinSendMessage(hwnd, wParam, 0, 0);
    case kWmAfterShot:
      if (wid == kScrPlay) GamHandOverAfterShot(wParam);
      return 0;
#ifdef TEEMARK_TEST_BUILD
    case kGamMsgScriptVerb:
      if (wid == kScrPlay) GamRunScriptVerb();
      return 0;
#endif
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGameReset(kStateLayerPlay, [] { gGame = GameState{}; });

// A preview closes the game menu it played under, and the golfer's shadow hands the play view's
// panels what it does not handle (anim/animservices.h).
const AnimServicesFiller kGameFillsAnimServices([](AnimServices& s) {
  s.gameMenuOpen = GamIsGameMenuOpen;
  s.panelWindowProc = GamPanelWindowProc;
});

// The green's grid puts the play screen's buttons back (scene/sceneservices.h).
const SceneServicesFiller kGameFillsSceneServices([](SceneServices& s) { s.resetPlayButtons = GamResetPlayButtons; });
