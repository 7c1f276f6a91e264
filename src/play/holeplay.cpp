// The play of a hole after the address: flight display, resting checks, next player and hole.
#include "play/holeplay.h"

#include <cstdio>
#include <cstdlib>

#include "core/clock.h"
#include "core/errors.h"
#include "core/input.h"
#include "course/course.h"
#include "course/divot.h"
#include "course/flag.h"
#include "course/photodb.h"
#include "course/shadow.h"
#include "course/swingspace.h"
#include "anim/video.h"
#include "core/options.h"
#include "play/game.h"
#include "play/swingctl.h"
#include "play/ballflight.h"
#include "play/balldraw.h"
#include "play/holestart.h"
#include "play/matchsettings.h"
#include "play/player.h"
#include "play/pending.h"
#include "play/perform.h"
#include "play/savedshots.h"
#include "play/scoring.h"
#include "sound/commentary.h"
#include "window/window.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowMessage kMsgAfterShot = 528;
constexpr u16 kEventShotOver = 4;
constexpr u32 kSayLimit = 93216495;
constexpr u32 kAfterShotDelayMs = 1800;
constexpr LieWord kLieRestBit = 0x8000;
constexpr u8 kLieNoPhotograph = 22;
constexpr u8 kLieNoRoom = 17;
constexpr u8 kLieLastPhotoClass = 13;
constexpr u32 kFactRestingLie = 33;
constexpr u16 kHolesPerRound = 18;
// A flight whose steps are not all shown after this many frames is cut short: the display loop
// must end even when the flight never settles.
constexpr u32 kMaxDisplayFrames = 20000;

constexpr WindowID kAfterShotPanel = 251;
constexpr WindowID kSwingButton = 204;
constexpr WindowID kContinueButton = 262;
constexpr WindowID kFlagCloth = 342;
constexpr WindowID kClubDistancePanel = 4300;
constexpr WindowMessage kMsgClose = 16;
constexpr WindowMessage kMsgClick = 52;
constexpr WindowMessage kMsgCommand = 273;
constexpr u8 kLieClassHoled = 13;

u16 gPickedUp = 0;
// The flight views chosen for the shot in flight, and its putt-follow value (-1 none).
u16 gFlightViews = 0;
i16 gPuttFollow = -1;
constexpr u32 kCutMinFlightMs = 2000;
constexpr u32 kFollowMinFlightMs = 5001;
constexpr u8 kPutter = 18;

void FatalIf(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

// The first hole index of a random hole order, drawn afresh when a hole start asks for it.
u16 gRandomStart = 0;

WinHandle PlayWindow() {
  return WinWindowIDExists(kPlayWindow) ? WinGetWinHandleFromWindowID(kPlayWindow) : 0;
}

u8 LieClass(LieWord lie) { return static_cast<u8>((lie >> 8) & 0x7F); }
LieWord WithClass(LieWord lie, u8 lieClass) {
  return static_cast<LieWord>((lie & 0x80FF) | (static_cast<u16>(lieClass) << 8));
}

u16 GamShowFlightViews();

// The golfer's follow-through goes on while the flight is shown: the samples still due move the
// club, and each new frame is painted into the golfer window.
void StepSwingStage() {
  if (MouGetSwingFlag() == 0 || MouIsFollowThroughOver() != 0) {
    // The buttons are watched while the flight is shown, as the swing no longer reads them.
    u16 buttons = 0;
    InpGetMouseButtons(&buttons);
    return;
  }
  WinProcessInput(kWinSkipPointer | kWinSkipKeyboard);
  if (MouSwingInputLoop() != 0 && WinWindowIDExists(kMouGolferWindow)) {
    WinSendMessageToWindowID(kMouGolferWindow, kWmPaint, MouGetSwingFrame(), 0);
  }
}

// One frame per pass until every computed step has been shown (the flight views of the shot
// are chosen once it has come to rest: see GamShowFlightViews).
u16 ShowFlight() {
  BflSetFlightActive(1);
  GamRedrawScene(1);
  u16 result = 0;
  bool viewsChosen = false;
  for (u32 frame = 0; result == 0; ++frame) {
    StepSwingStage();
    if (BflIsAtRest() != 0) {
      if (!viewsChosen) {
        viewsChosen = true;
        result = GamShowFlightViews();
        if (result != 0) break;
      }
      if (BflHasStepsToShow() == 0) {
        result = kShotShown;
        break;
      }
    } else {
      FlgAnimate(static_cast<u32>(SysGetTicks()));
    }
    GamRedrawScene(0);
    if (frame >= kMaxDisplayFrames || WinGetQuitFlag() != 0) result = kShotShown;
  }
  return result;
}

}  // namespace

u16 GamChooseFlightViews(const WorldPos* landing, LieWord startLie) {
  u16 views = 0;
  const u32 flightMs = BflGetComputedTimeMs();
  if (OptGetOption(5) == 1 && flightMs > kCutMinFlightMs) views |= kViewLandingCut;
  const u8 startDetail = static_cast<u8>(startLie & 0xFF);
  if (OptGetOption(6) == 1 && VidIsOpen() != 0 && startDetail != 1 && startDetail != 2 &&
      flightMs >= kFollowMinFlightMs) {
    WorldPos pin{};
    CrsGetPinPos(&pin);
    if (VidChooseFlyby(landing, &pin) != 0 && GamPlaceVideoWindow() != 0) views |= kViewFlyoverFollow;
  }
  gPuttFollow = BflGetShotReaction();
  if (OptGetOption(7) == 1 && PlrGetClub() == kPutter && gPuttFollow != -1) views |= kViewPuttFollow;
  return views;
}

u16 GamGetFlightViews() { return gFlightViews; }

namespace {

// Display stage 0, once the flight is at rest: the views of the flight are chosen for the
// landing place. The landing cut, the fly-over follow and the putt follow are not shown yet:
// the flight plays over the photograph it was struck from. 0 while the flight goes on.
u16 GamShowFlightViews() {
  WorldPos landing{};
  BflGetBallPosition(&landing);
  gFlightViews = GamChooseFlightViews(&landing, PlrGetLie());
  return 0;
}

// What every choice does first: no stale panel may open after it, and the panel goes.
void BeginChoice() {
  if (const WinHandle play = PlayWindow(); play != 0) WinRemoveDelayedMessages(play, kMsgAfterShot);
  if (WinWindowIDExists(kFlagCloth)) WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kFlagCloth), kMsgCommand);
  if (WinWindowIDExists(kAfterShotPanel)) WinSendMessageToWindowID(kAfterShotPanel, kMsgClose, 0, 0);
}

void ClickWindow(WindowID wid) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, kMsgClick, 0, 0);
}

void AddressAgain(u16 mode) {
  GamSetShotAddressMode(mode);
  GamSetFreshAddress(PlrIsAI() != 0 ? 0 : 1);
  GamAddressBall(0);
}

}  // namespace

void GamCheckRestingPlace(WorldPos* position, u16 result) {
  LieWord lie = BflGetLie();
  if ((lie & kLieRestBit) != 0) {
    u16 photo = 0;
    bool found = true;
    if (PhoFindForPosition(position, &photo, kPhoKindOrdinary, LieClass(lie)) != kErrNone) {
      found = false;
      lie = WithClass(lie, kLieNoPhotograph);
      BflSetLie(lie);
      CmntSetFact(kFactRestingLie, kLieNoPhotograph);
    } else if (LieClass(lie) < kLieLastPhotoClass) {
      u8 verdict = kLieNoRoom;
      if (ColCheckSwingSpace(position, photo, &verdict) == 0) {
        // The verdict is 17 (no room) or 19 (a tree in the body box); water leaves it at 17.
        lie = WithClass(lie, verdict);
        BflSetLie(lie);
        CmntSetFact(kFactRestingLie, verdict);
      }
    }
    // Without a photograph for the place the player keeps the one he has: a number that names
    // no photograph would stop the next address.
    if ((lie & kLieRestBit) != 0) PlrSaveSwingPhoto(found ? photo : PlrGetPhotoNumber());
  }
  if (result == kShotLeave || result == kShotNone) return;
  if (GamGetShotAddressMode() != 1) CmntSay(kEventShotOver, kSayLimit);
  if (const WinHandle play = PlayWindow(); play != 0) {
    WinRemoveDelayedMessages(play, kMsgAfterShot);
    WinPostDelayedMessage(kAfterShotDelayMs, play, kMsgAfterShot, kEventShotOver, 0);
  }
}

u16 GamPlayLaunchedShot(WorldPos* position, u16 result) {
  GamSetSwingInProgress(1);
  FlgSetMode(0);
  gFlightViews = 0;
  if (result == 0) result = ShowFlight();
  if (result != kShotLeave) {
    // The rest of the flight, computed and shown at once, gives the resting place.
    WorldPos ball{}, shadow{};
    BflAdvanceToTime(0, &ball, &shadow);
    DivWaitForLoads();
    MouSetSwingFlag(0);
    for (u32 i = 0; i < kMaxDisplayFrames && BflStep(0) == 0; ++i) {
    }
  }
  BflGetBallPosition(position);
  FlgSetLastFrameTime(static_cast<u32>(SysGetTicks()));
  GamCheckRestingPlace(position, result);
  GamSetSwingInProgress(0);
  return result;
}

u8 GamPickNextHole(u8 hole) {
  // Hole 0 (before the first hole) starts the search at index 0.
  u16 start = hole == 0 ? static_cast<u16>(kHolesPerRound - 1) : static_cast<u16>(hole - 1);
  if (MatchGetOption(5) != 0) {
    if (GamGetRandomStartFlag() != 0) {
      GamSetRandomStartFlag(0);
      gRandomStart = static_cast<u16>(std::rand() % kHolesPerRound);
    }
    start = gRandomStart;
  }
  for (u16 i = 1; i <= kHolesPerRound; ++i) {
    const u16 index = static_cast<u16>((start + i) % kHolesPerRound);
    if (MatchGetHoleInPlay(index) != 0) return static_cast<u8>(index + 1);
  }
  return 0;
}

u16 GamMoveToNextHole() {
  if (WinWindowIDExists(kClubDistancePanel)) WinSendMessageToWindowID(kClubDistancePanel, kMsgClose, 0, 0);
  CrsFreeHole();
  ShdFreeShadows();
  const u8 next = GamPickNextHole(CrsGetCurrentHole());
  if (next == 0) return 0;
  if (MatchGetOption(0) == 1 && PlrIsMatchDecided() != 0) return 0;
  GamSetHole(next);
  FatalIf(GamStartHole());
  return 1;
}

u16 GamNextPlayerOrHole() {
  if (GamAddressBall(1) != 0) return 1;
  return GamMoveToNextHole();
}

u16 GamAdvancePlay() { return GamNextPlayerOrHole(); }

u16 GamIsRoundOver() {
  if (PlrAllHoledOut() == 0) return 0;
  if (GamPickNextHole(CrsGetCurrentHole()) == 0) return 1;
  if (MatchGetOption(0) == 1 && PlrIsMatchDecided() != 0) return 1;
  return 0;
}

u16 GamGetPickedUp() { return gPickedUp; }

void GamPenaltyAndAdvance() {
  PlrCountStroke();
  PlrCountStroke();
  GamNextPlayerOrHole();
}

void GamContinueShot() {
  BeginChoice();
  if (PlrIsReplayPlayer() == 0) SavWriteShot(PlrGetCurrentPlayer(), CrsGetCurrentHole(), gPickedUp);
  gPickedUp = 0;
  GamSetShotAddressMode(kAddressFresh);
  GamSetFreshAddress(1);
  WorldPos rest{};
  BflGetBallPosition(&rest);
  const LieWord lie = BflGetLie();
  if ((lie & kLieRestBit) == 0) {
    // Stroke and distance: the ball is played again from where it was struck.
    GamPenaltyAndAdvance();
    return;
  }
  if (LieClass(lie) != kLieClassHoled) {
    PlrRecordShotStatistics(&rest, lie);
    FatalIf(PlrSetBallPosition(&rest));
    PlrRestoreSwingPhoto();
    PlrSetLie(lie);
    // A new lie: the club is chosen for it (unless the player keeps his choice).
    PlrChooseClub();
    GamNextPlayerOrHole();
    return;
  }
  const bool matchPlay = MatchGetOption(0) == 1;
  if (!matchPlay) PlrSetHoleStatus(1);
  PlrRecordShotStatistics(&rest, lie);
  FatalIf(PlrSetBallPosition(&rest));
  PlrSetLie(lie);
  if (matchPlay) {
    PlrSetHoleStatus(1);
    if (PlrGetMatchHoleResult(CrsGetCurrentHole(), 1) != 0) {
      // A decided hole is scored once and ends here.
      PlrHoleOut(1);
      PlrRecordHoleScore();
      GamEndHole(1);
      return;
    }
  }
  PlrRecordHoleScore();
  if (matchPlay) {
    GamNextPlayerOrHole();
    return;
  }
  u16 next = kPlrNoSlot;
  PlrChooseNextPlayer(&next);
  if (next != kPlrNoSlot && MatchGetOption(7) != 1) {
    GamAdvancePlay();
    return;
  }
  GamEndHole(1);
}

void GamTakeMulligan() {
  BeginChoice();
  PlrTakeMulligan();
  PlrClearShotState();
  AddressAgain(kAddressAgain);
}

void GamRetakeShot() {
  BeginChoice();
  GamSetShotAddressMode(kAddressRetake);
  GamSetFreshAddress(0);
  GamAddressBall(0);
  ClickWindow(kSwingButton);
}

void GamReplayUnderPenalty() {
  BeginChoice();
  if (PlrIsReplayPlayer() == 0) SavWriteShot(PlrGetCurrentPlayer(), CrsGetCurrentHole(), 2);
  PlrCountStroke();
  PlrCountStroke();
  AddressAgain(kAddressAgain);
}

void GamPickUpBall() {
  BeginChoice();
  PlrCountStroke();
  BflSetLie(static_cast<LieWord>(kLieRestBit | (static_cast<u16>(kLieClassHoled) << 8) | (BflGetLie() & 0xFF)));
  PlrSetHoleStatus(1);
  gPickedUp = 1;
  GamSetShotAddressMode(kAddressPickedUp);
  CmntBallGivenHoled();
  if (WinWindowIDExists(kContinueButton)) {
    ClickWindow(kContinueButton);
  } else {
    GamContinueShot();
  }
}

namespace {

constexpr WindowMessage kMsgDisable = 24;
constexpr u16 kCmdLabelledPress = 9;

i16 ChoiceButton(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, void (*choice)()) {
  if (msg == kMsgClick || (msg == kMsgCommand && wParam == kCmdLabelledPress)) {
    WinSendMessage(hwnd, kMsgDisable, 0, 0);
    choice();
    // The panel is gone and the view may show a new photograph.
    WinRepaintAll();
    return 0;
  }
  WinPushButtonProc(hwnd, msg, wParam, lParam);
  return 0;
}

}  // namespace

i16 GamContinueButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ChoiceButton(hwnd, msg, wParam, lParam, GamContinueShot);
}
i16 GamMulliganButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ChoiceButton(hwnd, msg, wParam, lParam, GamTakeMulligan);
}
i16 GamPickUpButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ChoiceButton(hwnd, msg, wParam, lParam, GamPickUpBall);
}
i16 GamRetakeButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ChoiceButton(hwnd, msg, wParam, lParam, GamRetakeShot);
}
i16 GamReplayButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ChoiceButton(hwnd, msg, wParam, lParam, GamReplayUnderPenalty);
}
