#include "play/holestart.h"

#include <algorithm>

#include <cstdio>

#include "ai/aicore.h"
#include "anim/golfer.h"
#include "anim/video.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/options.h"
#include "core/prefetch.h"
#include "core/services.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/flag.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "course/solids.h"
#include "scene/viewsolids.h"
#include "display/screen.h"
#include "display/timing.h"
#include "net/gameclient.h"
#include "net/netaddress.h"
#include "net/netcore.h"
#include "net/router.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "play/balldraw.h"
#include "sim/clubdist.h"
#include "play/game.h"
#include "play/gamnet.h"
#include "play/gamesound.h"
#include "play/gametexts.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/scriptverbs.h"
#include "play/gamscreens.h"
#include "sim/wind.h"
#include "core/lessonstate.h"
#include "sound/commentary.h"
#include "window/winloop.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "platform/statereset.h"
#include "anim/animservices.h"
#include "play/courseplay.h"
#include "ai/aiservices.h"
#include "sound/soundservices.h"

namespace {

// ---- frame pacing ----
constexpr u32 kLoadingGrant = 19088;          // 16 ms
constexpr f64 kWaitMargin = 3579.1395;        // 3.0 ms
constexpr u32 kMostPeriodsPerFrame = 10;
constexpr u32 kLongestWaitPeriods = 80;

// The module's state: one struct, which the tests' one reset makes fresh.
struct HoleStartState {
  // Addresses set up so far (GamGetAddressCount).
  u32 addresses = 0;
  u32 deadline = 0;
  u32 lastPresent = 0;
  u32 shotStartFrame = 0;
  u32 framePeriod = 0;
  FrameTimeHistory history;
  u16 swingInProgress = 0;
  i16 puttFollow = -1;
  GamWaitHook waitHook = nullptr;
  u16 addressMode = kAddressFresh;
  u16 freshAddress = 1;
  u16 savedShotPlayback = 0;
  u16 randomStart = 0;
  u16 holePreview = 0;
  u16 matchPanel = 0;
  u16 showingFlight = 0;
};
HoleStartState gHoleStart;

u32 Now() { return SysGetTicks32(); }

void WaitABit() {
  if (gHoleStart.waitHook != nullptr) {
    gHoleStart.waitHook();
    return;
  }
  CoreServiceSound();
  os::Sleep(1);
}

}  // namespace

u32 GamGetFramePeriod() {
  if (gHoleStart.framePeriod == 0) gHoleStart.framePeriod = TimGetFramePeriod();
  return gHoleStart.framePeriod;
}

u32 GamPaceFrame(u16 first) {
  const u32 period = GamGetFramePeriod();
  if (first == 1) {
    gHoleStart.lastPresent = Now();
    gHoleStart.history = FrameTimeHistory{};
    gHoleStart.deadline = gHoleStart.lastPresent;
  }
  const i32 frameTime = TimSmoothFrameTime(static_cast<i32>(Now() - gHoleStart.lastPresent), &gHoleStart.history);
  f64 budget = frameTime * 1.05;
  // The flight is computed ahead while the frame waits, unless it is already late.
  const bool late = static_cast<i32>(Now() - gHoleStart.deadline) > 0;
  if (!(late && BflHasStepsToShow() != 0)) {
    const u16 before = BflGetComputedSteps();
    // The flight stops 4.0 ms before the deadline while a swing is carried out, else 3.2 ms.
    const f64 margin = (GamIsFramePacing() ? 4.0 : 3.2) * 1193.0465;
    BflStep(gHoleStart.deadline, SysGetTicks32, static_cast<u32>(margin));
    if (BflGetComputedSteps() != before) PrefRunStep(gHoleStart.deadline);
  }
  // Shown at real speed, a frame waits for its time and the flight's clock follows the
  // presents; the whole-program tests' quick pace shows a flight's steps as fast as the frames
  // are drawn: no wait, and each frame shows the periods after the last one's (more only where
  // the drawing falls behind real time). Taken from the present, a frame drawn early would show
  // the same moment again, and the display loop's frame limit would end the flight's display
  // with its steps unshown (no cut to the landing photograph, no rest shown).
  const bool quick = first != 1 && gHoleStart.showingFlight != 0 && SysQuickPace();
  if (first != 1 && !quick) {
    const u32 start = Now();
    while (static_cast<i32>(static_cast<u32>(gHoleStart.deadline - kWaitMargin) - Now()) > 0) {
      if (Now() - start > kLongestWaitPeriods * period) break;
      WaitABit();
    }
  }
  const u32 presented = ScrUpdateScreen();
  if (!quick || static_cast<i32>(presented - gHoleStart.deadline) > 0) gHoleStart.deadline = presented;
  gHoleStart.lastPresent = Now();
  SysPumpMessages();
  const bool loading = gHoleStart.swingInProgress != 0 || PrefGetCount() > 0;
  if (loading) {
    budget += kLoadingGrant;
    if (gHoleStart.puttFollow != -1) budget += kLoadingGrant;
  }
  u32 steps = 1;
  gHoleStart.deadline += period;
  while (steps < kMostPeriodsPerFrame && static_cast<f64>(static_cast<i32>(gHoleStart.deadline - gHoleStart.lastPresent)) < budget) {
    gHoleStart.deadline += period;
    ++steps;
  }
  if (steps == 1 && loading) gHoleStart.deadline += period;
  return gHoleStart.deadline;
}

void GamSetShowingFlight(u16 showing) {
  // A quick flight's clock ran ahead of the presents: the frames after it go by the real clock
  // again, not waiting until it catches up.
  if (showing == 0 && gHoleStart.showingFlight != 0 && static_cast<i32>(gHoleStart.deadline - Now()) > 0) gHoleStart.deadline = Now();
  gHoleStart.showingFlight = showing;
}
u32 GamGetFrameDeadline() { return gHoleStart.deadline; }
void GamSetShotStartFrame(u32 frame) { gHoleStart.shotStartFrame = frame; }
u32 GamGetShotStartFrame() { return gHoleStart.shotStartFrame; }
void GamSetSwingInProgress(u16 active) { gHoleStart.swingInProgress = active; }
u16 GamIsFramePacing() { return gHoleStart.swingInProgress; }
void GamSetPaceWaitForTests(GamWaitHook hook) { gHoleStart.waitHook = hook; }
void GamSetFrameDeadlineForTests(u32 deadline) { gHoleStart.deadline = deadline; }

// ---- the round, the hole and the address ---------------------------------------------------------

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kSwingButton = 204;
constexpr WindowID kPlanPanel = 218;
constexpr WindowID kHoleNumberWindow = 225;
constexpr WindowID kVideoWindow = 244;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kGolferWindow = 242;
constexpr WindowID kAimMarker = 250;
constexpr WindowID kChatPanel = 4000;
constexpr WindowID kFirstClubButton = 4311;
constexpr WindowMessage kMsgMove = 3;
constexpr WindowMessage kMsgDisable = 24;
constexpr WindowMessage kMsgHide = 40;
constexpr WindowMessage kMsgClick = 52;
constexpr WindowMessage kMsgShow = 96;
constexpr WindowMessage kMsgCommand = 273;
constexpr WindowMessage kMsgGolferAgain = 512;
constexpr u32 kGolferAgainMs = 6000;
constexpr u32 kPreShotLimit = 93216495;
constexpr i16 kAimTop = 48;
constexpr i16 kAimBottom = 430;


bool Exists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
WinHandle Handle(WindowID wid) { return WinGetWinHandleFromWindowID(wid); }
void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (Exists(wid)) WinSendMessage(Handle(wid), msg, wParam, lParam);
}

// The photograph of a request into the play window: its picture block is the photo cache's,
// lent to the window.
ErrorCode SetPlayPicture(const PhotoRequest& record) {
  if (!Exists(kPlayWindow)) return kErrNone;
  const WinHandle play = Handle(kPlayWindow);
  BitmapInfo look;
  look.format = record.pixelFormat;
  look.width = record.width;
  look.height = record.height;
  if (const ErrorCode error = WinSetWindowImage(play, &look); error != kErrNone) return error;
  return WinSetWindowImageHandle(play, record.picture);
}

void FatalIf(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

// A computer golfer makes up his mind and addresses the ball again for the shot he chose.
void ComputerDecides(PhotoRequest* record) {
  if (PlrIsAI() == 0) return;
#ifdef TEEMARK_TEST_BUILD
  // A test script's "computer ..." lines: his ball put down, a shot in place of his decision.
  if (GamRunComputerScriptVerbs(record)) {
    if (GamSetUpAddress(0, record) != kErrNone) ErrFatalMessage("AI error readressing ball! \n");
    return;
  }
#endif
  AIMainPlayerDecision();
  if (GamSetUpAddress(0, record) != kErrNone) ErrFatalMessage("AI error readressing ball! \n");
}


// The view's camera at twice the screen's resolution (the ball and the flag are placed through
// it) follows the photograph's, and the flag is placed in the view, so that the address knows
// whether it is in sight.
void SetUpScene() {
  CamSetSlot(CamGetSlot(0), 1);
  FlgScaleToView();
}

}  // namespace

ErrorCode GamStartRound() {
  CmntStartRound();
  PlrNumberTeeOrder();
  GamFadeOutMusic(3);
  WndSetActive(0);
  MouLoadClubDistances();
  WndSetActive(1);
  MatchStartRoundHoles(1);
  if (MatchGetExtOption(kMoTournament) == 0) {
    GamSetHole(CrsGetCurrentHole());
    return GamStartHole();
  }
  // A tournament's round begins on the score card, whose Continue moves on to the hole after the
  // current one: the first round, like every later one, stands before its first hole, or the
  // group on the course would tee off on the second hole chosen.
  CrsSetCurrentHole(0);
  GamShowTournamentRoundMessage();
  return kErrNone;
}

ErrorCode GamStartHole() {
  gHoleStart.randomStart = 1;
  gHoleStart.addressMode = kAddressFresh;
  gHoleStart.freshAddress = 1;
  PhotoRequest record{};
  if (const ErrorCode error = CrsLoadHole(); error != kErrNone) return error;
  if (const ErrorCode error = CrsLoadBallPhoto(&record); error != kErrNone) return error;
  WinRect video{};
  if (WinGetWindowBoundsFromWindowID(kVideoWindow, &video) == kErrNone) {
    const i16 rect[4] = {video.left, video.top, static_cast<i16>(video.right - video.left),
                         static_cast<i16>(video.bottom - video.top)};
    GamSetVideoRect(rect);
  }
  if (OptGetOption(6) == 1) {
    if (const ErrorCode error = VidPrepareHoleVideo(); error != kErrNone) return error;
    if (VidIsOpen() != 0) SendTo(kVideoWindow, kMsgCommand, 29);
  }
  if (Exists(kPlanPanel)) FatalIf(GamLoadPlanPicture());
  SetUpScene();
  if (NETIsGameActive() != 0) {
    // One wind for the game: every machine starts the hole's wind from the same seed.
    const u32 seed = WndSharedHoleSeed(NetAddrH(*NETGetGameServerAddress()), static_cast<u16>(CrsGetCurrentCourse()), CrsGetCurrentHole(),
                                       static_cast<u16>(MatchGetOption(kMoRoundsLeft)));
    WndInitForHole(seed, SysGetTicks32());
  } else {
    WndStartHole(os::GetCalendarTime(), SysGetTicks32());
  }
#ifdef TEEMARK_TEST_BUILD
  // The network roads compare the machines' winds.
  if (NETIsGameActive() != 0) {
    WndState wind;
    WndGetState(&wind);
    std::printf("play: wind hole %u seed %08x\n", static_cast<unsigned>(CrsGetCurrentHole()), static_cast<unsigned>(wind.seed));
    std::fflush(stdout);
  }
#endif
  if (const ErrorCode error = GamRefreshShotWindows(); error != kErrNone) return error;
  if (NETIsStarted() != 0) {
    GamNetScreens().moveLiveIcon(kPlayWindow);
    GamNetScreens().createChatWindows(kPlayWindow);
  }
  gHoleStart.holePreview = NETIsStarted() == 0 && OptGetOption(10) == 1 ? 1 : 0;
  gHoleStart.matchPanel = MatchGetOption(kMoFormat) == 1 ? 1 : 0;
  FatalIf(GamSetUpAddress(gHoleStart.savedShotPlayback != 0 ? 0 : 1, &record));
  ComputerDecides(&record);
  GamPressSwingButtonForComputer();
  return kErrNone;
}

u16 GamSetHole(u8 hole) {
  CrsSetCurrentHole(hole);
  if (Exists(kHoleNumberWindow)) {
    char text[8];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(hole));
    // Centred in the plate's square, where one digit and two both sit.
    FatalIf(WinSetWindowString(Handle(kHoleNumberWindow), text, kTxfCentre | kTxfTight));
  }
  AIClearDecisionFlags();
  return 0;
}

void GamEnterCurrentHole() {
  PlrNumberTeeOrder();
  GamFadeOutMusic(3);
  GamSetHole(CrsGetCurrentHole());
  CmntStartRound();
  FatalIf(GamStartHole());
}

void GamSetShotAddressMode(u16 mode) {
  gHoleStart.addressMode = mode;
  gHoleStart.freshAddress = 1;
}
u16 GamGetShotAddressMode() { return gHoleStart.addressMode; }
u16 GamGetFreshAddress() { return gHoleStart.freshAddress; }
void GamSetFreshAddress(u16 fresh) { gHoleStart.freshAddress = fresh; }
u16 GamIsShotRetaken() { return gHoleStart.addressMode == kAddressRetake ? 1 : 0; }

u16 GamAddressBall(u16 next) {
  if (NETIsStarted() != 0) ScrShowCursor();
  if (next == 1) {
    u16 index = kPlrNoSlot;
    PlrChooseNextPlayer(&index);
    if (index == kPlrNoSlot) return 0;
    FatalIf(PlrSetCurrentPlayer(index, 1));
  }
  PhotoRequest record{};
  FatalIf(CrsLoadBallPhoto(&record));
  FatalIf(GamSetUpAddress(next, &record));
  ComputerDecides(&record);
  if (next == 1) GamPressSwingButtonForComputer();
  return 1;
}

void GamPressSwingButtonForComputer() {
  if (PlrIsComputerDriven() == 0 || !Exists(kSwingButton)) return;
  const WinHandle button = Handle(kSwingButton);
  WinSendMessage(button, kMsgDisable, 0, 0);
  WinPostDelayedMessage(0, button, kMsgClick, 0, 0);
}

u32 GamGetAddressCount() { return gHoleStart.addresses; }

ErrorCode GamSetUpAddress(u16 newPlayer, PhotoRequest* record) {
  ++gHoleStart.addresses;
  // At an address the chat panel stands in the sky (it steps aside now, and opens there with C):
  // its place after a swing, in the lower left corner, would cover the options button and the lie.
  // One still open from the last shot is closed, and counts so: the icon tells of a line that
  // comes, and the next swing's end leaves it closed.
  if (NETIsStarted() != 0) {
    GamNetScreens().closeChatForAddress();
    GamNetScreens().placeChatPanel(kPlayWindow, 0);
  }
  SendTo(kChatPanel, kWmMark);
  FlgSetMode(0);
  if (newPlayer != 0) {
    GamSetAimScreenX(static_cast<i16>(PhoGetCurrentPhotoField()));
    PlrClearShotState();
    if (const ErrorCode error = GamRefreshShotWindows(); error != kErrNone) return error;
    const WindowID button = static_cast<WindowID>(kFirstClubButton + PlrGetCurrentClubBagIndex());
    if (Exists(button)) {
      const WinHandle hwnd = Handle(button);
      WinSendMessage(WinGetParent(hwnd), kMsgCommand, 21, hwnd);
    }
    GamSelectClubFromButton(0, button);
    GamScreens().chooseLessonClub();
  } else {
    GamUpdateClubTextColour();
    GamScreens().updateStancePanel();
  }
  gHoleStart.framePeriod = TimGetFramePeriod();
  if (const ErrorCode error = SetPlayPicture(*record); error != kErrNone) return error;

  ColSelectPhotoSolids();
  ColBuildViewSolids(0);
  FlgShowWindow();
  const u8 swing = PlrChooseSwing(PlrGetClub());
  if (Exists(kPlayWindow)) {
    MemHandle picture = 0;
    WinGetWindowImageHandle(Handle(kPlayWindow), &picture);
    AnimSetTargetImage(picture);
  }
  if (newPlayer != 0 || gHoleStart.savedShotPlayback != 0) {
    // A saved shot's player stands at its ball from his first frame: the golfer last placed may
    // stand at another ball of another round, where the replay's view would show him until the
    // swing placed him again.
    FatalIf(AnimLoadSwingAnimation(swing));
  } else if (AnimGetForceReload() != 0) {
    GamLoadGolferAnimation(swing);
  }
  AnimBuildOcclusionMask(0);
  GamUpdateClubText();

  const i16 y = GamAimMarkerY(CamGetPinScreenY(0));
  const i16 x = static_cast<i16>(GamGetAimScreenX() - 12);
  SendTo(kAimMarker, kMsgMove, 0, static_cast<u32>(static_cast<u16>(x)) | (static_cast<u32>(static_cast<u16>(y)) << 16));

  FlgScaleToView();
  if (LesIsLessonActive() != 0 || LesIsCourseLesson() != 0) {
    GamScreens().returnToPlayScreen();
    WinRepaintAll();
  } else {
    GamEnterPlayScreen();
  }
  BflPrepareShot(PlrGetFlightSetup(), static_cast<u16>(GamGetAimScreenX()));
  CmntSayPreShot(kPreShotLimit);
  GamRedrawBallsAndPresent();
  return kErrNone;
}

u16 GamAddressNextPlayer() {
  PlrClearShotState();
  if (Exists(kPlayWindow)) WinRemoveDelayedMessages(Handle(kPlayWindow), kWmAfterShot);
  WinResetPointerWindow();
  gHoleStart.addressMode = kAddressAgain;
  return GamAddressBall(0);
}

i16 GamReplaceBallView(WorldPos* position, u16 /*kind*/, u16 dropping) {
  const LieWord lie = PlrGetLie();
  PhotoRequest record{};
  FatalIf(CrsLoadBallPhoto(&record));
  ColSelectPhotoSolids();
  FlgShowWindow();
  ColBuildViewSolids(0);
  SetPlayPicture(record);
  GamLoadGolferAnimation(PlrChooseSwing(PlrGetClub()));
  FlgScaleToView();
  if (dropping != 0) {
    if (Exists(kPlayWindow)) WinRemoveDelayedMessages(Handle(kPlayWindow), kMsgGolferAgain);
  } else {
    GamShowNewPhotoButton();
  }
  if (Exists(278)) GamShowLieIndicator(278, lie);
  GamRefreshPlayerPanel();
  GamResetPlayButtons();
  SendTo(kBallWindow, (lie & 0x8000) != 0 ? kMsgShow : kMsgHide);
  (void)position;  // the ball has not moved here: the caller's position stands
  return 0;
}

i16 GamLoadGolferAnimation(u32 animation) {
  FlgClearBuffer();
  // The play window's picture is the photograph the golfer is drawn into.
  MemHandle picture = 0;
  if (Exists(kPlayWindow)) WinGetWindowImageHandle(Handle(kPlayWindow), &picture);
  FatalIf(AnimLoadSingleAnimation(picture, animation));
  if (!Exists(kPlayWindow)) return 0;
  const WinHandle play = Handle(kPlayWindow);
  WinRemoveDelayedMessages(play, kMsgGolferAgain);
  return static_cast<i16>(WinPostDelayedMessage(kGolferAgainMs, play, kMsgGolferAgain, static_cast<u16>(animation), 0));
}

void GamLoadWholeGolferAnimation(u32 animation) {
  if (AnimIsSingleFrame() == 0 || GamIsFramePacing() != 0) return;
  // A golfer who cannot be loaded whole stays at address; the swing loads him again.
  if (AnimLoadSwingAnimation(animation) != kErrNone) return;
  if (!Exists(kGolferWindow) || WinIsWindowIDVisible(kGolferWindow) == 0) return;
  AnimDrawFrame(0);
  GamRedrawBallsAndPresent();
}

void GamLoadPlayerGolferAnimation(WinHandle window) {
  MemHandle picture = 0;
  WinGetWindowImageHandle(window, &picture);
  AnimSetTargetImage(picture);
  FatalIf(AnimLoadSwingAnimation(PlrChooseSwing(PlrGetClub())));
}

i16 GamAimMarkerY(i16 pinScreenY) {
  return std::clamp<i16>(static_cast<i16>(pinScreenY - 12), kAimTop, kAimBottom);
}

u16 GamIsSavedShotPlayback() { return gHoleStart.savedShotPlayback; }
void GamSetSavedShotPlayback(u16 on) { gHoleStart.savedShotPlayback = on; }
u16 GamGetHolePreviewFlag() { return gHoleStart.holePreview; }
u16 GamGetMatchPanelFlag() { return gHoleStart.matchPanel; }
void GamClearHolePreviewFlag() { gHoleStart.holePreview = 0; }
void GamClearMatchPanelFlag() { gHoleStart.matchPanel = 0; }
u16 GamGetRandomStartFlag() { return gHoleStart.randomStart; }
void GamSetRandomStartFlag(u16 flag) { gHoleStart.randomStart = flag; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kHoleStartReset(kStateLayerPlay, [] { gHoleStart = HoleStartState{}; });

// The previews stay quiet while a saved shot plays back (anim/animservices.h).
const AnimServicesFiller kHolestartFillsAnimServices([](AnimServices& s) { s.savedShotPlayback = GamIsSavedShotPlayback; });

// The computer golfer's shot starts at a frame (ai/aiservices.h); the commentary asks whether
// the shot is taken again (sound/soundservices.h).
const AiServicesFiller kHolestartFillsAiServices([](AiServices& s) { s.setShotStartFrame = GamSetShotStartFrame; });
const SoundServicesFiller kHolestartFillsSoundServices([](SoundServices& s) { s.shotRetaken = GamIsShotRetaken; });
