/*
 * Draws the hole's plan picture with the pin, ball and aim line over it, and turns clicks on it
 * into a target. Painting drives the work: PlanWindowProc first lets PlanPlaceWindow settle the
 * window and load the hole's camera, then paints the picture, then the overlay. Ground and screen
 * meet through camera slot 5, so PlanLoadCamera has to run before projections, scale or clicks
 * mean anything. The aim's end is kept in gPlanView in screen pixels, written by PlanComputeAim
 * from the club and the pin or by PlanDragAim from the pointer, and read again at each paint of
 * the aim.
 */
#include "play/planview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "course/borders.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/utility.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "display/draw.h"
#include "sim/clubdist.h"
#include "play/balldraw.h"
#include "play/game.h"
#include "play/player.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "platform/statereset.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr WindowID kShotPanel = 214;
constexpr WindowID kTargetWindow = 266;
constexpr WindowID kTargetMessage = 279;
constexpr WindowID kBallWindow = 246;
constexpr WindowID kAimWindow = 230;
constexpr WindowID kAimMarkerWindow = 250;
constexpr u8 kPinColour = 7;
constexpr u8 kAimColour = 18;
constexpr u8 kBallColour = 32;
constexpr u8 kBallEdge = 1;

// The module's state: one struct, which the tests' one reset makes fresh.
struct PlanViewState {
  // Signed 16.16 metres per pixel: the sign tells whether the world axis grows with or against the
  // screen axis.
  i32 scaleX = 0;
  i32 scaleZ = 0;
  u16 aimMode = 0;
  // The id of the window that owns the aim. When it is the plan window itself, the aim end follows
  // the pointer at each paint.
  u16 aimValue = 0;
  u16 flag = 0;
  // Once 1 it stays 1 until the module is reset; a later click on the hole only replaces the
  // point.
  u16 targetSet = 0;
  WorldPos target;
  // In screen pixels, not world units, so it goes stale when the window moves or the camera
  // changes. Equal to the ball's pixel it means that there is no line to draw.
  i16 aimEnd[2] = {0, 0};
  u8 blink = 0;
  // The x of the last placement. The start value is neither 10 nor 520, so the first
  // PlanPlaceWindow loads the camera even when the window already stands in the right place.
  u16 placedX = 0xFFFF;
};
PlanViewState gPlanView;

// The value of the last whole occurrence of `tag` (`count` floats), or null.
const u8* FindTag(std::span<const u8> file, u16 tag, size_t count) {
  const u8* found = nullptr;
  const size_t need = 4 + 4 * count;
  // Every byte offset is tried, since tags need not be aligned. Adding `need` to i, rather than
  // subtracting it from the size, keeps a file shorter than one tag from wrapping around; the loop
  // then never runs and the result is null.
  for (size_t i = 0; i + need <= file.size(); ++i) {
    // Tag number and mark are stored low byte first, the opposite of the floats that follow them.
    const u16 number = static_cast<u16>(file[i] | file[i + 1] << 8);
    const u16 mark = static_cast<u16>(file[i + 2] | file[i + 3] << 8);
    if (number == tag && mark == kPlanTagMark) found = file.data() + i + 4;
  }
  return found;
}

WorldPos ReadPoint(const u8* value) {
  return WorldPos{UtlSwappedFloatToFixed(value), UtlSwappedFloatToFixed(value + 4),
                  UtlSwappedFloatToFixed(value + 8)};
}

// A play-screen window that does not exist counts as hidden.
bool WindowShown(WindowID wid) { return WinIsWindowIDVisible(wid) != 0; }

// The plan draws itself straight to the screen, so it must not while its play screen is hidden
// behind another (the score card).
bool OnShownPlayScreen(WinHandle hwnd) { return WinIsWindowVisible(hwnd) != 0 && WindowShown(kPlayWindow); }

void BallPosition(WorldPos* out) {
  i32 ball[3];
  PlrGetBallPositionOrDefault(ball);
  *out = WorldPos{ball[0], ball[1], ball[2]};
}

// True only for a result of exactly 0. PlanComputeAim calls CamProjectPoint itself for the far end
// of the line because it accepts positive results too.
bool Project(const WorldPos& world, CamScreenPoint* screen) {
  return CamProjectPoint(&world, screen, kPlanSlot) == 0;
}

bool OnPlanPicture(i16 x, i16 y, void* /*context*/) {
  return PlanIsWindowVisible(kPlanWindowId, static_cast<u16>(x) | static_cast<u32>(static_cast<u16>(y)) << 16) != 0;
}

// Clips the segment to the screen (Liang-Barsky); false when nothing of it is on the screen.
bool ClipToScreen(f64* x0, f64* y0, f64* x1, f64* y1) {
  f64 t0 = 0, t1 = 1;
  const f64 dx = *x1 - *x0, dy = *y1 - *y0;
  // Each edge gives a pair: p is the rate of movement toward the outside of that edge, q the
  // distance left to it. For a line from x -10 to 30, the left edge has p -40 and q -10, so r is
  // 0.25 and the start moves to x 0.
  const f64 p[4] = {-dx, dx, -dy, dy};
  const f64 q[4] = {*x0 - 0, 639 - *x0, *y0 - 0, 479 - *y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is either wholly outside it, or the edge sets no limit
    // and must be skipped to avoid dividing by zero.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const f64 r = q[i] / p[i];
    // Negative p means the line is entering across this edge, which can only raise the start;
    // positive p means it is leaving, which can only lower the end.
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  if (t0 > t1) return false;
  // The new start waits in locals because the new end is still worked out from the old *x0 and
  // *y0.
  const f64 ax = *x0 + t0 * dx, ay = *y0 + t0 * dy;
  *x1 = *x0 + t1 * dx;
  *y1 = *y0 + t1 * dy;
  *x0 = ax;
  *y0 = ay;
  return true;
}

void DrawBallMarker(i16 x, i16 y) {
  if (gPlanView.blink) {
    // Size 20: a bright square with a dark edge.
    ScrFillRect(0, kBallEdge, static_cast<i16>(x - 3), static_cast<i16>(y - 3), 7, 7);
    ScrFillRect(0, kBallColour, static_cast<i16>(x - 2), static_cast<i16>(y - 2), 5, 5);
  } else {
    ScrFillRect(0, kBallColour, x, y, 1, 1);
  }
}

void DrawPinMarker(i16 x, i16 y) {
  ScrDrawLine(x, y, x, static_cast<i16>(y - 8), kBallEdge);
  // The flag narrows downward: its top row runs from x + 1 to x + 4, its fourth row is the single
  // pixel x + 1.
  for (i16 i = 0; i < 4; ++i) {
    ScrDrawLine(static_cast<i16>(x + 1), static_cast<i16>(y - 8 + i), static_cast<i16>(x + 4 - i),
                static_cast<i16>(y - 8 + i), kPinColour);
  }
}

void DrawAim(i16 bx, i16 by, bool followsPointer) {
  for (const PlanStroke& k : PlanAimStrokes(bx, by, gPlanView.aimEnd[0], gPlanView.aimEnd[1], followsPointer)) {
    i16 end[2] = {k.x1, k.y1};
    // Only the arrow's head strokes ask for clipping. The line itself ends at aimEnd, which was
    // already cut to the plan picture when it was set.
    if (k.clip) PlanClipLine(k.x0, k.y0, k.x1, k.y1, end);
    ScrDrawLine(k.x0, k.y0, end[0], end[1], k.colour);
  }
}

void PaintOverlay() {
  CamScreenPoint pin, ball;
  WorldPos pinPos, ballPos;
  CrsGetPinPos(&pinPos);
  BallPosition(&ballPos);
  if (Project(pinPos, &pin)) DrawPinMarker(pin.x, pin.y);
  const bool ballSeen = Project(ballPos, &ball);
  if (gPlanView.aimMode == 1 && ballSeen) {
    const bool followsPointer = gPlanView.aimValue == kPlanWindowId;
    // Reads the pointer and rewrites aimEnd, so it has to come before DrawAim or the line would
    // lag one paint behind the pointer.
    if (followsPointer) PlanDragAim();
    DrawAim(ball.x, ball.y, followsPointer);
  }
  // Drawn last so that the aim line, which starts on the ball's pixel, does not cover the marker.
  if (ballSeen) DrawBallMarker(ball.x, ball.y);
}

}  // namespace

// ---- the camera ----------------------------------------------------------------------------------

ErrorCode PlanParseCamera(std::span<const u8> file, PlanCamera* out) {
  const u8* eye = FindTag(file, kPlanTagEye, 3);
  const u8* target = FindTag(file, kPlanTagTarget, 3);
  const u8* fov = FindTag(file, kPlanTagFov, 1);
  if (!eye || !target || !fov) return kErrReadFileNamed;
  out->eye = ReadPoint(eye);
  out->target = ReadPoint(target);
  out->fov = UtlReadSwappedFloat(fov);
  // By now *out is already filled, so a caller must go by the returned code and not by the
  // contents.
  if (out->fov == -1.0f) return kErrReadFileNamed;
  return kErrNone;
}

void PlanGetCameraFileName(char* out, size_t size) {
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  // Nothing is put between folder and name, so the folder has to end with its own separator. Hole
  // 7 gives GPLAN07.CAM.
  std::snprintf(out, size, "%sGPLAN%02u.CAM", folder, static_cast<unsigned>(CrsGetCurrentHole()));
}

ErrorCode PlanLoadCamera() {
  char name[600];
  PlanGetCameraFileName(name, sizeof name);
  if (FilAccess(name, 4) != 0) return kErrOpenFileNamed;
  MemHandle block = 0;
  if (FilLoadFile(name, &block, 0) == 0) return kErrReadFileNamed;
  const u8* bytes = nullptr;
  MemGetPointerFromID(block, &bytes);
  PlanCamera camera;
  // The size belongs to the most recent load, so no other file may be loaded between FilLoadFile
  // and here. The parsed camera holds plain values, which lets the block be freed before the error
  // is looked at, on both paths.
  const ErrorCode error = PlanParseCamera({bytes, FilGetLastLoadSize()}, &camera);
  MemFreeMemory(&block);
  if (error != kErrNone) return error;
  u16 x = 0, y = 0, w = 0, h = 0;
  if (WinGetWindowRectFromWindowID(kPlanWindowId, &x, &y, &w, &h) == kErrNone) {
    CamSetViewport(static_cast<i16>(w - 2), static_cast<i16>(h - 2), static_cast<i16>(x + 1),
                   static_cast<i16>(y + 1), kPlanSlot);
  }
  // The scale is measured by projecting through this slot, so the camera must be set before
  // PlanComputeScale runs.
  CamSetFromEyeTarget(&camera.eye, &camera.target, camera.fov, kPlanSlot);
  PlanComputeScale();
  return kErrNone;
}

void PlanComputeScale() {
  WorldPos pinPos, ballPos;
  CrsGetPinPos(&pinPos);
  BallPosition(&ballPos);
  CamScreenPoint pin, ball;
  if (!Project(pinPos, &pin) || !Project(ballPos, &ball)) {
    gPlanView.scaleX = gPlanView.scaleZ = 0;
    return;
  }
  const i32 dx = pinPos.x - ballPos.x;
  const i32 dz = pinPos.z - ballPos.z;
  // Dividing a 16.16 distance by whole pixels leaves a 16.16 result: 100 m is 6553600, and over 50
  // pixels gives 131072, or 2 m per pixel. The test for a shared column or row also prevents a
  // division by zero.
  gPlanView.scaleX = pin.x == ball.x ? dx : dx / (pin.x - ball.x);
  gPlanView.scaleZ = pin.y == ball.y ? dz : dz / (pin.y - ball.y);
}

void PlanGetScale(i32* x, i32* z) {
  *x = gPlanView.scaleX;
  *z = gPlanView.scaleZ;
}

// ---- the window ------------------------------------------------------------------------------------

void PlanRegisterClass() { WinRegisterClass(kPlanClass, 4, &PlanWindowProc); }

u16 PlanIsWindowVisible(WindowID wid, u32 point) {
  if (!WindowShown(wid)) return 0;
  u16 x = 0, y = 0, w = 0, h = 0;
  if (WinGetWindowRectFromWindowID(wid, &x, &y, &w, &h) != kErrNone || w == 0 || h == 0) return 0;
  // The rectangle's right and bottom are inclusive, hence the - 1; an empty window was turned away
  // above because it would give a right edge left of its left one.
  const WinRect rect{static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(x + w - 1),
                     static_cast<i16>(y + h - 1)};
  return WinIsPointOnBitmap(WinGetWinHandleFromWindowID(wid), point, &rect);
}

void PlanSetAimMode(u16 value) {
  gPlanView.aimMode = 1;
  gPlanView.aimValue = value;
}
void PlanClearAimMode() { gPlanView.aimMode = 0; }
u16 PlanGetAimMode() { return gPlanView.aimMode; }
void PlanSetFlag() { gPlanView.flag = 1; }
void PlanClearFlag() { gPlanView.flag = 0; }
u16 PlanGetFlag() { return gPlanView.flag; }

// Marking the plan view open also ends the blinking, as the blink handler then posts no further
// message. A click where the surface type is 0 keeps the earlier target, and PlanShowTarget still
// runs with it.
void PlanClickTarget(u32 point) {
  GamSetPlanViewOpen(1);
  const CamScreenPoint screen{static_cast<i16>(point & 0xFFFF), static_cast<i16>(point >> 16)};
  WorldPos ground;
  CamScreenToGround(screen, &ground, kPlanSlot);
  if (BorderGetSurfaceType(&ground) != 0) {
    gPlanView.targetSet = 1;
    gPlanView.target = ground;
  }
  PlanShowTarget();
}

u16 PlanGetTarget(WorldPos* out) {
  // Without a target *out is left untouched.
  if (gPlanView.targetSet) *out = gPlanView.target;
  return gPlanView.targetSet;
}

void PlanShowTarget() {
  if (WinWindowIDExists(kPlayWindow)) WinRemoveDelayedMessages(WinGetWinHandleFromWindowID(kPlayWindow), 520);
  if (WinWindowIDExists(kTargetMessage)) WinSendMessageToWindowID(kTargetMessage, kWmDestroy, 0, 0);
  if (gPlanView.targetSet == 0) {
    if (WinWindowIDExists(kTargetWindow)) WinSendMessageToWindowID(kTargetWindow, kWmLeftUp, 0, 0);
    return;
  }
  // The play screen steps aside for the view of the target: its controls go, the way back
  // (window 266) comes, and window 200 shows the photograph the database chooses for the point.
  if (WinWindowIDExists(kPlayWindow)) {
    for (const WindowMessage m : {kWmHide, kWmShow, kWmDisable, kWmEnable}) {
      WinSendMessageToWindowID(kPlayWindow, m, 0, 0);
    }
  }
  if (WinWindowIDExists(kTargetWindow)) {
    if (PlrGetNumPlayers() > 1) WinEnableWindow(kTargetWindow);
    WinSendMessageToWindowID(kTargetWindow, kWmShow, 0, 0);
  }
  u16 photo = 0;
  PhotoRequest request;
  // The conditions run in order: a photograph is loaded only when one was found and its number is
  // not 0. If any step fails, window 200 keeps its present image and the rest of the view is still
  // set up.
  if (PhoFindForPosition(&gPlanView.target, &photo, 2, 3) == kErrNone && photo != 0 &&
      CrsLoadPhotoByNumber(photo, &request) == kErrNone && WinWindowIDExists(kPlayWindow)) {
    const WinHandle play = WinGetWinHandleFromWindowID(kPlayWindow);
    BitmapInfo look;
    look.format = WinScreenFormatCode();
    look.width = request.width;
    look.height = request.height;
    WinSetWindowImage(play, &look);
    WinSetWindowImageHandle(play, request.picture);
  }
  if (WinWindowIDExists(kTargetWindow)) WinSendMessageToWindowID(kTargetWindow, kWmCommand, kCmdComposeFace, 1);
  WorldPos ball;
  BallPosition(&ball);
  // Tested against camera slot 0, not the plan's slot 5: what counts is whether the ball is in the
  // main view, not on the plan.
  if (WinWindowIDExists(kBallWindow) && CamIsPointOnScreen(&ball, 0) != 0) {
    WinSendMessageToWindowID(kBallWindow, kWmShow, 0, 0);
  }
  WinRepaintAll();
  GamRedrawBallsAndPresent();
}

void PlanPlaceWindow() {
  if (!WinWindowIDExists(kPlanWindowId)) return;
  i16 left = 0, right = 0, height = 0;
  PlrGetGolferScreenBox(&left, &right, &height, 0);
  // The window takes the side the golfer leaves free: with the shot panel shown, a golfer whose
  // right edge is at 300 puts it at x 520, one reaching to 600 puts it at 10.
  const u16 x = (right <= 520 && WindowShown(kShotPanel)) ? 520 : 10;
  const WinHandle plan = WinGetWinHandleFromWindowID(kPlanWindowId);
  u16 oldX = 0, oldY = 0;
  WinGetWindowPos(plan, &oldX, &oldY);
  // This runs at every paint, so an unmoved window must leave here, or each blink would read the
  // camera file again.
  if (x == oldX && oldY == 100 && gPlanView.placedX == x) return;
  WinSetWindowPos(plan, x, 100);
  gPlanView.placedX = x;
  // Must follow the move, because PlanLoadCamera takes the viewport from the window's current
  // rectangle. The aim comes after it, being projected through the new camera.
  if (const ErrorCode error = PlanLoadCamera(); error != kErrNone) ErrFatalError(error);
  PlanComputeAim();
}

void PlanComputeAim() {
  WorldPos ballPos, pinPos;
  BallPosition(&ballPos);
  CrsGetPinPos(&pinPos);
  CamScreenPoint ball;
  const bool ballSeen = Project(ballPos, &ball);
  // Starting with the end on the ball makes each early return below mean "no line".
  gPlanView.aimEnd[0] = ball.x;
  gPlanView.aimEnd[1] = ball.y;
  // Widened to f64 before subtracting, so that two far apart 16.16 coordinates cannot overflow an
  // i32.
  const f64 dx = (static_cast<f64>(pinPos.x) - ballPos.x) / 65536.0;
  const f64 dz = (static_cast<f64>(pinPos.z) - ballPos.z) / 65536.0;
  const f64 toPin = std::hypot(dx, dz);
  // A ball at the pin has no line of aim (and would divide by zero).
  if (!ballSeen || toPin < 1e-6) return;
  const f64 reach = MouGetClubMaxDistance(PlrGetClub()) / 65536.0;  // 16.16 metres
  WorldPos end = ballPos;
  // Steps `reach` metres along the unit direction to the pin. With the pin 300 m off in x and 400
  // m in z, toPin is 500, and a 200 m club ends 120 m and 160 m from the ball. The height stays
  // the ball's.
  end.x = static_cast<i32>(ballPos.x + dx / toPin * reach * 65536.0);
  end.z = static_cast<i32>(ballPos.z + dz / toPin * reach * 65536.0);
  CamScreenPoint endScreen;
  if (CamProjectPoint(&end, &endScreen, kPlanSlot) < 0) return;
  PlanClipLine(ball.x, ball.y, endScreen.x, endScreen.y, gPlanView.aimEnd);
}

PlanDrag PlanDragAimWith(i16 bx, i16 by, i16 px, i16 py, f64 reach, PlanInsideTest inside, void* context) {
  PlanDrag drag;
  drag.end[0] = bx;
  drag.end[1] = by;
  // The pointer itself is tested before any reach is applied, so a pointer off the plan lets go
  // even when the shortened end would lie on it.
  if (!inside(px, py, context)) {
    drag.offWindow = true;
    return drag;
  }
  const f64 dx = px - bx, dy = py - by;
  const f64 distance = std::hypot(dx, dy);
  i16 target[2] = {px, py};
  if (distance > reach && distance > 0) {
    // Beyond the club's reach the end stops on the line through the pointer, and the pointer
    // is held there with it.
    target[0] = static_cast<i16>(std::lround(bx + dx * reach / distance));
    target[1] = static_cast<i16>(std::lround(by + dy * reach / distance));
    drag.movePointer = true;
  }
  PlanClipLineWith(bx, by, target[0], target[1], drag.end, inside, context);
  // Taken from the clipped end, not the target, so a held pointer is put back on a pixel of the
  // plan or on the ball.
  drag.pointer[0] = drag.end[0];
  drag.pointer[1] = drag.end[1];
  return drag;
}

void PlanDragAim() {
  WorldPos ballPos, pinPos;
  BallPosition(&ballPos);
  CrsGetPinPos(&pinPos);
  CamScreenPoint ball, pin;
  // With the ball or the pin out of view there is no scale to measure the reach by, and the
  // previous aim end stays.
  if (!Project(ballPos, &ball) || !Project(pinPos, &pin)) return;
  const f64 toPin = std::hypot((static_cast<f64>(pinPos.x) - ballPos.x) / 65536.0,
                               (static_cast<f64>(pinPos.z) - ballPos.z) / 65536.0);
  gPlanView.aimEnd[0] = ball.x;
  gPlanView.aimEnd[1] = ball.y;
  // A ball at the pin has no line of aim (and would divide by zero).
  if (toPin < 1e-6) return;
  const f64 onScreen = std::hypot(static_cast<f64>(pin.x) - ball.x, static_cast<f64>(pin.y) - ball.y);
  // The club's carry as a share of the ball-to-pin distance, applied to their distance in pixels:
  // a 200 m club with the pin 400 m and 150 pixels away reaches 75 pixels. The same ratio serves
  // every direction.
  const f64 reach = MouGetClubMaxDistance(PlrGetClub()) / 65536.0 / toPin * onScreen;
  u16 buttons = 0, x = 0, y = 0;
  PtrReadPointer(&buttons, &x, &y);
  const PlanDrag drag = PlanDragAimWith(ball.x, ball.y, static_cast<i16>(x), static_cast<i16>(y), reach,
                                        &OnPlanPicture, nullptr);
  if (drag.offWindow) {
    // The pointer left the plan: it goes back to the aim marker, and the plan lets go.
    if (WinWindowIDExists(kAimMarkerWindow)) {
      u16 wx = 0, wy = 0;
      WinGetWindowPos(WinGetWinHandleFromWindowID(kAimMarkerWindow), &wx, &wy);
      PtrSetPosition(static_cast<i16>(wx), static_cast<i16>(wy));
    }
    if (WinWindowIDExists(kPlanWindowId)) WinSendMessageToWindowID(kPlanWindowId, kWmLeftUp, 0, 0);
    if (WinWindowIDExists(kAimWindow)) WinSendMessageToWindowID(kAimWindow, kWmLeftDown, 0, 0);
    return;
  }
  if (drag.movePointer) PtrSetPosition(drag.pointer[0], drag.pointer[1]);
  gPlanView.aimEnd[0] = drag.end[0];
  gPlanView.aimEnd[1] = drag.end[1];
}

std::vector<PlanStroke> PlanAimStrokes(i16 bx, i16 by, i16 ex, i16 ey, bool followsPointer) {
  std::vector<PlanStroke> strokes;
  if (ex == bx && ey == by) return strokes;
  strokes.push_back({bx, by, ex, ey, kAimColour, false});
  if (followsPointer) {
    // A cross where the pointer holds the end: the line is the player's to place, not a shot's.
    strokes.push_back({static_cast<i16>(ex - 2), static_cast<i16>(ey - 2), static_cast<i16>(ex + 2),
                       static_cast<i16>(ey + 2), kPinColour, false});
    strokes.push_back({static_cast<i16>(ex - 2), static_cast<i16>(ey + 2), static_cast<i16>(ex + 2),
                       static_cast<i16>(ey - 2), kPinColour, false});
    return strokes;
  }
  // Points back from the tip toward the ball, so that turning it to either side gives the two
  // halves of the head.
  const f64 angle = std::atan2(static_cast<f64>(by - ey), static_cast<f64>(bx - ex));
  const f64 length = std::hypot(ex - bx, ey - by) / 8.0;
  // In these units 32768 is half a turn, so 0x1800 (6144) is 33.75 degrees.
  constexpr f64 kTurn = 0x1800 * 3.14159265358979 / 32768.0;
  for (const f64 side : {-kTurn, kTurn}) {
    // For a ball at (100, 100) and an end at (180, 100) the strokes are 10 pixels long and run
    // from the end to (172, 106) and (172, 94).
    strokes.push_back({ex, ey, static_cast<i16>(std::lround(ex + length * std::cos(angle + side))),
                       static_cast<i16>(std::lround(ey + length * std::sin(angle + side))), kAimColour, true});
  }
  return strokes;
}

void PlanClipLineWith(i16 x0, i16 y0, i16 x1, i16 y1, i16 out[2], PlanInsideTest inside,
                      void* context) {
  out[0] = x0;
  out[1] = y0;
  f64 ax = x0, ay = y0, bx = x1, by = y1;
  // Besides keeping the walk on the screen, this bounds it to at most 640 pixels however far away
  // the projected end lies. With nothing on the screen the start point stands as the answer.
  if (!ClipToScreen(&ax, &ay, &bx, &by)) return;
  i32 x = static_cast<i32>(std::lround(ax)), y = static_cast<i32>(std::lround(ay));
  const i32 ex = static_cast<i32>(std::lround(bx)), ey = static_cast<i32>(std::lround(by));
  const i32 dx = std::abs(ex - x), dy = std::abs(ey - y);
  const i32 sx = ex >= x ? 1 : -1, sy = ey >= y ? 1 : -1;
  const bool xDrives = dx >= dy;
  const i32 steps = xDrives ? dx : dy;
  // Spreads the minor steps evenly: from (0, 0) to (5, 2) the error starts at 2 and the walk
  // visits (0,0), (1,0), (2,1), (3,1), (4,2), (5,2).
  i32 error = steps / 2;
  bool seenInside = false;
  for (i32 i = 0; i <= steps; ++i) {
    if (inside(static_cast<i16>(x), static_cast<i16>(y), context)) {
      out[0] = static_cast<i16>(x);
      out[1] = static_cast<i16>(y);
      seenInside = true;
    } else if (seenInside) {
      return;
    }
    if (xDrives) {
      x += sx;
      error -= dy;
      if (error < 0) {
        y += sy;
        error += dx;
      }
    } else {
      y += sy;
      error -= dx;
      if (error < 0) {
        x += sx;
        error += dy;
      }
    }
  }
}

void PlanClipLine(i16 x0, i16 y0, i16 x1, i16 y1, i16 out[2]) {
  PlanClipLineWith(x0, y0, x1, y1, out, &OnPlanPicture, nullptr);
}

i16 PlanWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      // Placement comes first because it can move the window and change the camera that the
      // overlay is projected through.
      PlanPlaceWindow();
      if (OnShownPlayScreen(hwnd)) {
        WinBitmapWindowProc(hwnd, msg, wParam, lParam);
        PaintOverlay();
      }
      return 0;
    case kWmShow:
      PlanComputeAim();
      // Starts the chain of blinks; each one handled below posts the next. Hiding the window
      // removes the pending one, so the chain needs a new show to resume.
      WinPostDelayedMessage(kPlanBlinkMs, hwnd, kWmCommand, kPlanBlinkCode, 0);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      if (wParam == kPlanBlinkCode) {
        gPlanView.blink ^= 1;
        if (WinIsWindowVisible(hwnd)) {
          // The play screen hides under the score card without hiding its children: the
          // blink waits there, unpainted, for the next hole.
          if (OnShownPlayScreen(hwnd)) WinRepaintWindow(hwnd);
          // Clears any second pending blink, such as one left by a repeated show, so that at most
          // one chain runs and the rate stays steady.
          WinRemoveDelayedMessages(hwnd, kWmCommand);
          if (!GamIsPlanViewOpen()) {
            WinPostDelayedMessage(kPlanBlinkMs, hwnd, kWmCommand, kPlanBlinkCode, 0);
          }
        }
        return 0;
      }
      // Other command codes belong to the shared panel handling, not to the bitmap procedure that
      // takes the remaining messages.
      return GamPanelWindowProc(hwnd, msg, wParam, lParam);
    case kWmHide:
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmLeftUp:
      PlanClickTarget(lParam);
      return 0;
    // Swallowed here so that the bitmap procedure does not act on them.
    case kWmPointerLeave:
    case kWmRightUp:
    case kWmChar:
      return 0;
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlanViewReset(kStateLayerPlay, [] { gPlanView = PlanViewState{}; });
