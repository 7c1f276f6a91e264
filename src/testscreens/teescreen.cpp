#include "testscreens/teescreen.h"

#include <cstdio>

#include "course/borders.h"
#include "anim/golfer.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/flag.h"
#include "course/landscape.h"
#include "display/screen.h"
#include "play/balldraw.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "screens/playscreen.h"
#include "testscreens/photoscreen.h"
#include "window/winloop.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kGolferWindow = 242;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kAimMarker = 250;
constexpr WindowID kTeeInputWindow = 9500;
constexpr u16 kTeeInputClass = kWcTest505;
constexpr u16 kPictureClass = kWcPicture;
constexpr u16 kPanelClass = kWcGamePanel;
constexpr u16 kGolferClass = kWcGolfer;
constexpr u16 kBallClass = kWcBall;
constexpr u16 kTee = 0;  // the tee the photo screen shows
constexpr u16 kSecondBallCommand = 77;
constexpr u32 kSecondBallMs = 4000;
constexpr SystemOption kOptPlanView = 3;
constexpr SystemOption kOptHolePreview = 10;

bool Exists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
WinHandle Handle(WindowID wid) { return WinGetWinHandleFromWindowID(wid); }

// Prints where a ball projects in the view (camera slot 0), for the whole-program test.
void ReportBall(const char* who, const WorldPos& ball) {
  CamScreenPoint at;
  CamProjectPoint(&ball, &at, 0);
  std::printf("ball %s %d,%d\n", who, at.x, at.y);
  std::fflush(stdout);
}

// The golfer at address and the balls at rest drawn over the repainted photograph.
void DrawScene() {
  if (AnimGetFrameTotal() != 0) AnimDrawFrame(0);
  GamRedrawBallsAndPresent();
}

// Player 2's ball a quarter of the way from the tee to the pin, on the ground, at rest on the
// fairway; then player 1 addresses his ball again.
void SecondBallOnTheFairway() {
  WorldPos tee;
  PlrGetBallPosition(&tee);
  WorldPos pin;
  CrsGetPinPos(&pin);
  WorldPos ball{tee.x + static_cast<i32>((static_cast<i64>(pin.x) - tee.x) * 1 / 4), 0,
                tee.z + static_cast<i32>((static_cast<i64>(pin.z) - tee.z) * 1 / 4)};
  ball.y = SplGetGroundHeight(&ball);
  const u16 current = PlrGetCurrentPlayer();
  PlrSelectPlayer(1);
  PlrSetBallPosition(&ball);
  // At rest in play on whatever surface lies there.
  PlrSetLie(static_cast<LieWord>(BorderGetSurfaceCode(&ball) | 0x8000));
  PlrSelectPlayer(current);
  GamAddressNextPlayer();
  WinRepaintAll();
  DrawScene();
  ReportBall("2", ball);
}

i16 TeeInputProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      DrawScene();
      return 0;
    case kWmChar:
      if (wParam == 'f') SecondBallOnTheFairway();
      return 0;
    case kWmCommand:
      if (wParam == kSecondBallCommand) SecondBallOnTheFairway();
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

ErrorCode Create(WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h, WinHandle parent, u16 children) {
  if (Exists(wid)) return kErrNone;
  WinHandle hwnd = 0;
  return WinCreateWindow(&hwnd, wid, classId, style, x, y, w, h, parent, children);
}

}  // namespace

// The play screen: the game's own when it is built; the windows the address needs are made here
// when it lacks them (the photograph's window, the flag, the golfer, the ball and the aim marker).
ErrorCode TstBuildTeePlayScreen() {
  if (const ErrorCode e = GscCreatePlayScreen(); e != kErrNone) return e;
  if (!Exists(kGolferWindow)) {
    WinHandle old = Handle(kPlayWindow);
    WinDestroyWindow(&old);
    if (const ErrorCode e = Create(kPlayWindow, kPanelClass, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 8); e != kErrNone) {
      return e;
    }
  }
  const WinHandle play = Handle(kPlayWindow);
  if (const ErrorCode e = Create(kFlgAreaWindow, kFlgWindowClass, kWsEnabled, 320, 108, 0, 0, play, 2); e != kErrNone) {
    return e;
  }
  for (const WindowID wid : {kFlgPoleWindow, kFlgClothWindow}) {
    if (const ErrorCode e = Create(wid, kPictureClass, kWsEnabled, 0, 0, 0, 0, Handle(kFlgAreaWindow), 0); e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = Create(kGolferWindow, kGolferClass, kWsEnabled, 0, 0, 0, 0, play, 1); e != kErrNone) return e;
  if (!Exists(kBallWindow)) {
    if (const ErrorCode e = Create(kBallWindow, kBallClass, kWsHidden | kWsEnabled, 0, 0, 6, 6, play, 0); e != kErrNone) {
      return e;
    }
    BitmapInfo look;
    look.format = WinScreenFormatCode();
    look.width = 6;
    look.height = 6;
    void* pixels = nullptr;
    if (const ErrorCode e = MemAllocateMemory(72, &look.pixels, &pixels, MID_WIN, 0); e != kErrNone) return e;
    if (const ErrorCode e = WinSetWindowImage(Handle(kBallWindow), &look); e != kErrNone) return e;
  }
  if (const ErrorCode e = Create(kAimMarker, kPictureClass, kWsEnabled, 0, 0, 24, 24, play, 0); e != kErrNone) return e;
  WinRegisterClass(kTeeInputClass, 0, &TeeInputProc);
  if (const ErrorCode e = Create(kTeeInputWindow, kTeeInputClass, kWsEnabled, 0, 0, 640, 480, play, 0); e != kErrNone) {
    return e;
  }
  return kErrNone;
}

ErrorCode TstOpenTeeScreen() {
  // Two new players on the photo screen's tee of hole 1 of the demo course.
  CamInit();
  PlrResetAll();
  for (int i = 0; i < 2; ++i) {
    PlrNewPlayerDetails(kPlrTypeHuman);
    PlrAddPlayerFromDetails();
  }
  MatchSetOption(kMoTee, kTee);
  // The tee itself at once: no hole preview before it and no plan view over it.
  OptSetOption(kOptHolePreview, 0);
  OptSetOption(kOptPlanView, 0);
  CrsLoadCourseData(kPhotoScreenCourse);
  CrsSetCurrentHole(kPhotoScreenHole);
  if (const ErrorCode e = TstBuildTeePlayScreen(); e != kErrNone) return e;
  WinSendMessage(Handle(kPlayWindow), kWmShow, 0, 0);
  ScreenSetCurrentID(kPlayWindow);
  if (const ErrorCode e = GamStartRound(); e != kErrNone) return e;
  WorldPos ball;
  PlrGetBallPosition(&ball);
  // The golfer stands at address (his first frame) before his ball is cut out by him.
  if (AnimGetFrameTotal() != 0) AnimDrawFrame(0);
  WinSendMessage(Handle(kBallWindow), kWmShow, 0, 0);
  WinRepaintAll();
  ReportBall("1", ball);
  // Four seconds on, the second player's ball goes onto the fairway (or at once with key f when
  // the pointer stands on no control).
  WinPostDelayedMessage(kSecondBallMs, Handle(kTeeInputWindow), kWmCommand, kSecondBallCommand, 0);
  return kErrNone;
}
