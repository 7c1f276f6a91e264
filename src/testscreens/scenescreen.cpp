#include "testscreens/scenescreen.h"

#include <algorithm>
#include <cmath>

#include "course/borders.h"
#include "anim/golfer.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "course/camera.h"
#include "course/course.h"
#include "play/divot.h"
#include "scene/flag.h"
#include "course/landscape.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "anim/shadow.h"
#include "display/draw.h"
#include "play/overlay.h"
#include "display/picture.h"
#include "display/screen.h"
#include "play/balldraw.h"
#include "play/holestart.h"
#include "play/player.h"
#include "platform/input.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/winclasses.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/wingeom.h"
#include "window/winclassids.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kFigureClass = kWcTest504;
constexpr u16 kPictureClass = kWcPicture;
constexpr WindowID kPlayWindow = 200;
constexpr u16 kTickCommand = 77;
constexpr u32 kTickMs = 25;
constexpr u32 kEffectTicks = 3 * 1193046;  // the effects run 3 s
constexpr i32 kMetre = 65536;

u32 gStart = 0;
u16 gFrame = 0;           // the golfer's frame on the screen
bool gSwinging = false;   // the swing plays from gStart
u16 gFlagFrameSeen = 0;   // the cloth's frame at the last tick
const StateReset kSceneScreenReset(kStateLayerTestScreens, [] {
  gStart = 0;
  gFrame = 0;
  gSwinging = false;
  gFlagFrameSeen = 0;
});
constexpr u32 kTicksPerSecond = 1193046;

WinHandle Handle(WindowID wid) { return WinGetWinHandleFromWindowID(wid); }

// The golfer's frame drawn into the photograph, then his shadow for the same frame.
void ShowGolfer(u16 frame) {
  if (AnimGetFrameTotal() == 0) return;
  AnimDrawFrame(frame);
  gFrame = frame;
  WinSendMessageToWindowID(kShdWindowId, kWmPaint, 0, frame);
}

void PlaceFlag() {
  FlgScaleToView();
  FlgShowWindow();
  FlgSetLastFrameTime(SysGetTicks32());
}

void RepaintAll() {
  ShdMarkRebuild();
  DivPlaceEffects();
  WinRepaintWindow(Handle(kPlayWindow));
}

// Runs the effects' frames for 3 s (the flag waving on), presenting each, the way the flight's
// loop would; then the effects end and the screen is repainted clean.
void RunEffects() {
  const u32 start = SysGetTicks32();
  // The effects run on the program clock here: the shot "started" at tick 0.
  GamPaceFrame(1);
  GamSetShotStartFrame(0);
  u16 first = 1;
  while (SysGetTicks32() - start < kEffectTicks && WinGetQuitFlag() == 0) {
    FlgAnimate(SysGetTicks32());
    GamRedrawScene(first);
    first = 0;
    // The keyboard is read as the flight's loop reads it, for Esc.
    KeyIsKeyReady();
  }
  DivEndEffects();
  RepaintAll();
}

// A water point in the view ahead of the ball, or 25 m ahead when there is none.
WorldPos WaterPoint(const WorldPos& ball) {
  const f64 yaw = CamGetYaw(0) * 3.14159265358979 / 32768.0;
  WorldPos fallback = ball;
  for (i32 metres = 10; metres <= 250; metres += 2) {
    WorldPos p{ball.x + static_cast<i32>(std::sin(yaw) * metres * kMetre), 0,
               ball.z - static_cast<i32>(std::cos(yaw) * metres * kMetre)};
    p.y = SplGetGroundHeight(&p);
    if (metres == 26) fallback = p;
    const u16 lieClass = BorderGetSurfaceCode(&p) >> 8;
    if ((lieClass == 18 || lieClass == 21) && CamIsPointOnScreen(&p, 0) != 0) return p;
  }
  return fallback;
}

void Tick(WinHandle hwnd) {
  const u32 now = SysGetTicks32();
  FlgAnimate(now);
  // The input script's cue "flag": the cloth has stepped to another frame and been painted, so a
  // road compares two shots of the waving flag on the program's clock, however busy the machine.
  if (FlgGetFrameIndex() != gFlagFrameSeen) {
    gFlagFrameSeen = FlgGetFrameIndex();
    in::RaiseScriptCue("flag");
  }
  if (gSwinging) {
    // The swing's clock runs in 1/75 s from the key press; the last frame holds at the end.
    const u32 time = static_cast<u32>(static_cast<u64>(now - gStart) * 75 / kTicksPerSecond);
    u16 frame = 0;
    AnimShowFrameAtTime(time, &frame);
    WinSendMessageToWindowID(kShdWindowId, kWmPaint, 0, frame);
    gFrame = frame;
    if (time >= AnimGetFrameCount()) gSwinging = false;
    if (FlgIsWindowVisible() != 0) WinSendMessageToWindowID(kFlgAreaWindow, kWmPaint, 0, 0);
  }
  WinPostDelayedMessage(kTickMs, hwnd, kWmCommand, kTickCommand, 0);
}

i16 FigureProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      ShowGolfer(gFrame);
      return 0;
    case kWmCommand:
      if (wParam == kTickCommand) Tick(hwnd);
      return 0;
    case kWmChar: {
      WorldPos ball;
      PlrGetBallPosition(&ball);
      if (wParam == 's') {
        // The swing plays through once and holds its finish.
        gStart = SysGetTicks32();
        gSwinging = true;
      } else if (wParam == 'd') {
        DivMakeDivot(-1.0f, 1, 16, static_cast<f32>(CamGetYaw(0) * 3.14159265358979 / 32768.0));
        RunEffects();
      } else if (wParam == 'w') {
        const WorldPos water = WaterPoint(ball);
        DivTriggerHotSpot(kDivKindWater, 100, &water);
        RunEffects();
      } else if (wParam == 'l') {
        // The photograph stays; the view's cameras turn, so that the pin falls off to the left.
        CameraSlot camera = *CamGetSlot(0);
        const f64 yaw = std::atan2(camera.yawSin, camera.yawCos) + 0.785398;
        camera.yawSin = static_cast<i16>(std::lround(std::sin(yaw) * 16384));
        camera.yawCos = static_cast<i16>(std::lround(std::cos(yaw) * 16384));
        CamSetSlot(&camera, 0);
        CamSetSlot(&camera, 1);
        PlaceFlag();
        RepaintAll();
      }
      return 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

ErrorCode Create(WinHandle* out, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h, WinHandle parent,
                 u16 children) {
  return WinCreateWindow(out, wid, classId, style, x, y, w, h, parent, children);
}

}  // namespace

ErrorCode TstOpenSceneScreen() {
  OptSetOption(8, 1);
  OptSetOption(23, 1);
  OptSetOption(24, 1);
  // A new player stands on the back tee with the photograph chosen for him.
  WinLoadTeePhotograph();
  // The photograph's camera: the flag is placed through slot 1, twice the size.
  CamSetSlot(CamGetSlot(0), 1);
  DivApplyOptions();
  if (DivAreDivotsOn() == 0) DivLoadCourse();

  WinHandle play = 0;
  MemHandle picture = 0;
  if (const ErrorCode e = WinCreatePhotoPlayWindow(&play, 8, &picture); e != kErrNone) return e;
  if (const ErrorCode e = ShdCreateWindow(play); e != kErrNone) return e;
  WinRegisterClass(kFigureClass, 0, &FigureProc);
  WinHandle figure = 0;
  if (const ErrorCode e = Create(&figure, kSceneFigureId, kFigureClass, kWsEnabled, 0, 0, 640, 480, play, 0); e != kErrNone) {
    return e;
  }
  WinHandle h = 0;
  if (const ErrorCode e = Create(&h, kFlgAreaWindow, kFlgWindowClass, kWsEnabled, 320, 108, 0, 0, play, 2); e != kErrNone) {
    return e;
  }
  const WinHandle area = h;
  for (const WindowID wid : {kFlgPoleWindow, kFlgClothWindow}) {
    if (const ErrorCode e = Create(&h, wid, kPictureClass, kWsEnabled, 0, 0, 0, 0, area, 0); e != kErrNone) return e;
  }
  struct Indicator {
    WindowID wid;
    u16 x;
    const char* picture;
  };
  for (const Indicator& i : {Indicator{kFlgLeftIndicator, 20, "FLAGLEFT.P24"}, Indicator{kFlgRightIndicator, 590, "FLAGRGHT.P24"}}) {
    if (const ErrorCode e = Create(&h, i.wid, kPictureClass, kWsEnabled | kWsHidden, i.x, 160, 20, 40, play, 0);
        e != kErrNone) {
      return e;
    }
    if (const ErrorCode e = WinSetWindowBitmap(h, 0, i.picture, 1); e != kErrNone) return e;
    WinSetWindowPos(h, i.x, 160);
  }
  // The player's golfer at the ball with the swing chosen for his club, drawn into the
  // photograph (and restored from it), and his swing's own shadow.
  AnimSetTargetImage(picture);
  if (const ErrorCode e = AnimLoadSwingAnimation(PlrChooseSwing(PlrGetClub())); e != kErrNone) return e;
  gFrame = 0;
  gSwinging = false;
  PlaceFlag();
  OvlStartLayers();
  WinSetInputWindow(figure);
  gStart = SysGetTicks32();
  WinRepaintWindow(play);
  WinPostDelayedMessage(kTickMs, figure, kWmCommand, kTickCommand, 0);
  return kErrNone;
}
