#include "screens/mtvl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "anim/altview.h"
#include "anim/golfer.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/setup.h"
#include "core/textids.h"
#include "course/course.h"
#include "course/depth.h"
#include "platform/statereset.h"
#include "scene/flag.h"
#include "sim/ballflight.h"
#include "sim/playertable.h"
#include "anim/shadow.h"
#include "course/solids.h"
#include "scene/viewsolids.h"
#include "display/font.h"
#include "play/overlay.h"
#include "display/screen.h"
#include "play/game.h"
#include "play/gamesound.h"
#include "play/gametexts.h"
#include "play/golferwin.h"
#include "play/holestart.h"
#include "play/player.h"
#include "play/slots.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "screens/fbbar.h"
#include "screens/frontend.h"
#include "screens/plsetup.h"
#include "sound/manager.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/window.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr u16 kPictureClass = kWcPicture;
constexpr u16 kTextClass = kWcText;
constexpr u16 kPanelClass = kWcGamePanel;
constexpr u16 kTitleClass = kWcTitleText;
constexpr u16 kExitClass = kWcShotViewerExit;
constexpr u16 kSwingClass = kWcShotViewerSwing;
constexpr u16 kSliderClass = kWcShotViewerSlider;
constexpr u16 kFontButtons = kFontFutBcn10;  // as on player creation
constexpr u16 kFontSwing = kFontFutBcn12;  // as the play screen's swing button
constexpr u16 kFontPlate = kFontFutBcn14;
constexpr WindowMessage kMsgGolferLoad = 512;
constexpr u16 kKeepType = 16;
constexpr u16 kDropType = 8;
constexpr u16 kInfoCount = 10;

// The shot viewer's state: one struct, which the tests' one reset makes fresh.
struct MtvlState {
  // The trial's data block (MID_GAME), held from the scene's set-up to the trial's end.
  MemHandle trial = 0;
};
MtvlState gMtvl;

WinHandle Handle(WindowID wid) { return WinWindowIDExists(wid) != 0 ? WinGetWinHandleFromWindowID(wid) : 0; }

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (const WinHandle hwnd = Handle(wid); hwnd != 0) WinSendMessage(hwnd, msg, wParam, lParam);
}

void Fatal(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

ErrorCode Make(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h,
               u16 slots, WinHandle* out) {
  *out = 0;
  return WinCreateWindow(out, wid != 0 ? wid : WinGetUniqueWindowID(), classId, style, x, y, w, h,
                         parent, slots);
}

// The panel's buttons stand a little higher than the original layout's 456 and 458 and the
// keeping button a little to the right: our button pictures are 26 to 34 pixels high and the
// swing button 132 wide, and at those places they would run past the screen's foot and into
// one another.
ErrorCode BuildPanel(WinHandle screen) {
  WinHandle panel = 0;
  if (const ErrorCode e = Make(screen, kMtvlPanel, kPanelClass, kWsEnabled, 105, 387, 0, 0, 4, &panel);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(panel, 0, "MTVL_PNL.TGA", 1); e != kErrNone) return e;
  ScrSetFont(kFontButtons);
  if (const ErrorCode e = GscCreateButton(
          panel, {kMtvlKeep, kExitClass, 398, 446, 0, 0, kWsEnabled, 0, kTxtAccept, 0x1A10, 32, 47},
          GscButtonKind::kThreeState);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = GscCreateButton(
          panel, {kMtvlDrop, kExitClass, 156, 448, 0, 0, kWsEnabled, 0, kTxtCreateCancel, 0x1208, 32, 47},
          GscButtonKind::kThreeState);
      e != kErrNone) {
    return e;
  }
  ScrSetFont(kFontSwing);
  if (const ErrorCode e = GscCreateButton(
          panel, {kMtvlSwing, kSwingClass, 261, 442, 0, 0, kWsEnabled, 0, kTxtSwing, 0x1238, 32, 33},
          GscButtonKind::kNav);
      e != kErrNone) {
    return e;
  }
  WinHandle slider = 0;
  if (const ErrorCode e = Make(panel, kMtvlSlider, kSliderClass, kWsEnabled, 225, 417, 160, 0, 4, &slider);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = GadDefineSliderBar(slider, 0, kMtvlSliderSteps, kMtvlSliderStart); e != kErrNone) {
    return e;
  }
  for (u16 i = 0; i < kMtvlSliderSteps; ++i) PlsSetSliderStepValue(slider, i, GscMtvlStepValue(i));
  GadUpdateSliderThumb(slider);
  return kErrNone;
}

ErrorCode BuildScreen() {
  WinHandle screen = 0;
  if (WinWindowIDExists(kMtvlScreen) != 0) {
    screen = WinGetWinHandleFromWindowID(kMtvlScreen);
    WinDestroyWindow(&screen);
  }
  if (const ErrorCode e = Make(kWinRootHandle, kMtvlScreen, 214, kWsEnabled, 0, 0, 640, 480, 32, &screen);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(screen, 0, "MTVL_BD.JPG", 0); e != kErrNone) return e;
  WinHandle hwnd = 0;
  if (const ErrorCode e = Make(screen, kMtvlGolfer, 31, 0, 0, 0, 0, 0, 1, &hwnd); e != kErrNone) return e;
  if (const ErrorCode e = ShdCreateWindow(screen); e != kErrNone) return e;
  Fatal(FbbCreateBar(kMtvlScreen));
  WinHandle number = 0;
  if (const ErrorCode e = Make(screen, 0, kPictureClass, 0, 11, 8, 0, 0, 1, &number); e != kErrNone) return e;
  if (const ErrorCode e = WinSetWindowBitmap(number, 0, "HOLENR.TGA", 1); e != kErrNone) return e;
  WinSendMessage(number, kWmCommand, kCmdComposeFace, 1);
  WinHandle plate = 0;
  if (const ErrorCode e = Make(screen, 0, kPictureClass, 0, 40, 7, 0, 0, 1, &plate); e != kErrNone) return e;
  if (const ErrorCode e = WinSetWindowBitmap(plate, 0, "NAME_SM.TGA", 1); e != kErrNone) return e;
  WinSendMessage(plate, kWmCommand, kCmdComposeFace, 1);
  ScrSetFont(kFontPlate);
  WinHandle title = 0;
  if (const ErrorCode e = Make(screen, 0, kTextClass, 0, 73, 8, 0, 0, 0, &title); e != kErrNone) return e;
  if (const ErrorCode e = WinSetWindowText(title, kTxtTrialSwing, kTxfTextId | kTxfTight); e != kErrNone) return e;
  WinSetTextColours(title, 32, 35);
  // Every swing starts from the Swing button: a sweep made before it swings nothing, so the
  // screen says so; after a swing the line above tells what it did with the ball.
  ScrSetFont(kFontButtons);
  WinHandle line = 0;
  if (const ErrorCode e = Make(screen, kMtvlResult, kTitleClass, kWsHidden, 105, 346, 430, 18, 0, &line);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowString(line, " ", kTxfCentre | kTxfTight); e != kErrNone) return e;
  WinSetTextColours(line, 20, 35);
  if (const ErrorCode e = Make(screen, kMtvlHint, kTitleClass, kWsEnabled, 105, 366, 430, 18, 0, &line);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowText(line, kTxtSwingFirstHint, kTxfTextId | kTxfCentre | kTxfTight);
      e != kErrNone) {
    return e;
  }
  WinSetTextColours(line, 32, 35);
  return BuildPanel(screen);
}

GscMtvlTrial* Trial() {
  GscMtvlTrial* trial = nullptr;
  if (gMtvl.trial == 0 || MemGetPointerFromID(gMtvl.trial, &trial) != kErrNone) return nullptr;
  return trial;
}

// What a trial swing would have done with the ball: the flight its impact launches from the
// trial's tee, computed and not shown (the trial itself launches nothing). Its carry and how far
// from the aim line it lands, in the player's units, on the line over the panel.
void ShowTrialResult() {
  const MouImpactValues& iv = MouGetImpactValues();
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  BflSetBallStart(&ball);
  BflPrepareShot(PlrGetFlightSetup(), 320);
  MouLaunchSwing(iv.speed, iv.slice, iv.fade, iv.direction, iv.timing);
  BflSetFlightActive(1);
  // The carry, to where the ball first lands: the trial's neutral ground would roll it on far
  // beyond what any fairway lets it.
  constexpr u16 kNotLanded = 0x7FFF;
  for (u32 i = 0; i <= kBflMaxSteps + 1u && BflGetFirstLandingStep() == kNotLanded && BflStep(0) == 0; ++i) {
  }
  WorldPos rest{}, second{};
  if (BflGetFirstLandingStep() != kNotLanded) {
    BflGetRestPositions(&rest, &second);
  } else {
    BflGetBallPosition(&rest);
  }
  BflSetFlightActive(0);
  BflSetFlightAtRest();
  // The aim's bearing and the rest's, as the swing's set-up reckons bearings (screen x 320 is the
  // aim); the screen's right is the way the bearing turns from x 320 to x 330.
  const f64 dx = (static_cast<f64>(rest.x) - ball.x) / 65536.0;
  const f64 dz = (static_cast<f64>(rest.z) - ball.z) / 65536.0;
  const f64 length = std::sqrt(dx * dx + dz * dz);
  const f64 aim = CamScreenXToBearing(&ball, 320, 0);
  const f64 rightward = CamScreenXToBearing(&ball, 330, 0) - aim;
  f64 off = std::atan2(dx, -dz) - aim;
  while (off > 3.14159265358979) off -= 6.28318530717959;
  while (off < -3.14159265358979) off += 6.28318530717959;
  f64 side = length * std::sin(off);
  if (std::sin(rightward) < 0) side = -side;
  const auto toText = [](f64 metres, char* out, std::size_t size) {
    GamFormatDistance(out, size, static_cast<i32>(metres * 65536.0), 1);
    const char* first = out;
    while (*first == ' ') ++first;
    std::memmove(out, first, std::strlen(first) + 1);
  };
  char far[40], wide[40], text[160];
  toText(length, far, sizeof far);
  toText(std::abs(side), wide, sizeof wide);
  // Within two metres of the line is straight: about a ball's roll off it.
  if (std::abs(side) < 2.0) {
    std::snprintf(text, sizeof text, WinGetTextFromID(kTxtTrialShotStraight), far);
  } else {
    std::snprintf(text, sizeof text, WinGetTextFromID(side > 0 ? kTxtTrialShotRight : kTxtTrialShotLeft), far,
                  wide);
  }
#ifdef TEEMARK_TEST_BUILD
  // The whole-program roads read what the trial said, and its figures in metres (side: + right).
  std::printf("trial: result %.2f %.2f %s\n", length, side, text);
  std::fflush(stdout);
#endif
  if (const WinHandle line = Handle(kMtvlResult); line != 0) {
    const u16 font = ScrGetFont();
    ScrSetFont(kFontButtons);
    WinSetWindowString(line, text, kTxfCentre | kTxfTight);
    ScrSetFont(font);
  }
}

// A sweep through the ball without the button struck nothing: the line says what to do instead.
void ShowTrialNoButton() {
#ifdef TEEMARK_TEST_BUILD
  std::printf("trial: no button\n");
  std::fflush(stdout);
#endif
  if (const WinHandle line = Handle(kMtvlResult); line != 0) {
    const u16 font = ScrGetFont();
    ScrSetFont(kFontButtons);
    // The line holds a written text (the results are formatted), so this one goes in as words too.
    WinSetWindowString(line, WinGetTextFromID(kTxtTrialNoButton), kTxfCentre | kTxfTight);
    ScrSetFont(font);
  }
}

// Paints the golfer at the frame the swing left him on (the address before any swing).
void PaintGolfer() {
  const u16 frame = MouGetSwingFlag() != 0 ? MouGetSwingFrame() : 0;
  SendTo(kMtvlGolfer, kWmPaint, frame);
}

}  // namespace

u16 GscMtvlStepValue(u16 step) {
  const double value = std::exp(std::log(16.0) * step / 18.0 + std::log(125.0));
  return static_cast<u16>(std::trunc(value));
}

u16 GscMtvlNearestStep(u32 value) {
  u16 best = 0;
  u32 bestDistance = 0xFFFFFFFFu;
  for (u16 i = 0; i < kMtvlSliderSteps; ++i) {
    const u32 v = GscMtvlStepValue(i);
    const u32 distance = v > value ? v - value : value - v;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

WorldPos GscGetMtvlBall() { return {1886493, 125211, -719021}; }

// The camera stands 8 m behind the ball on the tee, its eye 1.6 m above the tee's ground,
// looking down the range along the practice bearing (0.381 radians from +z towards +x) and
// 0.1018 radians below the horizon; its scale is the one every photograph of the course has
// (a 50-degree field of view over 480 rows).
CameraSlot GscGetMtvlCamera() {
  CameraSlot camera;
  camera.eye = {27 * 65536, 229376, -19 * 65536};  // 27.0, 3.5, -19.0 m
  camera.yawSin = 6092;    // sin(pi - 0.381) x 16384
  camera.yawCos = -15209;  // cos(pi - 0.381) x 16384
  camera.pitchSin = -1665;  // sin(-0.1018) x 16384
  camera.pitchCos = 16299;
  camera.scaleX = 518;
  camera.scaleY = 518;
  return camera;
}

ErrorCode GscCreateMtvlScreen() {
  const u16 font = ScrGetFont();
  const ErrorCode error = BuildScreen();
  ScrSetFont(font);
  if (error != kErrNone) return error;
  GscLoadMtvlHole();
  return kErrNone;
}

void GscLoadMtvlHole() {
  if (gMtvl.trial == 0) {
    GscMtvlTrial* trial = nullptr;
    Fatal(MemAllocateMemory(sizeof(GscMtvlTrial), &gMtvl.trial, &trial, MID_GAME, 0));
    trial->hole = CrsGetCurrentHole();
    trial->players = PlrGetNumPlayers();
  }
  CrsSetCurrentHole(0);
  CrsLoadHole00();
  GamSetAimScreenX(320);
  const u16 before = PlrGetNumPlayers();
  PlrAddPlayerFromDetails();
  if (PlrGetNumPlayers() == before) ErrFatalError(kErrTooManyPlayers);
  // The slider stands on the step nearest the player's detail 9, and the player takes its value.
  const u16 step = GscMtvlNearestStep(PlrGetDetail(kPlrDetailMouseRange, 0));
  if (const WinHandle slider = Handle(kMtvlSlider); slider != 0) {
    GadSetSliderPosition(slider, step);
    GadUpdateSliderThumb(slider);
  }
  PlrSetCurrentPlayerDetail(kPlrDetailMouseRange, GscMtvlStepValue(step));
  const WorldPos ball = GscGetMtvlBall();
  Fatal(PlrSetBallPosition(&ball));
  const CameraSlot camera = GscGetMtvlCamera();
  CamSetSlot(&camera, 0);
  CamSetSlot(&camera, 1);
  char name[600];
  std::snprintf(name, sizeof name, "%s0.ZB", GcfGetDataPath(0));
  MemHandle file = 0;
  FilLoadFile(name, &file, kFilFatal);
  SplLoadDepthBuffer(file, 0);
  MemFreeMemory(&file);
  ColSelectPhotoSolids();
  ColBuildViewSolids(0);
  FlgScaleToView();
  PlrSetClub(0);
  if (const WinHandle screen = Handle(kMtvlScreen); screen != 0) {
    GamLoadPlayerGolferAnimation(screen);
    AnimBuildOcclusionMask(0);
  }
}

void GscEndSwingTrial() {
  GscMtvlTrial trial;
  if (GscMtvlTrial* held = Trial(); held != nullptr) trial = *held;
  MemFreeMemory(&gMtvl.trial);
  PlrRemoveCurrentPlayer();
  CrsFreeHole();
  CrsSetCurrentHole(trial.hole);
}

u16 GscGetSwingTrial(GscMtvlTrial* out) {
  const GscMtvlTrial* trial = Trial();
  if (trial == nullptr) return 0;
  if (out != nullptr) *out = *trial;
  return 1;
}

// ---- procedures --------------------------------------------------------------------------------

i16 GwpMtvlExitButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  const u16 type = WinGetButtonType(hwnd);
  if (type != kKeepType && type != kDropType) return result;
  if (type == kKeepType) {
    if (const WinHandle slider = Handle(kMtvlSlider); slider != 0) {
      PlrSetBufferDetail(kPlrDetailMouseRange, static_cast<u16>(GadGetSliderValue(slider)));
    }
  }
  WinRemoveDelayedMessages(kWinAny, kMsgGolferLoad);
  WinResetPointerWindow();
  GamStopGameSounds();
  GamActivatePlrCreateWindow(kPlrTypeHuman);
  GamStartMusic(0);
  GscEndSwingTrial();
  WinHandle screen = Handle(kMtvlScreen);
  if (screen != 0) WinDestroyWindow(&screen);
  WinRepaintAll();
  return 0;
}

i16 GwpMtvlSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return result;
  PlrSetCurrentPlayerDetail(kPlrDetailMouseRange, static_cast<u16>(GadGetSliderValue(hwnd)));
  WinRepaintWindow(hwnd);
  return result;
}

i16 GwpMtvlSwingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinNavButtonProc(hwnd, msg, wParam, lParam);
  if (MouGetSwingFlag() != 0) return 0;
  WinNavButtonProc(hwnd, msg, wParam, lParam);
  const WinHandle screen = Handle(kMtvlScreen);
  if (screen == 0) return 0;
  GamLoadPlayerGolferAnimation(screen);
  SendTo(kMtvlPanel, kWmHide);
  SendTo(kMtvlHint, kWmHide);
  SendTo(kMtvlResult, kWmHide);
  if ((FbbGetBarMode() & kFbbModeShown) != 0) {
    SendTo(kFbbBarWindow, kWmShow);
    MouResetFbBarMarks();
  }
  AnimBuildOcclusionMask(0);
  WinRepaintAll();
  PaintGolfer();
  if (ScrGetRepaintAgain() != 0) PaintGolfer();
  ScrHideCursor();
  OvlStartLayers();
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  const i16 result = MouControlSwing(&ball, 2);
  OvlStopLayers();
  MouSetSwingFlag(0);
  for (;;) {
    u16 buttons = 0;
    InpGetMouseButtons(&buttons);
    if (buttons == 0 || WinGetQuitFlag() != 0) break;
    SndService();
    WinWaitMilliseconds(10);
  }
  PtrFlushMouse();
  ScrShowCursor();
  SendTo(kFbbBarWindow, kWmHide);
  if (result == kMouSwingCaptured) {
    ShowTrialResult();
    SendTo(kMtvlResult, kWmShow);
  } else if (result == kMouSwingCancelled && MouWasSweptWithoutButton() != 0) {
    ShowTrialNoButton();
    SendTo(kMtvlResult, kWmShow);
  }
  SendTo(kMtvlHint, kWmShow);
  SendTo(kMtvlPanel, kWmShow);
  WinResetPointerWindow();
  WinRepaintAll();
  return 0;
}

i16 GwpGolferViewProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint || (msg == kWmCommand && wParam == 42)) {
    if (AnimGetAltViewMode() == 0 || WinTestWindowStyle(hwnd, kWsHidden) != 0) return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// ---- the advert page ----------------------------------------------------------------------------

namespace {

struct InfoLine {
  u16 y;
  u16 h;
};
constexpr InfoLine kInfoLines[kInfoCount] = {{32, 50},  {119, 18}, {138, 36}, {175, 36}, {212, 18},
                                             {233, 18}, {255, 36}, {293, 36}, {332, 36}, {372, 50}};

}  // namespace

ErrorCode GscCreateAdvertPage() {
  WinHandle page = 0;
  if (WinWindowIDExists(kAdvertPage) != 0) {
    page = WinGetWinHandleFromWindowID(kAdvertPage);
    WinDestroyWindow(&page);
  }
  if (const ErrorCode e = Make(kWinRootHandle, kAdvertPage, kPanelClass, kWsEnabled, 0, 0, 640, 480, 2, &page);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(page, 0, "TKADVERT.JPG", 0); e != kErrNone) return e;
  return GscFillInfoPageTexts(page);
}

ErrorCode GscFillInfoPageTexts(WinHandle page) {
  const u16 font = ScrGetFont();
  ErrorCode error = kErrNone;
  for (u16 i = 0; i < kInfoCount && error == kErrNone; ++i) {
    char name[600];
    std::snprintf(name, sizeof name, "%sPVINF%03u.%s", GcfGetDataPath(0), 301u + i, SetupGetTextLangExt());
    // The page's heading in the large face, the rest in the plain one; each box shows what its
    // height holds, a line per 18 pixels.
    ScrSetFont(i == 0 ? 10 : 7);
    const u16 lines = static_cast<u16>(kInfoLines[i].h >= 36 ? kInfoLines[i].h / 18 : 1);
    const std::string text = GscFitTextToBox(GscReadTextFile(name, 1024), 396, lines, 70);
    WinHandle line = 0;
    error = Make(page, 0, kTitleClass, 0, 225, kInfoLines[i].y, 396, kInfoLines[i].h, 0, &line);
    if (error == kErrNone) error = WinSetWindowString(line, text.c_str(), 0x800);
    if (error == kErrNone) WinSetTextColours(line, i == 0 ? 20 : 32, 35);
  }
  ScrSetFont(font);
  return error;
}

// Joins the tests' one reset of every module (platform/statereset.h); the trial's block goes with the
// memory manager's own reset.
const StateReset kMtvlReset(kStateLayerScreens, [] { gMtvl = MtvlState{}; });
