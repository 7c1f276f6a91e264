// One shot from the swing button to the ball at rest, and the end of a hole.
#include "play/perform.h"

#include <cstdio>

#include "ai/aicore.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "course/course.h"
#include "scene/flag.h"
#include "play/media.h"
#include "play/divot.h"
#include "play/overlay.h"
#include "display/screen.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/router.h"
#include "play/afterpanel.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "play/gamnet.h"
#include "play/gamesound.h"
#include "play/hcppanel.h"
#include "play/holeplay.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedshots.h"
#include "sim/scoring.h"
#include "core/clock.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "play/gamscreens.h"
#include "core/lessonstate.h"
#include "anim/golfer.h"
#include "sound/commentary.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "platform/statereset.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kGameMenuButton = 206;
constexpr WindowID kWindIndicator = 207;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kPreviewPanel = 290;
constexpr WindowID kReplayPanel = 321;
constexpr WindowID kFlagCloth = 342;
constexpr WindowID kChatPanel = 4000;
constexpr WindowID kAfterShotPanel = 251;
constexpr WindowID kCardContinue = 404;

constexpr WindowMessage kMsgGolferLoad = 512;
constexpr WindowMessage kMsgSetCursor = 516;
constexpr WindowMessage kMsgRedrawBalls = 520;
constexpr WindowMessage kMsgChatPlace = 100;
constexpr WindowMessage kMsgChatBack = 104;
constexpr WindowMessage kMsgTournamentTimer = 532;
constexpr u16 kCmdFbBarSwing = 42;
constexpr LieWord kRestBit = 0x8000;
constexpr u16 kEndOfHoleEvent = 2900;
constexpr u32 kTournamentTimerMs = 500;
constexpr u16 kNobodyLeft = kPlrNoSlot;

// The module's state: one struct, which the tests' one reset makes fresh.
struct PerformState {
  u16 lastCardMode = 0;
};
PerformState gPerform;

bool Exists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
WinHandle Handle(WindowID wid) { return Exists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }
void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (Exists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}
void DropDelayed(WindowID wid, WindowMessage msg) {
  if (const WinHandle h = Handle(wid); h != 0) WinRemoveDelayedMessages(h, msg);
}
void FatalIf(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

// In a network session this machine plays the shot only when the current player is its own;
// the others wait for it (unless they are applying a shot that arrived).
bool InSession() { return NETIsSessionActive() != 0; }
bool WaitsForRemoteShot() { return InSession() && NETIsHost() == 0 && NETIsApplyingRemoteShot() == 0; }
// This machine watches another's turn, and the press is its own (not the turn owner's click
// carried out here, nor the shot it sent being replayed).
bool WatchesTheTurn() {
  return NETIsGameActive() != 0 && NETIsHost() == 0 && NETIsReplaying() == 0 && NETIsApplyingRemoteShot() == 0;
}

// The hole's file is read now and then during the swing so that the disc keeps spinning: data
// folder 7, the course's folder, the hole's container.
void OpenKeepAwakeFile() {
  char name[512];
  const unsigned hole = CrsGetCurrentHole();
  std::snprintf(name, sizeof name, "%scourse%02u\\HOLE%02u\\HOLE%02u.CMP", GcfGetDataPath(7),
                static_cast<unsigned>(CrsGetCurrentCourse()), hole, hole);
  CrsOpenKeepAwakeFile(name);
}

// The play window and the golfer are made ready for the swing: the golfer, the wind, the FB bar
// and the flag are shown over a freshly painted view.
void PrepareViewForSwing() {
  if (const WinHandle play = Handle(kPlayWindow); play != 0) {
    for (const WindowMessage msg : {kWmDisable, kWmEnable, kWmHide, kWmShow}) WinSendMessage(play, msg, 0, 0);
  }
  SendTo(kMouGolferWindow, kWmShow, 1);
  if (LesIsCourseLesson() == 0) SendTo(kWindIndicator, kWmShow, 1);
  if ((GamScreens().fbBarMode() & 2) != 0) SendTo(kGamFbBarWindow, kWmShow, 1);
  if (PlrIsReplayPlayer() != 0) SendTo(kReplayPanel, kWmShow, 1);
  FlgShowWindow();
  ScrHideCursor();
  AnimBuildOcclusionMask(0);
  WinRepaintAll();
  if (ScrGetRepaintAgain() != 0) WinRepaintAll();
}

// The player's result after the shot: a human's opens the after-shot panel, a computer-driven
// player's goes to the recorded-round step with the choice it makes.
void HandOverResult(const WorldPos* start, LieWord lie) {
  if (GamIsSavedShotPlayback() != 0) {
    FatalIf(GamScreens().endHallOfFameShot(start, lie));
    return;
  }
  if (PlrIsReplayPlayer() != 0) {
    // A recorded round presses the choice its file holds with the shot.
    FatalIf(GamRecordedShotResult(start, lie, static_cast<u16>(GamGetRecordedShotKind())));
    return;
  }
  if (PlrIsComputerDriven() != 0) {
    // A computer golfer continues from a playable rest, replays a lost ball under penalty and
    // picks up within the gimme distance.
    u16 kind = (lie & kRestBit) != 0 ? 0 : 2;
    if (PlrIsGimme() != 0) kind = 1;
    if (PlrIsAI() != 0) {
      // The golfer remembers failed shots from one place; a playable or given ball clears it.
      WorldPos rest;
      BflGetBallPosition(&rest);
      AIRecordShotResult(kind != 2 ? 1 : 0, &rest);
    }
    FatalIf(GamRecordedShotResult(start, lie, kind));
    return;
  }
  FatalIf(GamShowShotResult(start, lie));
}

// The pointer already stands where the game put it (on the panel's default button): it shows
// there at once, not only when some later drawing reaches its place.
void ShowCursorNow() {
  ScrShowCursor();
  WinRepaintAll();
}

// The swing button's click, from its first step on.
void RunSwingButton(WinHandle button) {
  if (GamIsGameMenuOpen() != 0) {
    SendTo(kGameMenuButton, kWmLeftUp);
    if (NETIsGameActive() != 0 && NETIsHost() != 0) {
      SendTo(kPlayWindow, kWmInGameAction, 2);
      return;
    }
  }
  if (PlrIsReplayPlayer() != 0) {
    // The recorded round's shots come from its temporary shot file.
    u32 kind = 0;
    FatalIf(SavReadShot(PlrGetCurrentPlayer(), CrsGetCurrentHole(), PlrGetStrokes(), &kind));
    if (kind == 3 || kind == 5 || kind == 6) {
      WorldPos start{};
      PlrGetBallPosition(&start);
      FatalIf(GamRecordedShotResult(&start, PlrGetLie(), static_cast<u16>(kind)));
      return;
    }
    GamSetFreshAddress(0);
    WinSendMessage(button, kWmDisable, 0, 0);
    SendTo(kBallWindow, kWmHide);
    DropDelayed(kPreviewPanel, kWmCommand);
    DropDelayed(kPlayWindow, kWmAfterShot);
    GamAddressBall(0);
  } else if (PlrIsAI() != 0) {
    GamSetFreshAddress(0);
    if (AIIsShotReady() == 0) ErrFatalMessage("AI decision not made!");
  } else {
    SendTo(kBallWindow, kWmHide);
    DropDelayed(kPreviewPanel, kWmCommand);
  }

  WorldPos position{};
  if (!WaitsForRemoteShot()) {
    PlrGetBallPosition(&position);
    for (const WindowMessage msg : {kMsgGolferLoad, kMsgSetCursor, kMsgRedrawBalls, WindowMessage{kWmAfterShot}}) {
      DropDelayed(kPlayWindow, msg);
    }
    GamLoadPlayerGolferAnimation(Handle(kPlayWindow));
    SendTo(kGamFbBarWindow, kWmCommand, kCmdFbBarSwing);
  }
  const WorldPos start = position;

  if (LesIsLessonActive() != 0 || LesIsCourseLesson() != 0) GamScreens().showTurnPanels(); else PrepareViewForSwing();
  if (LesIsLessonActive() != 0 || LesIsCourseLesson() != 0) {
    const u8 kind = LesGetLessonKind();
    GamSetShotAddressMode(kAddressAgain);
    GamSetFreshAddress(kind != 0 && kind != 1 ? 1 : 0);
  }
  if (NETIsGameActive() != 0) OvlStartLayers();
  // A shot from another machine is played, and handed over, by the replay inside the wait
  // (GamPlayNetworkSwing); its return here must not hand it over again.
  const bool remote = WaitsForRemoteShot();
  const i16 result = PerformSwing(&position, GamGetFreshAddress());
  if (NETIsGameActive() != 0) OvlStopLayers();
  MouSetSwingFlag(0);

  if (LesIsLessonActive() == 0) DropDelayed(kFlagCloth, kWmCommand);
  if (result == kPerformNoShot && GamIsSavedShotPlayback() == 0) {
    SendTo(kGamFbBarWindow, kWmHide);
    GamAddressBall(0);
    ShowCursorNow();
    return;
  }
  if (remote) {
    ShowCursorNow();
    return;
  }
  if (GamScreens().handOverShot(static_cast<u16>(result)) == 0) HandOverResult(&start, BflGetLie());
  ShowCursorNow();
}

// Both forwarding states as they were before the swing. The swing's button press may itself be a
// forwarded message being executed, whose end makes the requested state current: restoring the
// current state into the requested one as well would leave forwarding off for the rest of the
// turn, and the after-shot panel's choice would then stay on this machine alone.
void RestoreForwarding(u16 requested, u16 current) {
  NETSetSendWinMsgs(current);
  NETApplySendWinMsgs();
  NETSetSendWinMsgs(requested);
}

}  // namespace

i16 PerformSwing(WorldPos* position, u16 fresh) {
  const bool session = InSession();
  const bool applying = session && NETIsApplyingRemoteShot() != 0;
  const u32 address = GamGetAddressCount();
  i16 result = kPerformFlying;
  if (session && !applying) {
    SendTo(kChatPanel, kMsgChatPlace);
    NETWaitSemaphore(kSemaphoreSwing, kPlayWindow);
  }
  if (WaitsForRemoteShot()) {
    result = GclWaitForRemoteSwing(position);
  } else {
    // Window messages stay on this machine while it swings.
    u16 requested = 0, current = 0;
    if (session) {
      requested = NETGetSendWinMsgs();
      current = NETGetCurrentSendWinMsgs();
      NETSetSendWinMsgs(0);
      NETApplySendWinMsgs();
    }
    const bool networkGame = NETIsGameActive() != 0;
    if (!networkGame) OvlStartLayers();
    OpenKeepAwakeFile();
    FlgSetMode(0);
    result = MouControlSwing(position, fresh);
    CrsCloseKeepAwakeFile();
    FlgSetLastFrameTime(static_cast<u32>(SysGetTicks()));
    if (result == kPerformNoShot) {
      if (session && NETIsHost() != 0) NETSendSwingAbort(kPerformNoShot);
      if (session) RestoreForwarding(requested, current);
      if (!networkGame) OvlStopLayers();
      return kPerformNoShot;
    }
    GamSendShotToOthers(session && NETIsHost() != 0 ? 1 : 0);
    result = static_cast<i16>(GamPlayLaunchedShot(position, static_cast<u16>(result)));
    GamSendShotToOthers(0);
    if (session) RestoreForwarding(requested, current);
    MouGiveSwingTip(1);
    if (result != kPerformHoled && NETIsStarted() == 0) WinWaitMilliseconds(static_cast<u16>(SysPaceMs(1000)));
  }
  // The chat panel comes back beside the shot's result; not when the next address has been set
  // up meanwhile (a machine watching another's shot runs on through the after-shot panel while
  // it waits): there it stays aside, as at every address, and the bottom row's controls stay
  // free.
  if (session && !applying && GamGetAddressCount() == address) {
    GamNetScreens().placeChatPanel(kPlayWindow, 2);
    SendTo(kChatPanel, kMsgChatBack);
  }
  // The release of the swing does not click what opens next.
  if (result != kPerformNoShot) WinWaitForButtonsUp();
  // What the effects still show stays in the photograph once the layers stop.
  DivDrawEffects();
  if (NETIsGameActive() == 0) OvlStopLayers();
  return result;
}

i16 GamSwingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinNavButtonProc(hwnd, msg, wParam, lParam);
  // A click while the after-shot panel is open would swing over an unanswered result.
  if (Exists(kAfterShotPanel) || MouGetSwingFlag() != 0) return 0;
  // In a network game the turn's swing starts on its own machine, and reaches the others as
  // that machine's click or its shot. A press of the machine that only watches would wait for
  // a swing nobody had started, and hold the game at the next step every machine takes.
  if (WatchesTheTurn()) return 0;
  WinNavButtonProc(hwnd, msg, wParam, lParam);
  RunSwingButton(hwnd);
  return 0;
}

void GamPlayNetworkSwing() {
  WinResetPointerWindow();
  GamSetFreshAddress(0);
  GamRunNetworkSwing();
}

void GamRunNetworkSwing() {
  if (const WinHandle button = Handle(204); button != 0) RunSwingButton(button);
}

i32 GamEndHole(u16 showCard) {
  u16 next = kNobodyLeft;
  PlrChooseNextPlayer(&next);
  u16 mode = 1;
  if (showCard != 0 && next == kNobodyLeft) {
    CmntEndOfHole(kEndOfHoleEvent);
    MatchSetHoleInPlay(static_cast<u16>(CrsGetCurrentHole() - 1), 0);
    MatchCountDownHolesLeft();
    mode = 2;
  } else if (showCard != 0) {
    mode = 0;
  }
  const bool tournament = MatchGetExtOption(kMoTournament) != 0;
  if (!tournament) mode = 0;
  gPerform.lastCardMode = mode;
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests wait for the card of a finished hole, however many shots it took.
  if (showCard != 0 && next == kNobodyLeft) {
    std::printf("play: card hole %u\n", static_cast<unsigned>(CrsGetCurrentHole()));
    // What the card holds: each used slot's strokes on the holes played so far ("hole:strokes"),
    // so that the cards of a network game's machines can be compared.
    std::printf("play: card scores hole %u", static_cast<unsigned>(CrsGetCurrentHole()));
    for (u16 slot = 0; slot < kPlrSlotCount; ++slot) {
      const PlayerRecord* record = PlrGetSlotRecord(slot);
      if (record == nullptr || record->state == 0) continue;
      std::printf(" | slot %u", static_cast<unsigned>(slot));
      for (u16 h = 0; h < record->holeStrokes.size(); ++h) {
        if (record->holeStrokes[h] != 0) std::printf(" %u:%d", static_cast<unsigned>(h + 1), static_cast<int>(record->holeStrokes[h]));
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
#endif

  DropDelayed(kPlayWindow, kWmAfterShot);
  if (InSession() && NETIsApplyingRemoteShot() == 0) NETWaitSemaphore(kSemaphoreEndHole, kPlayWindow);

  FatalIf(GamScreens().createScoreCard(mode));
  GamScreens().scrollScoreCardToCurrentHole();
  if (ScreenGetCurrentID() != kScrScoreCard) {
    const WindowID current = ScreenGetCurrentID();
    SendTo(current, kWmDisable);
    SendTo(current, kWmHide);
    ScreenSetPreviousID(current);
    SendTo(kScrScoreCard, kWmEnable, 1);
    SendTo(kScrScoreCard, kWmShow, 1);
    ScreenSetCurrentID(kScrScoreCard);
    WinSetDialogueFrameStyle(1);
  }
  if (NETIsGameActive() != 0) {
    const GamNetScreenTable& screens = GamNetScreens();
    screens.moveLiveIcon(kScrScoreCard);
    screens.createChatWindows(kScrScoreCard);
    screens.placeChatPanel(kScrScoreCard, 2);
  }
  ScrSetCursor(0);
  GamStopGameSounds();

#ifdef TEEMARK_TEST_BUILD
  // Which machine may take a network game on from the card (before a question greys it).
  if (NETIsGameActive() != 0 && Exists(kCardContinue)) {
    std::printf("play: card next %s\n", WinTestWindowStyle(Handle(kCardContinue), kWsEnabled) != 0 ? "on" : "off");
    std::fflush(stdout);
  }
#endif
  if (PlrGetNumPlayers() > 1) {
    const bool decided = MatchGetOption(kMoFormat) == 1 && PlrIsMatchDecided() != 0;
    if (decided || (!tournament && GamIsRoundOver() != 0)) GamScreens().showRoundResult();
  }
  GamScreens().offerSaveRound();
  if (tournament && GamIsRoundOver() != 0) HcpUpdateAfterRound(MatchGetOption(kMoRoundsLeft) < 1 ? 0 : 1);

  if (tournament) {
    if (const WinHandle card = Handle(kScrScoreCard); card != 0) {
      WinPostDelayedMessage(kTournamentTimerMs, card, kMsgTournamentTimer, 0, 0);
    }
    return 0;
  }
  if (Exists(kCardContinue)) WinCentrePointerOnWindow(kCardContinue);
  WinRepaintAll();
  return 0;
}

u16 GamGetLastCardMode() { return gPerform.lastCardMode; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPerformReset(kStateLayerPlay, [] { gPerform = PerformState{}; });
