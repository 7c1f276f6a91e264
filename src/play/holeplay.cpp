// The play of a hole after the address: flight display, resting checks, next player and hole.
#include "play/holeplay.h"

#include <algorithm>
#include <cstdio>

#include "core/clock.h"
#include "platform/input.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "course/solids.h"
#include "scene/viewsolids.h"
#include "display/screen.h"
#include "sim/swing.h"
#include "window/winlooks.h"
#include "scene/photocache.h"
#include "course/camera.h"
#include "core/prefetch.h"
#include "anim/swingtable.h"
#include "anim/golfer.h"
#include "anim/altview.h"
#include "core/errors.h"
#include "core/input.h"
#include "course/course.h"
#include "play/planview.h"
#include "play/divot.h"
#include "scene/flag.h"
#include "scene/photodb.h"
#include "anim/shadow.h"
#include "play/swingspace.h"
#include "anim/video.h"
#include "core/options.h"
#include "play/afterpanel.h"
#include "play/game.h"
#include "play/swingctl.h"
#include "sim/ballflight.h"
#include "play/balldraw.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/perform.h"
#include "play/savedshots.h"
#include "play/gamscreens.h"
#include "sim/scoring.h"
#include "sound/commentary.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "platform/statereset.h"
#include "play/courseplay.h"

namespace {

constexpr WindowID kPlayWindow = 200;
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

constexpr i32 kQuietMs = 2000;
constexpr u32 kCutMinFlightMs = 2000;
constexpr u32 kFollowMinFlightMs = 5001;
constexpr u8 kPutter = 18;

void FatalIf(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}


WinHandle PlayWindow() {
  return WinWindowIDExists(kPlayWindow) ? WinGetWinHandleFromWindowID(kPlayWindow) : 0;
}

u8 LieClass(LieWord lie) { return static_cast<u8>((lie >> 8) & 0x7F); }
LieWord WithClass(LieWord lie, u8 lieClass) {
  return static_cast<LieWord>((lie & 0x80FF) | (static_cast<u16>(lieClass) << 8));
}

// The display stages of a flight, run once every step has been computed (the flight is at
// rest): 0 the views are chosen, 1 they are armed, 2 the landing photograph is awaited, 3 the
// flight is shown, with the cut to the landing photograph once the ball enters its view, the
// fly-over following the ball and the golfer's reaction to a putt.
struct FlightDisplay {
  u16 stage = 0;
  WorldPos landing;
  bool cutArmed = false;
  bool cutDone = false;
  u16 landingPhoto = 0;
  PhotoKey landingKey = 0;
  u16 request = 0;
  bool flyoverShown = false;
  u16 flyoverStart = 0;
  u16 flyoverVisible = 0;
  i32 flyoverPlayMs = 0;
  // The putt follow: 0 off, 1 reading the reaction, 2 loading it, 3 playing it, 4 over.
  u16 putt = 0;
  u32 puttNumber = 0;
  ProgramTicks puttClock = 0;
};
// The module's state: one struct, which the tests' one reset makes fresh.
struct HolePlayState {
  u16 pickedUp = 0;
  // The event the commentator was last asked for by a notice 528 since the last rest (-1 none).
  i32 askedEvent = -1;
  // The flight views chosen for the shot in flight, and its putt-follow value (-1 none).
  u16 flightViews = 0;
  i16 puttFollow = -1;
  // The first hole index of a random hole order, drawn afresh when a hole start asks for it.
  u16 randomStart = 0;
  FlightDisplay display;
  // The shot still to be sent to the other machines of a network game (GamSendShotToOthers).
  bool shotToSend = false;
};
HolePlayState gHolePlay;
constexpr u32 kCutEarliestMs = 1001;
constexpr u32 kCutLeadFrames = 6;
constexpr WindowID kTraceWindow = 203;
constexpr WindowID kVideoWindow = 244;
constexpr u16 kAltViewLanding = 1;
constexpr u16 kAltViewFlyover = 2;
constexpr u16 kVideoShowFrames = 30;
constexpr u16 kVideoNextFrame = 28;

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

// The time the flight has been on screen, in ms, as the scene is drawn for it.
u32 ShownMs() {
  const u32 ticks = GamGetFrameDeadline() - GamGetShotStartFrame();
  return static_cast<u32>(static_cast<f64>(ticks) * 1000.0 / 1193046.0);
}

WinHandle PlayWindowHandle() {
  return WinWindowIDExists(kPlayWindow) ? WinGetWinHandleFromWindowID(kPlayWindow) : 0;
}

// The landing photograph is read in the background while the flight goes on; reading it makes
// its camera current, but the flight is still drawn through the view it was struck from.
void LoadLandingPhotoInBackground() {
  const CameraSlot view = *CamGetSlot(0);
  const CameraSlot twice = *CamGetSlot(1);
  gHolePlay.display.landingKey = PhoMakeKey(gHolePlay.display.landingPhoto, CrsGetCurrentHole(), CrsGetCurrentCourse());
  MemHandle picture = 0;
  if (const ErrorCode error = PhoLoadPhoto(&gHolePlay.display.landingKey, &picture, 0); error != kErrNone) {
    ErrFatalError(error);
  }
  // A photograph already in the cache needs no waiting for.
  gHolePlay.display.request = ScnGetLoadingPicture() == picture && picture != 0 ? ScnGetLoaderRequest() : 0;
  CamSetSlot(&view, 0);
  CamSetSlot(&twice, 1);
}

// Stage 1: each chosen view is made ready.
void ArmFlightViews() {
  u16& views = gHolePlay.flightViews;
  if ((views & kViewFlyoverFollow) != 0) {
    if (VidFindFlybyStart(&gHolePlay.display.landing, static_cast<i32>(BflGetComputedTimeMs()), &gHolePlay.display.flyoverStart,
                          &gHolePlay.display.flyoverVisible, &gHolePlay.display.flyoverPlayMs) != 0 &&
        VidSetFrameCameraSlot(gHolePlay.display.flyoverVisible) == kErrNone) {
      // The fly-over shows the landing itself: no cut is needed.
      if (CamIsPointOnScreen(&gHolePlay.display.landing, 2) != 0 || GamGetPlanViewToggle() != 0) views &= ~kViewLandingCut;
    } else {
      views &= ~kViewFlyoverFollow;
    }
  }
  gHolePlay.display.stage = 3;
  if ((views & kViewLandingCut) != 0) {
    u16 photo = 0;
    // A landing seen best from the photograph on show needs no cut.
    if (PhoFindForPosition(&gHolePlay.display.landing, &photo, kPhoKindOther, LieClass(BflGetLie())) == kErrNone && photo != 0 &&
        photo != PlrGetPhotoNumber()) {
      gHolePlay.display.cutArmed = true;
      gHolePlay.display.landingPhoto = photo;
      LoadLandingPhotoInBackground();
      gHolePlay.display.stage = 2;
    }
  }
  if ((views & kViewPuttFollow) != 0) gHolePlay.display.putt = 1;
}

// Stage 2: the landing photograph arrives; the cut stays armed when its view holds the landing
// place, and the golfer is seen there as a still.
void AwaitLandingPhoto() {
  const u16 request = gHolePlay.display.request;
  if (request != 0 && ScnGetLoaderRequest() == request && PrefGetState(request) != kPrefStateEnded) {
    if (BflHasStepsToShow() != 0) {
      // Every step is computed: the frame's spare time goes to the photograph.
      PrefRunStep(GamGetFrameDeadline());
      return;
    }
    PhoFinishPendingLoad();
  }
  if (ScnGetLoaderRequest() == request) PhoFinishPendingLoad();
  u16 slot = 0;
  const bool cached = PhoLookupCache(&gHolePlay.display.landingKey, &slot) != 0;
  gHolePlay.display.cutArmed = cached && PhoSetSlotFromKey(&gHolePlay.display.landingKey) == kErrNone &&
                      CamIsPointOnScreen(&gHolePlay.display.landing, 4) != 0;
  if (gHolePlay.display.cutArmed) {
    WorldPos golfer{};
    PlrGetBallPosition(&golfer);
    AnimOpenAltViewSprite(&golfer, kAltViewLanding, PlayWindowHandle());
  }
  gHolePlay.display.request = 0;
  gHolePlay.display.stage = 3;
}

// The cut: the landing photograph becomes the view, the golfer (now a still in it) leaves the
// golfer window, and the rest of the flight is shown there.
void CutToLandingPhoto() {
  PhotoRequest record{};
  FatalIf(CrsLoadPhotoByNumber(gHolePlay.display.landingPhoto, &record));
  FlgSetMode(1);
  if (const WinHandle play = PlayWindowHandle(); play != 0) {
    BitmapInfo look;
    look.format = record.pixelFormat;
    look.width = record.width;
    look.height = record.height;
    FatalIf(WinSetWindowImage(play, &look));
    FatalIf(WinSetWindowImageHandle(play, record.picture));
  }
  AnimSetTargetImage(record.picture);
  SendTo(kMouGolferWindow, kWmHide);
  SendTo(kGamFbBarWindow, kWmHide);
  if (GamGetTraceDisplay() != 0) SendTo(kTraceWindow, kWmShow, 1);
  FlgShowWindow();
  ColSelectPhotoSolids();
  ColBuildViewSolids(0);
  FlgScaleToView();
  if (AnimGetAltViewMode() == kAltViewLanding) AnimMaskAltViewSprite(kAltViewLanding);
  GamSetShotStartFrame(GamGetShotStartFrame() - kCutLeadFrames * GamGetFramePeriod());
  DivResetEffects();
  WinRepaintAll();
  GamRedrawScene(1);
  if (ScrGetRepaintAgain() != 0) {
    WinRepaintAll();
    GamRedrawScene(0);
  }
  gHolePlay.display.cutArmed = false;
  gHolePlay.display.cutDone = true;
}

// The fly-over follows the ball: its first pass shows the video window at the start frame,
// later passes the frame due; the golfer stands in it as a still.
void FollowInFlyover() {
  if (static_cast<i32>(ShownMs()) >= gHolePlay.display.flyoverPlayMs) return;
  GamSetVideoFollow(1);
  WorldPos golfer{};
  PlrGetBallPosition(&golfer);
  if (!gHolePlay.display.flyoverShown) {
    gHolePlay.display.flyoverShown = true;
    SendTo(kVideoWindow, kWmShow, 1);
    SendTo(kVideoWindow, kWmCommand, kVideoShowFrames,
           static_cast<u32>(gHolePlay.display.flyoverStart) | static_cast<u32>(gHolePlay.display.flyoverVisible) << 16);
    if (AnimOpenAltViewSprite(&golfer, kAltViewFlyover, PlayWindowHandle()) == kErrNone) {
      AnimMaskAltViewSprite(kAltViewFlyover);
    }
    return;
  }
  SendTo(kVideoWindow, kWmCommand, kVideoNextFrame);
  if (AnimGetAltViewMode() == kAltViewFlyover) {
    if (AnimScaleAltViewSprite(&golfer, kAltViewFlyover) == kErrNone) {
      AnimMaskAltViewSprite(kAltViewFlyover);
    } else {
      SendTo(kAnimAltViewWindow, kWmHide);
    }
  }
}

// The golfer's reaction to his putt: the special animation of the reaction (after the swings:
// B1 watching, G1 pleased, G2 disappointed) is read and loaded in the background while the ball
// rolls, then played by its own clock in the golfer window. 1 while it has frames to show.
u16 StepPuttFollow() {
  switch (gHolePlay.display.putt) {
    case 1:
      // The follow-through ends first.
      if (MouGetSwingFlag() != 0 && MouIsFollowThroughOver() == 0) return 1;
      gHolePlay.display.puttNumber = AnimGetSwingCount() + static_cast<u32>(gHolePlay.puttFollow);
      if (const u16 error = AnimQueueSpecialRead(gHolePlay.display.puttNumber); error != 0) ErrFatalError(error);
      gHolePlay.display.putt = 2;
      return 1;
    case 2:
      if (AnimGetSpecialRequest() != 0 && AnimIsSpecialReadDone() == 0) return 1;
      if (const u16 error = AnimQueueSpecialLoad(gHolePlay.display.puttNumber); error != 0) ErrFatalError(error);
      gHolePlay.display.putt = 3;
      return 1;
    case 3:
      if (AnimGetSpecialRequest() != 0) return 1;
      FatalIf(AnimRestorePlacement());
      gHolePlay.display.puttClock = SysGetTicks();
      gHolePlay.display.putt = 4;
      [[fallthrough]];
    case 4: {
      const u32 time = static_cast<u32>(static_cast<f64>(SysGetTicks() - gHolePlay.display.puttClock) * 75.0 / 1193046.0);
      const u16 span = AnimGetFrameCount();
      SendTo(kMouGolferWindow, kWmPaint, static_cast<u16>(std::min<u32>(time, span)));
      if (time < span) return 1;
      gHolePlay.display.putt = 5;
      return 0;
    }
    default:
      return 0;
  }
}

// After the flight the reaction is seen to its end: its loads are waited for and its last
// frames played.
void FinishPuttFollow() {
  for (u32 pass = 0; gHolePlay.display.putt >= 1 && gHolePlay.display.putt <= 4 && pass < kMaxDisplayFrames; ++pass) {
    if (const u16 request = AnimGetSpecialRequest(); request != 0) PrefWaitRequest(request);
    if (StepPuttFollow() == 0) break;
    if (gHolePlay.display.putt == 4) WinWaitMilliseconds(13);
  }
  gHolePlay.display.putt = 0;
}

// Display stage 0, once the flight is at rest: the views of the flight are chosen for the
// landing place. 0 while the flight goes on.
u16 GamShowFlightViews() {
  BflGetBallPosition(&gHolePlay.display.landing);
  gHolePlay.flightViews = GamChooseFlightViews(&gHolePlay.display.landing, PlrGetLie());
  gHolePlay.display.stage = 1;
  return 0;
}

// One pass of the display stages; the result 4 once every step has been shown.
u16 StepFlightDisplay() {
  switch (gHolePlay.display.stage) {
    case 0:
      return GamShowFlightViews();
    case 1:
      ArmFlightViews();
      return 0;
    case 2:
      AwaitLandingPhoto();
      return 0;
    default:
      break;
  }
  if (BflHasStepsToShow() == 0) return kShotShown;
  const u32 shown = ShownMs();
  const u32 computed = BflGetComputedTimeMs();
  // The flight's own count of what is still to show (BflGetShownTimeMs): the cut comes while
  // the ball still has the first half of that ahead of it.
  const u32 cutTime = computed - BflGetShownTimeMs() / 2;
  if (gHolePlay.display.cutArmed && shown >= kCutEarliestMs && shown < cutTime) {
    WorldPos ball{}, shadow{};
    BflAdvanceToTime(static_cast<i32>(GamGetFrameDeadline() - GamGetShotStartFrame()), &ball, &shadow);
    if (CamIsPointOnScreen(&ball, 4) != 0) CutToLandingPhoto();
  }
  if ((gHolePlay.flightViews & kViewFlyoverFollow) != 0) FollowInFlyover();
  if (gHolePlay.display.putt >= 1 && gHolePlay.display.putt <= 4) StepPuttFollow();
  return 0;
}

// The golfer's follow-through goes on while the flight is shown: the samples still due move the
// club, and each new frame is painted into the golfer window.
void StepSwingStage() {
  if (MouGetSwingFlag() == 0 || MouIsFollowThroughOver() != 0) {
    // The buttons are watched while the flight is shown, as the swing no longer reads them.
    u16 buttons = 0;
    InpGetMouseButtons(&buttons);
    return;
  }
  // The putt follow has the golfer window once the reaction plays.
  if (gHolePlay.display.putt >= 4) return;
  WinProcessInput(kWinSkipPointer | kWinSkipKeyboard);
  if (MouSwingInputLoop() != 0 && WinWindowIDExists(kMouGolferWindow) && !gHolePlay.display.cutDone) {
    WinSendMessageToWindowID(kMouGolferWindow, kWmPaint, MouGetSwingFrame(), 0);
  }
}

// One frame per pass until every computed step has been shown; the display stages run once
// the flight has come to rest. The whole-program roads' cues (in::RaiseScriptCue): "flight" once
// the flight's first frame is on the screen, "rest" once its last is (the ball at rest, the
// view the flight ended in, the after-shot panel not yet asked for).
// The other machines replay the shot from its record: it goes as soon as the flight has been
// computed to its rest and the golfer's follow-through is over (so the record holds the whole
// swing), while this machine still shows the flight, so that they show it within a few seconds
// of the release here rather than a whole flight later.
void SendShotWhenComputed() {
  if (!gHolePlay.shotToSend || BflIsAtRest() == 0) return;
  if (MouGetSwingFlag() != 0 && MouIsFollowThroughOver() == 0) return;
  gHolePlay.shotToSend = false;
  WorldPos rest{};
  BflGetBallPosition(&rest);
  NETSendSwing(kShotShown, &rest, BflGetLie());
}

u16 ShowFlight() {
  BflSetFlightActive(1);
  GamSetShowingFlight(1);
  GamRedrawScene(1);
  u16 result = 0;
  for (u32 frame = 0; result == 0; ++frame) {
    if (frame == 1) in::RaiseScriptCue("flight");
    StepSwingStage();
    SendShotWhenComputed();
    if (BflIsAtRest() != 0) {
      result = StepFlightDisplay();
      if (result != 0) {
        in::RaiseScriptCue("rest");
        break;
      }
    } else {
      FlgAnimate(static_cast<u32>(SysGetTicks()));
    }
    GamRedrawScene(0);
    if (frame >= kMaxDisplayFrames || WinGetQuitFlag() != 0) result = kShotShown;
  }
  GamSetShowingFlight(0);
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
  gHolePlay.puttFollow = BflGetShotReaction();
  if (OptGetOption(7) == 1 && PlrGetClub() == kPutter && gHolePlay.puttFollow != -1) views |= kViewPuttFollow;
  return views;
}

u16 GamGetFlightViews() { return gHolePlay.flightViews; }

namespace {

// What every choice does first: no stale panel may open after it, and the panel goes.
void BeginChoice() {
  if (const WinHandle play = PlayWindow(); play != 0) WinRemoveDelayedMessages(play, kWmAfterShot);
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

bool GamCanShowGolferAt(u16 photo, const WorldPos* position) {
  // The address stands the golfer at the ball through camera slot 0: the ball must be on
  // screen there and the golfer between a tenth and twice his own size.
  const CameraSlot view = *CamGetSlot(0);
  CamSetSlot(PhoGetCameraPtr(photo), 0);
  CamScreenPoint at{};
  const bool fits = CamProjectPoint(position, &at, 0) == 0 && CamGolferPercent(CamGetLastDepth()) != 0;
  CamSetSlot(&view, 0);
  return fits;
}

bool GamFindOutOfViewPhoto(const WorldPos* position, u16* photo) {
  // The current photograph is kept where it can: the view the flight ended in (the landing
  // photograph after a cut), where the ball was last seen.
  PhotoKey current = 0;
  PhoGetCurrentKey(&current);
  if (GamCanShowGolferAt(PhoKeyPhoto(current), position)) {
    *photo = PhoKeyPhoto(current);
    return true;
  }
  // Else the photograph that shows the ball itself best, when the golfer stands in it.
  u16 own = 0;
  if (PhoFindForPosition(position, &own, kPhoKindBall, 0) == kErrNone &&
      GamCanShowGolferAt(own, position)) {
    *photo = own;
    return true;
  }
  return false;
}

void GamCheckRestingPlace(WorldPos* position, u16 result) {
  LieWord lie = BflGetLie();
  // A holed ball is not played again: no photograph need show a golfer at the cup. Checked like
  // a ball lying there, it could find none (the aim from the cup to the pin is no direction at
  // all) and would lose its holing, left over the cup as a ball to play.
  if ((lie & kLieRestBit) != 0 && LieClass(lie) == kLieClassHoled) {
    u16 photo = 0;
    if (PhoFindForPosition(position, &photo, kPhoKindOrdinary, LieClass(lie)) == kErrNone) PlrSaveSwingPhoto(photo);
  } else if ((lie & kLieRestBit) != 0) {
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
    if (!found && !GamFindOutOfViewPhoto(position, &photo)) {
      // No view can show the golfer there: the ball cannot be played where it lies, and the
      // rules of a ball that did not come to rest on a playable spot apply to it.
      lie = static_cast<LieWord>(lie & ~kLieRestBit);
      BflSetLie(lie);
    }
    if ((lie & kLieRestBit) != 0) PlrSaveSwingPhoto(photo);
  }
  if (result == kShotLeave || result == kShotNone) return;
  gHolePlay.askedEvent = -1;
  if (GamGetShotAddressMode() != 1) CmntSay(kEventShotOver, kSayLimit);
  if (const WinHandle play = PlayWindow(); play != 0) {
    WinRemoveDelayedMessages(play, kWmAfterShot);
    WinPostDelayedMessage(SysPaceMs(kAfterShotDelayMs), play, kWmAfterShot, kEventShotOver, 0);
  }
}

u16 GamPlayLaunchedShot(WorldPos* position, u16 result) {
  GamSetSwingInProgress(1);
  FlgSetMode(0);
  gHolePlay.flightViews = 0;
  gHolePlay.display = FlightDisplay{};
  if (result == 0) result = ShowFlight();
  // The views of the flight close: the golfer's still goes, the reaction is seen to its end.
  if (WinWindowIDExists(kAnimAltViewWindow)) AnimCloseAltView();
  if (gHolePlay.display.request != 0 && ScnGetLoaderRequest() == gHolePlay.display.request) PhoFinishPendingLoad();
  FinishPuttFollow();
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
  WorldPos sent{};
  LieWord sentLie = 0;
  if (result != kShotLeave && GclGetAppliedShotRest(&sent, &sentLie)) {
    // A shot replayed from another machine rests where it rested there, with that lie: every
    // machine plays the next shot from the same place, even when this one's flight ended a
    // hair away.
    BflSetBallPosition(&sent);
    BflSetLie(sentLie);
    *position = sent;
    // A drop from a hazard starts where the ball last lay on playable ground there too.
    if (WorldPos playable{}; GclGetAppliedShotLastPlayable(&playable)) BflSetLastPlayablePoint(&playable);
  }
  FlgSetLastFrameTime(static_cast<u32>(SysGetTicks()));
  // A flight not shown (or cut short) goes now, from its finished rest.
  SendShotWhenComputed();
  GamCheckRestingPlace(position, result);
  GamSetSwingInProgress(0);
  return result;
}

void GamSendShotToOthers(u16 send) { gHolePlay.shotToSend = send != 0; }

void GamHandOverAfterShot(u16 event) {
  if (CmntGetSpeechTimeLeft() + kQuietMs > 0) return;
  if (gHolePlay.askedEvent == static_cast<i32>(event)) return;
  gHolePlay.askedEvent = event;
  CmntSayIfQuiet(static_cast<i16>(event));
}

void GamOpenPlanView() {
  WorldPos target{};
  if (PlanGetTarget(&target) == 0) return;
  GamSetPlanViewOpen(1);
  PlanShowTarget();
}

u8 GamPickNextHole(u8 hole) {
  // Hole 0 (before the first hole) starts the search at index 0.
  u16 start = hole == 0 ? static_cast<u16>(kHolesPerRound - 1) : static_cast<u16>(hole - 1);
  if (MatchGetOption(kMoRandomHoles) != 0) {
    if (GamGetRandomStartFlag() != 0) {
      GamSetRandomStartFlag(0);
      // The platform's generator, as every other draw of the game, so that a run that seeds it
      // plays its random holes in the same order every time.
      gHolePlay.randomStart = static_cast<u16>(os::Rand() % kHolesPerRound);
      if (NETIsGameActive() != 0) {
        // In a network game the turn owner's draw is the one every machine plays.
        if (NETIsHost() != 0) NETSendNextHole(gHolePlay.randomStart);
        u16 agreed = gHolePlay.randomStart;
        GclWaitForNextHole(&agreed);
        gHolePlay.randomStart = static_cast<u16>(agreed % kHolesPerRound);
      }
    }
    start = gHolePlay.randomStart;
  }
  for (u16 i = 1; i <= kHolesPerRound; ++i) {
    const u16 index = static_cast<u16>((start + i) % kHolesPerRound);
    if (MatchGetHoleInPlay(index) != 0) return static_cast<u8>(index + 1);
  }
  return 0;
}

u16 GamMoveToNextHole() {
  // The honour: the next tee's order by the scores of the hole just played (the players' hole
  // words still name it).
  PlrSetHonourOrder();
  if (WinWindowIDExists(kClubDistancePanel)) WinSendMessageToWindowID(kClubDistancePanel, kMsgClose, 0, 0);
  CrsFreeHole();
  ShdFreeShadows();
  const u8 next = GamPickNextHole(CrsGetCurrentHole());
  if (next == 0) return 0;
  if (MatchGetOption(kMoFormat) == 1 && PlrIsMatchDecided() != 0) return 0;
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
  if (MatchGetOption(kMoFormat) == 1 && PlrIsMatchDecided() != 0) return 1;
  return 0;
}

u16 GamGetPickedUp() { return gHolePlay.pickedUp; }

namespace {

// Strokes counted outside a shot's own statistics go to the player's file at once, as the
// shot's do: a round left before the next shot loses none of them.
void CountPenaltyStrokes() {
  PlrCountStroke();
  PlrCountStroke();
  PlrSaveCurrentPlayerStats();
}

}  // namespace

void GamPenaltyAndAdvance() {
  CountPenaltyStrokes();
  GamNextPlayerOrHole();
}

void GamContinueShot() {
  BeginChoice();
  if (GamIsSavedShotPlayback() != 0) {
    GamScreens().leaveHallOfFameShot();
    return;
  }
  if (PlrIsReplayPlayer() == 0) SavWriteShot(PlrGetCurrentPlayer(), CrsGetCurrentHole(), gHolePlay.pickedUp);
  // A picked-up ball was put in the hole for the player: scored as holed, but its hole keeps
  // the status of a ball not holed by play (0), so that the statistics count no holed shot
  // and no complete round for it.
  const bool pickedUp = gHolePlay.pickedUp != 0;
  gHolePlay.pickedUp = 0;
  GamSetShotAddressMode(kAddressFresh);
  GamSetFreshAddress(1);
  WorldPos rest{};
  BflGetBallPosition(&rest);
  const LieWord lie = BflGetLie();
  if (PlrJudgeShotResult(lie) == PlrShotOutcome::kReplayUnderPenalty) {
    // Stroke and distance: the ball is played again from where it was struck.
    GamPenaltyAndAdvance();
    return;
  }
  if (LieClass(lie) != kLieClassHoled) {
    // The shot's stroke is counted (with the photograph of its swing back) before its
    // statistics are recorded, which saves the player's file: saved after, the file would
    // always lack the last shot played.
    PlrRestoreSwingPhoto();
    PlrRecordShotStatistics(&rest, lie);
    FatalIf(PlrSetBallPosition(&rest));
    PlrSetLie(lie);
    // A new lie: the club is chosen for it (unless the player keeps his choice).
    PlrChooseClub();
    GamNextPlayerOrHole();
    return;
  }
  const bool matchPlay = MatchGetOption(kMoFormat) == 1;
  const i8 status = pickedUp ? 0 : 1;
  // The status first, in a match too: the statistics count a holed shot only on a hole whose
  // ball was holed by play.
  PlrSetHoleStatus(status);
  PlrRecordShotStatistics(&rest, lie);
  FatalIf(PlrSetBallPosition(&rest));
  PlrSetLie(lie);
  if (matchPlay) {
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
  // Whoever is still out plays on, on the round's last hole too (one hole left): ending the
  // hole there would leave the others' last hole unplayed and unscored.
  if (next != kPlrNoSlot) {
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
  CountPenaltyStrokes();
  AddressAgain(kAddressAgain);
  // Nobody else would press it for a computer golfer or a recorded round, whose lost ball is
  // replayed this way.
  GamPressSwingButtonForComputer();
}

void GamPickUpBall() {
  BeginChoice();
  PlrCountStroke();
  BflSetLie(static_cast<LieWord>(kLieRestBit | (static_cast<u16>(kLieClassHoled) << 8) | (BflGetLie() & 0xFF)));
  // Given as holed, not holed: the status of a ball put in the hole for the player.
  PlrSetHoleStatus(0);
  gHolePlay.pickedUp = 1;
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
#ifdef TEEMARK_TEST_BUILD
    // The roads through real input see the click taken here.
    std::printf("play: choice %u\n", static_cast<unsigned>(WinGetWindowIDFromWinHandle(hwnd)));
    std::fflush(stdout);
#endif
    WinSendMessage(hwnd, kMsgDisable, 0, 0);
    choice();
    // The panel is gone and the view may show a new photograph.
    WinRepaintAll();
    return 0;
  }
  GamAfterShotButtonDefault(hwnd, msg, wParam, lParam);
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
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kHolePlayReset(kStateLayerPlay, [] { gHolePlay = HolePlayState{}; });
