#include "testscreens/photoscreen.h"

#include "core/errors.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "scene/sky.h"
#include "display/draw.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "window/window.h"
#include "window/winlooks.h"
#include "window/wingeom.h"
#include "window/winclassids.h"
#include "play/courseplay.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kPhotoScreenClass = kWcTest503;
// The back tee: every demo hole has it, and its photograph is the first a player sees.
constexpr u16 kBackTee = 0;

u16 gPhoto = 0;
PhotoKey gKey = 0;
const StateReset kPhotoScreenReset(kStateLayerTestScreens, [] {
  gPhoto = 0;
  gKey = 0;
});

}  // namespace

void WinPaintTeePhotograph() {
  // The cache owns the block and may have moved it since the load: look it up at each paint.
  u16 slot = 0;
  const MemHandle picture = PhoLookupCache(&gKey, &slot);
  const u16* pixels = nullptr;
  if (picture == 0 || MemGetPointerFromID(picture, &pixels) != kErrNone || pixels == nullptr) {
    ErrFatalMessage("The test photograph %u is no longer cached", gPhoto);
  }
  ScrBlitBitmap(pixels, 0, 0, kPhoPhotoWidth, kPhoPhotoHeight);
}

namespace {

i16 PhotoScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) WinPaintTeePhotograph();
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

void WinLoadTeePhotograph() {
  // The game's start sets up the clouds and the photograph cache, but not the cameras'
  // viewports: no screen of the game shows a photograph yet.
  CamInit();
  // A new player stands on the back tee: the table takes him in as the game does, and the
  // hole loader puts him on the tee (PlrStartHole), which chooses his photograph.
  PlrResetAll();
  PlrAddPlayerFromDetails();
  MatchSetOption(kMoTee, kBackTee);
  CrsLoadCourseData(kPhotoScreenCourse);
  CrsSetCurrentHole(kPhotoScreenHole);
  if (const ErrorCode error = CrsLoadHole(); error != kErrNone) ErrFatalError(error);
  gPhoto = PlrGetPhotoNumber();
  if (gPhoto == 0) ErrFatalMessage("No photograph shows the tee of hole %u", kPhotoScreenHole);
  PhotoRequest request;
  if (const ErrorCode error = CrsLoadPhotoByNumber(gPhoto, &request); error != kErrNone) {
    ErrFatalError(error);
  }
  PhoFinishPendingLoad();
  gKey = PhoMakeKey(gPhoto, kPhotoScreenHole, kPhotoScreenCourse);
}

ErrorCode WinOpenPhotoScreen() {
  WinLoadTeePhotograph();
  WinRegisterClass(kPhotoScreenClass, 0, &PhotoScreenProc);
  WinHandle screen = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kPhotoScreenId, kPhotoScreenClass,
                                              kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  WinRepaintWindow(screen);
  return kErrNone;
}

u16 WinGetPhotoScreenPhoto() { return gPhoto; }

ErrorCode WinCreatePhotoPlayWindow(WinHandle* out, u16 children, MemHandle* picture) {
  u16 slot = 0;
  *picture = PhoLookupCache(&gKey, &slot);
  if (*picture == 0) ErrFatalMessage("The test photograph %u is not cached", gPhoto);
  constexpr WindowID kPlayWindow = 200;
  constexpr u16 kPictureClass = kWcPicture;
  if (const ErrorCode e = WinCreateWindow(out, kPlayWindow, kPictureClass, kWsEnabled, 0, 0, 640, 480, kWinRootHandle,
                                          children);
      e != kErrNone) {
    return e;
  }
  BitmapInfo look;
  look.format = WinScreenFormatCode();
  look.width = 640;
  look.height = 480;
  WinSetWindowImage(*out, &look);
  WinSetWindowImageHandle(*out, *picture);
  return kErrNone;
}

